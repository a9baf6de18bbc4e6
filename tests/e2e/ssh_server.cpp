#include "ssh_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";

// A port that was free a moment ago; the server may still lose it to another process, which
// start() finds out and tries again.
int freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error(std::string("no free port: ") + std::strerror(errno));
    close(s);
    return ntohs(a.sin_port);
}

bool accepts(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// Single quotes for the shell that runs the forced command.
std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

}  // namespace

bool processRunning(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The state follows the command name in parentheses, which may itself hold blanks.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

SshServer::SshServer(std::vector<std::string> env)
{
    const passwd* me = getpwuid(geteuid());
    if (!me)
        throw std::runtime_error("the user running the test has no name");
    user_ = me->pw_name;
    if (access(kSshd, X_OK) != 0)
        throw std::runtime_error(std::string(kSshd) +
                                 " is missing: tools/deps.sh installs openssh-server");
    // Run as root, the server wants its privilege separation directory, which Debian's
    // service makes at boot and a container may lack.
    if (geteuid() == 0)
        mkdir("/run/sshd", 0755);

    const std::string d = dir_.path();
    run("ssh-keygen -q -t ed25519 -N '' -C quillory-test-host -f " + quoted(d + "/host_key"));
    run("ssh-keygen -q -t ed25519 -N '' -C quillory-test-client -f " + quoted(d + "/client_key"));
    fs::copy_file(d + "/client_key.pub", d + "/authorized_keys");

    env.insert(env.begin(), {"QUILLORY_TODAY=20261222", "QUILLORY_PRINTER=" + d + "/printer.out",
                             "QUILLORY_CHECK_PAINTS=1"});
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    std::string setEnv;
    for (const std::string& e : env)
        setEnv += " \"" + e + "\"";

    // The program's id goes to a file before the shell gives its place to the program.
    const std::string command = "echo $$ >> " + quoted(d + "/programs") + " && cd " +
                                quoted(std::string(QUILLORY_SOURCE_DIR) + "/sample") + " && exec " +
                                quoted(QUILLORY_BINARY);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = freePort();
        std::ofstream config(d + "/sshd_config");
        config << "ListenAddress 127.0.0.1:" << port << "\n"
               << "HostKey " << d << "/host_key\n"
               << "PidFile none\n"
               << "AuthorizedKeysFile " << d
               << "/authorized_keys\n"
               // Key logins only, and without PAM, so that a server run by any user can log
               // that user in; the scratch directory is the test's, not a home's.
               << "UsePAM no\nStrictModes no\nPubkeyAuthentication yes\n"
               << "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
               << "PermitRootLogin prohibit-password\n"
               << "AllowUsers " << user_ << "\n"
               << "PermitTTY yes\nDisableForwarding yes\nPermitUserEnvironment no\n"
               << "AcceptEnv LANG LC_*\n"
               << "MaxStartups 40:30:80\n"
               << "SetEnv" << setEnv << "\n"
               << "ForceCommand " << command << "\n"
               << "LogLevel VERBOSE\n";
        config.close();
        {
            std::ifstream key(d + "/host_key.pub");
            std::string hostKey;
            std::getline(key, hostKey);
            std::ofstream known(d + "/known_hosts");
            known << "[127.0.0.1]:" << port << " " << hostKey << "\n";
        }
        if (start(port)) {
            port_ = port;
            return;
        }
    }
    throw std::runtime_error("sshd did not start:\n" + log());
}

bool SshServer::start(int port)
{
    const std::string config = dir_.path() + "/sshd_config";
    const std::string logFile = dir_.path() + "/sshd.log";
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid_ == 0) {
        // A test process that dies any way at all takes the server with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(log, STDERR_FILENO);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        execl(kSshd, kSshd, "-D", "-e", "-f", config.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        if (accepts(port))
            return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;  // most likely the port was taken meanwhile
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
    return false;
}

void SshServer::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

SshServer::~SshServer()
{
    // Sessions still open end with their connections, which the clients' terminals close;
    // any left over is ended here, so that nothing of the test outlives it.
    const std::vector<pid_t> left = sessions();
    stop();
    for (pid_t p : left)
        kill(p, SIGTERM);
    for (pid_t p : programs())
        if (processRunning(p))
            kill(p, SIGKILL);
}

std::vector<std::string> SshServer::clientCommand() const
{
    const std::string d = dir_.path();
    return {"ssh",
            "-F",
            "/dev/null",
            "-tt",
            "-i",
            d + "/client_key",
            "-o",
            "IdentitiesOnly=yes",
            "-o",
            "UserKnownHostsFile=" + d + "/known_hosts",
            "-o",
            "StrictHostKeyChecking=yes",
            "-o",
            "BatchMode=yes",
            "-o",
            "SendEnv=LANG",
            "-o",
            "LogLevel=ERROR",
            "-p",
            std::to_string(port_),
            user_ + "@127.0.0.1"};
}

std::vector<pid_t> SshServer::programs() const
{
    std::vector<pid_t> ids;
    std::ifstream in(dir_.path() + "/programs");
    for (pid_t p; in >> p;)
        ids.push_back(p);
    return ids;
}

std::vector<pid_t> SshServer::sessions() const
{
    std::vector<pid_t> ids;
    if (pid_ <= 0)
        return ids;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream status(e.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("PPid:", 0) == 0) {
                if (std::stoi(line.substr(5)) == pid_ && processRunning(std::stoi(name)))
                    ids.push_back(std::stoi(name));
                break;
            }
        }
    }
    return ids;
}

std::string SshServer::log() const { return fileBytes(dir_ / "sshd.log"); }

}  // namespace e2e

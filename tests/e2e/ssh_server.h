#pragma once
// A real OpenSSH server of the test's own: host key, client key and configuration made in a
// scratch directory, listening on a free port of 127.0.0.1, every login forced into the built
// program on the sample bulletins. It logs in only the user running the test, with the key it
// made; it is stopped when the object goes, and also when the test process dies.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace e2e {

class SshServer {
public:
    // `env`: "NAME=value" entries for the program's environment, beyond the fixed day, the
    // printer file and the test's sanitizer options. Throws std::runtime_error when the
    // server cannot be started; the message holds its log.
    explicit SshServer(std::vector<std::string> env = {});
    ~SshServer();
    SshServer(const SshServer&) = delete;
    SshServer& operator=(const SshServer&) = delete;

    // The client's command line for one session: ssh -tt with the generated key, the server's
    // host key known, no configuration of the user's, LANG sent.
    std::vector<std::string> clientCommand() const;

    // The process ids of the programs that the sessions started, in order of login.
    std::vector<pid_t> programs() const;
    // Processes whose parent is the listening server: one per session still open.
    std::vector<pid_t> sessions() const;
    // What the server logged, for failure messages.
    std::string log() const;

    int port() const { return port_; }
    const ScratchDir& dir() const { return dir_; }

private:
    bool start(int port);
    void stop();

    ScratchDir dir_;
    std::string user_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// Whether a process of that id is running (a zombie counts as gone).
bool processRunning(pid_t pid);

}  // namespace e2e

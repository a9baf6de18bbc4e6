// Every quoted include under src/ stays within what its folder may build on, every library
// that src/'s CMakeLists define links only libraries of folders its own may build on, and
// what a library's sources include, through any header, stays within what it links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Each folder under src/ and the folders it builds on directly. What those build on is
// allowed too; a folder may always include its own files.
const std::map<std::string, std::vector<std::string>> layers = {
    {"platform", {}},
    {"framework", {"platform"}},
    {"config", {"framework"}},
    {"program_common", {"framework"}},
    {"reader", {"config", "program_common"}},
    {"app", {"platform", "framework", "config", "program_common", "reader"}},
};

// The libraries that read the program's files: they show nothing, and link only these.
const std::map<std::string, std::set<std::string>> fileReaders = {
    {"config_reader", {"platform"}},
    {"bulletin_reader", {"platform"}},
    {"header_reader", {"platform"}},
};

std::set<std::string> allowedFrom(const std::string& folder)
{
    std::set<std::string> allowed{folder};
    std::vector<std::string> pending{folder};
    while (!pending.empty()) {
        const std::string f = pending.back();
        pending.pop_back();
        for (const std::string& below : layers.at(f))
            if (allowed.insert(below).second)
                pending.push_back(below);
    }
    return allowed;
}

// The quoted target of an #include line, or nothing. Plain scanning rather than <regex>:
// GCC 12 warns falsely inside <regex> in the sanitizer build.
std::optional<std::string> quotedInclude(const std::string& line)
{
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return std::nullopt;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return std::nullopt;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"')
        return std::nullopt;
    const std::size_t end = line.find('"', i + 1);
    if (end == std::string::npos)
        return std::nullopt;
    return line.substr(i + 1, end - i - 1);
}

// One line per fault: a source in a folder the table does not know, or an include of a
// folder (or of no folder) that its own folder may not build on.
std::vector<std::string> layerFaults(const fs::path& src)
{
    std::vector<std::string> faults;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), src);
        const std::string ext = relative.extension().string();
        if (ext != ".h" && ext != ".cpp")
            continue;
        const std::string folder = relative.begin()->string();
        const std::string where = "src/" + relative.generic_string();
        if (!relative.has_parent_path() || !layers.contains(folder)) {
            faults.push_back(where + ": not in a folder of the layer table");
            continue;
        }
        const std::set<std::string> allowed = allowedFrom(folder);
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::optional<std::string> quoted = quotedInclude(line);
            if (!quoted)
                continue;
            const std::string& target = *quoted;
            const auto slash = target.find('/');
            const std::string targetFolder =
                slash == std::string::npos ? "" : target.substr(0, slash);
            if (!allowed.contains(targetFolder))
                faults.push_back(where + ":" + std::to_string(number) + ": " + folder +
                                 " may not include \"" + target + "\"");
        }
    }
    std::sort(faults.begin(), faults.end());
    return faults;
}

// A library or program that a CMakeLists under src/ defines: its folder, its sources and the
// items it links (other libraries of ours among them).
struct Target {
    std::string folder;
    std::string cmakeLists;  // "src/<folder>/CMakeLists.txt"
    std::vector<std::string> sources;
    std::vector<std::string> links;
};

// The commands of a CMakeLists, each as its name and its arguments split at blanks, comments
// left out. Enough for the plain add_library, add_executable and target_link_libraries
// calls of ours (no nested parentheses, no quoted arguments among them).
std::vector<std::vector<std::string>> cmakeCommands(const fs::path& file)
{
    std::ifstream in(file);
    std::string text, line;
    while (std::getline(in, line))
        text += line.substr(0, line.find('#')) + '\n';
    std::vector<std::vector<std::string>> commands;
    std::size_t i = 0;
    while ((i = text.find('(', i)) != std::string::npos) {
        std::size_t nameStart = i;
        while (nameStart > 0 && (std::isalnum(static_cast<unsigned char>(text[nameStart - 1])) ||
                                 text[nameStart - 1] == '_'))
            --nameStart;
        const std::size_t end = text.find(')', i);
        if (end == std::string::npos)
            break;
        std::vector<std::string> command{text.substr(nameStart, i - nameStart)};
        std::istringstream args(text.substr(i + 1, end - i - 1));
        for (std::string arg; args >> arg;)
            command.push_back(arg);
        commands.push_back(command);
        i = end + 1;
    }
    return commands;
}

std::map<std::string, Target> cmakeTargets(const fs::path& src)
{
    std::map<std::string, Target> targets;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (entry.path().filename() != "CMakeLists.txt")
            continue;
        const fs::path relative = fs::relative(entry.path(), src);
        const std::string folder = relative.begin()->string();
        for (const std::vector<std::string>& c : cmakeCommands(entry.path())) {
            if (c.size() < 2)
                continue;
            if (c[0] == "add_library" || c[0] == "add_executable") {
                Target& t = targets[c[1]];
                t.folder = folder;
                t.cmakeLists = "src/" + relative.generic_string();
                for (std::size_t k = 2; k < c.size(); ++k)
                    if (c[k].ends_with(".cpp"))
                        t.sources.push_back(folder + "/" + c[k]);
            } else if (c[0] == "target_link_libraries") {
                for (std::size_t k = 2; k < c.size(); ++k)
                    if (c[k] != "PUBLIC" && c[k] != "PRIVATE" && c[k] != "INTERFACE")
                        targets[c[1]].links.push_back(c[k]);
            }
        }
    }
    // Only our own libraries count among the links (not terminfo, not a variable).
    for (auto& [name, t] : targets)
        std::erase_if(t.links, [&](const std::string& l) {
            return !targets.contains(l) || targets.at(l).folder.empty();
        });
    return targets;
}

// The quoted includes of a file under src/ ("folder/name.h").
std::vector<std::string> quotedIncludes(const fs::path& file)
{
    std::vector<std::string> found;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (const std::optional<std::string> quoted = quotedInclude(line))
            found.push_back(*quoted);
    return found;
}

// Names with a blank between them.
std::string joined(const std::set<std::string>& names)
{
    std::string s;
    for (const std::string& n : names)
        s += (s.empty() ? "" : " ") + n;
    return s.empty() ? "nothing" : s;
}

// One line per fault: a link to a library of a folder that the linking one may not build on,
// a file reader linking more than its table says, and a file that a library's sources reach
// through their includes in a folder that none of the libraries it links (at any depth) is in.
std::vector<std::string> linkFaults(const fs::path& src)
{
    std::vector<std::string> faults;
    const std::map<std::string, Target> targets = cmakeTargets(src);
    for (const auto& [reader, links] : fileReaders) {
        const auto it = targets.find(reader);
        if (it == targets.end()) {
            faults.push_back(reader + ": no such library");
            continue;
        }
        const std::set<std::string> has(it->second.links.begin(), it->second.links.end());
        if (has != links)
            faults.push_back(it->second.cmakeLists + ": " + reader + " links " + joined(has) +
                             "; a file reader links " + joined(links));
    }
    for (const auto& [name, t] : targets) {
        if (t.folder.empty())
            continue;  // linked here, defined elsewhere
        if (!layers.contains(t.folder)) {
            faults.push_back(t.cmakeLists + ": not in a folder of the layer table");
            continue;
        }
        const std::set<std::string> allowed = allowedFrom(t.folder);
        // The folders of this library and of everything it links, at any depth.
        std::set<std::string> reach{t.folder};
        std::set<std::string> seen{name};
        std::vector<std::string> pending{name};
        while (!pending.empty()) {
            const std::string n = pending.back();
            pending.pop_back();
            for (const std::string& l : targets.at(n).links) {
                if (n == name && !allowed.contains(targets.at(l).folder))
                    faults.push_back(t.cmakeLists + ": " + name + " links " + l + " (in " +
                                     targets.at(l).folder + "), which " + t.folder +
                                     " may not build on");
                if (seen.insert(l).second) {
                    reach.insert(targets.at(l).folder);
                    pending.push_back(l);
                }
            }
        }
        // Every file its sources include, at any depth, with the file that included it.
        std::map<std::string, std::string> reached;
        std::vector<std::string> files;
        for (const std::string& s : t.sources)
            if (reached.emplace(s, "").second)
                files.push_back(s);
        while (!files.empty()) {
            const std::string f = files.back();
            files.pop_back();
            const std::string folder = f.substr(0, f.find('/'));
            if (!reach.contains(folder)) {
                faults.push_back("src/" + reached.at(f) + ": " + name + " reaches \"" + f +
                                 "\" but links nothing in " + folder);
                continue;
            }
            for (const std::string& included : quotedIncludes(src / f))
                if (fs::exists(src / included) && reached.emplace(included, f).second)
                    files.push_back(included);
        }
    }
    std::sort(faults.begin(), faults.end());
    return faults;
}

TEST(IncludeLayers, TheSourcesKeepToTheTable)
{
    const std::vector<std::string> faults = layerFaults(fs::path(QUILLORY_SOURCE_DIR) / "src");
    EXPECT_TRUE(faults.empty()) << textLines(faults);
}

TEST(LinkLayers, TheLibrariesKeepToTheTable)
{
    const fs::path src = fs::path(QUILLORY_SOURCE_DIR) / "src";
    const std::map<std::string, Target> targets = cmakeTargets(src);
    // The parse finds the libraries and what they link, or there is nothing to check.
    ASSERT_TRUE(targets.contains("quillory_app"));
    const std::vector<std::string>& links = targets.at("reader").links;
    EXPECT_EQ(joined({links.begin(), links.end()}), "bulletin_reader config program_common");
    const std::vector<std::string> faults = linkFaults(src);
    EXPECT_TRUE(faults.empty()) << textLines(faults);
}

TEST(LinkLayers, EachKindOfLinkFaultIsReported)
{
    ScratchDir dir;
    for (const char* folder : {"platform", "framework", "config", "reader", "app"})
        fs::create_directories(std::string("src/") + folder);
    dir.write("src/platform/CMakeLists.txt", "add_library(platform STATIC clock.cpp)\n"
                                             "target_link_libraries(platform PRIVATE ${TINFO})\n");
    dir.write("src/platform/clock.cpp", "#include \"platform/clock.h\"\n");
    dir.write("src/platform/clock.h", "#pragma once\n");
    dir.write("src/framework/CMakeLists.txt",
              "add_library(framework STATIC view.cpp)  # the views\n"
              "target_link_libraries(framework PUBLIC platform)\n");
    dir.write("src/framework/view.cpp", "#include \"framework/view.h\"\n");
    dir.write("src/framework/view.h", "#pragma once\n#include \"platform/clock.h\"\n");
    // A reader that links the framework besides the platform, and one that links only the
    // platform but reaches the framework through a header of its folder.
    dir.write("src/config/CMakeLists.txt",
              "add_library(config_reader STATIC config_reader.cpp)\n"
              "target_link_libraries(config_reader PUBLIC platform framework)\n");
    dir.write("src/config/config_reader.cpp", "#include \"platform/clock.h\"\n");
    dir.write("src/reader/CMakeLists.txt",
              "add_library(bulletin_reader STATIC\n  bulletin_reader.cpp\n)\n"
              "target_link_libraries(bulletin_reader PUBLIC platform)\n");
    dir.write("src/reader/bulletin_reader.cpp", "#include \"reader/store.h\"\n");
    dir.write("src/reader/store.h", "#pragma once\n#include \"framework/view.h\"\n");
    // A link upwards, and header_reader missing.
    dir.write("src/app/CMakeLists.txt", "add_executable(quillory main.cpp)\n"
                                        "target_link_libraries(framework PRIVATE quillory)\n");
    dir.write("src/app/main.cpp", "\n");

    EXPECT_EQ(textLines(linkFaults("src")),
              "header_reader: no such library\n"
              "src/config/CMakeLists.txt: config_reader links framework platform; a file reader "
              "links platform\n"
              "src/framework/CMakeLists.txt: framework links quillory (in app), which framework "
              "may not build on\n"
              "src/reader/store.h: bulletin_reader reaches \"framework/view.h\" but links nothing "
              "in framework\n");
}

TEST(IncludeLayers, EachKindOfCrossingIsReported)
{
    ScratchDir dir;
    fs::create_directories("src/platform");
    fs::create_directories("src/framework");
    fs::create_directories("src/reader");
    fs::create_directories("src/extra");
    // Downwards, within a folder and through a layer in between: allowed.
    dir.write("src/framework/view.cpp",
              "#include \"framework/view.h\"\n#include \"platform/clock.h\"\n");
    dir.write("src/reader/window.cpp",
              "#include \"platform/printer.h\"\n  #  include \"program_common/commands.h\"\n");
    // Upwards, sideways, without a folder, and a folder the table does not know.
    dir.write("src/platform/clock.h", "#pragma once\n#include \"framework/view.h\"\n");
    dir.write("src/reader/list.cpp", "#include <string>\n#include \"app/bulletin_app.h\"\n");
    dir.write("src/framework/group.cpp", "#include \"group.h\"\n");
    dir.write("src/extra/thing.cpp", "\n");
    dir.write("src/reader/notes.txt", "#include \"app/x.h\"\n");

    EXPECT_EQ(textLines(layerFaults("src")),
              "src/extra/thing.cpp: not in a folder of the layer table\n"
              "src/framework/group.cpp:1: framework may not include \"group.h\"\n"
              "src/platform/clock.h:2: platform may not include \"framework/view.h\"\n"
              "src/reader/list.cpp:2: reader may not include \"app/bulletin_app.h\"\n");
}

}  // namespace

// Every quoted include under src/ stays within what its folder may build on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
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

TEST(IncludeLayers, TheSourcesKeepToTheTable)
{
    const std::vector<std::string> faults = layerFaults(fs::path(QUILLORY_SOURCE_DIR) / "src");
    EXPECT_TRUE(faults.empty()) << textLines(faults);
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

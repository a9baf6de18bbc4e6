#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory in the system's temporary folder, for the files of one test: the test runs
// in it (it is the current directory while the object lives), and it goes afterwards with
// everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of a file in the directory.
    std::filesystem::path operator/(const std::string& name) const
    {
        return std::filesystem::path(path_) / name;
    }
    // Writes a file (relative to the directory) with exactly these bytes; returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;
    void append(const std::string& name, const std::string& bytes) const;
    // A file's bytes; empty when there is no such file.
    std::string read(const std::string& name) const;

private:
    std::string path_;
    std::string previous_;
};

// The bytes of the file at this path; empty when there is no such file.
std::string fileBytes(const std::filesystem::path& path);

// Lines joined with the given line end, the last one ended too.
std::string textLines(const std::vector<std::string>& lines, std::string_view end = "\n");

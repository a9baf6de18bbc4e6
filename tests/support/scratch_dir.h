#pragma once
#include <string>

// A fresh directory under /tmp that the test runs in (it becomes the current directory) and
// that is removed afterwards.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file (relative to the directory) with exactly these bytes.
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;

private:
    std::string path_;
    std::string previous_;
};

/*
 * Gives a test a directory of its own and makes it the current one while the object lives. The
 * constructor remembers the previous current directory, and the destructor goes back there before
 * deleting. Files are written and read in binary mode, so line ends stay as given.
 */
#include "support/scratch_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

void put(const fs::path& path, const std::string& bytes, std::ios::openmode mode)
{
    std::ofstream out(path, std::ios::binary | mode);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

ScratchDir::ScratchDir()
{
    std::string pattern = (fs::temp_directory_path() / "quillory-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = fs::current_path().string();
    fs::current_path(path_);
}

ScratchDir::~ScratchDir()
{
    // With an error_code these calls report failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

std::string ScratchDir::write(const std::string& name, const std::string& bytes) const
{
    const fs::path p = *this / name;
    put(p, bytes, std::ios::trunc);
    return p.string();
}

void ScratchDir::append(const std::string& name, const std::string& bytes) const
{
    put(*this / name, bytes, std::ios::app);
}

std::string ScratchDir::read(const std::string& name) const { return fileBytes(*this / name); }

std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string textLines(const std::vector<std::string>& lines, std::string_view end)
{
    std::string out;
    for (const std::string& line : lines)
        out.append(line).append(end);
    return out;
}

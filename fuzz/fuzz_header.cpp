// The banner lines (insertHeaderLines) over arbitrary QXMSG.DAT bytes. The file is read from
// the current directory, as the program reads it: the run works in a private temporary
// directory. Each input's lines are put on screen and painted.

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "app/header_lines.h"
#include "framework/group.h"
#include "framework/static_text.h"
#include "fuzz_support.h"
#include "headless_application.h"

namespace {

constexpr const char* kHeaderFile = "QXMSG.DAT";
std::string directory;

void removeDirectory()
{
    ::unlink((directory + "/" + kHeaderFile).c_str());
    ::rmdir(directory.c_str());
}

void writeHeaderFile(const std::uint8_t* data, std::size_t size)
{
    int fd = ::open(kHeaderFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FUZZ_CHECK(fd >= 0);
    for (std::size_t done = 0; done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        FUZZ_CHECK(n > 0);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char tmpl[] = "/tmp/quillory-fuzz-XXXXXX";
    FUZZ_CHECK(::mkdtemp(tmpl) != nullptr);
    directory = tmpl;
    FUZZ_CHECK(::chdir(tmpl) == 0);
    std::atexit(removeDirectory);
    headlessDriver();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    writeHeaderFile(data, size);
    auto* banner = new TGroup(TRect(0, 0, 80, 25));
    insertHeaderLines(*banner, kHeaderFile);

    int lines = 0;
    banner->forEach([&lines](TView* v) {
        ++lines;
        auto* text = dynamic_cast<TStaticText*>(v);
        FUZZ_CHECK(text != nullptr);
        // At most 50 characters taken, the line feed among them; the view is as wide as that,
        // about column 40, on row 1 or 2.
        const int width = v->size.x;
        FUZZ_CHECK(width >= 0 && width <= 50);
        FUZZ_CHECK(v->size.y == 1);
        FUZZ_CHECK(v->origin.y == 1 || v->origin.y == 2);
        FUZZ_CHECK(v->origin.x == 40 - width / 2);
        FUZZ_CHECK(text->getText().size() <= static_cast<std::size_t>(width));
        FUZZ_CHECK(text->getText().find('\n') == std::string::npos);
    });
    FUZZ_CHECK(lines <= 2);

    TProgram::application->insert(banner);
    TProgram::application->paintScreen();
    destroy(banner);
    return 0;
}

// The bulletin loader (TBulletinDialog::readFile) over arbitrary file bytes, checked against
// what the text store must hold: at most 1000 entries of at most 132 characters, each the
// next piece of the text up to a line feed or 132 characters, cut at a NUL byte.

#include <cstring>
#include <string>

#include "config/config_file_name.h"
#include "fuzz_support.h"
#include "headless_application.h"
#include "platform/clock.h"
#include "platform/process_exit.h"
#include "reader/bulletin_dialog.h"
#include "reader/text_store.h"

void platform::fatalExitHook(int status) { throw FatalExit{status}; }

namespace {

MemFile config;
MemFile bulletin;
TBulletinDialog* dialog = nullptr;

// The entries the store must hold for this file.
std::vector<std::string> expectedLines(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size && data[i] != 26; ++i)
        if (data[i] != 13)
            text.push_back(static_cast<char>(data[i]));
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size() && lines.size() < maxBulletinLines) {
        // 132 characters at most, the line feed among them.
        std::size_t n = 0;
        while (n < bulletinLineLength && pos + n < text.size() && text[pos + n] != '\n')
            ++n;
        std::string line = text.substr(pos, n);
        pos += n;
        if (n < bulletinLineLength && pos < text.size())
            ++pos;  // the line feed
        lines.push_back(line.substr(0, line.find('\0')));
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    headlessDriver();
    platform::setToday(20261222);
    // The dialog loads its list when it is built: an empty configuration gives an empty one.
    config.set(nullptr, 0);
    std::strcpy(configFileName, config.path());
    dialog = new TBulletinDialog;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bulletin.set(data, size);
    answerNextDialog();
    bulletinLineCount = 0;
    try {
        dialog->readFile(bulletin.path());
    } catch (const FatalExit&) {
        // The file is there to open: the loader has no reason to give up on it.
        FUZZ_CHECK(false);
    }
    const std::vector<std::string> want = expectedLines(data, size);
    FUZZ_CHECK(bulletinLineCount >= 0 && bulletinLineCount <= maxBulletinLines);
    FUZZ_CHECK(static_cast<std::size_t>(bulletinLineCount) == want.size());
    for (int i = 0; i < bulletinLineCount; ++i) {
        FUZZ_CHECK(bulletinLines[i] != nullptr);
        FUZZ_CHECK(std::strlen(bulletinLines[i]) <= static_cast<std::size_t>(bulletinLineLength));
        FUZZ_CHECK(bulletinLines[i] == want[static_cast<std::size_t>(i)]);
    }
    freeLines();
    bulletinLineCount = 0;
    return 0;
}

// The configuration loader (TBulletinList::BuildArray) over arbitrary configuration bytes.
// A bad file shows the error dialog and ends the program with status 1; here the exit
// throws back to the target, which checks the status. A file that loads leaves an entry
// table of at most 20 entries, each a NUL-terminated string within its slot.

#include <cstring>

#include "config/bulletin_list.h"
#include "config/config_file_name.h"
#include "framework/scroll_bar.h"
#include "fuzz_support.h"
#include "headless_application.h"
#include "platform/clock.h"
#include "platform/process_exit.h"

void platform::fatalExitHook(int status) { throw FatalExit{status}; }

namespace {

MemFile file;

bool terminatedWithin(const char* slot, std::size_t size) { return std::memchr(slot, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    headlessDriver();
    // A fixed day, so that an input loads the same way on every run.
    platform::setToday(20261222);
    FUZZ_CHECK(std::strlen(file.path()) < sizeof configFileName);
    std::strcpy(configFileName, file.path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    file.set(data, size);
    answerNextDialog();
    auto* bar = new TScrollBar(TRect(64, 1, 65, 10));
    TBulletinList* list = nullptr;
    try {
        list = new TBulletinList(TRect(1, 1, 64, 10), 1, bar);
    } catch (const FatalExit& e) {
        FUZZ_CHECK(e.status == 1);
        delete bar;
        return 0;
    }
    FUZZ_CHECK(list->entryCount >= 0 && list->entryCount <= TBulletinList::maxEntries);
    FUZZ_CHECK(list->itemCount == list->entryCount && list->range == list->entryCount);
    for (int i = 0; i < list->entryCount; ++i) {
        FUZZ_CHECK(terminatedWithin(list->titles[i], sizeof list->titles[i]));
        FUZZ_CHECK(terminatedWithin(list->fileNames[i], sizeof list->fileNames[i]));
    }
    // What the list shows of each entry fits its draw buffer.
    char text[256];
    for (short i = 0; i < list->entryCount; ++i) {
        list->getText(text, i, static_cast<short>(sizeof text - 1));
        FUZZ_CHECK(std::strlen(text) < TBulletinList::titleSize);
    }
    delete list;
    delete bar;
    return 0;
}

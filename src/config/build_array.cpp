#include "config/bulletin_list.h"
#include "config/config_reader.h"
#include "platform/clock.h"
#include "platform/process_exit.h"
#include "platform/settings.h"

void TBulletinList::BuildArray(const char* configPath)
{
    const ConfigRead read = readConfig(configPath, platform::todayYYYYMMDD());
    if (read.fault) {
        // Every fault is fatal: the dialog first, then the end of the program.
        const ConfigFault& f = *read.fault;
        showConfigError(f.status, static_cast<std::uint16_t>(f.kind), f.field);
        platform::exitProgram(1);
    }
    static_cast<BulletinTable&>(*this) = read.table;
    textStyle.charset = platform::charsetForFile(platform::settings().charset, configPath);
}

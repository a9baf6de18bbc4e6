#include "reader/bulletin_reader.h"

#include "platform/dos_text_file.h"
#include "reader/text_store.h"

BulletinRead readBulletin(const char* fileName, int maxLines)
{
    BulletinRead read;
    platform::DosTextFile file;
    if (int error = file.open(fileName); error != 0) {
        read.fault = BulletinFault{static_cast<std::int16_t>(error)};
        return read;
    }
    char line[bulletinLineLength + 1];
    while (static_cast<int>(read.lines.size()) < maxLines) {
        if (!file.readLine(line, sizeof line, bulletinLineLength + 1, '\n').ok)
            break;
        read.lines.emplace_back(line);
    }
    return read;
}

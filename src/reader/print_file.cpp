#include "platform/dos_text_file.h"
#include "platform/printer.h"
#include "reader/bulletin_state.h"

char currentBulletinFile[currentBulletinFileSize] = {};
std::int16_t lastWindowNumber = 0;

int printFile()
{
    // The copy is made from the file as it is on disk now, not from the lines on screen.
    // Text mode on both sides: CR dropped and Ctrl-Z ending the input, LF sent as CR LF.
    platform::DosTextFile in;
    in.open(currentBulletinFile);
    platform::PrinterStream printer;
    if (!printer.open())
        return 0;
    if (in.isOpen()) {
        // A block at a time: the same bytes as one by one, at the speed of the device.
        unsigned char block[16384];
        while (!printer.failed()) {
            const std::size_t n = in.read(block, sizeof block);
            if (n == 0)
                break;
            printer.write(block, n);
        }
    }
    printer.close();
    in.close();
    return 0;
}

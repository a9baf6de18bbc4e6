#include "reader/bulletin_reader.h"

#include "platform/dos_text_file.h"

namespace {

// UTF-8 characters from a DOS text file, with the few bytes read ahead that belong to the
// next character given back.
class Utf8Characters {
public:
    explicit Utf8Characters(platform::DosTextFile& file) : file_(file) {}

    // The next character's bytes (1 to 4) into `out`, and the character they decode to; 0 at
    // the end of the data.
    int next(unsigned char (&out)[4], platform::TextChar& t)
    {
        const int lead = byte();
        if (lead < 0)
            return 0;
        out[0] = static_cast<unsigned char>(lead);
        const int need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
        int n = 1;
        while (n < need) {
            const int c = byte();
            if (c < 0)
                break;
            out[n++] = static_cast<unsigned char>(c);
            if ((c & 0xC0) != 0x80)
                break;
        }
        t = platform::decodeChar(std::string_view(reinterpret_cast<const char*>(out), n),
                                 platform::Charset::Utf8);
        // Not a whole sequence: the lead byte alone is one (invalid) character and the
        // bytes after it are read again as characters of their own.
        for (int i = n - 1; i >= t.bytes; --i)
            giveBack(out[i]);
        return t.bytes;
    }
    void giveBack(unsigned char b) { back_[backCount_++] = b; }

private:
    int byte() { return backCount_ > 0 ? back_[--backCount_] : file_.get(); }

    platform::DosTextFile& file_;
    unsigned char back_[8] = {};
    int backCount_ = 0;
};

}  // namespace

BulletinRead readBulletin(const char* fileName, int maxLines, platform::Charset charset)
{
    BulletinLines lines;
    BulletinRead read = readBulletin(fileName, maxLines, charset,
                                     [&lines](const char* line) { lines.push_back(line); });
    read.lines = std::move(lines);
    return read;
}

BulletinRead readBulletin(const char* fileName, int maxLines, platform::Charset charset,
                          const std::function<void(const char* line)>& take)
{
    BulletinRead read;
    int count = 0;
    platform::DosTextFile file;
    if (int error = file.open(fileName); error != 0) {
        read.fault = BulletinFault{static_cast<std::int16_t>(error)};
        return read;
    }
    read.charset = platform::charsetForFile(charset, fileName);
    if (read.charset != platform::Charset::Utf8) {
        char line[bulletinLineLength + 1];
        for (; count < maxLines; ++count) {
            if (!file.readLine(line, sizeof line, bulletinLineLength + 1, '\n').ok)
                break;
            take(line);
        }
        return read;
    }

    Utf8Characters chars(file);
    std::string line;
    for (; count < maxLines; ++count) {
        line.clear();
        int counted = 0;  // characters taken, the line feed among them
        int joined = 0;   // zero-width characters in a row, not counted
        bool any = false;
        unsigned char bytes[4];
        platform::TextChar t;
        for (int n; (n = chars.next(bytes, t)) > 0;) {
            // A combining mark or a format character takes no cell of its own.
            const bool noCell = t.hidden || t.width == 0;
            const bool joins = noCell && joined < maxJoined;
            // A full line takes only what joins its last character; the rest, a line feed
            // too, is the next line's.
            if (counted == bulletinLineLength && !joins) {
                for (int i = n - 1; i >= 0; --i)
                    chars.giveBack(bytes[i]);
                break;
            }
            any = true;
            if (joins)
                ++joined;
            else
                ++counted;
            if (!noCell)
                joined = 0;
            if (bytes[0] == '\n')
                break;
            line.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
        }
        if (!any)
            break;
        // As in every set, a NUL byte ends the line's text.
        take(line.c_str());
    }
    return read;
}

#include "config/config_check.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "config/config_reader.h"
#include "platform/clock.h"
#include "platform/dos_text_file.h"
#include "platform/file_lookup.h"

namespace {

// Splits the decimal digits: 20240315 gives 2024, 3 and 15, shown as 2024-03-15. No check is made,
// so an impossible date is shown with the numbers it has.
std::string date(std::int32_t yyyymmdd)
{
    char s[24];
    std::snprintf(s, sizeof s, "%04d-%02d-%02d", static_cast<int>(yyyymmdd / 10000),
                  static_cast<int>(yyyymmdd / 100 % 100), static_cast<int>(yyyymmdd % 100));
    return s;
}

// A field's text in quotes, as UTF-8: control bytes (and bytes that are not text in the
// character set) spelled out, so that nothing from the file acts on the terminal.
std::string quoted(const char* field, platform::Charset charset)
{
    std::string out = "\"";
    std::string_view s(field);
    // Each round removes the bytes of one decoded character, so the loop ends only because
    // decodeChar takes at least one byte from a text that is not empty.
    while (!s.empty()) {
        const platform::TextChar t = platform::decodeChar(s, charset);
        const auto b = static_cast<unsigned char>(s[0]);
        if (b == '\n') {
            out += "\\n";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b == '"' || b == '\\') {
            // Escaping the quote and the backslash keeps the closing quote recognisable and a real
            // backslash distinct from an escape written here.
            out += '\\';
            out += static_cast<char>(b);
        } else if (b < 0x20 || b == 0x7F || t.hidden ||
                   (charset != platform::Charset::Cp437 && t.ch >= 0x80 && t.ch < 0xA0) ||
                   (t.glyph == platform::kGlyphUnicode + 0xFFFD && t.ch != 0xFFFD)) {
            // Spells out every byte of the character, not just the first: an Esc byte becomes
            // \x1B, and a two-byte character gives two such groups.
            for (std::size_t i = 0; i < t.bytes; ++i) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(s[i]));
                out += hex;
            }
        } else if (charset == platform::Charset::Utf8) {
            out.append(s.substr(0, t.bytes));
        } else {
            // Bytes of the other character sets are not UTF-8, so the glyph is encoded anew
            // instead of being copied.
            platform::appendGlyphUtf8(out, t.glyph);
        }
        s.remove_prefix(t.bytes);
    }
    return out + "\"";
}

class Report {
public:
    Report(const char* path, std::int32_t today, platform::Charset charset, std::FILE* out,
           const std::vector<std::string>& notices)
        : path_(path), folder_(platform::configurationFolder(path)), today_(today),
          charset_(charset), out_(out), notices_(notices)
    {}

    void record(const ConfigRecord& r);
    int finish(const ConfigRead& read);

private:
    void line(int n, const std::string& text)
    {
        std::fprintf(out_, "%s:%d: %s\n", path_, n, text.c_str());
    }
    void warn(int n, const std::string& text)
    {
        line(n, "warning: " + text);
        ++warnings_;
    }
    std::string fields(const ConfigRecord& r) const;
    std::string faultText(const ConfigRecord& r) const;
    void endSummary()
    {
        for (const std::string& n : notices_)
            std::fprintf(out_, "; %s", n.c_str());
        std::fputc('\n', out_);
    }

    const char* path_;
    // The configuration's folder, where it is not the current directory.
    std::string folder_;
    std::int32_t today_;
    platform::Charset charset_;
    std::FILE* out_;
    const std::vector<std::string>& notices_;
    int listed_ = 0, expired_ = 0, notYet_ = 0, notListed_ = 0, warnings_ = 0;
    // Set when a listed bulletin's file does not open; unlike a plain warning, this makes finish
    // return 1.
    bool unopenable_ = false;
};

std::string Report::fields(const ConfigRecord& r) const
{
    const ConfigFields& t = *r.fields;
    std::string s = quoted(t.fileName, charset_);
    if (r.fieldsRead > titleField)
        s += " " + quoted(t.title, charset_);
    if (r.fieldsRead > param1Field)
        s += " from " + date(r.first);
    if (r.fieldsRead > param2Field)
        s += " to " + date(r.last);
    return s;
}

std::string Report::faultText(const ConfigRecord& r) const
{
    const ConfigFault& f = *r.fault;
    std::string what;
    switch (f.kind) {
    case ConfigFaultKind::fileName: what = "the file name cannot be read (a read error)"; break;
    case ConfigFaultKind::title:
        what = "the file ends after the file name: there is no title";
        break;
    case ConfigFaultKind::code:
        if (r.fieldsRead <= codeField)
            what = "the file ends before the code";
        else if (r.fields->code[0] == '\0')
            what = "the code is empty; it must be R";
        else
            what = "the code " + quoted(r.fields->code, charset_) + " does not begin with R";
        if (r.filled[titleField]) {
            const int budget = configFields[titleField].budget;
            what += " (the title fills its " + std::to_string(budget) +
                    " bytes without a comma: at most " + std::to_string(budget - 1) + " fit)";
        }
        break;
    case ConfigFaultKind::param1:
        what = std::string("the file ends after the code: there is no ") +
               configFields[param1Field].described;
        break;
    case ConfigFaultKind::param2:
        what = std::string("the file ends after ") + configFields[param1Field].described +
               ": there is no " + configFields[param2Field].described;
        break;
    case ConfigFaultKind::open: break;
    }
    return what + "; the list shows the error box \"Error on field: " + f.field +
           "\", \"Line No: " + std::to_string(f.status) + "\" and the program ends";
}

void Report::record(const ConfigRecord& r)
{
    using State = ConfigRecord::State;
    const ConfigFields& t = *r.fields;
    if (r.leadingLineFeeds > 0)
        warn(r.line, "a blank line before this record: its file name begins with " +
                         std::string(r.leadingLineFeeds == 1 ? "a line feed" : "line feeds") +
                         ", so the bulletin cannot be opened");
    if (r.line == 1 && std::strncmp(t.fileName, "\xEF\xBB\xBF", 3) == 0)
        warn(r.line,
             "the file begins with a UTF-8 byte order mark: it is the start of the first file "
             "name, so that bulletin cannot be opened");
    if (r.state == State::ignoredAtEnd) {
        warn(r.line, "the file ends inside a file name (" + quoted(t.fileName, charset_) +
                         " and no comma): it is not a record and is ignored");
        return;
    }

    std::string state;
    switch (r.state) {
    case State::listed:
        state = "listed";
        ++listed_;
        break;
    case State::expired:
        state = "expired";
        ++expired_;
        break;
    case State::notYetCurrent:
        state = "not yet current";
        ++notYet_;
        break;
    case State::tableFull:
        state = "not listed: 20 bulletins are already listed, and the list reads no further";
        ++notListed_;
        break;
    case State::fault:
        state = std::string(r.afterFullTable
                                ? "error the list never meets, as it stops after 20 bulletins: "
                                : "error: ") +
                faultText(r);
        break;
    case State::ignoredAtEnd: break;
    }
    // Where the list would read a listed bulletin from; said where two folders are looked in.
    std::string path;
    int openError = 0;
    if (r.state == State::listed) {
        path = platform::besideConfiguration(t.fileName, path_);
        platform::DosTextFile file;
        openError = file.open(path.c_str());
        if (openError == 0 && !folder_.empty())
            state += ", from " + quoted(path.c_str(), charset_);
    }
    line(r.line, fields(r) + ": " + state);

    // Each field that filled its budget leaves its delimiter, and the rest of its text, to
    // the next field: its text ends properly only within budget - 1 bytes.
    // In a record at fault, the field at fault is not among those read, and the error tells
    // of it; a code at fault may have been read, and its error tells of a cut title too.
    const bool codeFault = r.state == State::fault && r.fault->kind == ConfigFaultKind::code;
    const int toTell =
        codeFault ? std::min(r.fieldsRead, static_cast<int>(titleField)) : r.fieldsRead;
    for (int i = 0; i < toTell; ++i) {
        if (!r.filled[i])
            continue;
        const int room = configFields[i].budget - 1;
        const char* next =
            i + 1 < configFieldCount ? configFields[i + 1].described : "the next record";
        warn(r.line, std::string(configFields[i].described) + " is cut: it runs past its " +
                         std::to_string(room) + (room == 1 ? " byte" : " bytes") +
                         ", and what follows is read as " + next);
    }
    if (r.fieldsRead > param1Field && !platform::isRealDate(r.first))
        warn(r.line, std::string(configFields[param1Field].described) + " " +
                         quoted(t.param1, charset_) + " is not a real date (it counts as " +
                         date(r.first) + ")");
    if (r.fieldsRead > param2Field && !platform::isRealDate(r.last))
        warn(r.line, std::string(configFields[param2Field].described) + " " +
                         quoted(t.param2, charset_) + " is not a real date (it counts as " +
                         date(r.last) + ")");
    if (r.fieldsRead > param2Field && r.last < r.first)
        warn(r.line, "never listed: the last day is before the first");
    if (openError != 0) {
        unopenable_ = true;
        const std::string where =
            folder_.empty() ? "" : "; looked for here and in " + quoted(folder_.c_str(), charset_);
        warn(r.line, quoted(t.fileName, charset_) + " cannot be opened (" +
                         std::strerror(openError) + where +
                         "): choosing it shows the error box \"Cannot open file: ...\", \"Error "
                         "No: " +
                         std::to_string(openError) + "\" and the program ends");
    }
}

int Report::finish(const ConfigRead& read)
{
    if (read.fault && read.fault->kind == ConfigFaultKind::open) {
        std::fprintf(
            out_,
            "%s: error: the file cannot be opened (%s); the list shows the error box \"Error on "
            "Open\", \"Line No: %d\" and the program ends",
            path_, std::strerror(read.fault->status), static_cast<int>(read.fault->status));
        endSummary();
        return 1;
    }
    if (!folder_.empty()) {
        const std::string banner = platform::besideConfiguration(platform::bannerFileName, path_);
        if (platform::DosTextFile file; file.open(banner.c_str()) == 0)
            std::fprintf(out_, "%s: the banner lines are read from %s\n", path_,
                         quoted(banner.c_str(), charset_).c_str());
        else
            std::fprintf(out_, "%s: no %s here or in %s: the built-in banner lines are shown\n",
                         path_, platform::bannerFileName,
                         quoted(folder_.c_str(), charset_).c_str());
    }
    std::fprintf(out_, "%s: today %s: %d listed, %d expired, %d not yet current", path_,
                 date(today_).c_str(), listed_, expired_, notYet_);
    if (notListed_ > 0)
        std::fprintf(out_, ", %d not listed (20 already listed)", notListed_);
    std::fprintf(out_, "; %s, %d warning%s",
                 read.fault ? "the list ends in an error box" : "no error box", warnings_,
                 warnings_ == 1 ? "" : "s");
    endSummary();
    return read.fault || unopenable_ ? 1 : 0;
}

}  // namespace

int checkConfiguration(const char* path, std::int32_t today, platform::Charset charset,
                       std::FILE* out, const std::vector<std::string>& notices)
{
    Report report(path, today, platform::charsetForFile(charset, path), out, notices);
    const ConfigRead read =
        readConfig(path, today, [&](const ConfigRecord& r) { report.record(r); });
    return report.finish(read);
}

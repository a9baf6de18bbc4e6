/*
 * Escapes each byte by itself; doubling the backslash keeps a literal \n apart from a line feed.
 */
#include "support/visible_bytes.h"

#include <cstdio>

std::string visible(std::string_view bytes)
{
    std::string out;
    // Unsigned, or 0xFF could become negative and print as more than two hex digits.
    for (unsigned char c : bytes) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

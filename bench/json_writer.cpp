/*
 * Builds a tree of JSON values and writes it out as text. Containers are filled through set() and
 * push(), which return a reference to the stored value so that nested ones can be filled in place.
 * dump() then walks the tree recursively, with write() choosing the form by the type held.
 */
#include "json_writer.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace bench {

namespace {

void quote(std::string& out, const std::string& s)
{
    out += '"';
    // As unsigned char, the bytes of UTF-8 text from 0x80 up do not pass for control characters
    // below and are copied unchanged.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void newline(std::string& out, int indent, int depth)
{
    // Without an indent nothing is added, which puts the whole document on one line.
    if (indent <= 0)
        return;
    out += '\n';
    out.append(static_cast<std::size_t>(indent * depth), ' ');
}

}  // namespace

Json& Json::set(const std::string& key, Json v)
{
    auto* obj = std::get_if<Object>(&value_);
    if (!obj)
        throw std::logic_error("Json::set on a value that is not an object");
    for (auto& [k, existing] : *obj) {
        if (k == key) {
            // A replaced member keeps its old place in the order.
            existing = std::move(v);
            return existing;
        }
    }
    // Appending may move the members, so references returned by earlier calls must not be used
    // afterwards; push() has the same effect on arrays.
    obj->emplace_back(key, std::move(v));
    return obj->back().second;
}

Json& Json::push(Json v)
{
    auto* arr = std::get_if<Array>(&value_);
    if (!arr)
        throw std::logic_error("Json::push on a value that is not an array");
    arr->push_back(std::move(v));
    return arr->back();
}

std::string Json::dump(int indent) const
{
    std::string out;
    write(out, indent, 0);
    return out;
}

void Json::write(std::string& out, int indent, int depth) const
{
    if (std::holds_alternative<std::nullptr_t>(value_)) {
        out += "null";
    } else if (const bool* b = std::get_if<bool>(&value_)) {
        out += *b ? "true" : "false";
    } else if (const double* d = std::get_if<double>(&value_)) {
        // JSON has no notation for infinity or NaN, so both are written as null.
        if (!std::isfinite(*d)) {
            out += "null";
        } else {
            char buf[32];
            // Ten significant digits keep whole numbers up to 9999999999 exact and without an
            // exponent.
            std::snprintf(buf, sizeof buf, "%.10g", *d);
            out += buf;
        }
    } else if (const std::string* s = std::get_if<std::string>(&value_)) {
        quote(out, *s);
    } else if (const Object* o = std::get_if<Object>(&value_)) {
        out += '{';
        bool first = true;
        for (const auto& [k, v] : *o) {
            if (!first)
                out += ',';
            first = false;
            newline(out, indent, depth + 1);
            quote(out, k);
            out += indent > 0 ? ": " : ":";
            v.write(out, indent, depth + 1);
        }
        // An empty object stays "{}", with no line break inside; arrays do likewise.
        if (!o->empty())
            newline(out, indent, depth);
        out += '}';
    } else if (const Array* a = std::get_if<Array>(&value_)) {
        out += '[';
        bool first = true;
        for (const Json& v : *a) {
            if (!first)
                out += ',';
            first = false;
            newline(out, indent, depth + 1);
            v.write(out, indent, depth + 1);
        }
        if (!a->empty())
            newline(out, indent, depth);
        out += ']';
    }
}

}  // namespace bench

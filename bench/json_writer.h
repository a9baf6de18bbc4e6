#pragma once
// Just enough JSON to write the benchmark's figures: objects keep their keys in the order given.

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace bench {

class Json {
public:
    using Object = std::vector<std::pair<std::string, Json>>;
    using Array = std::vector<Json>;

    Json() : value_(nullptr) {}
    Json(double v) : value_(v) {}
    Json(int v) : value_(static_cast<double>(v)) {}
    Json(long v) : value_(static_cast<double>(v)) {}
    Json(unsigned long v) : value_(static_cast<double>(v)) {}
    Json(bool v) : value_(v) {}
    Json(const char* v) : value_(std::string(v)) {}
    Json(std::string v) : value_(std::move(v)) {}
    Json(Object v) : value_(std::move(v)) {}
    Json(Array v) : value_(std::move(v)) {}

    static Json object() { return Json(Object{}); }
    static Json array() { return Json(Array{}); }

    // For objects: adds (or replaces) a member. For arrays: appends.
    Json& set(const std::string& key, Json v);
    Json& push(Json v);

    std::string dump(int indent = 0) const;

private:
    void write(std::string& out, int indent, int depth) const;
    std::variant<std::nullptr_t, bool, double, std::string, Object, Array> value_;
};

}  // namespace bench

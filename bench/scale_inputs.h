#pragma once
// Large generated inputs for the scale benchmark.

#include <cstddef>
#include <string>

namespace bench {

// A configuration of `records` records that all ended in 1993: the loader reads every one and
// keeps none.
bool writeExpiredConfig(const std::string& path, long records, std::string& error);
// One line of `bytes` letters, without a line feed.
bool writeOneLine(const std::string& path, std::size_t bytes, std::string& error);
// Text lines of the benchmark's bulletin, over and over, up to `bytes` bytes.
bool writeText(const std::string& path, std::size_t bytes, std::string& error);

}  // namespace bench

#pragma once
// The report of `quillory --check`: the configuration read exactly as the bulletin list reads
// it, one line per record, with warnings where the file is likely not what its keeper meant.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/text_decoding.h"

// Writes the report on the configuration file to `out` and returns the exit status: 0 when
// the list would open without an error box and every listed bulletin can be opened, else 1.
// Titles and file names are shown in `charset` (Auto is decided for the file), as UTF-8.
// The summary ends with the settings' notices (those it did not understand).
int checkConfiguration(const char* path, std::int32_t today, platform::Charset charset,
                       std::FILE* out, const std::vector<std::string>& notices = {});

#pragma once

#include <string>
#include <string_view>

#include "platform/text_decoding.h"

struct BulletinText;

// Copies the bulletin's file, as it is on disk now, to the printer "LPT1". Returns 0.
int printFile(const BulletinText& bulletin);

// A title of the configuration, as bytes in its character set, as a printer's queue shows
// it: UTF-8, control characters as blanks, without blanks around it.
std::string printJobTitle(std::string_view title, platform::Charset charset);

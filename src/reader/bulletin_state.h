#pragma once
#include <cstdint>

// The path of the bulletin opened last (at most 40 characters): printing copies this file.
constexpr int currentBulletinFileSize = 41;
extern char currentBulletinFile[currentBulletinFileSize];

// Display windows built so far in this run; each shows its own count as its number.
extern std::int16_t lastWindowNumber;

// Copies the file named by currentBulletinFile to the printer "LPT1". Returns 0.
int printFile();

#pragma once

struct BulletinText;

// Copies the bulletin's file, as it is on disk now, to the printer "LPT1". Returns 0.
int printFile(const BulletinText& bulletin);

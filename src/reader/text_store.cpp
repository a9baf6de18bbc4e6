/*
 * Defines the globals for the bulletin shown and releases its heap strings.
 */
#include "reader/text_store.h"

char* bulletinLines[maxBulletinLines] = {};
std::int16_t bulletinLineCount = 0;
TextStyle bulletinStyle;

void freeLines()
{
    for (int i = 0; i < bulletinLineCount && i < maxBulletinLines; ++i)
        delete[] bulletinLines[i];
}

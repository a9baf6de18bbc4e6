#pragma once
#include <cstdint>

// The framework's own command codes. Codes below 256 are the ones a program may disable.
constexpr std::uint16_t cmValid = 0, cmQuit = 1, cmError = 2, cmMenu = 3, cmClose = 4, cmZoom = 5,
                        cmResize = 6, cmNext = 7, cmPrev = 8, cmHelp = 9, cmOK = 10, cmCancel = 11,
                        cmYes = 12, cmNo = 13, cmDefault = 14;
// Broadcasts between views.
constexpr std::uint16_t cmReceivedFocus = 50, cmReleasedFocus = 51, cmCommandSetChanged = 52,
                        cmScrollBarChanged = 53, cmScrollBarClicked = 54, cmSelectWindowNum = 55,
                        cmListItemSelected = 56;
// A button that takes the focus takes over the default button's part for Enter, and gives it
// back when it loses the focus.
constexpr std::uint16_t cmGrabDefault = 61, cmReleaseDefault = 62;

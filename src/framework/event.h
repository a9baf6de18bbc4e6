#pragma once
#include <cstdint>
#include <ostream>

#include "framework/geometry.h"

constexpr std::uint16_t evNothing = 0x0000, evMouseDown = 0x0001, evMouseUp = 0x0002,
                        evMouseMove = 0x0004, evMouseAuto = 0x0008, evKeyDown = 0x0010,
                        evMouseWheel = 0x0020, evCommand = 0x0100, evBroadcast = 0x0200;
constexpr std::uint16_t evMouse =
    evMouseDown | evMouseUp | evMouseMove | evMouseAuto | evMouseWheel;
constexpr std::uint16_t evKeyboard = evKeyDown;
constexpr std::uint16_t evMessage = 0xFF00;
// Events routed by position, and events routed to the focused chain.
constexpr std::uint16_t positionalEvents = evMouse;
constexpr std::uint16_t focusedEvents = evKeyboard | evCommand;

constexpr std::uint8_t mbLeftButton = 0x01;
constexpr std::uint8_t mwUp = 1, mwDown = 2, mwLeft = 4, mwRight = 8;

struct MouseEventType {
    TPoint where;              // screen coordinates
    std::uint8_t buttons = 0;  // held buttons
    bool doubleClick = false;  // this press is the second of a double click
    std::uint8_t wheel = 0;    // mwUp, mwDown, mwLeft or mwRight for evMouseWheel
};

struct KeyDownEvent {
    std::uint16_t keyCode = 0;
    std::uint8_t charCode = 0;
    std::uint8_t scanCode = 0;
    // The printable character typed, as Unicode; one that CP437 lacks has charCode 0.
    char32_t unicode = 0;
};

struct MessageEvent {
    std::uint16_t command = 0;
    void* infoPtr = nullptr;
};

struct TEvent {
    std::uint16_t what = evNothing;
    MouseEventType mouse;
    KeyDownEvent keyDown;
    MessageEvent message;

    void setKey(std::uint16_t code)
    {
        what = evKeyDown;
        keyDown.keyCode = code;
        keyDown.charCode = static_cast<std::uint8_t>(code & 0xFF);
        keyDown.scanCode = static_cast<std::uint8_t>(code >> 8);
        keyDown.unicode = 0;
    }
    void setCommand(std::uint16_t w, std::uint16_t command, void* info = nullptr)
    {
        what = w;
        message.command = command;
        message.infoPtr = info;
    }
};

std::ostream& operator<<(std::ostream& os, const TEvent& e);

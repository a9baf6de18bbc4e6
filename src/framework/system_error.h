#pragma once
// The bottom screen row as the framework's system-error handler uses it: for a fault that
// can be retried, for a message, and for a long job that can be cancelled. Each paints over
// the status line and puts it back when done.

#include <cstdint>
#include <span>

#include "platform/glyph.h"

// Shows a one-line message on the bottom screen row with "~Enter~ Retry  ~Esc~ Cancel",
// waits for Enter (true: retry) or Esc (false), and puts the row back.
bool systemErrorLine(const char* message);

// Shows the message on the bottom screen row until a key is pressed or a mouse button
// clicked; that input does nothing else. Then puts the row back. A message wider than the
// row keeps its start and its end with "..." between them.
void systemMessageLine(const char* message);
// The same for a message in glyphs (Unicode text in another character set than CP437).
void systemMessageLine(std::span<const platform::Glyph> message);

// While a job runs in the event handler: once it has run for about a second, the bottom row
// shows the text with "~Esc~ Cancel" until the job ends (the object goes).
class TBusyLine {
public:
    explicit TBusyLine(const char* text);
    ~TBusyLine();
    TBusyLine(const TBusyLine&) = delete;
    TBusyLine& operator=(const TBusyLine&) = delete;

    // Called between steps of the job. True once Esc has been pressed while the line shows;
    // other input is dropped then. Until the line shows nothing is read, so that what is
    // typed during a short job reaches the program afterwards.
    bool cancelled();
    // Ends the line before the object goes.
    void end();

private:
    const char* text_;
    std::uint64_t start_;
    bool shown_ = false;
    bool cancelled_ = false;
};

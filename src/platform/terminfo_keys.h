#pragma once
// The key strings of the terminal in use, from its terminfo entry (set up by setupterm).

namespace platform {

class InputDecoder;

// Tells the decoder the bytes each key of the PC keyboard sends on this terminal.
void mapTerminfoKeys(InputDecoder& decoder);

}  // namespace platform

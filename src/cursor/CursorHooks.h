#pragma once
// What the cursor file code asks of the interface: the out-of-memory warning of the animated
// cursor buffers and the window colour that list cells are filled with. The interface installs
// the answers; core code, tools and tests get the defaults (no message, white).

#include <cstdint>
#include <functional>

namespace orv {

struct CursorHooks {
    // Shows "Out of memory to perform operation." captioned "Fatal error" with the error icon.
    std::function<void()> outOfMemory;
    // The system window colour as 0x00BBGGRR.
    std::function<uint32_t()> windowColor;
};

void SetCursorHooks(CursorHooks hooks);

void CursorWarnOutOfMemory();
uint32_t CursorWindowColor();

}  // namespace orv

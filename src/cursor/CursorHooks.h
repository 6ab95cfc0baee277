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

// The warnings of cursor reading done beside the window: a message box can't be shown from the
// worker, so while a HoldCursorWarnings lives on a thread, the warnings made there are noted in
// `held`; the window's thread says them (SayHeldCursorWarnings) once the work has ended.
struct HeldCursorWarnings {
    bool outOfMemory = false;
};
class HoldCursorWarnings {
public:
    explicit HoldCursorWarnings(HeldCursorWarnings& held);
    ~HoldCursorWarnings();
    HoldCursorWarnings(const HoldCursorWarnings&) = delete;
    HoldCursorWarnings& operator=(const HoldCursorWarnings&) = delete;

private:
    HeldCursorWarnings* m_saved;
};
void SayHeldCursorWarnings(const HeldCursorWarnings& held);

}  // namespace orv

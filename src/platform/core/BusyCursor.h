#pragma once
// The busy (wait) cursor shown during long operations. Core code calls BeginBusyCursor and
// EndBusyCursor; the interface installs the hook that really changes the mouse cursor. Without
// a hook both calls only keep the bookkeeping, so core code and tests run without a screen.

namespace orv {

// What the interface provides. Begin is called only when no busy cursor is shown yet; it shows
// the busy cursor and remembers the cursor that was current. Restore makes that cursor current
// again.
class BusyCursorHook {
public:
    virtual ~BusyCursorHook() = default;
    // appStarting: arrow with hourglass; otherwise the hourglass alone.
    virtual void Begin(bool appStarting) = 0;
    virtual void Restore() = 0;
};

// Installs the hook (null removes it). The caller keeps ownership; the hook must outlive its
// installation.
void SetBusyCursorHook(BusyCursorHook* hook);

}  // namespace orv

// Shows the busy cursor unless one is already shown (calls do not nest: a second Begin does
// nothing, and the first EndBusyCursor restores the cursor of before the first Begin).
void BeginBusyCursor(bool appStarting);

// Restores the cursor saved by BeginBusyCursor; does nothing when none is saved.
void EndBusyCursor();

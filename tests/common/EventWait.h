#pragma once
// How long a test waits for an event it needs.

namespace orvtest {

// The longest a test waits for an event it needs (a dialog, a request, a file, a window): so long
// that only an event that never comes fails the test, however busy the machine is.
inline constexpr int kEventWaitMs = 120000;

}  // namespace orvtest

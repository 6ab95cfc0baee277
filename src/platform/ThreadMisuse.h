#pragma once
// A widget, message box, timer or pixmap used off the window's thread works for a while and then
// brings the program down far from the cause (a paint on a worker). The tests and the sanitizer
// build end the program at the first such use instead, with its stack.

// From now on the toolkit's own warnings about an object used from the wrong thread ("Cannot set
// parent, new parent is in a different thread", "Timers cannot be started from another thread",
// ...) end the program with the stack of the call that caused them, and so does RequireGuiThread.
// Other messages go on to the handler that was installed before. Call once the application exists.
void MakeThreadMisuseFatal();

// Whether MakeThreadMisuseFatal was called.
bool ThreadMisuseIsFatal();

// The code that calls this shows a window (`what` says which): off the window's thread it ends the
// program with its stack when misuse is fatal, else it warns.
void RequireGuiThread(const char* what);

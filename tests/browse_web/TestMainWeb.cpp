// The web engine's tests: one QApplication on the offscreen platform (or the X server xvfb-run
// gives), with the engine's flags set before it exists.
#include <gtest/gtest.h>

#include <QApplication>

#include "browse/web/WebBrowser.h"
#include "platform/ThreadMisuse.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

extern "C" {
// The engine's own allocator frees some objects with another size than it made them (inside the
// uninstrumented engine library, not our code), so that one check is off here.
const char* __asan_default_options() {
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:new_delete_type_mismatch=0";
}
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// Leaks inside system libraries that the program does not own, the web engine's among them.
const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libQt6Widgets\n"
           "leak:libdbus\nleak:libglib\nleak:libQt6WebEngineCore\nleak:libQt6WebEngineWidgets\n"
           "leak:libnss3\nleak:libsmime3\nleak:libnssutil3\nleak:libsoftokn3\n"
           // the C library's resolver keeps a buffer per network thread it served
           "leak:__res_context_send\n";
}
}

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The engine's sandbox refuses to start for root (containers, CI), so it goes only then;
    // offscreen there is no GPU to use.
    std::string flags = "--disable-gpu";
    if (geteuid() == 0) {
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        flags += " --no-sandbox";
    }
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 0);
    PrepareWebEngine();
    QApplication app(argc, argv);
    // A window, message box or timer used from a worker ends the test with its stack.
    MakeThreadMisuseFatal();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Reads a desktop entry from arbitrary bytes and takes its Exec value apart: the arguments of a
// split line, written back as an Exec value, split into the same arguments. Core code of the
// application shell (no Qt), compiled into this target directly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/DesktopEntry.cpp"  // NOLINT(bugprone-suspicious-include)
#include "desktop/MimeApps.cpp"      // NOLINT(bugprone-suspicious-include)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CDesktopEntry entry = CDesktopEntry::Parse(text);
    std::vector<std::string> argv;
    if (SplitExecArguments(entry.Main("Exec"), argv)) {
        // Field codes aside, what is written is read back the same.
        bool plain = true;
        for (const std::string& a : argv)
            if (a.find('%') != std::string::npos || a.find('\n') != std::string::npos) plain = false;
        if (plain) {
            std::vector<std::string> again;
            if (!SplitExecArguments(UnescapeDesktopValue(FormatExecValue(argv)), again) || again != argv)
                __builtin_trap();
        }
    }
    (void)CommandToExecArguments(text);
    return 0;
}

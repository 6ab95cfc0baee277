// Reads a folder's desktop.ini text from arbitrary bytes and sets its icon: the values read back
// are the ones set, and another section's value survives the change.

#include <cstddef>
#include <cstdint>
#include <string>

#include "librarian/core/DesktopIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using orv::librarian::CIniText;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CIniText ini(text);
    (void)orv::librarian::IniInt(ini.Get(".ShellClassInfo", "IconIndex"));
    const std::string other = ini.Get("Other", "x");
    ini.Set(".ShellClassInfo", "IconFile", text.substr(0, 40));
    ini.Set(".ShellClassInfo", "IconIndex", "12");
    const CIniText again(ini.Text());
    if (orv::librarian::IniInt(again.Get(".ShellClassInfo", "IconIndex")) != 12) __builtin_trap();
    if (again.Get("Other", "x") != other) __builtin_trap();
    return 0;
}

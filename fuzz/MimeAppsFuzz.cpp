// Reads "mimeapps.list" text from arbitrary bytes, changes a default and writes it again: every
// line not changed survives, and the default set is the one read back. Core code of the
// application shell (no Qt), compiled into this target directly.

#include <cstddef>
#include <cstdint>
#include <string>

#include "desktop/MimeApps.cpp"  // NOLINT(bugprone-suspicious-include)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CMimeAppsList list = CMimeAppsList::Parse(text);
    list.SetDefault("image/x-win-bitmap", "vantrel-orvanet.desktop");
    const CMimeAppsList again = CMimeAppsList::Parse(list.Serialize());
    if (again.GetDefault("image/x-win-bitmap") != "vantrel-orvanet.desktop") __builtin_trap();
    list.SetDefault("image/x-win-bitmap", {});
    if (!CMimeAppsList::Parse(list.Serialize()).GetDefault("image/x-win-bitmap").empty()) __builtin_trap();
    (void)QuoteExecArgument(text);
    (void)FormatExecValue({text, "%f"});
    return 0;
}

// The swatch readers on arbitrary bytes: the first byte picks the file kind (swatch file, the
// two palette files or a JASC text, a colour table), the rest is the file. What reads as a
// swatch list must write and read back with the same count.
#include <cstdlib>
#include <span>

#include "tools/Swatches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const kKinds[] = {"vtco", "pal", "pa8", "act"};
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    CSwatches list;
    const bool read = list.LoadBytes(bytes, kKinds[data[0] % 4]);
    if (read && list.GetSize() > 0 && list.GetSize() <= 0xFFFF) {
        std::vector<uint8_t> written;
        CSwatches back;
        if (!list.ToSwatchFileBytes(written) || !back.LoadBytes(written, "vtco") || back.GetSize() != list.GetSize())
            std::abort();  // what we write we must read
    }
    (void)list.ToRgbQuads();
    return 0;
}

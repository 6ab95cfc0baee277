// Reads arbitrary bytes as a PDF whose pages are put in another order (a print's copies and
// Reverse); whatever comes back must be the input with an update after it, or nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "browse/web/PdfPageSequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view pdf(reinterpret_cast<const char*>(data), size);
    for (const auto& sequence : {PrintedPageSequence(2, 2, false, true), PrintedPageSequence(3, 1, true, false)}) {
        const std::string out = PdfWithPageSequence(pdf, sequence);
        if (!out.empty() && (out.size() <= size || std::string_view(out).substr(0, size) != pdf)) std::abort();
    }
    return 0;
}

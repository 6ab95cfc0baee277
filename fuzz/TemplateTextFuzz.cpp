// Template description files on arbitrary bytes: every value found lies inside the text and
// every number is within its clamps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "util/SlTemplateText.h"

// Parses the input as a template description, then each format text found in it, and aborts when a
// result breaks its range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SlTemplateValues t;
    const bool ok = ParseTemplateText(text, t);
    if (ok && (t.name.empty() || t.formats.empty() || t.type < 1 || t.type > 2 || t.target < 1 || t.target > 3)) abort();
    for (const std::string& f : t.formats) {
        if (f.size() > size) abort();
        SlTemplateFormatValues v;
        // A format that does not parse is no failure; the ranges bind only one that does.
        if (!ParseTemplateFormat(f, v)) continue;
        if (v.width < 8 || v.width > 1024 || v.height < 8 || v.height > 1024 || v.x < 0 || v.x > 4096 || v.y < 0 ||
            v.y > 4096 || v.compression < 0 || v.compression > 2)
            abort();
        if (v.bitsPerPixel != 1 && v.bitsPerPixel != 4 && v.bitsPerPixel != 8 && v.bitsPerPixel != 24 && v.bitsPerPixel != 32)
            abort();
    }
    std::vector<std::string> all;
    GetXmlTagList(text, "A", &all);
    size_t total = 0;
    // The 7 stands for the tags around a value, so values that do not overlap cannot outgrow the
    // text: <A>xy</A> has 9 characters and counts 2 + 7.
    for (const std::string& s : all) total += s.size() + 7;
    if (total > size) abort();
    return 0;
}

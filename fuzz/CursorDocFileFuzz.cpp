// The cursor document's reader on arbitrary bytes, as a static cursor file and as an animated
// one: every format it makes must be writable, and a static file written from them must read
// back with as many formats.
#include <cstdlib>

#include "cursor/CurIcoFile.h"
#include "cursor/CursorFormatFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const bool animated : {false, true}) {
        CursorFileFormats file;
        if (!ReadCursorFileFormats(data, size, animated, file)) {
            if (!file.formats.empty()) std::abort();  // a refused file leaves nothing behind
            continue;
        }
        if (file.formats.empty()) std::abort();
        std::vector<const CIconImage*> images;
        for (const auto& format : file.formats) {
            if (!format->UpdateIconImage()) std::abort();
            images.push_back(&format->m_iconImage);
        }
        std::vector<uint8_t> written;
        if (!WriteCurToMemory(written, images)) std::abort();
        CursorFileFormats back;
        if (!ReadCursorFileFormats(written.data(), written.size(), false, back) ||
            back.formats.size() != file.formats.size())
            std::abort();
    }
    return 0;
}

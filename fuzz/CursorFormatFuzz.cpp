// Editable formats on arbitrary bytes: images of a .cur/.ico file made into formats and written
// back, and a packed bitmap (as the clipboard hands one over) converted and pasted into formats
// of every depth, dropped, undone and written.
#include <cstdlib>

#include "cursor/CurIcoFile.h"
#include "cursor/CursorObject.h"

namespace {

void Edit(CCursorObject& f, const PackedDib& dib, uint8_t choice) {
    f.SetFromDib(dib, choice & 1);
    f.PushUndo();
    const Rect rect(1, 1, 6, 6);
    f.PasteDib(choice % 4, dib, (choice >> 2) % 3, (choice & 0x10) ? &rect : nullptr);
    f.DropFloatingSelection();
    f.Undo();
    f.Redo();
    CDIB out;
    f.GetDibWithAlpha(out, true);
    if (!f.UpdateIconImage()) std::abort();  // a format is always writable
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 && data[0] == 'D') {
        PackedDib dib = PackedDib::Allocate(size - 2);
        if (!dib) return 0;
        std::copy(data + 2, data + size, dib.Data());
        for (int bits : {1, 4, 8, 24, 32}) {
            CCursorObject f(bits, 12, 10, 0, bits == 32);
            Edit(f, dib, data[1]);
        }
        return 0;
    }
    IconImageList images;
    ReadCurIcoFromMemory(data, size, images);
    for (const auto& image : images) {
        CCursorObject f(*image);
        CDIB rendering;
        f.GetDibWithAlpha(rendering, true);
        if (!f.UpdateIconImage()) std::abort();
        CCursorObject other(f.m_nBitCount == 8 ? 4 : 8, 16, 16, 0, false);
        if (!rendering.IsEmpty()) Edit(other, rendering.m_hDIB, static_cast<uint8_t>(size));
    }
    return 0;
}

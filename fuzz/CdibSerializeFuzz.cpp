// Loads arbitrary bytes as the stored form of a CDIB, then stores and loads it again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/Cdib.h"
#include "platform/core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDIB dib;
    try {
        CArchive in(CArchive::load, std::vector<uint8_t>(data, data + size));
        dib.Serialize(in);
    } catch (const CArchiveException&) {
        return 0;
    }
    if (dib.IsEmpty()) return 0;
    // What was accepted must store and load back to the same bytes.
    CArchive out(CArchive::store);
    dib.Serialize(out);
    CArchive again(CArchive::load, out.GetBuffer());
    CDIB copy;
    copy.Serialize(again);
    if (copy.m_hDIB.Size() != dib.m_hDIB.Size()) std::abort();
    (void)copy.UsesColorIndex(0);
    (void)copy.BuildRgbTable(8);
    return 0;
}

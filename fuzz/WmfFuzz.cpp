// The metafile parser on arbitrary bytes (enhanced, placeable and plain Windows metafiles, told
// apart by content). Whatever it keeps must hold what the player relies on.
#include <cstdlib>
#include <variant>

#include "formats/Metafile.h"
#include "image/PackedDib.h"

namespace {

// Loads the input as a metafile and walks the records kept, aborting at the first that breaks a
// rule. Object indexes must fit the handle table or name a stock object, and counts must agree
// with the data they describe. An input the loader refuses ends the run without a failure.
void Check(bool ok) {
    if (!ok) std::abort();
}

// A missing image passes; one that is present must have a header GetDibInfo accepts.
void CheckImage(const std::shared_ptr<const PackedDib>& image) {
    if (!image) return;
    DibInfo info;
    Check(GetDibInfo(*image, info));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace meta = orv::meta;
    const HENHMETAFILE emf = orv::LoadMetafileFromBytes(data, size);
    if (!emf) return 0;
    (void)GetEmfPixelWidth(emf);
    (void)GetEmfPixelHeight(emf);
    (void)GetEmfPalette(emf);
    const uint32_t handles = emf->header.handles;
    Check(handles >= 1 && emf->records.size() <= orv::kMaxMetafileRecords);
    // With the stock bit set, the rest of the index is held against the last stock object.
    // Otherwise it must be a table slot from 1 up: with 3 handles, 1 and 2 pass, 0 and 3 do not.
    auto usable = [&](uint32_t index) {
        return (index & meta::kStockObject) ? (index & ~meta::kStockObject) <= meta::kLastStockObject
                                            : index >= 1 && index < handles;
    };
    for (const meta::Record& record : emf->records) {
        if (const auto* r = std::get_if<meta::CreateObject>(&record)) {
            Check(r->index >= 1 && r->index < handles);
            if (const auto* brush = std::get_if<meta::LogBrush>(&r->object)) CheckImage(brush->pattern);
        } else if (const auto* r = std::get_if<meta::SelectObject>(&record)) {
            Check(usable(r->index));
        } else if (const auto* r = std::get_if<meta::DeleteObject>(&record)) {
            Check(r->index >= 1 && r->index < handles);
        } else if (const auto* r = std::get_if<meta::PolyPoly>(&record)) {
            // Summed in 64 bits, since two counts of 0x80000000 would wrap to 0 in 32 bits and
            // match an empty point list.
            uint64_t sum = 0;
            for (uint32_t c : r->counts) sum += c;
            Check(sum == r->points.size());
        } else if (const auto* r = std::get_if<meta::RegionPaint>(&record)) {
            Check(r->region != nullptr);
            // The brush index is checked only for the two kinds named here.
            if (r->kind == meta::RegionPaint::Fill || r->kind == meta::RegionPaint::Frame) Check(usable(r->brush));
        } else if (const auto* r = std::get_if<meta::Text>(&record)) {
            // Spacing is either absent or one entry per text element.
            Check(r->dx.empty() || r->dx.size() == r->text.size());
        } else if (const auto* r = std::get_if<meta::Blit>(&record)) {
            CheckImage(r->image);
        } else if (const auto* r = std::get_if<meta::Gradient>(&record)) {
            for (uint32_t i : r->indices) Check(i < r->vertices.size());
        }
    }
    return 0;
}

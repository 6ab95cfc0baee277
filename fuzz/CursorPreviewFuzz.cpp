// Cursor previews: the bytes as a static cursor file and as an animated one.
#include <cstdint>
#include <cstdlib>

#include "installer/core/CursorPreview.h"

namespace {
// The pixel count is compared in size_t, so the product of two int sides is not formed in int. The
// nearest-image search must give -1 for an empty list and a valid index otherwise.
void Check(const std::vector<ImageNode>& nodes) {
    for (const ImageNode& n : nodes)
        if (n.width < 1 || n.height < 1 || n.pixelWidth != n.width || n.pixelHeight != n.height ||
            n.pixels.size() != static_cast<size_t>(n.width) * static_cast<size_t>(n.height))
            std::abort();
    const int best = FindNearestImage(nodes, 2, 3);
    if (nodes.empty() ? best != -1 : (best < 0 || static_cast<size_t>(best) >= nodes.size())) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Taken by value because the elements of an initializer list are const and KeepListPreview
    // gets a list it may change.
    for (auto nodes : {DecodeCurImages(data, size), DecodeAniImages(data, size)}) {
        Check(nodes);
        // Chosen before the reduction, so that the same index can be checked after it.
        const int best = FindNearestImage(nodes, 2, 3);
        const size_t kept = KeepListPreview(nodes);
        if (best >= 0 && (nodes[static_cast<size_t>(best)].pixelWidth > kListPreviewSide ||
                          kept != nodes[static_cast<size_t>(best)].pixels.size() * 4))
            std::abort();
    }
    return 0;
}

// UncompressVtzb on arbitrary bytes; whatever unpacks must pack and unpack back to itself.
#include <cstdint>
#include <cstdlib>

#include "util/Vtzb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto out = UncompressVtzb(data, size);
    if (out) {
        auto block = CompressToVtzb(out->data(), out->size());
        if (!block) std::abort();
        auto again = UncompressVtzb(block->data(), block->size());
        if (!again || *again != *out) std::abort();
    }
    return 0;
}

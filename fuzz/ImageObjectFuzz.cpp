// The .vio reader on any bytes; what it accepts writes back into bytes that read again and
// write the same, and small images recompose.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imagedoc/core/ImageObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageObjectFile file;
    if (!ReadImageObject({data, size}, file)) return 0;
    for (auto& image : file.images)
        if (int64_t(image->m_nWidth) * image->m_nHeight <= 256 * 256) image->Recompose();
    const auto written = WriteImageObject(file);
    if (!written) return 0;
    ImageObjectFile again;
    if (!ReadImageObject(*written, again) || WriteImageObject(again) != written) __builtin_trap();
    return 0;
}

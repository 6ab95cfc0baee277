// The .cur/.ico readers on arbitrary bytes: the cursor model's reader (then every image turned
// into bitmaps, written back and read again), the image documents' reader, and a thumbnail-cache
// record of an icon group.
#include <cstdlib>

#include "FuzzFile.h"
#include "cursor/CurIcoFile.h"
#include "cursor/IconFileReaders.h"
#include "cursor/IconGroup.h"
#include "platform/core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IconImageList images;
    ReadCurIcoFromMemory(data, size, images);
    for (const auto& image : images) {
        DeviceBitmap colour, mask;
        if (!image->ToBitmaps(colour, mask)) std::abort();  // an image that read must show
        (void)image->RenderDib32();
    }
    if (!images.empty()) {
        std::vector<uint8_t> written;
        IconImageList back;
        if (!WriteCurToMemory(written, ImagePointers(images)) ||
            !ReadCurIcoFromMemory(written.data(), written.size(), back) || back.size() != images.size())
            std::abort();  // what we write we must read
    }

    IcoCurObjectList records;
    ReadIconFileImages(orvfuzz::WriteInput(data, size, ".ico"), &records);

    try {
        CArchive ar(CArchive::load, std::vector<uint8_t>(data, data + size));
        CIconGroup group;
        group.Serialize(ar);
    } catch (const CArchiveException&) {
    }
    return 0;
}

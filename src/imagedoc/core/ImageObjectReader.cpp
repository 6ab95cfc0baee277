#include "imagedoc/core/ImageObjectReader.h"

#include "formats/DecodeBudget.h"
#include "image/Cdib.h"
#include "image/ImageFileReaders.h"
#include "imagedoc/core/ImageObject.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/Vtzb.h"

namespace {

// An image project gives its first image's composite. Its sides are only numbers in the file, so
// they must fit what the file's bytes can hold before the composite is made.
PackedDib ReadImageObjectComposite(const std::filesystem::path& path, CDIB&, CPsdLayers*, ImageLoad&) {
    const std::optional<std::vector<uint8_t>> bytes = LoadFileToBuffer(path);
    ImageObjectFile file;
    if (!bytes || !ReadImageObject(*bytes, file) || file.images.empty()) return nullptr;
    CLayeredImage& image = *file.images.front();
    if (!orv::PlausibleDecodedSize(image.m_nWidth, image.m_nHeight, bytes->size(), orv::kPixelsPerByteDeflate))
        return nullptr;
    image.Recompose();
    return std::move(image.m_dibComposite);
}

}  // namespace

void RegisterImageObjectReader() { RegisterImageFileReader(FILEKIND_VIO, ReadImageObjectComposite); }

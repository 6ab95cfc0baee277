/*
 * Splits each icon resource of a file's first family into its colour part, which is decoded as an
 * ordinary DIB, and its AND mask, which becomes alpha.
 */
#include "FormatProbe.h"
#include "formats/IcnsFile.h"
#include "util/FileTypes.h"

namespace {
// Every image of the first family: the resource form's colour part as a bitmap, the AND mask as
// alpha 0 for the images without alpha.
bool ProbeIcns(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    // A resource file is taken by its extension, as it does not begin with "icns".
    if (!orvprobe::formats::StartsWith(file, "icns", 4) && file.extension() != ".rsc" && file.extension() != ".icns")
        return false;
    std::vector<std::vector<IcnsIconImage>> families;
    ReadMacIconFamilies(file.string(), nullptr, families);
    if (families.empty()) {
        error = "no icon family with images";
        return true;
    }
    for (const IcnsIconImage& icon : families[0]) {
        const BITMAPINFOHEADER h = ReadDibInfoHeader(icon.resource.data());
        PackedDib dib = CreateDib(icon.width, icon.height, h.biBitCount);
        if (!dib) continue;
        // Palette entries take four bytes each: 256 colours and 1024 image bytes give 2048, so the
        // mask starts at 40 + 2048 = 2088.
        const size_t colorBytes = 4 * size_t{h.biClrUsed} + h.biSizeImage;
        std::memcpy(dib.Data() + 40, icon.resource.data() + 40, colorBytes);
        orvprobe::ProbeImage image;
        if (!orvprobe::formats::ToProbe(dib, "icns", image)) continue;
        if (!icon.alpha) {
            const uint8_t* masks = icon.resource.data() + 40 + colorBytes;
            // Mask rows are padded to four bytes, so 48 pixels take 8 bytes, not 6.
            const size_t maskRow = DibRowBytes(icon.width, 1);
            for (int y = 0; y < icon.height; ++y)
                for (int x = 0; x < icon.width; ++x)
                    if ((masks[maskRow * static_cast<size_t>(icon.height - 1 - y) + x / 8] >> (7 - x % 8)) & 1)
                        image.rgba[(static_cast<size_t>(y) * icon.width + x) * 4 + 3] = 0;
        }
        image.frames = static_cast<int>(families[0].size());
        images.push_back(std::move(image));
    }
    return true;
}
}  // namespace
ORVPROBE_REGISTER(icns, ProbeIcns);

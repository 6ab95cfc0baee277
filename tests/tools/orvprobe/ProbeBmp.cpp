// orvprobe reader for BMP files (recognised by their "BM" signature).

#include <fstream>

#include "Probe.h"
#include "image/BmpFile.h"
#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"
#include "platform/core/Progress.h"

namespace {

bool ProbeBmp(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    char magic[2] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(magic, 2) || magic[0] != 'B' || magic[1] != 'M') return false;
    g_bShowProgress = false;
    PackedDib dib = ReadDibFile(file);
    if (!dib) {
        error = "not a readable BMP file";
        return true;
    }
    // The pixels are taken from the device bitmap, not from the file's rows, so the conversion is
    // exercised too and a bitmap that fails it is reported as an error.
    const DeviceBitmap shown = DibToDdb(dib);
    if (shown.IsNull()) {
        error = "decoded bitmap cannot be shown";
        return true;
    }
    orvprobe::ProbeImage image;
    image.kind = "bmp";
    image.width = shown.Width();
    image.height = shown.Height();
    // The depth comes from the DIB as read, since the converted bitmap need not have the file's
    // depth.
    image.bpp = GetDibBitCount(dib.Data());
    const bool alpha = image.bpp == 32;
    image.rgba.reserve(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // The raw value is 0xAARRGGBB: 0x80FF4020 is written as FF, 40, 20, 80. Below 32 bits
            // the top byte is ignored and the pixel is written opaque.
            const uint32_t raw = shown.GetRaw(x, y);
            image.rgba.push_back(static_cast<uint8_t>(raw >> 16));
            image.rgba.push_back(static_cast<uint8_t>(raw >> 8));
            image.rgba.push_back(static_cast<uint8_t>(raw));
            image.rgba.push_back(alpha ? static_cast<uint8_t>(raw >> 24) : 255);
        }
    images.push_back(std::move(image));
    return true;
}

}  // namespace

ORVPROBE_REGISTER(bmp, ProbeBmp);

#pragma once
// Shared by the probes of the format readers: a packed bitmap as a probe image, and the test of a
// file's first bytes.

#include <cstring>
#include <fstream>

#include "Probe.h"
#include "image/DibRows.h"

namespace orvprobe::formats {

inline bool StartsWith(const std::filesystem::path& file, const void* magic, size_t n, size_t offset = 0) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> head(offset + n);
    if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) return false;
    return std::memcmp(head.data() + offset, magic, n) == 0;
}

inline bool ToProbe(const PackedDib& dib, const char* kind, ProbeImage& image) {
    auto rows = std::make_unique<orv::DibRows>();
    if (!orv::OpenDibRows(dib, *rows)) return false;
    image.kind = kind;
    image.width = rows->width;
    image.height = rows->height;
    image.bpp = rows->bitCount;
    image.rgba.resize(static_cast<size_t>(rows->width) * rows->height * 4);
    std::vector<uint8_t> bgra(static_cast<size_t>(rows->width) * 4);
    for (int y = 0; y < rows->height; ++y) {
        orv::DecodeRowBgra(*rows, rows->height - 1 - y, 0, rows->width, bgra.data());
        uint8_t* out = image.rgba.data() + static_cast<size_t>(y) * rows->width * 4;
        for (int x = 0; x < rows->width; ++x) {
            out[4 * x + 0] = bgra[4 * x + 2];
            out[4 * x + 1] = bgra[4 * x + 1];
            out[4 * x + 2] = bgra[4 * x + 0];
            out[4 * x + 3] = bgra[4 * x + 3];
        }
    }
    return true;
}

// A probe for a reader that takes a path: recognised by the magic, failed when it returns null.
template <typename Reader>
bool ProbeWith(const std::filesystem::path& file, std::vector<ProbeImage>& images, std::string& error, const char* kind,
               Reader reader) {
    PackedDib dib = reader(file.string());
    ProbeImage image;
    if (!dib || !ToProbe(dib, kind, image)) {
        error = std::string("the ") + kind + " reader refused the file";
        return true;
    }
    images.push_back(std::move(image));
    return true;
}

}  // namespace orvprobe::formats

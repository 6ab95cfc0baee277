/*
 * Decodes a FLI or FLC animation twice, through the single-image loader and through the frame
 * reader, so that the two results can be compared.
 */
#include "FormatProbe.h"
#include "formats/FliReader.h"
#include "image/Cdib.h"

namespace {
// The first frame as the loader reads it, then every frame.
bool ProbeFli(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    // The magic word follows the four-byte file size and is little-endian: bytes 11 AF are 0xAF11
    // (FLI), 12 AF are 0xAF12 (FLC).
    if (!orvprobe::formats::StartsWith(file, "\x11\xaf", 2, 4) && !orvprobe::formats::StartsWith(file, "\x12\xaf", 2, 4))
        return false;
    PackedDib first = ReadFliFile(file.string());
    orvprobe::ProbeImage image;
    if (!first || !orvprobe::formats::ToProbe(first, "fli", image)) {
        error = "the fli reader refused the file";
        return true;
    }
    std::vector<std::unique_ptr<CDIB>> frames;
    const int count = ReadFliFrames(file.string(), frames);
    image.frames = count;
    images.push_back(std::move(image));
    for (const auto& frame : frames) {
        orvprobe::ProbeImage f;
        // A frame that cannot be converted is left out, but `count` stays as the reader gave it.
        if (!orvprobe::formats::ToProbe(frame->m_hDIB, "fli-frame", f)) continue;
        f.frames = count;
        images.push_back(std::move(f));
    }
    return true;
}
}  // namespace
ORVPROBE_REGISTER(fli, ProbeFli);

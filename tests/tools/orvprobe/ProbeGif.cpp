/*
 * Decodes a GIF through the single-image loader and then through the frame reader, and puts both
 * results in one list. A refusal by the first ends the probe with an error, before the frames are
 * read.
 */
#include "FormatProbe.h"
#include "formats/GifRead.h"
#include "image/Cdib.h"

namespace {
// The first image as the loader reads it, then every composed frame.
bool ProbeGif(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    if (!orvprobe::formats::StartsWith(file, "GIF", 3)) return false;
    int transparent = -1, bits = 0;
    PackedDib first = ReadGifFile(file.string(), &transparent, &bits);
    orvprobe::ProbeImage image;
    if (!first || !orvprobe::formats::ToProbe(first, "gif", image)) {
        error = "the gif reader refused the file";
        return true;
    }
    std::vector<std::unique_ptr<CDIB>> frames;
    const int count = ReadGifFrames(file.string(), frames);
    image.frames = count;
    images.push_back(std::move(image));
    for (const auto& frame : frames) {
        orvprobe::ProbeImage f;
        if (!orvprobe::formats::ToProbe(frame->m_hDIB, "gif-frame", f)) continue;
        f.frames = count;
        // The frame's transparent index shows as alpha 0.
        DibInfo info;
        // ToProbe yields colours only, so the transparent pixels have to be found again by their
        // palette index in the frame's own bits. A negative index means that the frame has none.
        if (frame->m_nTransparentIndex >= 0 && GetDibInfo(frame->m_hDIB, info)) {
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x) {
                    // Reads one byte per pixel, with the bottom row stored first: in a frame 10
                    // high, y = 0 looks in row 9.
                    const uint8_t index =
                        frame->m_hDIB.Data()[info.bitsOffset + info.rowBytes * static_cast<size_t>(f.height - 1 - y) + x];
                    if (index == frame->m_nTransparentIndex) f.rgba[(static_cast<size_t>(y) * f.width + x) * 4 + 3] = 0;
                }
        }
        images.push_back(std::move(f));
    }
    return true;
}
}  // namespace
ORVPROBE_REGISTER(gif, ProbeGif);

// orvprobe reader for cursor and icon files (.cur, .ico: a header of type 2 or 1) and animated
// cursors (RIFF "ACON"): every image with its hot spot, and every animation step with its rate.
// The mask is applied: transparent and inverse pixels get alpha 0.

#include <cstring>

#include "Probe.h"
#include "cursor/AniFile.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFileIo.h"
#include "image/DibRows.h"

namespace {

// Renders the image to 32 bits and copies it out as RGBA. The reported depth is the image's own,
// because the rendered DIB would give 32 for each image. Returns false if the rendered DIB cannot
// be opened, and the callers then skip that image.
bool ToProbe(const CIconImage& image, const char* kind, orvprobe::ProbeImage& out) {
    const PackedDib dib = image.RenderDib32();
    auto rows = std::make_unique<orv::DibRows>();
    if (!orv::OpenDibRows(dib, *rows)) return false;
    out.kind = kind;
    out.width = rows->width;
    out.height = rows->height;
    out.bpp = image.GetBitCount();
    out.hotspotX = image.m_wHotSpotX;
    out.hotspotY = image.m_wHotSpotY;
    out.rgba.resize(static_cast<size_t>(rows->width) * rows->height * 4);
    std::vector<uint8_t> bgra(static_cast<size_t>(rows->width) * 4);
    for (int y = 0; y < rows->height; ++y) {
        // DIB rows count from the bottom while the probe image starts at the top: with a height of
        // 32, output row 0 takes row 31.
        orv::DecodeRowBgra(*rows, rows->height - 1 - y, 0, rows->width, bgra.data());
        uint8_t* o = out.rgba.data() + static_cast<size_t>(y) * rows->width * 4;
        for (int x = 0; x < rows->width; ++x) {
            o[4 * x] = bgra[4 * x + 2];
            o[4 * x + 1] = bgra[4 * x + 1];
            o[4 * x + 2] = bgra[4 * x];
            o[4 * x + 3] = bgra[4 * x + 3];
        }
    }
    return true;
}

bool ProbeCursor(const std::filesystem::path& file, std::vector<orvprobe::ProbeImage>& images, std::string& error) {
    std::vector<uint8_t> bytes;
    // Twelve bytes are the least that the tests below read: the RIFF form type occupies bytes 8 to
    // 11. A shorter or unreadable file is left to the next reader.
    if (!orv::ReadCursorFileBytes(file, bytes) || bytes.size() < 12) return false;
    const bool ani = std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "ACON", 4) == 0;
    const uint16_t type = orv::ReadLe16(bytes.data() + 2);
    // A cursor or icon file starts with a zero word followed by the type word, so "RIFF" can never
    // match here as well.
    const bool curIco = orv::ReadLe16(bytes.data()) == 0 && (type == kIconFileType || type == kCursorFileType);
    if (!ani && !curIco) return false;

    if (ani) {
        AniContents contents;
        // An animation that parses but has no steps counts as a failure, so that an empty result
        // comes with an error.
        if (!ParseAni(bytes.data(), bytes.size(), contents) || contents.steps.empty()) {
            error = "not a readable animated cursor";
            return true;
        }
        for (const auto& step : contents.steps) {
            orvprobe::ProbeImage image;
            if (!ToProbe(*step, "ani-step", image)) continue;
            // This is the frame count from the file's contents, not the number of steps; the two
            // can differ.
            image.frames = static_cast<int>(contents.frameCount);
            image.rate = step->m_wRate;
            images.push_back(std::move(image));
        }
        return true;
    }
    IconImageList list;
    if (!ReadCurIcoFromMemory(bytes.data(), bytes.size(), list)) {
        error = "not a readable cursor or icon file";
        images.clear();
        return true;
    }
    for (const auto& image : list) {
        orvprobe::ProbeImage probe;
        // Type 2 gives "cur" and type 1 gives "ico"; the test above has ruled out other types.
        if (!ToProbe(*image, type == kCursorFileType ? "cur" : "ico", probe)) continue;
        if (type == kIconFileType) probe.hotspotX = probe.hotspotY = 0;  // those words are planes and depth
        images.push_back(std::move(probe));
    }
    return true;
}

}  // namespace

ORVPROBE_REGISTER(cursor, ProbeCursor);

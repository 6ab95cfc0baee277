/*
 * Builds GIF files record by record through giflib, so a test decides each extension, colour table
 * and row order itself. The small makers fill records and sample data, and the writer replays the
 * records in list order; a control record must therefore stand before the image it applies to.
 */
#include "GifFixture.h"

#include <gtest/gtest.h>

namespace fmttest {

// Pixels are given top row first even when `interlace` is set, since WriteGif does the reordering.
// An empty local map leaves the image to the global one.
GifRecord GifImage(int left, int top, int width, int height, std::vector<uint8_t> pixels, std::vector<GifColor> localMap,
                   bool interlace) {
    GifRecord r;
    r.isImage = true;
    r.left = left;
    r.top = top;
    r.width = width;
    r.height = height;
    r.pixels = std::move(pixels);
    r.localMap = std::move(localMap);
    r.interlace = interlace;
    return r;
}

GifRecord GifControl(int flags, int delay, int transparent) {
    GifRecord r;
    r.code = GRAPHICS_EXT_FUNC_CODE;
    // The delay is stored low byte first: 300 becomes 0x2C, 0x01.
    r.blocks = {{static_cast<uint8_t>(flags), static_cast<uint8_t>(delay & 0xFF), static_cast<uint8_t>(delay >> 8),
                 static_cast<uint8_t>(transparent)}};
    return r;
}

GifRecord GifComment(const std::string& text) {
    GifRecord r;
    r.code = COMMENT_EXT_FUNC_CODE;
    // The text becomes a single block, and a GIF block holds at most 255 bytes.
    r.blocks = {std::vector<uint8_t>(text.begin(), text.end())};
    return r;
}

// The count runs on across rows: at width 3 and modulo 4, the second row starts with 3.
std::vector<uint8_t> Ramp(int width, int height, int modulo) {
    std::vector<uint8_t> p(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i % static_cast<size_t>(modulo));
    return p;
}

// 37 is odd, so red alone keeps up to 256 colours distinct.
std::vector<GifColor> GifColors(int n) {
    std::vector<GifColor> c;
    for (int i = 0; i < n; ++i)
        c.push_back({static_cast<uint8_t>(i * 37 % 256), static_cast<uint8_t>(255 - i * 11 % 256), static_cast<uint8_t>(i * 5 % 256)});
    return c;
}

namespace {
ColorMapObject* MakeMap(const std::vector<GifColor>& colours) {
    if (colours.empty()) return nullptr;
    // GIF tables hold a power of two entries, at least 2: five colours get a table of 8.
    int size = 2;
    while (size < static_cast<int>(colours.size())) size *= 2;
    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    for (size_t i = 0; i < colours.size(); ++i) map->Colors[i] = {colours[i].r, colours[i].g, colours[i].b};
    return map;
}
}  // namespace

// Returns void because ASSERT needs it; a failed one ends only this function, and the calling test
// runs on.
void WriteGif(const std::filesystem::path& file, int width, int height, const std::vector<GifColor>& globalMap,
              const std::vector<GifRecord>& records) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(file.c_str(), false, &error);
    ASSERT_TRUE(gif);
    // Selects GIF89a, the version that defines the extensions written below.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = MakeMap(globalMap);
    ASSERT_EQ(EGifPutScreenDesc(gif, width, height, global ? global->BitsPerPixel : 8, 0, global), GIF_OK);
    // giflib keeps its own copy of the table, so this one is freed here; a null map is accepted.
    GifFreeMapObject(global);
    for (const GifRecord& r : records) {
        if (!r.isImage) {
            ASSERT_EQ(EGifPutExtensionLeader(gif, r.code), GIF_OK);
            for (const auto& b : r.blocks)
                ASSERT_EQ(EGifPutExtensionBlock(gif, static_cast<int>(b.size()), b.data()), GIF_OK);
            ASSERT_EQ(EGifPutExtensionTrailer(gif), GIF_OK);
            continue;
        }
        ColorMapObject* local = MakeMap(r.localMap);
        // giflib drops (and leaks) the previous image's local table when the next has none.
        if (!local && gif->Image.ColorMap) {
            GifFreeMapObject(gif->Image.ColorMap);
            // Cleared so that giflib does not use the freed table again.
            gif->Image.ColorMap = nullptr;
        }
        ASSERT_EQ(EGifPutImageDesc(gif, r.left, r.top, r.width, r.height, r.interlace, local), GIF_OK);
        GifFreeMapObject(local);
        // Interlaced images are written in the four-pass row order.
        std::vector<int> order;
        if (r.interlace) {
            // For height 10 the passes give rows 0 8, 4, 2 6, then 1 3 5 7 9.
            for (int start : {0, 4, 2, 1}) {
                const int step = start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2;
                for (int y = start; y < r.height; y += step) order.push_back(y);
            }
        } else {
            for (int y = 0; y < r.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            // EGifPutLine takes a writable line and may mask its values, so each row is copied out
            // of the const record.
            std::vector<GifPixelType> line(r.pixels.begin() + y * r.width, r.pixels.begin() + (y + 1) * r.width);
            ASSERT_EQ(EGifPutLine(gif, line.data(), r.width), GIF_OK);
        }
    }
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

}  // namespace fmttest

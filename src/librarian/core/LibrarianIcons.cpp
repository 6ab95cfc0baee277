/*
 * Draws each librarian icon in code and packs the pictures into a resource-only DLL image in
 * memory. For each index a 32 x 32 canvas is painted, then turned into one icon image per size,
 * which is added to the resource update under a running id. A group record listing those ids
 * follows. Any failed step gives an empty result, so a caller never receives a partly filled
 * module.
 */
#include "librarian/core/LibrarianIcons.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "library/BlankDll.h"
#include "library/ResourceUpdate.h"

namespace orv::librarian {

namespace {
// The standard Windows resource types RT_ICON (one image) and RT_GROUP_ICON (the directory that
// lists the images of one icon).
constexpr int kRtIcon = 3;
constexpr int kRtGroupIcon = 14;
constexpr uint16_t kLanguage = 0x0409;

// A 32 x 32 ARGB picture drawn with filled shapes.
struct IconCanvas {
    std::array<uint32_t, 32 * 32> px{};
    // The right and bottom edges are exclusive and the area is clamped to the canvas. Pixels are
    // replaced, not blended, so later shapes cover earlier ones.
    void Rect(int x0, int y0, int x1, int y1, uint32_t argb) {
        for (int y = std::max(0, y0); y < std::min(32, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(32, x1); ++x) px[y * 32 + x] = argb;
    }
    // The one-pixel outline lies inside the same bounds Rect takes, so a Frame after a Rect with
    // equal coordinates borders that shape.
    void Frame(int x0, int y0, int x1, int y1, uint32_t argb) {
        Rect(x0, y0, x1, y0 + 1, argb);
        Rect(x0, y1 - 1, x1, y1, argb);
        Rect(x0, y0, x0 + 1, y1, argb);
        Rect(x1 - 1, y0, x1, y1, argb);
    }
};

constexpr uint32_t kOutline = 0xFF6B5317;

void DrawFolder(IconCanvas& c, uint32_t body, uint32_t tab) {
    c.Rect(2, 6, 14, 10, tab);
    c.Frame(2, 6, 14, 10, kOutline);
    // The body starts on row 9, the tab's last row, and so covers the tab's lower outline. Drawn
    // the other way round, a line would separate the two.
    c.Rect(2, 9, 30, 27, body);
    c.Frame(2, 9, 30, 27, kOutline);
    c.Rect(3, 10, 29, 12, 0xFFFFF4C8);  // the light upper edge
}

void DrawTrash(IconCanvas& c, bool full) {
    c.Rect(8, 8, 24, 29, 0xFFC9CED6);
    c.Frame(8, 8, 24, 29, 0xFF4A5260);
    for (int x : {12, 16, 20}) c.Rect(x, 11, x + 1, 27, 0xFF7A8290);
    c.Rect(6, 5, 26, 8, 0xFF9AA2B0);
    c.Frame(6, 5, 26, 8, 0xFF4A5260);
    c.Rect(13, 2, 19, 5, 0xFF4A5260);
    // Drawn last because the sheets overlap the lid's top row and parts of the handle.
    if (full) {
        // Paper sticking out of the lid.
        c.Rect(9, 1, 15, 6, 0xFFFFFFFF);
        c.Frame(9, 1, 15, 6, 0xFF8090A0);
        c.Rect(17, 0, 24, 5, 0xFFF2E6B0);
        c.Frame(17, 0, 24, 5, 0xFF8090A0);
    }
}

// Indices 1 and 2 do not get here, since DrawLibrarianIcon returns the trash first. An index
// without a case keeps the bare folder.
void DrawEmblem(IconCanvas& c, int index) {
    switch (index) {
        case 0:  // root: a book
            c.Rect(10, 13, 22, 25, 0xFF2D5FA8);
            c.Rect(12, 15, 20, 16, 0xFFFFFFFF);
            c.Rect(12, 18, 20, 19, 0xFFFFFFFF);
            break;
        case 7:  // cursors: an arrow
            // Row y is min(y, 8) + 1 pixels wide: 1 at the tip, 9 at y = 8, and still 9 down to y
            // = 11.
            for (int y = 0; y < 12; ++y) c.Rect(11, 12 + y, 11 + std::min(y, 8) + 1, 13 + y, 0xFF101010);
            c.Rect(14, 21, 16, 26, 0xFF101010);
            break;
        case 8:  // images: a picture
            c.Rect(9, 13, 23, 24, 0xFFFFFFFF);
            c.Frame(9, 13, 23, 24, 0xFF404040);
            c.Rect(10, 19, 22, 23, 0xFF3C9A3C);
            c.Rect(17, 15, 20, 18, 0xFFE8C020);
            break;
        case 12:  // media: a film strip
            c.Rect(9, 13, 23, 24, 0xFF303030);
            for (int x = 10; x < 22; x += 3) {
                c.Rect(x, 14, x + 2, 15, 0xFFFFFFFF);
                c.Rect(x, 22, x + 2, 23, 0xFFFFFFFF);
            }
            c.Rect(11, 16, 21, 21, 0xFF5A8FD0);
            break;
        case 14:  // objects: a cube
            c.Rect(11, 15, 20, 24, 0xFFD05A3C);
            c.Rect(13, 13, 22, 15, 0xFFE8886C);
            c.Rect(20, 13, 22, 22, 0xFF9A3A20);
            break;
        default: break;
    }
}

IconCanvas DrawLibrarianIcon(int index) {
    IconCanvas c;
    if (index == 1 || index == 2) {
        DrawTrash(c, index == 2);
        return c;
    }
    DrawFolder(c, 0xFFF2C94C, 0xFFE0B238);
    DrawEmblem(c, index);
    return c;
}

// Keeps the low 16 bits only, low byte first, whatever the host's byte order.
void IcoPutLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void IcoPutLe32(std::vector<uint8_t>& out, uint32_t v) {
    IcoPutLe16(out, v & 0xFFFF);
    IcoPutLe16(out, v >> 16);
}

// The icon resource: BITMAPINFOHEADER (height doubled), the 32-bit pixels bottom-up, then the
// AND mask (set where the pixel is transparent).
std::vector<uint8_t> IconDib(const IconCanvas& c, int size) {
    // Source pixels per target pixel along each side: 1 for size 32, 2 for size 16. The size must
    // divide 32 evenly.
    const int step = 32 / size;
    std::vector<uint32_t> pixels(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Box filter down to the size, premultiplied while summing.
            uint32_t a = 0, r = 0, g = 0, b = 0;
            for (int dy = 0; dy < step; ++dy)
                for (int dx = 0; dx < step; ++dx) {
                    const uint32_t p = c.px[(y * step + dy) * 32 + x * step + dx];
                    const uint32_t pa = p >> 24;
                    a += pa;
                    r += ((p >> 16) & 0xFF) * pa;
                    g += ((p >> 8) & 0xFF) * pa;
                    b += (p & 0xFF) * pa;
                }
            const uint32_t n = uint32_t(step * step);
            // Alpha is averaged over the whole block, but colour is divided by the alpha sum, so
            // transparent pixels do not darken edges. Two opaque pixels with red 200 and two clear
            // ones give a = 510, alpha 127 and red 102000 / 510 = 200.
            const uint32_t alpha = a / n;
            uint32_t value = 0;
            // A fully transparent block stays 0, which also avoids dividing by zero.
            if (a > 0) value = (alpha << 24) | ((r / a) << 16) | ((g / a) << 8) | (b / a);
            pixels[size_t(y) * size + x] = value;
        }
    std::vector<uint8_t> out;
    IcoPutLe32(out, 40);
    IcoPutLe32(out, uint32_t(size));
    IcoPutLe32(out, uint32_t(size * 2));
    IcoPutLe16(out, 1);
    IcoPutLe16(out, 32);
    // The six remaining header fields are zero, meaning uncompressed and no palette; their 24
    // bytes complete the 40 announced above.
    for (int i = 0; i < 6; ++i) IcoPutLe32(out, 0);
    // An ARGB value written low byte first gives the blue, green, red, alpha order the format
    // wants.
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) IcoPutLe32(out, pixels[size_t(y) * size + x]);
    // Mask rows are padded to 4 bytes, so size 16 uses 2 bytes and pads 2.
    const int maskRow = ((size + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(size_t(maskRow), 0);
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < size; ++x)
            if ((pixels[size_t(y) * size + x] >> 24) == 0) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}
}  // namespace

std::vector<uint8_t> BuildLibrarianIconModule() {
    ResourceUpdate update;
    if (!update.BeginImage(MakeBlankDll(), true)) return {};
    // Image ids run on across all groups because icons share one id space: index 0 gets 1 and 2,
    // index 14 gets 29 and 30.
    int nextIcon = 1;
    for (int index = 0; index < kLibrarianIconCount; ++index) {
        const IconCanvas canvas = DrawLibrarianIcon(index);
        std::vector<uint8_t> group;
        // Group header: reserved 0, type 1 for icons, then the image count, which must match the
        // number of sizes in the loop below.
        IcoPutLe16(group, 0);
        IcoPutLe16(group, 1);
        IcoPutLe16(group, 2);
        for (int size : {32, 16}) {
            const std::vector<uint8_t> dib = IconDib(canvas, size);
            const int id = nextIcon++;
            if (!update.Update(ResourceId(kRtIcon), ResourceId(id), kLanguage, dib.data(), dib.size())) return {};
            group.insert(group.end(), {uint8_t(size), uint8_t(size), 0, 0});
            IcoPutLe16(group, 1);
            IcoPutLe16(group, 32);
            IcoPutLe32(group, uint32_t(dib.size()));
            // In a resource group the entry ends with the 16-bit image id, where an .ico file has
            // a 32-bit offset.
            IcoPutLe16(group, uint32_t(id));
        }
        if (!update.Update(ResourceId(kRtGroupIcon), ResourceId(index + 1), kLanguage, group.data(), group.size()))
            return {};
    }
    std::vector<uint8_t> module;
    if (!update.BuildImage(module)) return {};
    return module;
}

}  // namespace orv::librarian

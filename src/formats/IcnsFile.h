#pragma once
// Macintosh icon families ("icns"), read only: the element table, the search for a family in a
// file (an .icns file, a resource fork saved as a file, a MacBinary file), the walk over its
// elements and the making of one icon image per image element.
//
// Each image comes out in the resource form icon files store (a 40-byte bitmap header with the
// height doubled, the colour table, the colour rows and the AND-mask rows, bottom-up, padded to 4
// bytes). The cursor model wraps these blocks as its icon images and groups.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/FormatBytes.h"

struct IcnsElementInfo {
    char type[5];
    int width;
    int height;
    int colorBits;  // 0: no image
    int maskBits;   // 0: no mask
};

constexpr int kIcnsElementTypes = 32;
// The element types; the row number is the element's type index everywhere.
extern const IcnsElementInfo IcnsElementTable[kIcnsElementTypes];
// The 16 colours of 4-bit elements, red, green, blue.
extern const uint8_t MacPalette16[16][3];

// One element read into memory. RGB elements hold their unpacked pixels as blue, green, red,
// top row first; "ic07" to "ic14" hold the whole PNG or JPEG 2000 file.
struct IcnsElement {
    int typeIndex = -1;
    int width = 0;
    int height = 0;
    int colorBits = 0;
    std::vector<uint8_t> image;
    int maskBits = 0;
    std::vector<uint8_t> mask;
};

// One icon image in resource form.
struct IcnsIconImage {
    int width = 0;
    int height = 0;
    int colors = 0;  // 2, 16, 256, or 0 for 32-bit images with alpha
    bool alpha = false;
    std::vector<uint8_t> resource;
};

// Places the cursor at the family's tag and returns true: at 0 when the file starts with "icns",
// else found by searching from 128 (a MacBinary file, whose first byte is 0) or from 4. False,
// with the cursor at 0, when there is none.
bool FindIcnsTag(orv::ByteCursor& file);

// Walks the family at the cursor and appends its readable elements. False when the family is
// rejected (wrong tag, a total or element length of 0, a total beyond the file's bytes or an
// element beyond the total, a file that ends first); elements already appended then stay.
bool ParseIcnsFamily(orv::ByteCursor& file, std::vector<IcnsElement>& elements);

// The first element of that type, or null.
const IcnsElement* FindIcnsElement(const std::vector<IcnsElement>& elements, int typeIndex);
// The element whose mask an image element uses (see the choice of masks), or null. "ic07" to
// "ic14" need none: null too.
const IcnsElement* FindIcnsMaskElement(const std::vector<IcnsElement>& elements, const IcnsElement& image);

// The icon image of an image element with the mask element's mask; false (nothing made) for
// mask-only types, a missing mask, and "ic07" to "ic14" data that is not a PNG or JPEG 2000
// picture of the element's size.
bool MakeIconImageFromElement(const IcnsElement& element, const IcnsElement* mask, IcnsIconImage& out);
bool DecodeIcnsMono(const IcnsElement& element, const IcnsElement& mask, IcnsIconImage& out);
bool DecodeIcns4Bit(const IcnsElement& element, const IcnsElement& mask, IcnsIconImage& out);
bool DecodeIcns8Bit(const IcnsElement& element, const IcnsElement& mask, IcnsIconImage& out);
bool DecodeIcnsRgb(const IcnsElement& element, const IcnsElement& mask, IcnsIconImage& out);
bool DecodeIcnsJpeg2000(const IcnsElement& element, IcnsIconImage& out);

// Unpacks the three planes (red, green, blue) of an RGB element's data into blue, green, red
// pixels. Packets that would run past a plane end it; what no packet reaches stays 0.
std::vector<uint8_t> UnpackIcnsRgb(const uint8_t* data, size_t size, int width, int height);

// A 32-bit big-endian value; bytes past the end count as 0.
uint32_t ReadU32BE(orv::ByteCursor& file);

// The images of the families of a file, one list per family that yields an image: one family at
// each offset, or without offsets the first family found. The images of one file stop at the
// decoded-size budget of its size. A file that cannot be opened gives
// nothing.
void ReadMacIconFamilies(const std::string& path, const std::vector<uint32_t>* offsets,
                         std::vector<std::vector<IcnsIconImage>>& families);

// True when the 4 bytes at offset 102 are "mBIN" (MacBinary III).
bool IsMacBinaryFile(const std::string& path);

#include "formats/Metafile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/MetafileBytes.h"
#include "image/BmpFile.h"
#include "platform/core/Progress.h"
#include "util/Cp1252.h"
#include "platform/core/RegularFile.h"

namespace {

constexpr uint32_t kEmfSignature = 0x464D4520;        // " EMF" at offset 40
constexpr uint32_t kPlaceableSignature = 0x9AC6CDD7;  // the placeable header's key

// Windows' MulDiv: a * b / c rounded half away from zero; -1 when c is 0 or the result does
// not fit.
int MulDiv(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return -1;
    const int64_t product = a * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = (std::llabs(product) + std::llabs(c) / 2) / std::llabs(c);
    const int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX || result < INT32_MIN) return -1;
    return static_cast<int>(result);
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    std::FILE* f = orv::OpenRegularFileStream(path);
    if (!f) return false;
    uint8_t chunk[65536];
    size_t got;
    bool ok = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (bytes.size() + got > orv::kMaxMetafileBytes) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}

}  // namespace

namespace orv::meta {

std::u16string Cp1252ToUtf16(std::string_view text) {
    const std::string utf8 = Cp1252ToUtf8(text);
    std::u16string out;
    out.reserve(text.size());
    // Every character of the code page is in the basic plane: sequences of one to three bytes.
    for (size_t i = 0; i < utf8.size();) {
        const auto b = [&](size_t k) { return static_cast<uint8_t>(utf8[k]); };
        if (b(i) < 0x80) {
            out.push_back(b(i));
            i += 1;
        } else if (b(i) < 0xE0 && i + 1 < utf8.size()) {
            out.push_back(static_cast<char16_t>(((b(i) & 0x1F) << 6) | (b(i + 1) & 0x3F)));
            i += 2;
        } else if (i + 2 < utf8.size()) {
            out.push_back(static_cast<char16_t>(((b(i) & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F)));
            i += 3;
        } else {
            break;
        }
    }
    return out;
}

}  // namespace orv::meta

namespace orv {

std::shared_ptr<const PackedDib> ReadRecordDib(const uint8_t* info, size_t infoSize, const uint8_t* bits,
                                               size_t bitsSize) {
    if (!info || infoSize < 12 || infoSize > kMaxDibBytes || bitsSize > kMaxDibBytes) return nullptr;
    // The BMP reader checks every size against the data: hand it the record's DIB as a file.
    std::vector<uint8_t> file(14 + infoSize + bitsSize);
    file[0] = 'B';
    file[1] = 'M';
    WriteLe32(file.data() + 2, static_cast<uint32_t>(std::min<size_t>(file.size(), UINT32_MAX)));
    WriteLe32(file.data() + 10, static_cast<uint32_t>(14 + infoSize));
    std::memcpy(file.data() + 14, info, infoSize);
    if (bitsSize) std::memcpy(file.data() + 14 + infoSize, bits, bitsSize);
    QuietProgress quiet;
    PackedDib dib = ReadBmpFromMemory(file.data(), file.size());
    if (!dib) return nullptr;
    return std::make_shared<const PackedDib>(std::move(dib));
}

HENHMETAFILE LoadMetafileFromBytes(const uint8_t* data, size_t size) {
    const meta::Bytes bytes(data, size);
    // A file shorter than its header says (enhanced: the byte count; Windows: the length in
    // 16-bit words) was cut short, and none of it is drawn. Bytes after that length are not read.
    if (bytes.Has(40, 4) && bytes.U32(40) == kEmfSignature) {
        if (!bytes.Has(48, 4) || bytes.U32(48) > size) return nullptr;
        return ParseEnhMetafile(data, size);
    }
    const size_t wmfStart = bytes.Has(0, 4) && bytes.U32(0) == kPlaceableSignature ? 22 : 0;
    if (bytes.Has(wmfStart + 6, 4) && uint64_t{bytes.U32(wmfStart + 6)} * 2 > size - wmfStart) return nullptr;
    if (wmfStart) return ConvertPlaceableWmf(data, size);
    return ConvertWinMetafile(data, size);
}

}  // namespace orv

HENHMETAFILE LoadWinMetafileBits(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes) || bytes.empty()) return nullptr;
    return orv::LoadMetafileFromBytes(bytes.data(), bytes.size());
}

HENHMETAFILE ConvertPlaceableWmf(const uint8_t* bits, size_t size) {
    const orv::meta::Bytes b(bits, size);
    if (!b.Has(0, 22) || b.U32(0) != kPlaceableSignature) return nullptr;
    const Rect box(b.S16(6), b.S16(8), b.S16(10), b.S16(12));
    const uint16_t unitsPerInch = b.U16(14);
    // The picture description: the bounding box in hundredths of a millimetre.
    const orv::meta::Point frame{MulDiv(int64_t{box.right} - box.left, 2540, unitsPerInch),
                                 MulDiv(int64_t{box.bottom} - box.top, 2540, unitsPerInch)};
    // The Windows metafile's own header gives its length in 16-bit words.
    const orv::meta::Bytes wmf = b.Sub(22, size - 22);
    const uint64_t words = wmf.U32(6);
    const size_t length = static_cast<size_t>(std::min<uint64_t>(words * 2, wmf.Size()));
    return orv::ConvertWinMetafile(wmf.Data(), length, &box, &frame);
}

int GetEmfPixelWidth(const HENHMETAFILE& hemf) {
    if (!hemf) return 0;
    const Rect& f = hemf->header.frame;
    return MulDiv(int64_t{f.right} - f.left, orv::ReferenceScreen::kPixelsX, orv::ReferenceScreen::kMillimetresX * 100);
}

int GetEmfPixelHeight(const HENHMETAFILE& hemf) {
    if (!hemf) return 0;
    const Rect& f = hemf->header.frame;
    return MulDiv(int64_t{f.bottom} - f.top, orv::ReferenceScreen::kPixelsY, orv::ReferenceScreen::kMillimetresY * 100);
}

Palette GetEmfPalette(const HENHMETAFILE& hemf) {
    Palette palette;
    if (hemf) palette.entries = hemf->header.palette;
    return palette;
}

/*
 * Keeps a list of named colours and moves it between memory and several file formats. Loading
 * chooses a reader by the file's extension: pictures give up their colour table, everything else
 * is read into memory and parsed as a palette, a raw table or a swatch file. The readers add to
 * the list without emptying it, and entries read before an error stay there, so a caller wanting a
 * fresh list must clear it first. Saving builds the complete bytes in memory before the file is
 * written. The default set is made from fixed names and computed hues.
 */
#include "tools/Swatches.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/GifRead.h"
#include "formats/PcxFile.h"
#include "formats/TiffFile.h"
#include "image/Cdib.h"
#include "platform/core/AtomicSave.h"
#include "tools/ColorConversions.h"
#include "util/Cp1252.h"
#include "util/FileBytes.h"
#include "util/PathUtils.h"

namespace {

constexpr size_t kMaxWrittenName = 254;

bool IsColorComponent(int value) { return value >= 0 && value <= 255; }

struct Named {
    uint8_t r, g, b;
    const char* name;
};
// The head of the default set; ResetToDefault adds 224 computed colours to these 32, which makes
// 256.
constexpr Named kNamedDefaults[32] = {
    {0, 0, 0, "Black"},          {128, 0, 0, "Dark Red"},       {0, 128, 0, "Dark Green"},
    {128, 128, 0, "Dark Yellow"}, {0, 0, 128, "Dark Blue"},      {128, 0, 128, "Dark Magenta"},
    {0, 128, 128, "Dark Cyan"},   {192, 192, 192, "Light Gray"}, {128, 128, 128, "Dark Gray"},
    {255, 0, 0, "Pure Red"},      {0, 255, 0, "Pure Green"},     {255, 255, 0, "Pure Yellow"},
    {0, 0, 255, "Pure Blue"},     {255, 0, 255, "Pure Magenta"}, {0, 255, 255, "Pure Cyan"},
    {255, 255, 255, "White"},     {25, 25, 25, "10% Gray"},      {51, 51, 51, "20% Gray"},
    {76, 76, 76, "30% Gray"},     {90, 90, 90, "35% Gray"},      {102, 102, 102, "40% Gray"},
    {115, 115, 115, "45% Gray"},  {128, 128, 128, "50% Gray"},   {141, 141, 141, "55% Gray"},
    {153, 153, 153, "60% Gray"},  {166, 166, 166, "65% Gray"},   {178, 178, 178, "70% Gray"},
    {192, 192, 192, "75% Gray"},  {204, 204, 204, "80% Gray"},   {218, 218, 218, "85% Gray"},
    {230, 230, 230, "90% Gray"},  {243, 243, 243, "95% Gray"},
};

// Words are big-endian: the bytes 12 34 in hex give 0x1234. The position moves on only when both
// bytes are there.
bool ReadWord(std::span<const uint8_t> d, size_t& pos, uint16_t& v) {
    if (pos + 2 > d.size()) return false;
    v = static_cast<uint16_t>((d[pos] << 8) | d[pos + 1]);
    pos += 2;
    return true;
}

// Writes the high byte first, as ReadWord expects it; bits above the lower 16 are dropped.
void WriteWord(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

// Cuts the fraction off: 0.5 gives 127, where RoundedChannel gives 128.
int Channel(double v) { return std::clamp(static_cast<int>(v * 255.0), 0, 255); }
// Hue, saturation and lightness are stored in 16 bits: rounded both ways, a colour read back
// is the colour written.
int RoundedChannel(double v) { return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255); }
uint32_t RoundedWord(double v) { return static_cast<uint32_t>(std::clamp(std::lround(v * 65535.0), 0L, 65535L)); }

// CIE Lab under D50 (as swatch files store it) to sRGB components 0..1 (rounded at the half).
void LabToRgb(double L, double a, double b, double& r, double& g, double& bl) {
    // The inverse of the Lab curve: a cube above 6/29 and a straight line below it, where the two
    // meet.
    const auto f = [](double t) { return t > 6.0 / 29.0 ? t * t * t : 3.0 * (6.0 / 29.0) * (6.0 / 29.0) * (t - 4.0 / 29.0); };
    // For L = 100 with a and b at 0, fy is 1 and x, y and z come out as 0.96422, 1 and 0.82521,
    // the D50 white.
    const double fy = (L + 16.0) / 116.0;
    const double x = 0.96422 * f(fy + a / 500.0), y = f(fy), z = 0.82521 * f(fy - b / 200.0);
    // XYZ (D50) to linear sRGB, the white adapted to D65 (Bradford).
    const double lin[3] = {3.1338561 * x - 1.6168667 * y - 0.4906146 * z, -0.9787684 * x + 1.9161415 * y + 0.0334540 * z,
                           0.0719453 * x - 0.2289914 * y + 1.4052427 * z};
    double out[3];
    for (int i = 0; i < 3; ++i) {
        // Lab reaches colours that sRGB cannot show. Clamping comes before the power, since a
        // negative base with a fractional exponent gives no number.
        const double v = std::clamp(lin[i], 0.0, 1.0);
        const double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
        // Half a step is added here because the caller converts with Channel, which cuts off
        // instead of rounding.
        out[i] = std::clamp(encoded + 0.5 / 255.0, 0.0, 1.0);
    }
    r = out[0], g = out[1], bl = out[2];
}

}  // namespace

// The buffer holds exactly seven characters and the terminating zero; the masks keep each channel
// to two digits.
std::string CColorSwatch::ToHtml() const {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", m_nRed & 0xFF, m_nGreen & 0xFF, m_nBlue & 0xFF);
    return text;
}

std::string CColorSwatch::GetDisplayName() const { return m_strName.empty() ? ToHtml() : m_strName; }

// Reads one entry and leaves pos at the start of the next. False means that the data ended too
// early; the swatch may then be partly filled.
bool CColorSwatch::ReadAcoEntry(std::span<const uint8_t> data, size_t& pos, int version) {
    uint16_t space = 0, c[4] = {};
    if (!ReadWord(data, pos, space)) return false;
    // Four component words are present whatever the colour space uses, so all are read before the
    // space is looked at.
    for (uint16_t& v : c)
        if (!ReadWord(data, pos, v)) return false;
    // Spaces other than 1 keep this 0, so a colour read as CMYK, grey or Lab is written back as
    // RGB.
    m_nColorSpace = 0;
    m_nRed = m_nGreen = m_nBlue = 0;
    double r = 0, g = 0, b = 0;
    switch (space) {
    case 0:
        // The high byte is the channel. WriteAcoEntry stores the channel times 256, so 200 is
        // written as 0xC800 and read back as 200.
        m_nRed = c[0] >> 8, m_nGreen = c[1] >> 8, m_nBlue = c[2] >> 8;
        break;
    case 1: {
        double h = c[0] / 65535.0;
        // The word 65535 is a full turn and means the same hue as 0.
        if (h >= 1.0) h = 0.0;
        // Our own files (version 0) store HSL; Photoshop's (version 1) store HSB.
        if (version == 0)
            HslToRgb(h, c[1] / 65535.0, c[2] / 65535.0, r, g, b);
        else
            orv::color::HsbToRgb(h * 360.0, c[1] / 65535.0, c[2] / 65535.0, r, g, b);
        m_nRed = RoundedChannel(r), m_nGreen = RoundedChannel(g), m_nBlue = RoundedChannel(b);
        m_nColorSpace = 1;
        break;
    }
    case 2: {
        // Inks are stored inverted: 65535 is no ink and 0 is full ink. Four words of 65535
        // therefore give white, and a black word of 0 gives black whatever the others hold.
        auto ink = [](uint16_t v) { return std::clamp(1.0 - v / 65535.0, 0.0, 1.0); };
        const double k = ink(c[3]);
        m_nRed = Channel(1 - (k + (1 - k) * ink(c[0])));
        m_nGreen = Channel(1 - (k + (1 - k) * ink(c[1])));
        m_nBlue = Channel(1 - (k + (1 - k) * ink(c[2])));
        break;
    }
    case 8: {
        // Here 0 is white and 10000 is black: 2500 gives 0.75, which becomes 191.
        const double grey = std::clamp(1.0 - c[0] / 10000.0, 0.0, 1.0);
        m_nRed = m_nGreen = m_nBlue = Channel(grey);
        break;
    }
    // The casts to int16_t give a and b their sign: the word 0xFF9C is -100 and so stands for
    // -1.0.
    case 7: {
        // Lab (D50): L in hundredths 0..10000, a and b signed hundredths.
        const double L = c[0] / 100.0, a = static_cast<int16_t>(c[1]) / 100.0, bb = static_cast<int16_t>(c[2]) / 100.0;
        LabToRgb(L, a, bb, r, g, b);
        m_nRed = Channel(r), m_nGreen = Channel(g), m_nBlue = Channel(b);
        break;
    }
    default:  // unknown space: black; its components and name are still read to stay aligned
        break;
    }
    m_strName.clear();
    // In version 0 a length byte and the name follow each colour; version 1 entries end after the
    // components.
    if (version == 0) {
        if (pos >= data.size()) return false;
        const size_t n = data[pos++];
        if (pos + n > data.size()) return false;
        const char* bytes = reinterpret_cast<const char*>(data.data() + pos);
        // The stored length counts the terminating zero, so the text ends at the first zero or
        // after n bytes, whichever comes first.
        const size_t len = strnlen(bytes, n);
        // The name of a Lab or unknown entry is not kept, but pos still passes over its bytes so
        // that the next entry starts in the right place.
        if (space <= 2 || space == 8) m_strName = WindowsTextToUtf8(std::string_view(bytes, len));
        pos += n;
    }
    return true;
}

// Appends one version 0 entry, the counterpart of ReadAcoEntry. A colour space other than 0 or 1
// is refused before anything has been appended.
bool CColorSwatch::WriteAcoEntry(std::vector<uint8_t>& out) const {
    if (m_nColorSpace == 0) {
        WriteWord(out, 0);
        WriteWord(out, static_cast<uint32_t>(m_nRed & 0xFF) * 256);
        WriteWord(out, static_cast<uint32_t>(m_nGreen & 0xFF) * 256);
        WriteWord(out, static_cast<uint32_t>(m_nBlue & 0xFF) * 256);
        WriteWord(out, 0);
    } else if (m_nColorSpace == 1) {
        double h = 0, s = 0, l = 0;
        RgbToHsl((m_nRed & 0xFF) / 255.0, (m_nGreen & 0xFF) / 255.0, (m_nBlue & 0xFF) / 255.0, h, s, l);
        // Space 1 goes out as HSL, which the reader expects in version 0, the version
        // ToSwatchFileBytes writes.
        WriteWord(out, 1);
        WriteWord(out, RoundedWord(h));
        WriteWord(out, RoundedWord(s));
        WriteWord(out, RoundedWord(l));
        WriteWord(out, 0);
    } else {
        return false;
    }
    // The length byte counts the terminating zero, so a name keeps at most 254 bytes; one the
    // code page cannot hold is kept as UTF-8 behind its mark.
    const std::string name =
        Utf8ToWindowsText(std::string_view(m_strName).substr(0, strnlen(m_strName.c_str(), m_strName.size())), kMaxWrittenName);
    // An empty name is stored as length 1 followed by the zero alone.
    out.push_back(static_cast<uint8_t>(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    return true;
}

// The list keeps ownership; an index out of range gives null.
CColorSwatch* CSwatches::GetAt(int index) const {
    return index >= 0 && index < GetSize() ? m_items[index].get() : nullptr;
}

void CSwatches::RemoveAt(int index) {
    if (index >= 0 && index < GetSize()) m_items.erase(m_items.begin() + index);
}

// Takes ownership and returns the index where the swatch landed. A position that is negative, or
// at or past the end, appends.
int CSwatches::InsertSwatch(std::unique_ptr<CColorSwatch> swatch, int position) {
    if (position < 0 || position >= GetSize()) {
        m_items.push_back(std::move(swatch));
        return GetSize() - 1;
    }
    m_items.insert(m_items.begin() + position, std::move(swatch));
    return position;
}

bool CSwatches::AppendCopies(const CSwatches* other) {
    if (!other) return false;
    // Appending to itself needs the count fixed beforehand and access by index: growing the vector
    // can move its storage, which would break the iterators of the loop used below.
    if (other == this) {
        const int n = GetSize();
        for (int i = 0; i < n; ++i) m_items.push_back(std::make_unique<CColorSwatch>(*m_items[i]));
        return true;
    }
    for (const auto& s : other->m_items) m_items.push_back(std::make_unique<CColorSwatch>(*s));
    return true;
}

// Picture formats go by path, as their readers open the file themselves; the others are read into
// memory with a limit of 64 MiB.
bool CSwatches::LoadFile(const std::string& path) {
    const std::string ext = GetFileExtension(path);
    if (ext == "gif" || ext == "bmp" || ext == "tif" || ext == "tiff" || ext == "pct" || ext == "pcx")
        return LoadImageTable(path);
    std::vector<uint8_t> bytes;
    if (!orv::ReadFileBytes(path, bytes, uint64_t{64} << 20)) return false;
    return LoadBytes(bytes, ext);
}

bool CSwatches::LoadBytes(std::span<const uint8_t> data, const std::string& ext) {
    if (ext == "pal") return LoadPal(data);
    if (ext == "pa8") return LoadPa8(data);
    if (ext == "act" || ext == "vtct") return LoadColorTable(data);
    // Any other extension is tried as a swatch file, whose version and count are checked there.
    return LoadSwatchFile(data);
}

bool CSwatches::LoadSwatchFile(std::span<const uint8_t> data) {
    size_t pos = 0;
    uint16_t version = 0, count = 0;
    if (!ReadWord(data, pos, version) || !ReadWord(data, pos, count)) return false;
    // Versions 0 and 1 are known, and a file that declares no colours counts as a failure.
    if (version > 1 || count == 0) return false;
    for (int i = 0; i < count; ++i) {
        auto swatch = std::make_unique<CColorSwatch>();
        if (!swatch->ReadAcoEntry(data, pos, version)) return false;
        m_items.push_back(std::move(swatch));
    }
    return true;
}

bool CSwatches::LoadPal(std::span<const uint8_t> data) {
    static const uint8_t kMagic[6] = {'V', 'T', 'P', 'A', 'L', 0};
    // The six bytes include a zero, which sets the binary palette apart from the JASC text with
    // the same extension.
    if (data.size() < 6 || std::memcmp(data.data(), kMagic, 6) != 0) return LoadJasc(data);
    // 48 entries of 4 bytes follow the mark, so the file needs at least 198 bytes.
    return LoadEntries(data, 6, 48, 4);
}

// Takes the first three bytes of each entry as red, green and blue and skips the rest of the
// stride. A table that ends early gives false after its complete entries have been added.
bool CSwatches::LoadEntries(std::span<const uint8_t> data, size_t offset, int count, size_t stride) {
    for (int i = 0; i < count; ++i) {
        const size_t at = offset + static_cast<size_t>(i) * stride;
        if (at + stride > data.size()) return false;
        Append(data[at], data[at + 1], data[at + 2]);
    }
    return true;
}

bool CSwatches::LoadJasc(std::span<const uint8_t> data) {
    constexpr size_t kMaxLine = 260;
    size_t pos = 0;
    // A line ends at CR, LF or CRLF; one longer than the buffer, or a missing one, is an error.
    auto readLine = [&](std::string& line) {
        line.clear();
        // Fails only when no data is left, so a last line without a line end is accepted.
        if (pos >= data.size()) return false;
        while (pos < data.size() && data[pos] != '\r' && data[pos] != '\n') {
            if (line.size() >= kMaxLine) return false;
            line.push_back(static_cast<char>(data[pos++]));
        }
        // At most one CR and then one LF are taken, so CRLF ends one line while two LFs in a row
        // leave an empty line between them.
        if (pos < data.size() && data[pos] == '\r') ++pos;
        if (pos < data.size() && data[pos] == '\n') ++pos;
        return true;
    };
    std::string line;
    // Neither the program's own palette nor a JASC one: refused, as any file that does not read.
    if (!readLine(line) || line != "JASC-PAL") return false;
    // The second line, the version, is read and passed over; the third holds the count.
    if (!readLine(line) || !readLine(line)) return false;
    char* end = nullptr;
    const long count = std::strtol(line.c_str(), &end, 10);
    // If end has not moved there was no number on the line; text after the number is ignored.
    if (end == line.c_str() || count < 0) return false;
    // The same limit as in ColorTableFileBytes; lines beyond it are not read.
    const long n = std::min<long>(count, 65535);
    for (long i = 0; i < n; ++i) {
        if (!readLine(line)) return false;
        int r = 0, g = 0, b = 0;
        // All three numbers must be there; anything after them on the line is ignored.
        if (std::sscanf(line.c_str(), "%d %d %d", &r, &g, &b) != 3) return false;
        if (!IsColorComponent(r) || !IsColorComponent(g) || !IsColorComponent(b)) return false;
        Append(r, g, b);
    }
    return true;
}

bool CSwatches::LoadPa8(std::span<const uint8_t> data) {
    static const uint8_t kMagic[6] = {'V', 'T', 'P', 'A', '8', 0};
    if (data.size() < 6 || std::memcmp(data.data(), kMagic, 6) != 0) return false;
    // 256 entries of 4 bytes after the mark, 1030 bytes in all.
    return LoadEntries(data, 6, 256, 4);
}

bool CSwatches::LoadColorTable(std::span<const uint8_t> data) {
    // An Adobe table of 772 bytes says how many of its 256 entries are colours.
    int count = 256;
    if (data.size() >= 772) {
        // The count follows the 768 bytes of colours, high byte first: 00 10 in hex means 16
        // colours. A count outside 1 to 256 is ignored and all 256 entries are read.
        const int declared = data[768] << 8 | data[769];
        if (declared >= 1 && declared <= 256) count = declared;
    }
    return LoadEntries(data, 0, count, 3);
}

bool CSwatches::LoadImageTable(const std::string& path) {
    const std::string ext = GetFileExtension(path);
    // PICT pictures are decoded by QuickTime on the systems that made them; there is no reader.
    if (ext == "pct") return false;
    // GIF, TIFF and PCX tables are taken from the format readers as stored: the image loader
    // hands back composed or converted pixels for them.
    Palette table;
    if (ext == "gif" || ext == "tif" || ext == "tiff" || ext == "pcx") {
        int transparent = -1, bits = 0;
        const PackedDib dib = ext == "gif" ? ReadGifFile(path, &transparent, &bits)
                              : ext == "pcx" ? ReadPcxFile(path)
                                             : ReadTiffFile(path);
        table = MakeDibPalette(dib);
    } else {
        CDIB dib;
        dib.LoadFromFile(path);
        // A picture without a colour table has nothing to offer and is refused.
        if (dib.IsEmpty() || dib.GetNumColors() <= 0) return false;
        const CPalette palette = dib.GetPaletteObject();
        if (palette.HasObject()) table = palette.Get();
    }
    // One check serves both branches: the table is still null if the second one found no palette
    // object.
    if (table.IsNull()) return false;
    for (const PALETTEENTRY& e : table.entries) Append(e.peRed, e.peGreen, e.peBlue);
    return true;
}

// Writes version 0, with names. The count and the loop share the limit of 65535, so the header
// matches the entries. After false, out holds an incomplete file and must not be used.
bool CSwatches::ToSwatchFileBytes(std::vector<uint8_t>& out) const {
    out.clear();
    WriteWord(out, 0);
    WriteWord(out, static_cast<uint32_t>(std::min<size_t>(m_items.size(), 0xFFFF)));
    for (size_t i = 0; i < m_items.size() && i < 0xFFFF; ++i)
        if (!m_items[i]->WriteAcoEntry(out)) return false;
    return true;
}

bool CSwatches::SaveFile(const std::string& path) const { return SaveFileAs(path, ColorFileKind::swatches); }

bool CSwatches::SaveFileAs(const std::string& path, ColorFileKind kind) const {
    std::vector<uint8_t> bytes;
    if (kind == ColorFileKind::swatches) {
        if (!ToSwatchFileBytes(bytes)) return false;
    } else {
        bytes = ColorTableFileBytes(kind, ToRgbQuads());
        // No bytes means that the kind has no table format; returning here leaves the file on disk
        // untouched.
        if (bytes.empty()) return false;
    }
    return orv::WriteFileAtomically(path, bytes);
}

// The extensions act and vtct load alike but save differently: the Adobe kind may carry a count
// after the colours, the plain table never does.
ColorFileKind ColorFileKindOfName(const std::string& path) {
    const std::string ext = GetFileExtension(path);
    if (ext == "vtco") return ColorFileKind::swatches;
    if (ext == "pal") return ColorFileKind::jasc;
    if (ext == "act") return ColorFileKind::adobeTable;
    if (ext == "pa8") return ColorFileKind::pa8;
    if (ext == "vtct") return ColorFileKind::table;
    return ColorFileKind::unknown;
}

std::vector<uint8_t> ColorTableFileBytes(ColorFileKind kind, std::span<const RGBQUAD> colors) {
    std::vector<uint8_t> out;
    if (kind == ColorFileKind::jasc) {
        std::string text = "JASC-PAL\r\n0100\r\n" + std::to_string(std::min<size_t>(colors.size(), 65535)) + "\r\n";
        for (size_t i = 0; i < colors.size() && i < 65535; ++i)
            text += std::to_string(colors[i].rgbRed) + " " + std::to_string(colors[i].rgbGreen) + " " +
                    std::to_string(colors[i].rgbBlue) + "\r\n";
        return {text.begin(), text.end()};
    }
    // The binary kinds hold exactly 256 entries: further colours are dropped and missing ones
    // filled with black.
    const size_t n = std::min<size_t>(colors.size(), 256);
    if (kind == ColorFileKind::pa8) {
        out = {'V', 'T', 'P', 'A', '8', 0};
        for (size_t i = 0; i < 256; ++i) {
            const RGBQUAD c = i < n ? colors[i] : RGBQUAD{};
            out.insert(out.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue, 0});
        }
        return out;
    }
    // Swatches and unknown kinds give an empty result, which SaveFileAs takes as failure.
    if (kind != ColorFileKind::adobeTable && kind != ColorFileKind::table) return {};
    for (size_t i = 0; i < 256; ++i) {
        const RGBQUAD c = i < n ? colors[i] : RGBQUAD{};
        out.insert(out.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
    }
    // The count (big-endian) and "no transparent colour", as Adobe writes a shorter table.
    if (kind == ColorFileKind::adobeTable && n < 256)
        out.insert(out.end(), {static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n & 0xFF), 0xFF, 0xFF});
    return out;
}

void CSwatches::ResetToDefault() {
    RemoveAll();
    for (const Named& n : kNamedDefaults) m_items.push_back(std::make_unique<CColorSwatch>(n.r, n.g, n.b, n.name));
    // 14 hues in steps of 1/16, each in 16 lightness steps from 0.125 to about 0.958 at full
    // saturation. For k = 35 the hue is 2/16 and the lightness 3/18 + 0.125, about 0.29.
    for (int k = 0; k < 224; ++k) {
        double r = 0, g = 0, b = 0;
        HslToRgb((k / 16) / 16.0, 1.0, (k % 16) / 18.0 + 0.1 + 0.025, r, g, b);
        // A full channel may come out a hair below 1.0; it still counts as 255.
        auto channel = [](double v) { return static_cast<int>(v * 255 + 1e-7) % 256; };
        Append(channel(r), channel(g), channel(b));
    }
}

std::vector<RGBQUAD> CSwatches::ToRgbQuads() const {
    // The new elements start zeroed, so rgbReserved stays 0 without being set.
    std::vector<RGBQUAD> quads(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i) {
        quads[i].rgbRed = static_cast<uint8_t>(m_items[i]->m_nRed);
        quads[i].rgbGreen = static_cast<uint8_t>(m_items[i]->m_nGreen);
        quads[i].rgbBlue = static_cast<uint8_t>(m_items[i]->m_nBlue);
    }
    return quads;
}

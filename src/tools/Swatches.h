#pragma once
// Swatches: the user's named colours that the colour bar shows, the files they are read from
// (swatch files, the program's palette files, JASC palettes, colour tables, the colour tables of
// images) and written to (swatch files, JASC palettes, colour tables), and the 256 default swatches.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "image/PackedDib.h"
#include "util/Colors.h"

class CColorSwatch {
public:
    CColorSwatch() = default;
    CColorSwatch(int red, int green, int blue, std::string name = {}, int space = 0)
        : m_nRed(red), m_nGreen(green), m_nBlue(blue), m_strName(std::move(name)), m_nColorSpace(space) {}

    // The name, or "#RRGGBB" when it is empty.
    std::string GetDisplayName() const;
    std::string ToHtml() const;
    COLORREF GetColor() const { return RGB(m_nRed, m_nGreen, m_nBlue); }

    // One entry of a swatch file from `data` at `pos` (moved past what was read); false when the
    // data ends inside the entry.
    bool ReadAcoEntry(std::span<const uint8_t> data, size_t& pos, int version);
    // Appends the entry (version 0); false for a colour space that cannot be written.
    bool WriteAcoEntry(std::vector<uint8_t>& out) const;

    int m_nRed = 0;
    int m_nGreen = 0;
    int m_nBlue = 0;
    std::string m_strName;  // UTF-8; Windows-1252 in files
    int m_nColorSpace = 0;  // 0 RGB, 1 HSB (only how the swatch is written)
};

// The colour files the program writes, as a file's extension names them: its swatch files
// (.vtco), JASC palettes (.pal), Adobe colour tables (.act), its own tables (.pa8, .vtct).
enum class ColorFileKind { unknown, swatches, jasc, adobeTable, pa8, table };
ColorFileKind ColorFileKindOfName(const std::string& path);

// The bytes of a colour list of a table kind (not `swatches`): red, green, blue per colour. A
// table takes at most 256 colours (the rest are left out); an Adobe table of fewer than 256
// carries its count.
std::vector<uint8_t> ColorTableFileBytes(ColorFileKind kind, std::span<const RGBQUAD> colors);

class CSwatches {
public:
    CSwatches() = default;
    CSwatches(const CSwatches&) = delete;
    CSwatches& operator=(const CSwatches&) = delete;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    // Null for an index outside the list.
    CColorSwatch* GetAt(int index) const;
    void RemoveAll() { m_items.clear(); }
    void RemoveAt(int index);
    // Position -1 (or past the end) appends; returns the position taken.
    int InsertSwatch(std::unique_ptr<CColorSwatch> swatch, int position);
    bool AppendCopies(const CSwatches* other);

    // Appends the colours of a file; the format follows the extension. False on failure (what
    // was read before stays).
    bool LoadFile(const std::string& path);
    // The same for bytes already read (`extension` in lower case, no dot).
    bool LoadBytes(std::span<const uint8_t> data, const std::string& extension);
    // Writes the list as a version-0 swatch file (atomically). False on failure.
    [[nodiscard]] bool SaveFile(const std::string& path) const;
    // Writes the list in the kind (a swatch file or a JASC palette), atomically. False on failure.
    [[nodiscard]] bool SaveFileAs(const std::string& path, ColorFileKind kind) const;
    // The bytes SaveFile writes; false for a swatch of an unwritable colour space.
    bool ToSwatchFileBytes(std::vector<uint8_t>& out) const;
    void ResetToDefault();
    // One entry per swatch: blue, green, red, 0.
    std::vector<RGBQUAD> ToRgbQuads() const;

private:
    bool LoadSwatchFile(std::span<const uint8_t> data);
    bool LoadPal(std::span<const uint8_t> data);
    bool LoadJasc(std::span<const uint8_t> data);
    bool LoadPa8(std::span<const uint8_t> data);
    bool LoadColorTable(std::span<const uint8_t> data);
    bool LoadImageTable(const std::string& path);
    // `count` entries of red, green, blue from `offset`, `stride` bytes apart; false at the first
    // short entry.
    bool LoadEntries(std::span<const uint8_t> data, size_t offset, int count, size_t stride);
    void Append(int r, int g, int b) { m_items.push_back(std::make_unique<CColorSwatch>(r, g, b)); }

    std::vector<std::unique_ptr<CColorSwatch>> m_items;
};

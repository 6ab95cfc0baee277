/*
 * Builds a template by cutting pictures out of one large picture, following the format texts of a
 * description file. Load parses each text into a rectangle and has the format crop its own piece.
 * Load appends to the formats already held, so Clear comes before reusing an object, and SetImage
 * has to follow again.
 */
#include "app/Templates.h"

#include "settings/AppGlobals.h"

#include <QCoreApplication>

#include "image/CropCanvas.h"
#include "image/DepthConversion.h"
#include "platform/QtConvert.h"

// The values are taken over even when parsing fails, so only the result tells whether they can be
// used.
bool CSlTemplateFormat::Parse(std::string_view text) {
    SlTemplateFormatValues v;
    const bool ok = ParseTemplateFormat(text, v);
    m_nWidth = v.width;
    m_nHeight = v.height;
    m_nBitsPerPixel = v.bitsPerPixel;
    m_nCompression = v.compression;
    m_nXPos = v.x;
    m_nYPos = v.y;
    return ok;
}

bool CSlTemplateFormat::ExtractImage(const PackedDib& picture) {
    if (!picture) return false;
    const int w = GetDibWidth(picture.Data()), h = GetDibHeight(picture.Data());
    // Both corners are inclusive: x 10 with width 32 gives right 41, which needs a picture at
    // least 42 wide.
    const int right = m_nXPos + m_nWidth - 1, bottom = m_nYPos + m_nHeight - 1;
    if (right >= w || bottom >= h) return false;
    m_hDib = CropDib(picture, m_nXPos, m_nYPos, right, bottom);
    return bool(m_hDib);
}

bool CSlTemplate::SetImage(PackedDib picture) {
    if (!picture) return false;
    const int bits = GetDibBitCount(picture.Data());
    // Other depths are kept as they come. A failed conversion returns before m_hImage is replaced.
    if (bits == 1 || bits == 4 || bits == 8 || bits == 24) {
        PackedDib converted = ConvertDibTo32Opaque(picture);
        if (!converted) return false;
        picture = std::move(converted);
    }
    m_hImage = std::move(picture);
    return true;
}

bool CSlTemplate::Load(const std::filesystem::path& path) {
    SlTemplateValues v;
    const bool ok = ParseTemplateText(LoadTemplateText(path), v);
    // Set before the result is checked, so a failed load changes these too.
    m_nNumber = v.number;
    m_strName = QString::fromStdString(v.name);
    m_nType = v.type;
    m_nTarget = v.target;
    if (!ok) return false;
    for (const std::string& text : v.formats) {
        if (!m_hImage) return false;
        auto format = std::make_unique<CSlTemplateFormat>();
        if (!format->Parse(text) || !format->ExtractImage(m_hImage)) return false;
        m_formats.push_back(std::move(format));
    }
    return true;
}

CSlTemplateFormat* CSlTemplate::GetFormat(int index) const {
    // The template keeps ownership; the pointer ends with Clear.
    return index >= 0 && index < int(m_formats.size()) ? m_formats[size_t(index)].get() : nullptr;
}

void CSlTemplate::Clear() {
    m_formats.clear();
    m_hImage = PackedDib();
}

QString FindTemplateFileByRef(int number) {
    const QString program = g_szProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_szProgramFolder;
    const std::filesystem::path folder = orv::QStringToPath(program) / "Templates";
    // Calls the overload taking a folder, not this function again.
    return orv::PathToQString(::FindTemplateFileByRef(folder, number));
}

#pragma once
// A new-project template: a numbered, named set of image formats cut out of one template
// picture, described by a file in the program's "Templates" folder (util/SlTemplateText.h).

#include <QString>

#include <memory>
#include <vector>

#include "image/PackedDib.h"
#include "util/SlTemplateText.h"

class CSlTemplateFormat {
public:
    int m_nWidth = 0, m_nHeight = 0, m_nBitsPerPixel = 0, m_nCompression = 0, m_nXPos = 0, m_nYPos = 0;
    PackedDib m_hDib;  // the format's picture

    bool Parse(std::string_view text);
    // The rectangle at (x, y) of the format's size, cut out of `picture`; false when it reaches
    // past the picture or the crop fails.
    bool ExtractImage(const PackedDib& picture);
};

class CSlTemplate {
public:
    int m_nNumber = 0;
    QString m_strName;
    int m_nType = 0;
    int m_nTarget = 0;

    // Takes the picture; 1-, 4-, 8- and 24-bit ones become 32 bits. False for a null one.
    bool SetImage(PackedDib picture);
    const PackedDib& GetImage() const { return m_hImage; }
    // Reads and checks a description file; the picture must be set first. Formats read before a
    // failing one stay.
    bool Load(const std::filesystem::path& path);
    CSlTemplateFormat* GetFormat(int index) const;
    int GetFormatCount() const { return int(m_formats.size()); }
    void Clear();

private:
    PackedDib m_hImage;
    std::vector<std::unique_ptr<CSlTemplateFormat>> m_formats;
};

// The template file of a number in the program's "Templates" folder; empty when none.
QString FindTemplateFileByRef(int number);

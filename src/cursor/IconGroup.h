#pragma once
// CIconGroup: one icon or cursor as a light list of images in resource form, with a name, the
// title and author of an animated cursor, and the bookkeeping the lists of the program need
// (display image, display order, group key, program-file resource fields). Everything outside
// the editor handles cursors in this form.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cursor/CurIcoFile.h"
#include "cursor/IconImage.h"
#include "platform/core/Object.h"

// What a group takes from a cursor document: the resource form of each format or frame (brought
// up to date by the document beforehand), its title and whether it is animated.
class CursorImageSource {
public:
    virtual ~CursorImageSource() = default;
    virtual int GetFormatCount() const = 0;
    // Null for an empty entry.
    virtual const CIconImage* GetFormatIconImage(int index) const = 0;
    virtual std::string GetCursorTitle() const = 0;
    virtual bool IsAnimatedCursor() const = 0;
};

// A key no other group of the run has: a counter that starts at 1 and is incremented first.
int NewIconGroupId();

// Colour depth of an image as the group's sorts count it: 1 for 2 colours, 8 for 256, 4 for any
// other non-zero count, 32 for alpha and 24 otherwise.
int IconGroupDepth(const CIconImage& image);

class CIconGroup : public CObject {
    ORV_DECLARE_SERIAL(CIconGroup)

public:
    CIconGroup();
    // Copies of the document's images (empty entries skipped), sorted; name = its title,
    // animated flag = its flag. Null gives an empty group.
    explicit CIconGroup(const CursorImageSource* document);
    // Copies of all images, sorted; name, animated flag, title, author, resource fields and
    // modified flag taken over; a new id and no display image.
    CIconGroup(const CIconGroup& source);
    CIconGroup& operator=(const CIconGroup&) = delete;
    ~CIconGroup() override;

    void RemoveAllImages();
    CIconImage* GetImage(int index) const;
    int GetImageCount() const { return static_cast<int>(m_arrImages.size()); }
    // The name, or "Untitled" when it is empty.
    std::string GetName() const;
    // "(#%d, 1 format)", "(#%d, %d formats)" for a non-zero number; "(1 format)", "(%d formats)"
    // for 0.
    std::string GetDescription(int number) const;

    // Appends a copy, sorts and drops the display order. False (and the group marked modified)
    // when the copy can't be made.
    bool AddImage(const CIconImage& image);
    // Replaces the images by copies of the document's, keeps its own name, chooses the display
    // image again and marks the group modified. Nothing for null.
    void SetFromCursorDoc(const CursorImageSource* document);
    // The next painting chooses the display image again.
    void FreeCompressedData();

    // The index of the image nearest the size (index 0..2: 16, 32, 48) and colour class (index
    // 0..3: 1, 18, 33, 49); -1 for an empty group.
    int FindBestFormat(int sizeIndex, int colorIndex) const;
    int FindBestFormatBySize(int size, int colorClass) const;

    void BuildDisplayOrder();
    void SortImages(int ignored = 0);

    // Writes the group as a cursor or animated cursor file through a temporary file beside the
    // target; the old file stays as it was when anything fails. A group without images writes
    // nothing and reports false.
    [[nodiscard]] bool SaveAsCurFile(const std::filesystem::path& path) const;
    [[nodiscard]] bool SaveAsAniFile(const std::filesystem::path& path) const;

    // Reads a .cur, .ico or .ani file (told by its first bytes) into the group: its images in the
    // file's order (frames in playing order), the animated flag, title and author. False, with
    // the group left empty, when the file can't be read.
    bool LoadFromFile(const std::filesystem::path& path);

    int ReduceToThumbnailFormats();
    int ReduceToOneFormat();

    // The record of the explorer's thumbnail cache: a 16-bit count, then per image a 32-bit byte
    // count and the resource form (0 and nothing for an empty entry). Loading reads each entry by
    // its byte count and skips entries that are not an image.
    void Serialize(CArchive& ar) override;

    std::string m_strName;
    IconImageList m_arrImages;
    bool m_bAnimated = false;
    std::string m_strTitle;
    std::string m_strAuthor;
    bool m_bModified = false;
    int m_nDisplayImage = -1;
    int m_nId = 0;
    std::vector<uint32_t> m_arrDisplayOrder;
    std::string m_strResourceName;
    int m_nResourceId = -1;
    int m_nResourceLanguage = -1;

private:
    void CopyImagesFrom(const CursorImageSource& document);
    void ShrinkLargeImages();
};

#pragma once
// CExplorerElement: one item of the thumbnail lists (a file, a folder or the "Parent Folder"
// item) with what the lists show and sort on, the librarian's item information and the
// thumbnail built from the file, together with its two files on disk: the thumbnail cache file
// and the item information file (".ii").

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "cursor/IconGroup.h"
#include "image/Cdib.h"
#include "platform/core/Archive.h"
#include "platform/core/Object.h"

// m_nKind bits.
enum ExplorerElementKind : int {
    EXPLORER_KIND_FOLDER = 1,
    EXPLORER_KIND_PARENT = 2,
    EXPLORER_KIND_FILE = 4,
};

// Longest cache or item information file read; anything larger is not one of ours.
constexpr uint64_t kMaxExplorerRecordBytes = uint64_t{8} << 20;

class CExplorerElement : public CObject {
    ORV_DECLARE_SERIAL(CExplorerElement)

public:
    CExplorerElement() = default;
    CExplorerElement(const CExplorerElement& other);
    CExplorerElement& operator=(const CExplorerElement&) = delete;
    ~CExplorerElement() override = default;

    // Date fields from a local time; years before 1980 become 1 January 1980 00:00, years after
    // 2107 the last MS-DOS time.
    void SetFileTime(const std::tm& local);
    // The same from seconds since 1970 (UTC), converted to local time.
    void SetFileTime(std::time_t utc);

    bool IsFolder() const { return (m_nKind & EXPLORER_KIND_FOLDER) != 0; }
    bool IsParentItem() const { return (m_nKind & EXPLORER_KIND_PARENT) != 0; }
    bool IsFile() const { return (m_nKind & EXPLORER_KIND_FILE) != 0; }

    // Mode 0: the item information record; mode 1: the plain thumbnail record.
    void Serialize(CArchive& ar) override;
    // The version 3 thumbnail record; nothing in mode 0.
    void SerializeCacheV03(CArchive& ar);

    std::string GetCacheFileName() const;
    std::string GetCacheFileNameV03() const;
    // The element's file gets the version 3 record (icons and cursor or icon containers).
    bool UsesCacheV03() const;

    bool ReadThumbnailCache();
    [[nodiscard]] bool WriteThumbnailCache();
    // Builds (or reads from the cache) the thumbnail; true when a usable one exists.
    bool LoadThumbnail(bool trash);

    bool ReadInfoFile();
    // ReadInfoFile with its cause: 0 when read, ENOENT when the item has none, the system's
    // cause when it cannot be read, EBADMSG when it is not a whole record.
    int ReadInfoFileWhy();
    [[nodiscard]] bool WriteInfoFile();
    // The first information file of an item that has none: written whole under its name without
    // waiting for the disk (a first look at a big folder writes thousands), with the item's own
    // permissions. One that is there already, even unreadable, is left as it is (false).
    [[nodiscard]] bool WriteFirstInfoFile();

    // The records from bytes (what the file readers use); false, with no thumbnail kept and the
    // item information unchanged, for bytes that are not a whole record.
    bool ReadCacheRecordBytes(std::vector<uint8_t> bytes, bool v03);
    bool ReadInfoBytes(std::vector<uint8_t> bytes);

    uint64_t m_dwSize = 0;
    uint32_t m_dwDateKey = 0;
    uint32_t m_nDosDate = 0;
    uint32_t m_nDosTime = 0;
    int m_nKind = 0;
    std::string m_strPath;
    std::string m_strFolder;
    std::string m_strName;
    std::string m_strExt;
    std::string m_strType;
    int m_nSavedState = 0;
    std::string m_strFromFolder;
    std::string m_strFormerName;
    uint32_t m_nDelDosDate = 0;
    uint32_t m_nDelDosTime = 0;
    std::string m_strDescription;
    std::string m_strAuthor;
    std::string m_strKeywords;
    std::unique_ptr<CDIB> m_pThumbnail;
    std::unique_ptr<CIconGroup> m_pIconGroup;
    int m_bPreviewable = 1;
    int m_bLoaded = 0;
    // 1 when no preview could be made; kLoadDamaged for a program or library file whose headers
    // say it is one but of which nothing reads (1 there: it holds no cursor).
    int m_bLoadError = 0;
    static constexpr int kLoadDamaged = 2;
    int m_nSrcWidth = 0;
    int m_nSrcHeight = 0;
    int m_nSrcBitCount = 0;
    int m_nThumbWidth = 0;
    int m_nThumbHeight = 0;
    int m_nImageCount = 0;
    int m_nGroupCount = 0;
    int m_nSerializeMode = 0;
    std::string m_strCacheFile;

private:
    bool CacheAllowed() const;
    bool ReadCacheRecord(const std::string& file, bool v03);
    void SerializeThumbnailFields(CArchive& ar);
    void SerializeThumbnail(CArchive& ar);
    void SerializeIconGroup(CArchive& ar);
};

// The information file of a path: the last '.' of the file name (not of the folders) becomes
// '_' and ".ii" follows; a name without '.' just gets ".ii".
std::string GetItemInfoFileName(const std::string& path);

// Whether another program may still be writing the file: missing, or changed within the last
// 2 seconds. Opens nothing.
bool IsFileBeingWritten(const std::string& path);

// Splits a full path into the element's path, folder, name, extension (capitals) and type text.
void SetElementPath(CExplorerElement& element, const std::string& path);
// The extension after the last '.' of a name, in ASCII capitals; empty without '.'.
std::string ExplorerExtension(const std::string& name);

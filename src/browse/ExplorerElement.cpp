/*
 * Keeps what the browser knows of one file and moves it to and from two stores: the thumbnail
 * cache and the item's information file. One Serialize serves both, and m_nSerializeMode picks the
 * layout: 1 for a cache record, 0 for the deletion data and user texts. The functions that start a
 * transfer set the mode and put it back afterwards. Cache records carry the path of their source
 * and are checked against it before they are decoded. New files are written under a temporary name
 * and then renamed, so a reader never meets half a file.
 */
#include "browse/ExplorerElement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <span>
#include <string_view>

#include "browse/BrowseSettings.h"
#include "browse/ThumbnailCacheName.h"
#include "library/ResourceId.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/RegularFile.h"
#include "util/Cp1252.h"
#include "util/FileBytes.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"

ORV_IMPLEMENT_SERIAL(CExplorerElement, CObject, 1)

namespace {

constexpr uint64_t kMaxInfoFileBytes = uint64_t{1} << 20;

// Length of the valid UTF-8 sequence at `i` (shortest form, no surrogates, at most U+10FFFF), 0
// when none starts there.
size_t Utf8LengthAt(std::string_view text, size_t i) {
    // Read as unsigned, so that the comparisons with 0xC2 and above work where char is signed.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    char32_t code = 0, min = 0;
    // The lead byte gives the length, the first bits of the code and the smallest code that needs
    // this length. 0xC0, 0xC1 and 0xF5 upward match no range and end with length 0.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07, min = 0x10000;
    if (length == 0 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x02 over 0x82 to 0x20AC.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // A code below min was written longer than needed, such as E0 80 80, and is refused like
    // surrogates and codes past the Unicode range.
    return code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? 0 : length;
}

// A name may hold any bytes: in the UTF-16 form a byte that is not part of valid UTF-8 is kept as
// the lone surrogate U+DC80..U+DCFF (as the interface keeps it), and read back as that byte.
std::u16string BytesToUtf16(std::string_view text) {
    std::u16string out;
    // `run` marks the start of the valid text not yet converted; it is flushed in one piece when a
    // stray byte or the end is reached.
    size_t run = 0, i = 0;
    while (i < text.size()) {
        if (const size_t n = Utf8LengthAt(text, i)) {
            i += n;
            continue;
        }
        out += orv::Utf8ToUtf16(text.substr(run, i - run));
        // A stray byte is at least 0x80, because ASCII is valid by itself. 0xE9 becomes U+DCE9.
        out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(text[i]));
        run = ++i;
    }
    return out + orv::Utf8ToUtf16(text.substr(run));
}

std::string Utf16ToBytes(std::u16string_view units) {
    std::string out;
    size_t run = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        // A low surrogate after a high one belongs to a real character: U+1F480 is D83D DC80, and
        // without this test its second half would be taken for the byte 0x80.
        const bool paired = i > 0 && units[i - 1] >= 0xD800 && units[i - 1] < 0xDC00;
        if (units[i] < 0xDC80 || units[i] > 0xDCFF || paired) continue;
        out += orv::Utf16ToUtf8(units.substr(run, i - run));
        out += static_cast<char>(units[i] - 0xDC00);
        run = i + 1;
    }
    return out + orv::Utf16ToUtf8(units.substr(run));
}

// A text of the information file: Windows-1252 when every character has a byte there, else the
// archive's UTF-16 form, so that no text is lost.
void WriteInfoText(CArchive& ar, const std::string& utf8) {
    const std::string narrow = Utf8ToCp1252(utf8);
    // The round trip decides: if converting back does not give the same text, something had no
    // Windows-1252 byte and the wide form is used.
    if (Cp1252ToUtf8(narrow) == utf8) {
        ar.WriteString(narrow);
        return;
    }
    const std::u16string wide = BytesToUtf16(utf8);
    // The archive stores the low byte first, so these values become the bytes FF FE FF that
    // ReadInfoText looks for.
    ar << uint8_t{0xFF} << uint16_t{0xFFFE};
    const size_t n = wide.size();
    // The length counts UTF-16 units and takes the shortest field that holds it: 300 is written as
    // FF 2C 01. 0xFFFE is left out of the 16-bit range because the reader takes it for a string
    // marker.
    if (n < 0xFF) {
        ar << static_cast<uint8_t>(n);
    } else if (n < 0xFFFE) {
        ar << uint8_t{0xFF} << static_cast<uint16_t>(n);
    } else {
        ar << uint8_t{0xFF} << uint16_t{0xFFFF} << static_cast<uint32_t>(n);
    }
    for (char16_t c : wide) ar << static_cast<uint16_t>(c);
}

std::string ReadInfoText(CArchive& ar) {
    // Peeking leaves the position alone, so a narrow string can still be read from its start by
    // the archive.
    const std::span<const uint8_t> ahead = ar.PeekRemaining();
    const bool unicode = ahead.size() >= 3 && ahead[0] == 0xFF && ahead[1] == 0xFE && ahead[2] == 0xFF;
    if (!unicode) return Cp1252ToUtf8(ar.ReadString());
    // The UTF-16 form read here, so that a byte kept as a lone surrogate comes back as itself.
    ar.Skip(3);
    uint64_t n = 0;
    uint8_t shortLength = 0;
    ar >> shortLength;
    n = shortLength;
    if (n == 0xFF) {
        uint16_t length = 0;
        ar >> length;
        n = length;
        if (n == 0xFFFE) throw CArchiveException(CArchiveException::genericException, "archive: doubled string marker");
        if (n == 0xFFFF) {
            uint32_t longLength = 0;
            ar >> longLength;
            n = longLength;
            if (n == 0xFFFFFFFFu) ar >> n;
        }
    }
    // Checked before the string is allocated, so a damaged length cannot ask for gigabytes.
    // Dividing the remainder avoids the overflow that doubling n could cause.
    if (n > ar.GetRemaining() / 2) throw CArchiveException(CArchiveException::endOfFile, "archive: string longer than the data");
    std::u16string units(static_cast<size_t>(n), u'\0');
    for (char16_t& unit : units) {
        uint16_t value = 0;
        ar >> value;
        unit = static_cast<char16_t>(value);
    }
    return Utf16ToBytes(units);
}

// Writes the bytes as a new file that appears whole or not at all and never replaces one.
// `mode`, when not 0, is given to the file (mkstemp makes it 0600).
bool WriteNewFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode = 0) {
    // The temporary file lies in the target's folder, so the final rename stays within one file
    // system.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = mode == 0 || fchmod(fd, mode) == 0;
    while (ok && done < bytes.size()) {
        // write may take fewer bytes than offered; the loop goes on from where it stopped.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    // close comes first in the expression so that it runs after a failed write too. Its own result
    // counts, since some file systems report a write error there.
    ok = (close(fd) == 0) && ok;
    ok = ok && MoveFileNoReplace(temp, path);
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace

// Written by hand because the thumbnail and the icon group are held by unique_ptr and need deep
// copies. A new field has to be added to this list as well, or copies will silently carry its
// default value.
CExplorerElement::CExplorerElement(const CExplorerElement& o)
    : CObject(o),
      m_dwSize(o.m_dwSize), m_dwDateKey(o.m_dwDateKey), m_nDosDate(o.m_nDosDate), m_nDosTime(o.m_nDosTime),
      m_nKind(o.m_nKind), m_strPath(o.m_strPath), m_strFolder(o.m_strFolder), m_strName(o.m_strName),
      m_strExt(o.m_strExt), m_strType(o.m_strType), m_nSavedState(o.m_nSavedState),
      m_strFromFolder(o.m_strFromFolder), m_strFormerName(o.m_strFormerName), m_nDelDosDate(o.m_nDelDosDate),
      m_nDelDosTime(o.m_nDelDosTime), m_strDescription(o.m_strDescription), m_strAuthor(o.m_strAuthor),
      m_strKeywords(o.m_strKeywords),
      m_pThumbnail(o.m_pThumbnail ? std::make_unique<CDIB>(*o.m_pThumbnail) : nullptr),
      m_pIconGroup(o.m_pIconGroup ? std::make_unique<CIconGroup>(*o.m_pIconGroup) : nullptr),
      m_bPreviewable(o.m_bPreviewable), m_bLoaded(o.m_bLoaded), m_bLoadError(o.m_bLoadError),
      m_nSrcWidth(o.m_nSrcWidth), m_nSrcHeight(o.m_nSrcHeight), m_nSrcBitCount(o.m_nSrcBitCount),
      m_nThumbWidth(o.m_nThumbWidth), m_nThumbHeight(o.m_nThumbHeight), m_nImageCount(o.m_nImageCount),
      m_nGroupCount(o.m_nGroupCount), m_nSerializeMode(o.m_nSerializeMode), m_strCacheFile(o.m_strCacheFile) {}

void CExplorerElement::SetFileTime(const std::tm& local) {
    int year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
    int hour = local.tm_hour, minute = local.tm_min, second = local.tm_sec;
    // DOS dates hold the year as seven bits counted from 1980, so the range ends at 2107. Times
    // outside it move to the nearest end as a whole.
    if (year < 1980) {
        year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    } else if (year > 2107) {
        year = 2107, month = 12, day = 31, hour = 23, minute = 59, second = 58;
    }
    // A leap second of 60 would give 30 in the two-second field, whose highest value is 29.
    second = std::min(second, 59);
    // Year, month and day are packed so that numeric order is date order: 15 March 2024 is 44 << 9
    // | 3 << 5 | 15 = 22639.
    m_nDosDate = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
    m_nDosTime = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
    // Each part has its own bits, so keys compare in time order down to the minute; seconds are
    // not kept.
    m_dwDateKey = static_cast<uint32_t>((year << 20) | (month << 16) | (day << 11) | (hour << 6) | minute);
}

void CExplorerElement::SetFileTime(std::time_t utc) {
    std::tm local{};
    // A time that cannot be converted leaves the earlier date and time in place.
    if (!localtime_r(&utc, &local)) return;
    SetFileTime(local);
}

void CExplorerElement::Serialize(CArchive& ar) {
    if (m_nSerializeMode == 1) {
        SerializeThumbnailFields(ar);
        // On loading, the call above has just set m_bLoadError from the record, so this test works
        // in both directions: a record of a failed load ends after the error value.
        if (!m_bLoadError) SerializeThumbnail(ar);
        return;
    }
    if (ar.IsStoring()) {
        // The order of these seven values is the file format; the reading half below must follow
        // it exactly.
        WriteInfoText(ar, m_strFromFolder);
        WriteInfoText(ar, m_strFormerName);
        ar << m_nDelDosDate << m_nDelDosTime;
        WriteInfoText(ar, m_strDescription);
        WriteInfoText(ar, m_strAuthor);
        WriteInfoText(ar, m_strKeywords);
        return;
    }
    // Read whole before anything changes: a damaged file leaves the element as it was.
    std::string from = ReadInfoText(ar), former = ReadInfoText(ar);
    uint32_t date = 0, time = 0;
    ar >> date >> time;
    // Declarators in one declaration are initialised from left to right, so the three texts are
    // read in the order they were stored.
    std::string description = ReadInfoText(ar), author = ReadInfoText(ar), keywords = ReadInfoText(ar);
    m_strFromFolder = std::move(from);
    m_strFormerName = std::move(former);
    m_nDelDosDate = date;
    m_nDelDosTime = time;
    m_strDescription = std::move(description);
    m_strAuthor = std::move(author);
    m_strKeywords = std::move(keywords);
}

// Layout of the cache records for icons, cursors and resource files: the common fields, the group
// count, then the thumbnail and the icon group, each behind a 16-bit flag that tells whether it
// follows.
void CExplorerElement::SerializeCacheV03(CArchive& ar) {
    if (m_nSerializeMode == 0) return;
    SerializeThumbnailFields(ar);
    if (m_bLoadError) return;
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(m_nGroupCount);
        ar << static_cast<uint16_t>(m_pThumbnail ? 1 : 0);
        if (m_pThumbnail) SerializeThumbnail(ar);
        ar << static_cast<uint16_t>(m_pIconGroup ? 1 : 0);
        if (m_pIconGroup) SerializeIconGroup(ar);
        return;
    }
    int32_t groups = 0;
    uint16_t present = 0;
    ar >> groups >> present;
    m_nGroupCount = groups;
    // Dropped before the flag is looked at, so a picture from an earlier load does not survive a
    // record that has none.
    m_pThumbnail.reset();
    if (present == 1) SerializeThumbnail(ar);
    ar >> present;
    m_pIconGroup.reset();
    if (present == 1) SerializeIconGroup(ar);
}

void CExplorerElement::SerializeThumbnailFields(CArchive& ar) {
    if (ar.IsStoring()) {
        // Reduced to 0, 1 or kLoadDamaged, both here and on reading, so no other value gets in or
        // out of a record.
        ar << static_cast<int32_t>(m_bLoadError == kLoadDamaged ? kLoadDamaged : m_bLoadError ? 1 : 0);
        if (m_bLoadError) return;
        ar << static_cast<int32_t>(m_nSrcBitCount) << static_cast<int32_t>(m_nSrcWidth)
           << static_cast<int32_t>(m_nSrcHeight) << static_cast<int32_t>(m_nThumbWidth)
           << static_cast<int32_t>(m_nThumbHeight) << static_cast<int32_t>(m_nImageCount);
        return;
    }
    int32_t error = 0;
    ar >> error;
    m_bLoadError = error == kLoadDamaged ? kLoadDamaged : error ? 1 : 0;
    if (m_bLoadError) return;
    int32_t v[6] = {};
    // The six values have no tags and are told apart by position; the assignments below must keep
    // the order of the storing half.
    for (int32_t& x : v) ar >> x;
    m_nSrcBitCount = v[0], m_nSrcWidth = v[1], m_nSrcHeight = v[2];
    m_nThumbWidth = v[3], m_nThumbHeight = v[4], m_nImageCount = v[5];
}

void CExplorerElement::SerializeThumbnail(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteObject(m_pThumbnail.get());
        return;
    }
    std::shared_ptr<CDIB> dib = ar.ReadObject<CDIB>();
    // The archive returns a shared_ptr, which cannot hand over its object, so the element takes
    // its own copy. A stored null gives no thumbnail.
    m_pThumbnail = dib ? std::make_unique<CDIB>(*dib) : nullptr;
}

void CExplorerElement::SerializeIconGroup(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteObject(m_pIconGroup.get());
        return;
    }
    std::shared_ptr<CIconGroup> group = ar.ReadObject<CIconGroup>();
    m_pIconGroup = group ? std::make_unique<CIconGroup>(*group) : nullptr;
}

std::string CExplorerElement::GetCacheFileName() const {
    // Name, size and time are part of the cache name, so a file that has changed in size or time
    // looks for another record and does not find the old one.
    return MakeThumbnailCacheName(g_browseSettings.strPreviewTempDir, m_strName, m_dwSize, m_nDosDate, m_nDosTime,
                                  false);
}

std::string CExplorerElement::GetCacheFileNameV03() const {
    return MakeThumbnailCacheName(g_browseSettings.strPreviewTempDir, m_strName, m_dwSize, m_nDosDate, m_nDosTime,
                                  true);
}

bool CExplorerElement::UsesCacheV03() const {
    // A deleted librarian item (".del") is a cursor or icon when its former name says so.
    const std::string& typeName =
        (GetFileKind(m_strPath) == FILEKIND_DELETED_ITEM && !m_strFormerName.empty()) ? m_strFormerName : m_strPath;
    return IsIconFile(typeName) || IsResourceContainerFile(typeName);
}

bool CExplorerElement::CacheAllowed() const {
    const BrowseSettings& s = g_browseSettings;
    if (!s.UseTempFiles || s.strPreviewTempDir.empty()) return false;
    // Each exclusion is tested for a path when its setting is on; the network one asks the file
    // system, so it comes last.
    if (s.ExcludeTempFilesRemovable && IsOnRemovableMedia(m_strPath)) return false;
    if (s.ExcludeTempFilesNetwork && IsOnNetworkFileSystem(m_strPath)) return false;
    return true;
}

bool CExplorerElement::ReadCacheRecord(const std::string& file, bool v03) {
    std::vector<uint8_t> bytes;
    if (!orv::ReadFileBytes(file, bytes, kMaxExplorerRecordBytes)) return false;
    return ReadCacheRecordBytes(std::move(bytes), v03);
}

namespace {

// The cache name carries no folder: a record ends with the path of the file it was made from, so
// that a file of the same name, size and time elsewhere does not take its thumbnail. Records
// written without it are read as before.
constexpr uint8_t kCacheOwnerMark[4] = {'O', 'W', 'N', 'R'};

void AppendCacheOwner(std::vector<uint8_t>& bytes, const std::string& path) {
    // Appended at the end, where it is found without decoding the record: path, length with the
    // low byte first, mark. "/a/b.cur" has 8 bytes and adds 16.
    bytes.insert(bytes.end(), path.begin(), path.end());
    const uint32_t n = static_cast<uint32_t>(path.size());
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(n >> (8 * i)));
    bytes.insert(bytes.end(), std::begin(kCacheOwnerMark), std::end(kCacheOwnerMark));
}

// False when the record names another file; its owner is taken off the bytes.
bool TakeCacheOwner(std::vector<uint8_t>& bytes, const std::string& path) {
    if (bytes.size() < 8 || !std::equal(std::begin(kCacheOwnerMark), std::end(kCacheOwnerMark), bytes.end() - 4))
        return true;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(bytes[bytes.size() - 8 + static_cast<size_t>(i)]) << (8 * i);
    // The length comes from the file and must fit in front of the 8 closing bytes, or the start
    // below would wrap around.
    if (n > bytes.size() - 8) return false;
    const size_t start = bytes.size() - 8 - n;
    // With both ends given, equal also compares lengths, so a path that merely begins the same is
    // refused.
    if (!std::equal(path.begin(), path.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end() - 8))
        return false;
    bytes.resize(start);
    return true;
}

}  // namespace

bool CExplorerElement::ReadCacheRecordBytes(std::vector<uint8_t> bytes, bool v03) {
    // The owner is checked and cut off first, so a record of another file changes nothing in the
    // element.
    if (!TakeCacheOwner(bytes, m_strPath)) return false;
    CArchive ar(CArchive::load, std::move(bytes));
    m_nSerializeMode = 1;
    bool ok = true;
    try {
        if (v03) SerializeCacheV03(ar);
        else Serialize(ar);
    } catch (const std::exception&) {
        // A record that breaks off may have filled some members already; the pictures are dropped
        // and the error cleared so that half a record is not shown.
        ok = false;
        m_pThumbnail.reset();
        m_pIconGroup.reset();
        m_bLoadError = 0;
    }
    m_nSerializeMode = 0;
    return ok;
}

bool CExplorerElement::ReadThumbnailCache() {
    if (!CacheAllowed()) return false;
    const std::string v03 = GetCacheFileNameV03();
    if (FileExists(v03)) {
        // A record that is there but cannot be used ends the search; the plain form is not tried
        // instead.
        if (!ReadCacheRecord(v03, true)) return false;
        if (m_bLoadError) {
            m_bLoadError = 0;
            m_bLoaded = 0;
            // A remembered failure is not reused. The record has to go as well, because
            // WriteThumbnailCache does not write over an existing name.
            unlink(v03.c_str());
            return false;
        }
        m_strCacheFile = v03;
        return true;
    }
    // Types that use the richer record never take a plain one, which has no icon group.
    if (UsesCacheV03()) return false;
    const std::string plain = GetCacheFileName();
    if (!FileExists(plain) || !ReadCacheRecord(plain, false)) return false;
    m_strCacheFile = plain;
    return true;
}

bool CExplorerElement::WriteThumbnailCache() {
    if (!CacheAllowed() || !m_bLoaded || m_bLoadError) return false;
    const bool v03 = UsesCacheV03();
    const std::string name = v03 ? GetCacheFileNameV03() : GetCacheFileName();
    if (FileExists(name)) return false;
    const std::string folder = name.substr(0, name.rfind('/'));
    // The second look covers another process making the folder in between: mkdir then fails
    // although the folder is there.
    if (!DirectoryExists(folder) && mkdir(folder.c_str(), 0700) != 0 && !DirectoryExists(folder)) return false;
    CArchive ar(CArchive::store);
    m_nSerializeMode = 1;
    if (v03) SerializeCacheV03(ar);
    else Serialize(ar);
    m_nSerializeMode = 0;
    std::vector<uint8_t> bytes = ar.GetBuffer();
    AppendCacheOwner(bytes, m_strPath);
    if (!WriteNewFileWhole(name, bytes)) return false;
    // The element's earlier record goes once the new one is in place under a different name, so a
    // failed write leaves the old one usable.
    if (!m_strCacheFile.empty() && m_strCacheFile != name && FileExists(m_strCacheFile))
        unlink(m_strCacheFile.c_str());
    m_strCacheFile = name;
    return true;
}

bool CExplorerElement::ReadInfoFile() {
    std::vector<uint8_t> bytes;
    if (!orv::ReadFileBytes(GetItemInfoFileName(m_strPath), bytes, kMaxInfoFileBytes)) return false;
    return ReadInfoBytes(std::move(bytes));
}

// Returns 0 when the texts were read, otherwise an errno value: EBADMSG stands for a file that was
// read but whose content does not decode.
int CExplorerElement::ReadInfoFileWhy() {
    const std::string file = GetItemInfoFileName(m_strPath);
    struct stat st {};
    if (lstat(file.c_str(), &st) != 0) return errno != 0 ? errno : ENOENT;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    // Opened first for the cause alone: the reader notes its failures for the next message.
    const int fd = orv::OpenRegularFileForRead(file);
    if (fd < 0) return errno != 0 ? errno : EIO;
    close(fd);
    std::vector<uint8_t> bytes;
    errno = 0;
    if (!orv::ReadFileBytes(file, bytes, kMaxInfoFileBytes)) {
        const int cause = errno;
        // The cause goes back to the caller, which tells it: not a note for the next message.
        orv::ClearFileError();
        // The file could be opened a moment ago, so ENOENT is turned into EIO and the caller is
        // not told that there is no information file.
        return cause != 0 && cause != ENOENT ? cause : EIO;
    }
    return ReadInfoBytes(std::move(bytes)) ? 0 : EBADMSG;
}

bool CExplorerElement::ReadInfoBytes(std::vector<uint8_t> bytes) {
    CArchive ar(CArchive::load, std::move(bytes));
    // The current mode is saved and put back, also after an exception. When decoding fails,
    // Serialize has not yet assigned anything, so the element keeps its texts.
    const int mode = m_nSerializeMode;
    m_nSerializeMode = 0;
    bool ok = true;
    try {
        Serialize(ar);
    } catch (const std::exception&) {
        ok = false;
    }
    m_nSerializeMode = mode;
    return ok;
}

// The bytes of an item's information file.
static std::vector<uint8_t> InfoFileBytes(CExplorerElement& e) {
    CArchive ar(CArchive::store);
    const int mode = e.m_nSerializeMode;
    e.m_nSerializeMode = 0;
    e.Serialize(ar);
    e.m_nSerializeMode = mode;
    return ar.GetBuffer();
}

bool CExplorerElement::WriteInfoFile() {
    // With the setting off, nothing is written and that counts as success, so callers do not
    // report an error.
    if (!g_browseSettings.LibrarianItemInformation) return true;
    const std::string file = GetItemInfoFileName(m_strPath);
    // The file is replaced by a rename, which its own permission does not stop: a read-only one
    // (for anyone, whoever runs the program) is refused as the folder's would be.
    struct stat st {};
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        errno = EACCES;  // the mode's refusal; one of this user's access tells its own
        if (orv::IsReadOnlyFile(file)) return false;
    }
    return orv::WriteFileAtomically(file, InfoFileBytes(*this));
}

bool CExplorerElement::WriteFirstInfoFile() {
    if (!g_browseSettings.LibrarianItemInformation) return true;
    // Readable by whom the item is readable by: the item's own mode (made under the user's umask).
    struct stat st {};
    // Execute bits are dropped and the owner can read and write: an item with 0755 or 0444 gives
    // 0644. With 0, when the item cannot be examined, the file keeps mkstemp's 0600.
    const mode_t mode = stat(m_strPath.c_str(), &st) == 0 ? (st.st_mode & 0666) | S_IRUSR | S_IWUSR : 0;
    // Only where there is none: one that is there, readable or not, holds someone's texts.
    return WriteNewFileWhole(GetItemInfoFileName(m_strPath), InfoFileBytes(*this), mode);
}

std::string GetItemInfoFileName(const std::string& path) {
    std::string name = path;
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // The dot is replaced, not cut off, so "cat.cur" and "cat.ani" get separate files:
    // "cat_cur.ii" and "cat_ani.ii". A dot in a folder name is left alone: "/lib.d/cat" gives
    // "/lib.d/cat.ii".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name[dot] = '_';
    return name + ".ii";
}

bool IsFileBeingWritten(const std::string& path) {
    struct stat st {};
    // A link that leads nowhere is not being written: it is shown as it is.
    if (stat(path.c_str(), &st) != 0) return !(lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t changedNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    const int64_t nowNs = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
    // Changed less than two seconds ago counts as being written. The second test is for a time in
    // the future: without it such a file would count as being written until the clock caught up.
    return nowNs - changedNs < int64_t{2} * 1000000000 && nowNs >= changedNs;
}

std::string ExplorerExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    // Everything after the last dot, in ASCII capitals: "cat.cur" gives "CUR", ".profile" gives
    // "PROFILE" and "a." an empty text. Pass a name without its folder, since a dot in a folder
    // would be found too.
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

void SetElementPath(CExplorerElement& element, const std::string& path) {
    element.m_strPath = path;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        element.m_strFolder.clear();
        element.m_strName = path;
    } else {
        // The folder keeps its trailing '/', so folder and name joined give the path again.
        element.m_strFolder = path.substr(0, slash + 1);
        element.m_strName = path.substr(slash + 1);
    }
    // Extension and type derive from the name and have to follow it. Size, times and loaded state
    // are not touched here.
    element.m_strExt = ExplorerExtension(element.m_strName);
    element.m_strType = GetFileTypeText(element.m_strName);
}

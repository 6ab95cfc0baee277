/*
 * Keeps the list of media type records: builds the defaults, stores the list in a binary file and
 * reconciles it with changes made to that file elsewhere. LoadMediaTypes() reads the stored
 * records, refreshes their current association through the callbacks, adds the missing kinds and
 * may write the file back. Later, RefreshMediaTypesFromFile() takes over outside changes, and
 * SaveChangedMediaTypes() merges this run's records into what the file holds now. Records are
 * matched by m_nFileKind, so a list is meant to hold one record per kind. CMediaType::Serialize()
 * defines the layout for reading, writing and comparing them.
 */
#include "desktop/MediaTypes.h"

#include "platform/core/Archive.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SharedFile.h"
#include "util/Cp1252.h"
#include "util/FileTypes.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

namespace {

// Smallest record: kind, extension count, fourteen empty strings and three integers.
constexpr size_t kMinRecordBytes = 4 + 4 + 14 + 3 * 4;

bool SameTextNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

void PutMediaText(CArchive& ar, const std::string& utf8) { ar.WriteString(Utf8ToCp1252(utf8)); }

// Texts are UTF-8 in memory and Windows-1252 in the file; a string the archive reports as Unicode
// is taken without conversion.
std::string GetMediaText(CArchive& ar) {
    bool unicode = false;
    std::string bytes = ar.ReadString(&unicode);
    return unicode ? bytes : Cp1252ToUtf8(bytes);
}

void PutMediaInt(CArchive& ar, int v) { ar << static_cast<int32_t>(v); }
int GetMediaInt(CArchive& ar) {
    int32_t v = 0;
    ar >> v;
    return v;
}

}  // namespace

// Copies the six current fields over the old ones without a check, so calling it after
// AssociateWithProgram() would replace the association to go back to with the program's own.
void CMediaType::SavePriorAssociation() {
    m_strOldProgId = m_strProgId;
    m_strOldTypeName = m_strTypeName;
    m_strOldIconFile = m_strIconFile;
    m_nOldIconIndex = m_nIconIndex;
    m_strOldEditCommand = m_strEditCommand;
    m_strOldOpenCommand = m_strOpenCommand;
}

void CMediaType::RestorePriorAssociation() {
    m_strProgId = m_strOldProgId;
    m_strTypeName = m_strOldTypeName;
    m_strIconFile = m_strOldIconFile;
    m_nIconIndex = m_nOldIconIndex;
    m_strEditCommand = m_strOldEditCommand;
    m_strOpenCommand = m_strOldOpenCommand;
}

// Copies five fields, not six: m_strEditCommand is left as it was. The prior association survives
// only if SavePriorAssociation() ran before.
void CMediaType::AssociateWithProgram() {
    m_strProgId = m_strAppProgId;
    m_strTypeName = m_strAppTypeName;
    m_strIconFile = m_strAppIconFile;
    m_nIconIndex = m_nAppIconIndex;
    m_strOpenCommand = m_strAppOpenCommand;
}

bool CMediaType::IsAssociatedWithProgram() const {
    return SameTextNoCase(m_strProgId, m_strAppProgId) && SameTextNoCase(m_strTypeName, m_strAppTypeName) &&
           SameTextNoCase(m_strOpenCommand, m_strAppOpenCommand);
}

// Both halves must name the fields in the same order, since nothing in a record tells them apart.
// Loading appends to m_arrExtensions, so it needs a fresh record. m_bModified is not stored.
void CMediaType::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) {
        PutMediaInt(ar, m_nFileKind);
        ar << static_cast<uint32_t>(m_arrExtensions.size());
        for (const std::string& e : m_arrExtensions) PutMediaText(ar, e);
        PutMediaText(ar, m_strProgId);
        PutMediaText(ar, m_strTypeName);
        PutMediaText(ar, m_strIconFile);
        PutMediaInt(ar, m_nIconIndex);
        PutMediaText(ar, m_strEditCommand);
        PutMediaText(ar, m_strOpenCommand);
        PutMediaText(ar, m_strAppProgId);
        PutMediaText(ar, m_strAppTypeName);
        PutMediaText(ar, m_strAppIconFile);
        PutMediaInt(ar, m_nAppIconIndex);
        PutMediaText(ar, m_strAppOpenCommand);
        PutMediaText(ar, m_strOldProgId);
        PutMediaText(ar, m_strOldTypeName);
        PutMediaText(ar, m_strOldIconFile);
        PutMediaInt(ar, m_nOldIconIndex);
        PutMediaText(ar, m_strOldEditCommand);
        PutMediaText(ar, m_strOldOpenCommand);
        return;
    }
    m_nFileKind = GetMediaInt(ar);
    uint32_t count = 0;
    ar >> count;
    // Each extension takes at least its length byte.
    if (count > ar.GetRemaining())
        throw CArchiveException(CArchiveException::endOfFile, "media types: more extensions than bytes");
    for (uint32_t i = 0; i < count; ++i) m_arrExtensions.push_back(GetMediaText(ar));
    m_strProgId = GetMediaText(ar);
    m_strTypeName = GetMediaText(ar);
    m_strIconFile = GetMediaText(ar);
    m_nIconIndex = GetMediaInt(ar);
    m_strEditCommand = GetMediaText(ar);
    m_strOpenCommand = GetMediaText(ar);
    m_strAppProgId = GetMediaText(ar);
    m_strAppTypeName = GetMediaText(ar);
    m_strAppIconFile = GetMediaText(ar);
    m_nAppIconIndex = GetMediaInt(ar);
    m_strAppOpenCommand = GetMediaText(ar);
    m_strOldProgId = GetMediaText(ar);
    m_strOldTypeName = GetMediaText(ar);
    m_strOldIconFile = GetMediaText(ar);
    m_nOldIconIndex = GetMediaInt(ar);
    m_strOldEditCommand = GetMediaText(ar);
    m_strOldOpenCommand = GetMediaText(ar);
}

// MakeDefaultMediaType() looks up the association by the first extension of an entry. A kind added
// here also reaches lists loaded from older files, since LoadMediaTypes() adds the kinds they
// lack.
const std::vector<MediaTypeDefault>& DefaultMediaTypes() {
    static const std::vector<MediaTypeDefault> table = {
        {4, {"cur"}, -1},
        {2, {"ani"}, -1},
        {23, {"cul"}, 5},
        {25, {"asp"}, 14},
        {3, {"bmp", "rle", "dib"}, 16},
        {20, {"fpx"}, 16},
        {7, {"gif"}, 16},
        {24, {"htm", "html", "htx", "alx", "stm", "shtml", "shtm", "dhtml"}, 14},
        {9, {"iff"}, 16},
        {10, {"jpg", "jpe", "jpeg"}, 16},
        {36, {"jp2", "jpc", "j2k"}, 16},
        {11, {"lbm"}, 16},
        {12, {"pcd"}, 16},
        {13, {"pcx"}, 16},
        {14, {"pic", "pict"}, 16},
        {15, {"png"}, 16},
        {19, {"psd"}, 16},
        {21, {"qti", "qtif"}, 16},
        {16, {"tga"}, 16},
        {17, {"tif", "tiff"}, 16},
    };
    return table;
}

CMediaType MakeDefaultMediaType(const MediaTypeDefault& entry, const std::string& programPath,
                                const ReadAssociationFn& readAssociation, const ReadAssociationFn& programAssociation) {
    CMediaType t;
    t.m_nFileKind = entry.fileKind;
    // Only the first extension is in the record while the callbacks run, so the association of
    // "jpg" stands for "jpe" and "jpeg" too; the others are added at the end.
    t.AddExtension(entry.extensions.front());
    if (readAssociation) readAssociation(t);
    t.SavePriorAssociation();
    t.m_nAppIconIndex = entry.iconIndex;
    t.m_strAppIconFile = programPath;
    // A reference into m_arrExtensions: adding extensions may move the strings, so it must not be
    // used once the loop below starts.
    const std::string& ext = t.m_arrExtensions.front();
    // An extension with no association gets a ProgID built from its name: "cur" gives "curfile".
    // programAssociation runs later and can still replace it.
    t.m_strAppProgId = !t.m_strProgId.empty() ? t.m_strProgId : ext + "file";
    t.m_strAppTypeName = !t.m_strTypeName.empty() ? t.m_strTypeName : GetFileTypeText("toto." + ext);
    t.m_strAppOpenCommand = "\"" + programPath + "\" %1";
    if (programAssociation) programAssociation(t);
    for (size_t i = 1; i < entry.extensions.size(); ++i) t.AddExtension(entry.extensions[i]);
    return t;
}

MediaTypesRead ReadMediaTypes(std::span<const uint8_t> bytes) {
    MediaTypesRead result;
    CArchive ar(CArchive::load, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    try {
        if (ar.ReadString() != "VTOV") return result;
        uint32_t count = 0;
        ar >> count;
        // The count comes from the file, so the loop is bounded by what the bytes left can hold:
        // with 100 bytes left and at least 34 per record, at most 2 are tried. A claimed count of
        // 1000 then leaves the result incomplete, as 2 is not 1000.
        const uint64_t fits = ar.GetRemaining() / kMinRecordBytes;
        for (uint64_t i = 0; i < std::min<uint64_t>(count, fits); ++i) {
            CMediaType t;
            t.Serialize(ar);
            result.records.push_back(std::move(t));
        }
        result.complete = result.records.size() == count;
    } catch (const CArchiveException&) {
        // The records finished before the break stay in the result; the one being read is dropped.
        result.complete = false;
    }
    return result;
}

std::vector<uint8_t> WriteMediaTypes(const std::vector<CMediaType>& records) {
    CArchive ar(CArchive::store);
    ar.WriteString("VTOV");
    ar << static_cast<uint32_t>(records.size());
    for (const CMediaType& t : records) {
        CMediaType copy = t;
        copy.Serialize(ar);
    }
    return ar.GetBuffer();
}

void RemoveDuplicateMediaTypes(std::vector<CMediaType>& records) {
    std::vector<CMediaType> kept;
    for (CMediaType& t : records)
        if (!HasMediaType(kept, t.m_nFileKind)) kept.push_back(std::move(t));
    records = std::move(kept);
}

bool HasMediaType(const std::vector<CMediaType>& records, int fileKind) {
    return std::any_of(records.begin(), records.end(), [fileKind](const CMediaType& t) { return t.m_nFileKind == fileKind; });
}

std::vector<CMediaType> LoadMediaTypes(const std::filesystem::path& file, const std::string& programPath,
                                       const ReadAssociationFn& readAssociation,
                                       const ReadAssociationFn& programAssociation, std::string* unread,
                                       std::vector<CMediaType>* onFile) {
    std::vector<CMediaType> records, stored;
    std::string why;
    std::optional<std::vector<uint8_t>> onDisk;
    std::error_code ec;
    // Held from the read to the write that brings the file up to date: another instance's write
    // in between would be lost.
    const orv::SharedFileLock lock(file);
    // symlink_status() does not follow a link, so a dangling one counts as present and is checked
    // below rather than taken for a first start. A failed query also differs from not_found and
    // goes the same way.
    if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found) {
        why = orv::UnreadableFileWords(file, orv::kMaxConfigFileBytes);
        if (why.empty()) {
            // Cleared so that an error left by an earlier call is not reported as the cause; if
            // the load fails without setting errno, EIO stands in.
            errno = 0;
            if ((onDisk = CArchive::LoadFile(file))) {
                MediaTypesRead read = ReadMediaTypes(*onDisk);
                records = std::move(read.records);
                RemoveDuplicateMediaTypes(records);
                // Taken before the associations are refreshed: onFile is to receive what the file
                // holds, not what this run made of it.
                stored = records;
                if (!read.complete) why = "it is damaged or cut short";
            } else {
                why = std::strerror(errno ? errno : EIO);
            }
        }
    }
    // The stored current association is stale: the desktop's is read again.
    for (CMediaType& t : records) {
        if (t.m_arrExtensions.empty()) continue;
        if (readAssociation) readAssociation(t);
        // Earlier builds could store the program's type name empty: it could never match again.
        if (t.m_strAppTypeName.empty() && programAssociation) programAssociation(t);
    }
    for (const MediaTypeDefault& entry : DefaultMediaTypes())
        if (!HasMediaType(records, entry.fileKind)) records.push_back(MakeDefaultMediaType(entry, programPath, readAssociation, programAssociation));
    // Only brings the file up to date: the records are used whatever this write does, and the next
    // save from Preferences writes them again. A file not read whole, or one the user made
    // read-only, is never replaced unasked; one that holds the records already is left alone.
    const bool upToDate = onDisk == WriteMediaTypes(records);
    if (upToDate || (why.empty() && lock.Refusal().empty() && !orv::IsReadOnlyFile(file) && SaveMediaTypes(file, records)))
        stored = records;
    if (unread) *unread = why;
    if (onFile) *onFile = std::move(stored);
    return records;
}

bool SaveMediaTypes(const std::filesystem::path& file, const std::vector<CMediaType>& records) {
    const std::vector<uint8_t> bytes = WriteMediaTypes(records);
    orv::AtomicSaveFile out(file);
    return out.IsOpen() && out.Write(bytes.data(), bytes.size()) && out.Commit();
}

// Starts from mine, so the file kind, the modified mark and any field not listed below keep this
// run's value. A new stored field must be listed here as well as in Serialize() to take part in
// the merge.
CMediaType MergedMediaType(const CMediaType& read, const CMediaType& mine, const CMediaType& now) {
    CMediaType merged = mine;
    const auto take = [&](auto CMediaType::*field) { merged.*field = orv::MergedValue(read.*field, mine.*field, now.*field); };
    take(&CMediaType::m_arrExtensions);
    for (auto field : {&CMediaType::m_strProgId, &CMediaType::m_strTypeName, &CMediaType::m_strIconFile,
                       &CMediaType::m_strEditCommand, &CMediaType::m_strOpenCommand, &CMediaType::m_strAppProgId,
                       &CMediaType::m_strAppTypeName, &CMediaType::m_strAppIconFile, &CMediaType::m_strAppOpenCommand,
                       &CMediaType::m_strOldProgId, &CMediaType::m_strOldTypeName, &CMediaType::m_strOldIconFile,
                       &CMediaType::m_strOldEditCommand, &CMediaType::m_strOldOpenCommand})
        take(field);
    for (auto field : {&CMediaType::m_nIconIndex, &CMediaType::m_nAppIconIndex, &CMediaType::m_nOldIconIndex}) take(field);
    return merged;
}

namespace {

using MediaTypeList = std::vector<CMediaType>;

const CMediaType* FindKind(const MediaTypeList& list, int fileKind) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const CMediaType& t) { return t.m_nFileKind == fileKind; });
    return found == list.end() ? nullptr : &*found;
}

// A list cut short is refused outright: merged as it stands, it would make the records behind the
// break look absent from the file.
std::optional<MediaTypeList> WholeMediaTypes(std::span<const uint8_t> bytes) {
    MediaTypesRead now = ReadMediaTypes(bytes);
    if (!now.complete) return std::nullopt;
    RemoveDuplicateMediaTypes(now.records);
    return std::move(now.records);
}

}  // namespace

// The result has one entry per record, at the same index: the file's version, or the record itself
// where the file has none or cannot be read whole. lastSeen moves on only after a whole read, so a
// failed read does not hide a change from the next call.
std::vector<CMediaType> RefreshMediaTypesFromFile(const std::filesystem::path& file, std::vector<CMediaType>& records,
                                                  std::vector<CMediaType>& lastSeen) {
    std::vector<CMediaType> onFile = records;
    const orv::SharedFileNow now = orv::ReadSharedFileNow(file);
    if (!now.there || !now.unread.empty()) return onFile;
    std::optional<MediaTypeList> onDisk = WholeMediaTypes(now.bytes);
    if (!onDisk) return onFile;
    // Compares the stored bytes, so m_bModified, which is not stored, cannot make two records
    // differ.
    const auto stored = [](const CMediaType& t) { return WriteMediaTypes({t}); };
    for (size_t k = 0; k < records.size(); ++k) {
        const CMediaType* there = FindKind(*onDisk, records[k].m_nFileKind);
        if (!there) continue;
        onFile[k] = *there;
        const CMediaType* seen = FindKind(lastSeen, records[k].m_nFileKind);
        const bool changedElsewhere = !seen || stored(*seen) != stored(*there);
        // A change of this run that did not reach the file yet (a repair the desktop refused) stays.
        if (changedElsewhere && !records[k].m_bModified) records[k] = *there;
    }
    lastSeen = std::move(*onDisk);
    return onFile;
}

orv::SharedSaveResult SaveChangedMediaTypes(const std::filesystem::path& file, const std::vector<CMediaType>& read,
                                            std::vector<CMediaType>& records) {
    MediaTypeList written = records;
    const auto merge = [&](const MediaTypeList& before, const MediaTypeList& mine, const MediaTypeList& now) {
        // Starts from the file's present list, so kinds only it holds survive and its order rules;
        // kinds missing there are appended from mine. With no earlier version to compare, mine
        // replaces the file's record whole.
        MediaTypeList merged = now;
        for (const CMediaType& t : mine) {
            const auto same = std::find_if(merged.begin(), merged.end(),
                                           [&](const CMediaType& m) { return m.m_nFileKind == t.m_nFileKind; });
            const CMediaType* was = FindKind(before, t.m_nFileKind);
            if (same == merged.end()) {
                merged.push_back(t);
            } else {
                *same = was ? MergedMediaType(*was, t, *same) : t;
                same->m_bModified = t.m_bModified;
            }
        }
        // Kept outside the lambda so that records can take the merged list once the save has
        // succeeded.
        written = merged;
        return merged;
    };
    const orv::SharedSaveResult saved =
        orv::SaveSharedFile<MediaTypeList>(file, read, records, WholeMediaTypes, merge, WriteMediaTypes);
    // Only a successful save changes records; after a failure they still hold this run's edits.
    // The order may become the file's, so an index or pointer into records must not be kept across
    // the call.
    if (saved) records = std::move(written);
    return saved;
}

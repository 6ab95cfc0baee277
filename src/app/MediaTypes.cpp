/*
 * Reads and writes the file-type association records and builds defaults for file kinds that have
 * none. A record carries three sets of values, the current association, the program's own and the
 * prior one, and its methods copy between them. Loading a file refreshes the current associations,
 * drops repeated kinds, appends the missing defaults and saves the result. The format has no field
 * names, so the store and load halves of Serialize must keep the same field order.
 */
#include "app/MediaTypes.h"

#include "platform/core/Archive.h"
#include "platform/core/AtomicSave.h"
#include "util/Cp1252.h"
#include "util/FileTypes.h"

#include <algorithm>
#include <cctype>

namespace {

// Smallest record: kind, extension count, fourteen empty strings and three integers.
constexpr size_t kMinRecordBytes = 4 + 4 + 14 + 3 * 4;

// The sizes are compared first so that std::equal cannot run past the end of b. The unsigned char
// parameters keep bytes from 0x80 up non-negative, as std::tolower requires.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

void PutText(CArchive& ar, const std::string& utf8) { ar.WriteString(Utf8ToCp1252(utf8)); }

// A string the archive flags as unicode is returned unchanged; the others are converted from code
// page 1252, which PutText writes.
std::string GetText(CArchive& ar) {
    bool unicode = false;
    std::string bytes = ar.ReadString(&unicode);
    return unicode ? bytes : Cp1252ToUtf8(bytes);
}

void PutInt(CArchive& ar, int v) { ar << static_cast<int32_t>(v); }
int GetInt(CArchive& ar) {
    int32_t v = 0;
    ar >> v;
    return v;
}

}  // namespace

// Has to run before AssociateWithProgram overwrites the current values, or RestorePriorAssociation
// has nothing to bring back.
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

// The edit command stays as it is, because the record has no program value for it.
void CMediaType::AssociateWithProgram() {
    m_strProgId = m_strAppProgId;
    m_strTypeName = m_strAppTypeName;
    m_strIconFile = m_strAppIconFile;
    m_nIconIndex = m_nAppIconIndex;
    m_strOpenCommand = m_strAppOpenCommand;
}

// The icon and the edit command are not compared, so a changed icon alone does not end the
// association.
bool CMediaType::IsAssociatedWithProgram() const {
    return SameText(m_strProgId, m_strAppProgId) && SameText(m_strTypeName, m_strAppTypeName) &&
           SameText(m_strOpenCommand, m_strAppOpenCommand);
}

// Loading appends to m_arrExtensions without clearing it, so the object must start empty;
// ReadMediaTypes uses a new one for each record.
void CMediaType::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) {
        PutInt(ar, m_nFileKind);
        ar << static_cast<uint32_t>(m_arrExtensions.size());
        for (const std::string& e : m_arrExtensions) PutText(ar, e);
        PutText(ar, m_strProgId);
        PutText(ar, m_strTypeName);
        PutText(ar, m_strIconFile);
        PutInt(ar, m_nIconIndex);
        PutText(ar, m_strEditCommand);
        PutText(ar, m_strOpenCommand);
        PutText(ar, m_strAppProgId);
        PutText(ar, m_strAppTypeName);
        PutText(ar, m_strAppIconFile);
        PutInt(ar, m_nAppIconIndex);
        PutText(ar, m_strAppOpenCommand);
        PutText(ar, m_strOldProgId);
        PutText(ar, m_strOldTypeName);
        PutText(ar, m_strOldIconFile);
        PutInt(ar, m_nOldIconIndex);
        PutText(ar, m_strOldEditCommand);
        PutText(ar, m_strOldOpenCommand);
        return;
    }
    m_nFileKind = GetInt(ar);
    uint32_t count = 0;
    ar >> count;
    // Each extension takes at least its length byte.
    if (count > ar.GetRemaining())
        throw CArchiveException(CArchiveException::endOfFile, "media types: more extensions than bytes");
    for (uint32_t i = 0; i < count; ++i) m_arrExtensions.push_back(GetText(ar));
    m_strProgId = GetText(ar);
    m_strTypeName = GetText(ar);
    m_strIconFile = GetText(ar);
    m_nIconIndex = GetInt(ar);
    m_strEditCommand = GetText(ar);
    m_strOpenCommand = GetText(ar);
    m_strAppProgId = GetText(ar);
    m_strAppTypeName = GetText(ar);
    m_strAppIconFile = GetText(ar);
    m_nAppIconIndex = GetInt(ar);
    m_strAppOpenCommand = GetText(ar);
    m_strOldProgId = GetText(ar);
    m_strOldTypeName = GetText(ar);
    m_strOldIconFile = GetText(ar);
    m_nOldIconIndex = GetInt(ar);
    m_strOldEditCommand = GetText(ar);
    m_strOldOpenCommand = GetText(ar);
}

// The first extension of a row is the one MakeDefaultMediaType looks the association up by.
// LoadMediaTypes appends missing kinds in row order.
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
    t.AddExtension(entry.extensions.front());
    if (readAssociation) readAssociation(t);
    // Taken after readAssociation has filled in the current values, so the prior set records what
    // was there before the program.
    t.SavePriorAssociation();
    t.m_nAppIconIndex = entry.iconIndex;
    t.m_strAppIconFile = programPath;
    const std::string& ext = t.m_arrExtensions.front();
    // An existing association keeps its names. Without one, "jpg" gives "jpgfile" and the type
    // text for "toto.jpg".
    t.m_strAppProgId = !t.m_strProgId.empty() ? t.m_strProgId : ext + "file";
    t.m_strAppTypeName = !t.m_strTypeName.empty() ? t.m_strTypeName : GetFileTypeText("toto." + ext);
    t.m_strAppOpenCommand = "\"" + programPath + "\" %1";
    if (programAssociation) programAssociation(t);
    // The remaining extensions come last, so both callbacks are called with only the first one
    // added. ext refers into the list, which may reallocate here, so it must not be used from this
    // point on.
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
        // Bounds the loop by what the bytes can hold, whatever count claims. The minimum record is
        // 34 bytes, so with 70 bytes left and a count of 5 at most 2 records are tried, and
        // complete ends up false.
        const uint64_t fits = ar.GetRemaining() / kMinRecordBytes;
        for (uint64_t i = 0; i < std::min<uint64_t>(count, fits); ++i) {
            CMediaType t;
            t.Serialize(ar);
            // A record is added only after it was read whole; when Serialize throws, the earlier
            // records are kept and the partial one is dropped.
            result.records.push_back(std::move(t));
        }
        result.complete = result.records.size() == count;
    } catch (const CArchiveException&) {
        result.complete = false;
    }
    return result;
}

std::vector<uint8_t> WriteMediaTypes(const std::vector<CMediaType>& records) {
    CArchive ar(CArchive::store);
    ar.WriteString("VTOV");
    ar << static_cast<uint32_t>(records.size());
    for (const CMediaType& t : records) {
        // Serialize is not const because it also loads, so a copy is stored.
        CMediaType copy = t;
        copy.Serialize(ar);
    }
    return ar.GetBuffer();
}

// The first record of a kind wins and the order of the kept ones does not change.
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
                                       const ReadAssociationFn& programAssociation) {
    std::vector<CMediaType> records;
    // A file that cannot be loaded leaves the list empty, so every kind then comes from the
    // defaults.
    if (auto bytes = CArchive::LoadFile(file)) records = ReadMediaTypes(*bytes).records;
    // The stored current association is stale: the desktop's is read again.
    for (CMediaType& t : records) {
        if (readAssociation && !t.m_arrExtensions.empty()) readAssociation(t);
    }
    // Duplicates go before the defaults are added, which happens only for kinds still absent.
    RemoveDuplicateMediaTypes(records);
    for (const MediaTypeDefault& entry : DefaultMediaTypes())
        if (!HasMediaType(records, entry.fileKind)) records.push_back(MakeDefaultMediaType(entry, programPath, readAssociation, programAssociation));
    SaveMediaTypes(file, records);
    return records;
}

bool SaveMediaTypes(const std::filesystem::path& file, const std::vector<CMediaType>& records) {
    const std::vector<uint8_t> bytes = WriteMediaTypes(records);
    orv::AtomicSaveFile out(file);
    // The chain stops at the first failure, so Commit is reached only after the file opened and
    // all bytes were written.
    return out.IsOpen() && out.Write(bytes.data(), bytes.size()) && out.Commit();
}

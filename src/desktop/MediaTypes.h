#pragma once
// The media types: for every kind of file the program opens, its extensions, the association the
// desktop currently has for it, the one the program registers and the one found before the
// program first changed it. Kept in "MediaFiles.vtd" in the per-user data folder: an archive
// with the string "VTOV", a 32-bit record count and the records (strings in Windows-1252).
// Core code (no Qt): the fuzz target reads the file too.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/SharedFile.h"

class CArchive;

struct CMediaType {
    int m_nFileKind = 0;
    std::vector<std::string> m_arrExtensions;  // without the dot; the first is the main one
    bool m_bModified = false;                  // changed in the Preferences; not stored
    // The current association.
    std::string m_strProgId, m_strTypeName, m_strIconFile;
    int m_nIconIndex = 0;  // -1: each file is its own icon
    std::string m_strEditCommand, m_strOpenCommand;
    // The program's association.
    std::string m_strAppProgId, m_strAppTypeName, m_strAppIconFile;
    int m_nAppIconIndex = 0;
    std::string m_strAppOpenCommand;
    // The association found before the program first changed it.
    std::string m_strOldProgId, m_strOldTypeName, m_strOldIconFile;
    int m_nOldIconIndex = 0;
    std::string m_strOldEditCommand, m_strOldOpenCommand;

    void AddExtension(const std::string& extension) { m_arrExtensions.push_back(extension); }
    void SavePriorAssociation();
    void RestorePriorAssociation();
    // The program's fields become the current ones; the edit command stays.
    void AssociateWithProgram();
    // ProgID, type name and open command equal the program's, regardless of case.
    bool IsAssociatedWithProgram() const;
    // One record; loading throws CArchiveException on bytes that are not one.
    void Serialize(CArchive& ar);
};

// Refreshes the six current-association fields of a record from the desktop.
using ReadAssociationFn = std::function<void(CMediaType&)>;

// One default: file kind, extensions (first = main) and the program's icon index.
struct MediaTypeDefault {
    int fileKind;
    std::vector<const char*> extensions;
    int iconIndex;
};
const std::vector<MediaTypeDefault>& DefaultMediaTypes();

// A record made for a default: the current association read, kept as the prior one, and the
// program's association derived from it (an existing ProgID is taken over, else "<ext>file").
// `programAssociation`, when given, then sets the program's fields the desktop's way.
CMediaType MakeDefaultMediaType(const MediaTypeDefault& entry, const std::string& programPath,
                                const ReadAssociationFn& readAssociation,
                                const ReadAssociationFn& programAssociation = {});

struct MediaTypesRead {
    std::vector<CMediaType> records;
    bool complete = false;  // false: no "VTOV" file, or it ended early or held a bad record
};
// Reads the records of a "MediaFiles.vtd"; every length is checked against the bytes left, and
// the records before a bad one are kept.
MediaTypesRead ReadMediaTypes(std::span<const uint8_t> bytes);
std::vector<uint8_t> WriteMediaTypes(const std::vector<CMediaType>& records);

// Drops every record whose file kind an earlier record already has.
void RemoveDuplicateMediaTypes(std::vector<CMediaType>& records);
bool HasMediaType(const std::vector<CMediaType>& records, int fileKind);

// The list at start: the stored records (current associations re-read, the program's made again
// where its type name was stored empty), duplicates dropped, the missing defaults appended in
// their order; then the file is written again where it differs. A file that is there but could
// not be read whole (no permission, cut short, not such a file) is left as it is: `unread`, when
// given, gets why in words (empty when the file was read or was not there). `onFile`, when given,
// gets the records as the file holds them afterwards.
std::vector<CMediaType> LoadMediaTypes(const std::filesystem::path& file, const std::string& programPath,
                                       const ReadAssociationFn& readAssociation,
                                       const ReadAssociationFn& programAssociation = {},
                                       std::string* unread = nullptr, std::vector<CMediaType>* onFile = nullptr);
// Replaces the file whole (atomically); false when it could not be written.
[[nodiscard]] bool SaveMediaTypes(const std::filesystem::path& file, const std::vector<CMediaType>& records);
// One type as this run writes it: each field this run changed since `read`, the others as `now`.
CMediaType MergedMediaType(const CMediaType& read, const CMediaType& mine, const CMediaType& now);
// The records as the file holds them now: each record another instance changed in the file since
// this run last read or wrote it (`lastSeen`, which becomes the file as it is now) takes its
// values there, but for one this run changed and could not write yet (`m_bModified`); a record
// the file holds as this run left it keeps this run's values (the desktop's association read at
// the start, a change the file refused). Nothing changes when the file does not read whole.
// Returns the list as the file has it (the records where it has none): what a later save
// compares with.
std::vector<CMediaType> RefreshMediaTypesFromFile(const std::filesystem::path& file, std::vector<CMediaType>& records,
                                                  std::vector<CMediaType>& lastSeen);
// Writes the fields of `records` changed since `read` over the file as it is now, type by type and
// field by field, and the records become the list written. A file there that does not read whole
// is left as it is (refused, with the cause).
[[nodiscard]] orv::SharedSaveResult SaveChangedMediaTypes(const std::filesystem::path& file,
                                                          const std::vector<CMediaType>& read,
                                                          std::vector<CMediaType>& records);

inline constexpr const char* kMediaTypesFileName = "MediaFiles.vtd";

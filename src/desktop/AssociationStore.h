#pragma once
// The desktop's file associations as the media types see them. An extension's current
// association is the default program of its MIME type in mimeapps.list: the ProgID is the
// desktop id, the type name the type's description (TypeDescription), the icon its icon name, the open command
// the entry's Exec and the edit command its "Edit" action. The program's own association is the
// entry vantrel-orvanet.desktop in the user's applications folder; cursor libraries get a MIME
// type of their own.

#include "desktop/MediaTypes.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

inline constexpr const char* kOrvanetDesktopId = "vantrel-orvanet.desktop";
inline constexpr const char* kCursorLibraryMimeType = "application/x-vantrel-cursor-library";

// A file of the desktop's associations that could not be read or written, and why in words.
struct AssociationFailure {
    QString file;
    QString cause;
    // Further files the same write could not change, each with its cause.
    std::vector<std::pair<QString, QString>> further;
};

class CAssociationStore {
public:
    // The XDG folders (the user's config and data homes, the system data folders) and the
    // program the entry starts.
    CAssociationStore(QString configHome, QString dataHome, QStringList dataDirs, QString programPath);
    // The folders of this session's environment.
    static CAssociationStore FromEnvironment(const QString& programPath);

    QString MimeTypeOf(const QString& extension) const;
    // The description of an extension's files: its MIME type's comment, or the program's own
    // text for the kind when the desktop has none (the cursor library type before its package
    // is installed): the same text whichever program the type belongs to.
    QString TypeDescription(const QString& extension) const;
    // The six current-association fields of the record, from the desktop.
    void ReadAssociation(CMediaType& type) const;
    // The program's fields of a record as the desktop shows the program's association: its
    // entry, the type's description and the entry's command.
    void ProgramAssociation(CMediaType& type) const;
    // Makes the record's current association the desktop's for each of its extensions. A record
    // without a ProgID removes the user's default (nothing else is written); the program's
    // ProgID writes the program's entry first. False when a file could not be read or written;
    // `failure` then names the first such file and why.
    [[nodiscard]] bool WriteAssociation(const CMediaType& type, AssociationFailure* failure = nullptr) const;

    QString MimeAppsPath() const { return m_configHome + QStringLiteral("/mimeapps.list"); }
    QString OwnEntryPath() const { return m_dataHome + QStringLiteral("/applications/") + kOrvanetDesktopId; }
    const QString& ProgramPath() const { return m_programPath; }

private:
    QString FindDesktopEntry(const QString& desktopId) const;
    // The entry a type's commands are written in when they are not its program's own:
    // "vantrel-orvanet-<extension>.desktop".
    QString GeneratedEntryId(const CMediaType& type) const;
    // The desktop id the type's default becomes: its ProgID, or the generated entry written for
    // commands its ProgID does not have.
    QString EntryForCommands(const CMediaType& type, const QStringList& mimeTypes, AssociationFailure& failure) const;
    bool WriteOwnEntry(const QStringList& mimeTypes, AssociationFailure& failure) const;
    bool WriteCursorLibraryType(AssociationFailure& failure) const;
    void RefreshDesktopDatabases() const;

    QString m_configHome, m_dataHome;
    QStringList m_dataDirs;
    QString m_programPath;
};

// The program's media types, loaded at start and kept until the end. The start loads them beside
// the building of the main window: WaitForProgramMediaTypes() before reading them.
extern std::vector<CMediaType> g_arrMediaTypes;
// The types file as this run last read or wrote it.
extern std::vector<CMediaType> g_arrMediaTypesOnFile;
// Loads them from the data folder's "MediaFiles.vtd" against this session's desktop.
void LoadProgramMediaTypes(const QString& dataFolder, const QString& programPath);
// The same on a thread of its own; g_arrMediaTypes takes them in WaitForProgramMediaTypes().
void StartLoadingProgramMediaTypes(const QString& dataFolder, const QString& programPath);
void WaitForProgramMediaTypes();
// The file the start found and could not read (it stays as it is; the user was told), or empty.
QString ProgramMediaTypesUnread();

// Writes the associations of the records (only the modified ones when asked) and clears the marks
// of those written; a record whose write failed stays modified, so that the next OK tries again.
// Returns the files that failed, each once, with the first cause met.
[[nodiscard]] std::vector<AssociationFailure> ApplyMediaTypeAssociations(std::vector<CMediaType>& types,
                                                                         const CAssociationStore& store,
                                                                         bool onlyModified);

// The start-up check and repair over the list: the cursor, animated cursor and cursor library
// types whose TypesType setting is on.
bool CheckCursorAssociations(const std::vector<CMediaType>& types, bool cur, bool ani, bool cul);
[[nodiscard]] std::vector<AssociationFailure> RepairCursorAssociations(std::vector<CMediaType>& types,
                                                                       const CAssociationStore& store, bool cur,
                                                                       bool ani, bool cul);
// "The file associations could not be saved in <file>: <cause>." for each failure, one text.
QString AssociationFailureText(const std::vector<AssociationFailure>& failures);

/*
 * Reads and writes which program opens each file type, as freedesktop.org desktop entries and a
 * list of default applications. CAssociationStore fills a CMediaType from those files and writes
 * it back, collecting what went wrong in an AssociationFailure. The program's list of types is
 * read directly or on a worker thread; the thread that waits for the result moves it into the
 * globals, so WaitForProgramMediaTypes has to run before they are used. The last functions apply,
 * check and repair the associations of a whole list and word the failures for the user.
 */
#include "desktop/AssociationStore.h"

#include "desktop/DesktopEntry.h"
#include "desktop/MimeApps.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SharedFile.h"
#include "ui/MessageBox.h"
#include "util/FileTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <future>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::string ToStd(const QString& s) { return s.toStdString(); }
QString FromStd(const std::string& s) { return QString::fromStdString(s); }

// One key of a group of a desktop entry file (escapes undone); empty when missing.
QString DesktopEntryValue(const QString& path, const char* group, const char* key) {
    CDesktopEntry entry;
    if (path.isEmpty() || !CDesktopEntry::Load(path.toStdString(), entry)) return {};
    return QString::fromStdString(entry.Get(group, key));
}

// Parsing and formatting again gives the user's command the quoting an Exec key needs; a command
// without words gives an empty string, which the caller takes as no command.
std::string ExecOfCommand(const std::string& command) {
    const std::vector<std::string> argv = CommandToExecArguments(command);
    return argv.empty() ? std::string() : FormatExecValue(argv);
}

int TypeKindOfExtension(const CMediaType& t) { return t.m_nFileKind; }

QString MimeComment(const QString& mime) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(mime);
    // A type the desktop knows without a description answers with its own name: no description.
    return type.isValid() && type.comment() != type.name() ? type.comment() : QString();
}

QString ErrorWords(int error) { return QString::fromStdString(orv::FileErrorWords(error ? error : EIO)); }

// The first failure is the one told.
bool Failed(AssociationFailure& failure, const QString& file, const QString& cause) {
    // A second failure of the first file is dropped, and one of another file goes to further. The
    // constant false lets a caller note the failure and return in one statement.
    if (failure.file.isEmpty())
        failure = {file, cause, {}};
    else if (failure.file != file)
        failure.further.emplace_back(file, cause);
    return false;
}

// The cause of the write of `path` that just failed, as the file layer noted it.
QString WriteFailureCause(const QString& path) {
    // The note may stem from an earlier write to another file, so it counts only when it names
    // this path; otherwise errno decides. Nothing that could change errno may come between the
    // failed write and this call.
    const orv::FileErrorNote& note = orv::LastFileError();
    return ErrorWords(note.error != 0 && note.path == orv::QStringToPath(path).string() ? note.error : errno);
}

// A file the user made read-only is kept as it is, as the program's own settings are.
bool RefusedAsReadOnly(const QString& path, AssociationFailure& failure) {
    if (!orv::IsReadOnlyFile(orv::QStringToPath(path))) return false;
    Failed(failure, path, QStringLiteral("the file is read-only (%1)").arg(ErrorWords(EACCES)));
    return true;
}

// Put in place only when whole: a write the disk takes only in part leaves no cut file.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, AssociationFailure& failure) {
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return Failed(failure, path, QStringLiteral("its folder %1 cannot be made").arg(folder));
    if (!orv::WriteFileAtomically(orv::QStringToPath(path),
                                  {reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())}))
        return Failed(failure, path, WriteFailureCause(path));
    return true;
}

}  // namespace

CAssociationStore::CAssociationStore(QString configHome, QString dataHome, QStringList dataDirs, QString programPath)
    : m_configHome(std::move(configHome)), m_dataHome(std::move(dataHome)), m_dataDirs(std::move(dataDirs)),
      m_programPath(std::move(programPath)) {}

CAssociationStore CAssociationStore::FromEnvironment(const QString& programPath) {
    QStringList dirs = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS")).split(u':', Qt::SkipEmptyParts);
    if (dirs.isEmpty()) dirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return CAssociationStore(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), dirs, programPath);
}

QString CAssociationStore::MimeTypeOf(const QString& extension) const {
    const QString ext = extension.toLower();
    // These three are fixed, so entries and list agree on them whatever the machine's MIME
    // database says.
    if (ext == QLatin1String("cur")) return QStringLiteral("image/x-win-bitmap");
    if (ext == QLatin1String("ani")) return QStringLiteral("application/x-navi-animation");
    if (ext == QLatin1String("cul")) return QString::fromLatin1(kCursorLibraryMimeType);
    // Only the name is matched, so no such file need exist. The default type is
    // application/octet-stream, which would lump unknown extensions together; xyz becomes
    // application/x-extension-xyz instead.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    // Without a known type (or a MIME database) the extension names one of its own.
    return !type.isValid() || type.isDefault() || type.name().isEmpty() ? QStringLiteral("application/x-extension-") + ext
                                                                       : type.name();
}

QString CAssociationStore::TypeDescription(const QString& extension) const {
    const QString comment = MimeComment(MimeTypeOf(extension));
    return !comment.isEmpty() ? comment : QString::fromStdString(GetFileTypeText("toto." + ToStd(extension)));
}

QString CAssociationStore::FindDesktopEntry(const QString& desktopId) const {
    // An id with a slash could lead out of the applications folders and is taken as not found. The
    // user's data folder is searched first, so an entry there hides a system one with the same id.
    if (desktopId.isEmpty() || desktopId.contains(u'/')) return {};
    for (const QString& dir : QStringList{m_dataHome} + m_dataDirs) {
        const QString path = dir + QStringLiteral("/applications/") + desktopId;
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

void CAssociationStore::ReadAssociation(CMediaType& t) const {
    // An editor the user set where no desktop entry can hold one (no default, or the program's
    // own entry, which serves every type) lives in the record alone: it stays.
    std::string storedEditor = std::move(t.m_strEditCommand);
    // What an earlier reading left is cleared first, so an early return below leaves the fields it
    // did not reach empty.
    t.m_strProgId = t.m_strTypeName = t.m_strIconFile = t.m_strEditCommand = t.m_strOpenCommand = {};
    t.m_nIconIndex = 0;
    if (t.m_arrExtensions.empty()) return;
    const QString mime = MimeTypeOf(FromStd(t.m_arrExtensions.front()));
    CMimeAppsList list;
    if (!LoadMimeAppsList(MimeAppsPath().toStdString(), list)) return;
    const std::string id = list.GetDefault(ToStd(mime));
    if (id.empty() || id == kOrvanetDesktopId) t.m_strEditCommand = std::move(storedEditor);
    if (id.empty()) return;
    t.m_strProgId = id;
    t.m_strTypeName = ToStd(TypeDescription(FromStd(t.m_arrExtensions.front())));
    const QMimeType type = QMimeDatabase().mimeTypeForName(mime);
    if (type.isValid()) t.m_strIconFile = ToStd(type.iconName());
    // Cursors show themselves.
    if (TypeKindOfExtension(t) == 4 || TypeKindOfExtension(t) == 2) {
        t.m_strIconFile.clear();
        t.m_nIconIndex = -1;
    }
    const QString entry = FindDesktopEntry(FromStd(id));
    // The default may name an entry that is not installed: the id and description stay, and the
    // open command is empty.
    if (entry.isEmpty()) return;
    t.m_strOpenCommand = ToStd(DesktopEntryValue(entry, "Desktop Entry", "Exec"));
    if (id != kOrvanetDesktopId) t.m_strEditCommand = ToStd(DesktopEntryValue(entry, "Desktop Action Edit", "Exec"));
}

void CAssociationStore::ProgramAssociation(CMediaType& t) const {
    if (t.m_arrExtensions.empty()) return;
    t.m_strAppProgId = kOrvanetDesktopId;
    t.m_strAppTypeName = ToStd(TypeDescription(FromStd(t.m_arrExtensions.front())));
    // %F lets the desktop pass several files to one start of the program. EntryForCommands later
    // compares the record's open command with this string.
    t.m_strAppOpenCommand = FormatExecValue({ToStd(m_programPath), "%F"});
    t.m_strAppIconFile = ToStd(m_programPath);
}

bool CAssociationStore::WriteOwnEntry(const QStringList& mimeTypes, AssociationFailure& failure) const {
    // The types already in the entry stay: each type is associated on its own. Another instance
    // adding a type of its own meanwhile would lose it: the entry is held from the read to the write.
    const orv::SharedFileLock lock(orv::QStringToPath(OwnEntryPath()));
    if (!lock.Refusal().empty()) return Failed(failure, OwnEntryPath(), QString::fromStdString(lock.Refusal()));
    if (RefusedAsReadOnly(OwnEntryPath(), failure)) return false;
    // Merged under the lock with what the file holds now: an entry for image/x-win-bitmap given
    // application/x-navi-animation ends up with both, in that order, and a type already listed is
    // not repeated.
    QStringList types = DesktopEntryValue(OwnEntryPath(), "Desktop Entry", "MimeType")
                            .split(u';', Qt::SkipEmptyParts);
    for (const QString& m : mimeTypes)
        if (!types.contains(m)) types << m;
    const std::string exec = FormatExecValue({ToStd(m_programPath), "%F"});
    // The rest of the entry is made afresh, so MimeType is the one key carried over from the old
    // file. The three values go in with a single arg call, which does not look for place markers
    // inside values already inserted, such as a program path containing %2.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Vantrel Orvanet\n"
                                        "Comment=Mouse pointer editor\nExec=%1\nIcon=%2\nTerminal=false\n"
                                        "Categories=Graphics;\nMimeType=%3;\n")
                             .arg(FromStd(exec), m_programPath, types.join(u';'));
    return WriteWholeFile(OwnEntryPath(), text.toUtf8(), failure);
}

bool CAssociationStore::WriteCursorLibraryType(AssociationFailure& failure) const {
    const QString path = m_dataHome + QStringLiteral("/mime/packages/vantrel-orvanet.xml");
    if (QFileInfo::exists(path)) return true;
    return WriteWholeFile(path, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                           "  <mime-type type=\"%1\">\n    <comment>Cursor Library</comment>\n"
                           "    <glob pattern=\"*.cul\"/>\n  </mime-type>\n</mime-info>\n")
                                  .arg(QString::fromLatin1(kCursorLibraryMimeType))
                                  .toUtf8(),
                          failure);
}

void CAssociationStore::RefreshDesktopDatabases() const {
    // Both tools are optional: without them the desktop reads the files directly.
    const QString desktopDb = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!desktopDb.isEmpty()) QProcess::execute(desktopDb, {m_dataHome + QStringLiteral("/applications")});
    const QString mimeDb = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!mimeDb.isEmpty()) QProcess::execute(mimeDb, {m_dataHome + QStringLiteral("/mime")});
}

QString CAssociationStore::GeneratedEntryId(const CMediaType& t) const {
    QString ext = t.m_arrExtensions.empty() ? QStringLiteral("type") : FromStd(t.m_arrExtensions.front()).toLower();
    // Only letters and digits reach a file name.
    ext.removeIf([](QChar c) { return !(c.isLetterOrNumber() && c.unicode() < 128); });
    // For "cur" the id is vantrel-orvanet-cur.desktop; an extension with no usable character falls
    // back to "type".
    return QStringLiteral("vantrel-orvanet-%1.desktop").arg(ext.isEmpty() ? QStringLiteral("type") : ext);
}

// Gives the desktop id the default list should name for this record. The id stays when the
// record's commands are those of the entry it names; otherwise an entry generated for this type is
// written and its id returned. With a viewer.desktop default and just a new edit command, the
// generated entry gets the viewer's open command and the new editor.
QString CAssociationStore::EntryForCommands(const CMediaType& t, const QStringList& mimes,
                                            AssociationFailure& failure) const {
    const QString id = FromStd(t.m_strProgId);
    if (id.isEmpty()) return id;
    const bool own = id == QLatin1String(kOrvanetDesktopId);
    const QString entry = own ? QString() : FindDesktopEntry(id);
    const std::string open = own ? t.m_strAppOpenCommand : ToStd(DesktopEntryValue(entry, "Desktop Entry", "Exec"));
    const std::string edit = own ? std::string() : ToStd(DesktopEntryValue(entry, "Desktop Action Edit", "Exec"));
    // A generated entry is written again even when the commands agree, so changes of name, icon or
    // MIME types reach it too.
    const bool generated = id == GeneratedEntryId(t);
    // The record may hold the value as the file spells it or with its escapes undone; both count
    // as unchanged.
    const bool sameOpen = t.m_strOpenCommand == open || t.m_strOpenCommand == UnescapeDesktopValue(open);
    // The program's entry serves every type: an edit command kept from before stays in the record.
    if (!generated && sameOpen && (own || t.m_strEditCommand == edit)) return id;
    // Commands of the user's own: an entry of this type carries them.
    const std::string exec = ExecOfCommand(t.m_strOpenCommand.empty() ? open : t.m_strOpenCommand);
    if (exec.empty()) return id;
    const QString newId = GeneratedEntryId(t);
    const QString path = m_dataHome + QStringLiteral("/applications/") + newId;
    std::string name = t.m_strTypeName.empty() ? (t.m_arrExtensions.empty() ? "" : t.m_arrExtensions.front()) : t.m_strTypeName;
    std::string text = "[Desktop Entry]\nType=Application\nName=" + EscapeDesktopValue(name) + "\nExec=" + exec +
                       "\nNoDisplay=true\nTerminal=false\nMimeType=" + ToStd(mimes.join(u';')) + ";\n";
    // Icon has to come before the action's heading, since a key belongs to the group above it.
    if (!t.m_strIconFile.empty()) text += "Icon=" + EscapeDesktopValue(t.m_strIconFile) + "\n";
    const std::string editExec = ExecOfCommand(t.m_strEditCommand);
    if (!editExec.empty()) text += "Actions=Edit;\n\n[Desktop Action Edit]\nName=Edit\nExec=" + editExec + "\n";
    // On failure the old id goes on to the list, which so does not come to name an entry that was
    // not written.
    if (!WriteWholeFile(path, QByteArray::fromStdString(text), failure)) return id;
    return newId;
}

// Works in the order entry, then list, so that the files a default refers to are in place before
// the list names them. A failed generated entry or library type does not stop the list from being
// written, but still makes the result false. When told is given it is filled on success too, then
// with an empty file.
bool CAssociationStore::WriteAssociation(const CMediaType& t, AssociationFailure* told) const {
    QStringList mimes;
    for (const std::string& e : t.m_arrExtensions) {
        const QString m = MimeTypeOf(FromStd(e));
        if (!mimes.contains(m)) mimes << m;
    }
    AssociationFailure failure;
    const QString defaultId = EntryForCommands(t, mimes, failure);
    // The record's id decides here, not defaultId: with commands of the user's own the two can
    // differ, and the program's entry is written all the same.
    const bool own = t.m_strProgId == kOrvanetDesktopId;
    if (own) {
        // Without its entry the list would name a program that is not there: nothing is written.
        if (!WriteOwnEntry(mimes, failure)) {
            if (told) *told = failure;
            return false;
        }
        if (mimes.contains(QString::fromLatin1(kCursorLibraryMimeType))) WriteCursorLibraryType(failure);
    }
    const QString listPath = MimeAppsPath();
    const std::filesystem::path listFile = orv::QStringToPath(listPath);
    // Held from the read to the write: another instance's default set meanwhile would be lost.
    const orv::SharedFileLock lock(listFile);
    CMimeAppsList list;
    if (!lock.Refusal().empty()) {
        Failed(failure, listPath, QString::fromStdString(lock.Refusal()));
    } else if (!LoadMimeAppsList(listFile, list)) {
        // A list that could not be read is not written either, since saving would replace defaults
        // that were never loaded.
        const std::string why = orv::UnreadableFileWords(listFile, orv::kMaxConfigFileBytes);
        Failed(failure, listPath, why.empty() ? ErrorWords(errno) : QString::fromStdString(why));
    } else if (!RefusedAsReadOnly(listPath, failure)) {
        for (const QString& m : mimes) list.SetDefault(ToStd(m), ToStd(defaultId));
        // The databases are brought up to date only after the list was saved, and when the
        // program's own entry or a newly chosen generated one is in play.
        if (!SaveMimeAppsList(listFile, list)) Failed(failure, listPath, WriteFailureCause(listPath));
        else if (own || defaultId != FromStd(t.m_strProgId)) RefreshDesktopDatabases();
    }
    if (told) *told = failure;
    return failure.file.isEmpty();
}

std::vector<CMediaType> g_arrMediaTypes;
std::vector<CMediaType> g_arrMediaTypesOnFile;

namespace {

struct ProgramMediaTypes {
    std::vector<CMediaType> records, onFile;
    QString file;
    std::string unread;  // why the file there was not read, or empty
};

std::future<ProgramMediaTypes> g_loadingMediaTypes;
QString g_strMediaTypesUnread;

// Runs on the worker thread as well, so it leaves the globals alone and returns everything, the
// reason for an unread file included. The file name is appended to dataFolder with no separator
// added here.
ProgramMediaTypes ReadProgramMediaTypes(const QString& dataFolder, const QString& programPath) {
    const CAssociationStore store = CAssociationStore::FromEnvironment(programPath);
    QDir().mkpath(dataFolder);
    ProgramMediaTypes read;
    read.file = dataFolder + QString::fromLatin1(kMediaTypesFileName);
    read.records = LoadMediaTypes(ToStd(read.file), ToStd(programPath), [&](CMediaType& t) { store.ReadAssociation(t); },
                                  [&](CMediaType& t) { store.ProgramAssociation(t); }, &read.unread, &read.onFile);
    return read;
}

// Takes the list on the window's thread; a file that was there and not read is told once.
void TakeProgramMediaTypes(ProgramMediaTypes read) {
    g_arrMediaTypes = std::move(read.records);
    g_arrMediaTypesOnFile = std::move(read.onFile);
    // Cleared before the check, so a later successful load forgets an earlier unread file.
    g_strMediaTypesUnread.clear();
    if (read.unread.empty()) return;
    g_strMediaTypesUnread = read.file;
    TellWhenStarted(QStringLiteral("The file types in %1 could not be read: %2. The file is left as it is; the "
                                   "standard file types are used until the program ends.")
                        .arg(read.file, FromStd(read.unread)),
                    MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void LoadProgramMediaTypes(const QString& dataFolder, const QString& programPath) {
    // A load still running is finished and taken first; taken later, its older records would
    // replace these.
    WaitForProgramMediaTypes();
    TakeProgramMediaTypes(ReadProgramMediaTypes(dataFolder, programPath));
}

void StartLoadingProgramMediaTypes(const QString& dataFolder, const QString& programPath) {
    // Taking the former result first keeps it from being lost when the future is assigned anew.
    // The new thread gets its own copies of both strings.
    WaitForProgramMediaTypes();
    // The MIME database's descriptions are most of the time; the database is safe across threads.
    g_loadingMediaTypes = std::async(std::launch::async, ReadProgramMediaTypes, dataFolder, programPath);
}

void WaitForProgramMediaTypes() {
    // get() blocks until the reading ends and leaves the future invalid, so a result is taken once
    // and further calls return at once.
    if (g_loadingMediaTypes.valid()) TakeProgramMediaTypes(g_loadingMediaTypes.get());
}

QString ProgramMediaTypesUnread() {
    // Without the wait, a load still running would look like a file that was read.
    WaitForProgramMediaTypes();
    return g_strMediaTypesUnread;
}

namespace {

void AddFailure(std::vector<AssociationFailure>& failures, const AssociationFailure& failure) {
    const auto add = [&](const QString& file, const QString& cause) {
        // Several types can fail on the same default list; the file is kept once, with the cause
        // met first.
        for (const AssociationFailure& f : failures)
            if (f.file == file) return;
        failures.push_back({file, cause, {}});
    };
    add(failure.file, failure.cause);
    for (const auto& [file, cause] : failure.further) add(file, cause);
}

}  // namespace

std::vector<AssociationFailure> ApplyMediaTypeAssociations(std::vector<CMediaType>& types,
                                                           const CAssociationStore& store, bool onlyModified) {
    std::vector<AssociationFailure> failures;
    for (CMediaType& t : types) {
        if (onlyModified && !t.m_bModified) continue;
        AssociationFailure failure;
        // A type that failed keeps its modified mark, so a later call with onlyModified tries it
        // again.
        if (store.WriteAssociation(t, &failure))
            t.m_bModified = false;
        else
            AddFailure(failures, failure);
    }
    return failures;
}

QString AssociationFailureText(const std::vector<AssociationFailure>& failures) {
    QStringList lines;
    for (const AssociationFailure& f : failures)
        lines << QStringLiteral("The file associations could not be saved in %1: %2.").arg(f.file, f.cause);
    return lines.join(QStringLiteral("\n"));
}

bool CheckCursorAssociations(const std::vector<CMediaType>& types, bool cur, bool ani, bool cul) {
    for (const CMediaType& t : types) {
        // Kind 4 goes with cur, 2 with ani and 23 with cul; types of other kinds, or not asked
        // for, are passed over, so with all three flags false the answer is true.
        const bool checked = (t.m_nFileKind == 4 && cur) || (t.m_nFileKind == 2 && ani) || (t.m_nFileKind == 23 && cul);
        if (checked && !t.IsAssociatedWithProgram()) return false;
    }
    return true;
}

std::vector<AssociationFailure> RepairCursorAssociations(std::vector<CMediaType>& types,
                                                         const CAssociationStore& store, bool cur, bool ani, bool cul) {
    std::vector<AssociationFailure> failures;
    for (CMediaType& t : types) {
        const bool checked = (t.m_nFileKind == 4 && cur) || (t.m_nFileKind == 2 && ani) || (t.m_nFileKind == 23 && cul);
        if (!checked) continue;
        // The record is changed before the write and stays changed if that fails. Types already
        // associated are written again as well, which restores a missing entry or default.
        t.AssociateWithProgram();
        AssociationFailure failure;
        if (store.WriteAssociation(t, &failure)) continue;
        // Shown ticked from now on: the next OK in the Preferences writes it again.
        t.m_bModified = true;
        AddFailure(failures, failure);
    }
    return failures;
}

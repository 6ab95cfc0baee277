#pragma once
// What the program's file dialogs share: filter lists from the string table, the file types as
// the dialog lists them, and keeping a save name's extension in step with the chosen type.
// The dialogs themselves are COrvanetApp::DoOpenImageDialog, DoOpenImagesDialog, DoSaveAsDialog
// and BrowseForDocumentFile; File > Open and the open dialogs show the preview panel
// (OpenDialog.h).

#include <QString>
#include <QStringList>

#include <cstdint>

// Flags of DoSaveAsDialog.
inline constexpr uint32_t kSaveAsPathMustExist = 0x800;  // the folder must exist (always so here)
// The caller asks about an existing file itself; the dialog does not.
inline constexpr uint32_t kSaveAsCallerConfirmsOverwrite = 0x1;

// The save dialog stores the folder it ended in (CurrentSaveDirectory with "Remember folder
// during Save As", else CurrentOpenDirectory) at once, so that a dialog shown again starts there.
// A save keeps it only when its file is written: made before the dialog, this puts both folders
// back as they were unless Written() was called.
class SaveFolderScope {
public:
    SaveFolderScope();
    ~SaveFolderScope();
    SaveFolderScope(const SaveFolderScope&) = delete;
    SaveFolderScope& operator=(const SaveFolderScope&) = delete;
    void Written() { m_written = true; }

private:
    QString m_open, m_save;
    bool m_written = false;
};

// The filter list of a filter id, "description|patterns|...": id 0 "All Files" alone, an id
// above 100000 the string of id - 100000 followed by "All Files", any other id its string.
QString BuildFileDialogFilter(uint32_t filterId);

// One offered file type of a filter list.
struct FileDialogType {
    QString description;
    QStringList patterns;  // as written, e.g. "*.CUR"
    QString defaultExt;    // of the first pattern, with its dot and in lower case (".cur"); empty for "*.*"
};
// The types of a "description|patterns|..." list, in order (an odd last text is dropped).
QList<FileDialogType> FileDialogTypes(const QString& pipeFilter);

// The name the file-name box shows when the type of that position (1-based) is chosen: an
// extension the program knows is replaced by the type's, an unknown one keeps it and gets the
// type's appended; an empty name stays empty; "*.*" changes nothing.
QString NameForFileType(const QString& name, const QString& pipeFilter, int typeIndex);
// The proposed name of a save dialog: the name without a known extension ("Untitled" when that
// leaves nothing) followed by the extension of the type at that position.
QString ProposedSaveName(const QString& path, const QString& pipeFilter, int typeIndex);
// The position (1-based) of the offered type whose patterns the name's extension matches, or
// 0 when none does ("*.*" never counts).
int FileTypeOfName(const QString& name, const QString& pipeFilter);
// The chosen save name completed: a name without extension (or with one the program does not
// know) gets the chosen type's extension; one matching another offered type selects that type
// (typeIndex is set to it) and keeps its extension; a known extension that no offered type
// lists gives an empty name: the dialog refuses it rather than write under another name. A name
// that is only an extension (".cur") is refused the same way.
QString CompleteSaveName(const QString& name, const QString& pipeFilter, int& typeIndex);

class QFileDialog;
class QWidget;

// The save dialog (Qt's own): the type list with the proposed name's extension kept in step
// (choosing a type rewrites the extension in the name box). typeIndex is 1-based.
QFileDialog* CreateSaveFileDialog(QWidget* owner, const QString& title, const QString& folder,
                                  const QString& proposedName, const QString& pipeFilter, int typeIndex);
// Its Save button refuses a name in a folder that does not exist and a refused extension, with
// a message, and stays open.
// Runs it until a name is accepted: the name is completed (CompleteSaveName) and, when
// `confirmOverwrite` and such a file exists, the user is asked (55279; No shows the dialog
// again) through COverwriteTarget: a file changed while asked is asked about again, one made
// read-only or a folder meanwhile is refused in words (false). `path` in: the proposed path; out: the chosen one, or when cancelled the proposed
// name in the folder browsed to.
bool RunSaveFileDialog(QWidget* owner, QString& path, const QString& title, const QString& pipeFilter,
                       int& typeIndex, bool confirmOverwrite);

#pragma once
// What the cursor document asks of the application shell: the save dialog, the save-changes
// question, the overwrite question, the recent-file list, the librarian's reload and its root
// folder. The shell installs its answers; without them the document uses plain Qt dialogs (and
// the overwrite dialog of this library) and leaves the lists alone.

#include <QString>

#include <cstdint>
#include <functional>

class CCursorDoc;

struct CursorDocHooks {
    // Asks for a file name to save under: in/out path, caption and filter string ids, default
    // extension ("cur" or "ani"). False when the user cancels.
    std::function<bool(QString& path, uint32_t captionId, uint32_t filterId, const QString& defaultExt)> saveAsDialog;
    // Called before the save dialog: the shell keeps the folder the dialog stores only when the
    // call it answers is made, after the file was written.
    std::function<std::function<void()>()> keepSaveFolders;
    // The "Save Changes?" question for the document's name: 6 Yes, 7 No, 2 Cancel.
    std::function<int(const QString& name)> saveChanges;
    // The "Overwrite this Cursor file?" question: 6 Yes, 7 No, 2 closed.
    std::function<int(const QString& path, const QString& sizeLine, const QString& dateLine)> overwriteCursor;
    // A warning beep before a question.
    std::function<void()> beep;
    // A file saved under a name chosen in the dialog: to the front of the recent list (and the
    // Recently Used combo box refilled).
    std::function<void(const QString& path)> addRecentFile;
    // A file was written: the librarian bar reloads its list when it shows that very library.
    std::function<void(const QString& path)> cursorFileSaved;
    // The librarian's root folder; documents below it are "in the librarian".
    std::function<QString()> librarianRoot;
    // A save under the other kind's extension made a static cursor animated or back: the
    // document now belongs in the other kind's window.
    std::function<void(CCursorDoc& doc)> kindChanged;
};

void SetCursorDocHooks(CursorDocHooks hooks);
const CursorDocHooks& GetCursorDocHooks();

// The default answers, used when a hook is not installed.
bool DefaultCursorSaveAsDialog(QString& path, uint32_t captionId, uint32_t filterId, const QString& defaultExt);
int DefaultSaveChanges(const QString& name);
int DefaultOverwriteCursor(const QString& path, const QString& sizeLine, const QString& dateLine);

/*
 * Sorts the selected cursors of a list in place and writes them out, either into one library file
 * or as separate cursor files. Each command reads the selected indices first and does nothing when
 * there are none. Sorting takes the groups out of the list and puts them back, so the caller
 * learns from the result whether its library changed. The exports leave the list as it is: the
 * library export hands the indices to the caller's writer, while the cursor export saves each
 * group itself. The folders chosen are kept in the settings for the next dialog.
 */
#include "library/ui/CursorListCommands.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include "app/FileDialogs.h"
#include "app/AppPrompts.h"
#include "settings/AppSettings.h"
#include "cursor/IconGroup.h"
#include "cursor/ui/CursorDoc.h"
#include "library/ui/FileCulView.h"
#include "library/ui/IconListBox.h"
#include "library/ui/LibraryDialogs.h"
#include "library/ui/LibraryPrompts.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "util/FileUtils.h"

bool SortCursorSelectionByName(CIconListBox& list) {
    // A single selected cursor has nothing to be sorted against, so the question offers the whole
    // list; any answer but Yes ends the command with nothing changed.
    if (list.GetSelCount() == 1) {
        if (Prompts().Message(AppText(55819), MB_YESNO | MB_ICONQUESTION) != kIdYes) return false;
        list.SelectAll();
    }
    const std::vector<int> selected = list.GetSelectedIndices();
    if (selected.empty()) return false;
    // The order before the sort, as plain pointers. They stay comparable because the groups are
    // moved, not copied, and all of them return to the list.
    std::vector<const CIconGroup*> before;
    for (int i = 0; i < list.GetCount(); ++i) before.push_back(list.GetGroup(i));
    // The groups themselves move, so that their keys stay with them.
    std::vector<std::unique_ptr<CIconGroup>> groups(selected.size());
    // Taken from the highest index down, so that removing one does not shift those still to be
    // taken; groups keeps the list's order.
    for (size_t i = selected.size(); i-- > 0;) groups[i] = list.TakeGroup(selected[i]);
    // True only when a must come after b: an unnamed group comes after a named one, otherwise the
    // names are compared as plain strings, so "Zoom" sorts before "arrow". Equal or two unnamed
    // groups give false.
    auto after = [](const CIconGroup& a, const CIconGroup& b) {
        return !b.m_strName.empty() && (a.m_strName.empty() || a.m_strName > b.m_strName);
    };
    // Neighbours are swapped until a pass changes nothing. Because equal names are never swapped,
    // they keep their order and the loop ends.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < groups.size(); ++i) {
            if (after(*groups[i], *groups[i + 1])) {
                std::swap(groups[i], groups[i + 1]);
                swapped = true;
            }
        }
    }
    // Everything taken out lay at or above this index, so it is still a valid place: a selection
    // of 2, 5 and 7 comes back as 2, 3 and 4.
    const int at = selected.front();
    list.DeselectAll();
    for (size_t i = 0; i < groups.size(); ++i) {
        list.InsertGroup(at + static_cast<int>(i), std::move(groups[i]));
        list.SetSel(at + static_cast<int>(i), true);
    }
    list.SetCaretIndex(at);
    // The list has its old length again, so comparing place by place finds whether any cursor
    // moved; a selection already in order gives false.
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetGroup(i) != before[static_cast<size_t>(i)]) return true;
    return false;
}

void ExportCursorSelectionAsLibrary(CIconListBox& list, const CursorSelectionWriter& write) {
    const std::vector<int> selected = list.GetSelectedIndices();
    const int n = static_cast<int>(selected.size());
    if (n == 0) return;
    const QString caption = n == 1 ? AppText(55249) : AppFormat(55250, {QString::number(n)});
    QString path = QDir(g_settings.CurrentExportDirectory).filePath(AppText(55762));
    // An existing file is only replaced when the user says so, and is what the question showed.
    COverwriteTarget target;
    // The target is declared outside this call and so lives until write has returned.
    if (!ChooseOverwriteTarget(
            target, path,
            [&](QString& chosen) {
                const bool ok = LibraryPrompts().ExportFileName(chosen, caption, AppText(55361), QStringLiteral("cul"));
                // The folder browsed to is kept whatever the answer.
                g_settings.CurrentExportDirectory = QFileInfo(chosen).path();
                return ok;
            },
            AskOverwriteLibraryFile))
        return;
    write(path, selected);
}

namespace {
// Causes that refuse every file of a folder alike, so that the next write would fail too.
bool RefusesEveryWriteThere(int error) {
    return error == ENOSPC || error == EDQUOT || error == EACCES || error == EPERM || error == EROFS;
}
}  // namespace

void ExportCursorSelectionAsCursors(CIconListBox& list) {
    const std::vector<int> selected = list.GetSelectedIndices();
    if (list.GetCount() == 0 || selected.empty()) return;
    // Used for a single cursor: saves in the format the group calls for and reports a failure with
    // the file's path.
    auto write = [](const CIconGroup& group, const QString& path) {
        const bool ok = group.m_bAnimated ? group.SaveAsAniFile(orv::QStringToPath(path))
                                          : group.SaveAsCurFile(orv::QStringToPath(path));
        if (!ok) Prompts().Message(AppFormat(55911, {path}), MB_ICONEXCLAMATION);
        return ok;
    };
    if (selected.size() == 1) {
        const CIconGroup& group = *list.GetGroup(selected.front());
        const bool ani = group.m_bAnimated;
        // The bare name: the save dialog starts where every Save As does.
        QString path = CursorFileComponent(group.m_strName);
        SaveFolderScope folders;
        COverwriteTarget target;
        if (!ChooseOverwriteTarget(
                target, path,
                [&](QString& chosen) {
                    return LibraryPrompts().SaveFileName(chosen, AppText(ani ? 55438 : 55365),
                                                         AppText(ani ? 55436 : 55435), QLatin1String(ani ? "ani" : "cur"));
                },
                AskOverwriteCursorFile))
            return;
        // Written() is called only after a successful save, not after a cancelled or failed one.
        if (write(group, path)) folders.Written();
        return;
    }
    const QString folder = LibraryPrompts().ChooseFolder(AppText(55252), g_settings.CurrentOpenDirectory);
    // Only the folder the user chose: never one taken relative to the working folder.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) return;
    // Kept only once the checks have passed, so a cancelled dialog does not overwrite the
    // remembered folder.
    g_settings.CurrentOpenDirectory = folder;
    CulImportProgress progress(55195);
    // A write refused for a cause that refuses every other one in the folder (no room, no right)
    // is said once, with the cursors it leaves unwritten, not once per cursor.
    int stoppingError = 0;
    QString stoppedAt;
    QStringList unwritten;
    for (size_t i = 0; i < selected.size(); ++i) {
        progress.Step(static_cast<int>(i) + 1, static_cast<int>(selected.size()));
        const CIconGroup& group = *list.GetGroup(selected[i]);
        const QString name = CursorFileComponent(group.m_strName) + (group.m_bAnimated ? ".ani" : ".cur");
        // After a stopping error nothing more is tried; the remaining names are only collected for
        // the closing message.
        if (stoppingError) {
            unwritten << name;
            continue;
        }
        std::string path = orv::ToStdString(QDir(folder).filePath(name));
        // No question is asked here, so a name already taken goes to MakeUniqueCopyName. Two
        // selected cursors with the same name meet this too, since the first has just been
        // written.
        if (FileExists(path)) MakeUniqueCopyName(path, {});
        const bool ok = group.m_bAnimated ? group.SaveAsAniFile(path) : group.SaveAsCurFile(path);
        if (ok) continue;
        // Read straight after the failed save, before another file operation can replace the
        // recorded error.
        const int error = orv::LastFileError().error;
        if (!RefusesEveryWriteThere(error)) {
            Prompts().Message(AppFormat(55911, {orv::ToQString(path)}), MB_ICONEXCLAMATION);
            continue;
        }
        stoppingError = error;
        stoppedAt = orv::ToQString(path);
    }
    if (!stoppingError) return;
    // Names the file that failed, then the cause, then the cursors never tried; the failed one is
    // not in unwritten.
    QString text = AppFormat(55911, {stoppedAt}) + QStringLiteral("\n\n") +
                   QString::fromStdString(orv::FileErrorWords(stoppingError)) + QLatin1Char('.');
    if (!unwritten.isEmpty())
        text += QStringLiteral("\n\nThese cursors were not saved either: %1.").arg(unwritten.join(QStringLiteral(", ")));
    orv::ClearFileError();  // said here, with the cursors it stopped
    Prompts().Message(text, MB_ICONEXCLAMATION);
}

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <limits>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "browse/ExplorerElement.h"
#include "browse/ListedEntries.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/FileOperationRunner.h"
#include "librarian/ItemCommands.h"
#include "librarian/LibrarianText.h"
#include "librarian/core/LibrarianPaths.h"
#include "librarian/core/ReplaceAnswer.h"
#include "librarian/core/Trash.h"
#include "librarian/dialogs/ReplaceDialogs.h"
#include "librarian/dialogs/TrashDialogs.h"
#include "platform/QtConvert.h"
#include "platform/RunningJob.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/FileBytes.h"
#include "util/FileUtils.h"
#include "util/PathUtils.h"
#include "util/ShownEntry.h"
#include "util/Texts.h"

namespace {

// Runs `step` for each item in turn, with a progress window after a moment; Esc, its Cancel or a
// close of the windows stops after the current item. Answers how many steps ran. The steps run on
// this thread with the events heard between them (not on a worker, as the File Browser's delete
// does), so that an Esc already waiting stops the run after exactly one item.
size_t RunLibrarianItems(QWidget* owner, const QString& title, size_t count,
                         const std::function<QString(size_t)>& itemName, const std::function<void(size_t)>& step) {
    constexpr qint64 kShowAfterMs = 400, kRedrawEveryMs = 50;
    CFileOperationBusy busy;
    // A close of the windows (the session's end too) stops the work after the current item.
    const CRunningJob job(owner);
    std::atomic<bool> stop{false};
    QProgressDialog dialog(title, QObject::tr("Cancel"), 0, static_cast<int>(count), owner);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.reset();  // shown below, never by the dialog's own timer
    const CJobInputGuard guard(stop, [&dialog](const QWidget* widget) { return widget->window() == &dialog; });
    QElapsedTimer started, drawn;
    started.start();
    drawn.start();
    size_t done = 0;
    while (done < count) {
        step(done++);
        // Esc, Cancel and a close are heard between items.
        QCoreApplication::processEvents();
        if (stop || dialog.wasCanceled() || job.StopAsked()) break;
        if (done < count && started.elapsed() >= kShowAfterMs && drawn.elapsed() >= kRedrawEveryMs) {
            drawn.restart();
            if (!dialog.isVisible()) dialog.show();
            dialog.setLabelText(title + QStringLiteral("\n") + itemName(done));
            dialog.setValue(static_cast<int>(done));
        }
    }
    dialog.close();
    return done;
}

// The message of `id` about `path`, and the cause on a line of its own when there is one.
void ShowTextWithPath(uint32_t id, const std::string& path, const QString& cause = {}) {
    QString text = orv::ToQString(orv::FormatText(orv::LoadString(id), {path}));
    if (!cause.isEmpty()) text += QLatin1Char('\n') + cause;
    AppMessageBox(text, MB_ICONHAND);
}

QString ErrorCause(int error) { return error != 0 ? LibSystemReason(error) : QString(); }

QString ItemAndCause(const std::string& name, int error) {
    return orv::ToQString(name) + QStringLiteral(": ") + QString::fromStdString(RemovalFailureText(error));
}

// Items the trash cannot take: named with the cause, and deleted for good only on Yes (No, the
// default, keeps them). Only each item as it was while the question was open goes: what changed
// or came in meanwhile stays, named.
void DeleteForGoodAsked(CExplorerListCtrl& list, const std::vector<CExplorerElement>& items) {
    if (items.empty()) return;
    QStringList names;
    std::vector<ShownEntry> shown;
    for (const CExplorerElement& e : items) {
        names << orv::ToQString(ItemShownName(e));
        shown.push_back(LookAtEntry(e.m_strPath));
    }
    if (AppMessageBox(LibrarianCannotTrashText(names), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) return;
    std::vector<std::string> deleted, goneNames, left;
    QStringList refused;
    RunLibrarianItems(
        list.window(), LibrarianDeletingForGoodTitle(), items.size(), [&](size_t i) { return names[i]; },
        [&](size_t i) {
            const std::string& path = items[i].m_strPath;
            const RemovalResult removal = RemoveAsShown(path, shown[i]);
            left.insert(left.end(), removal.left.begin(), removal.left.end());
            for (const auto& [failed, error] : removal.failed)
                refused << ItemAndCause(failed == path ? ItemShownName(items[i]) : failed, error);
            if (!removal.removed) return;
            if (removal.wasGone) goneNames.push_back(ItemShownName(items[i]));
            else DeleteFileForce(GetItemInfoFileName(path));
            deleted.push_back(path);
        });
    RemoveRowsOfPaths(list, deleted);
    SayItemsGone(goneNames);
    if (!refused.isEmpty())
        AppMessageBox(orv::ToQString(orv::LoadString(55216)) + "\n\n" + refused.join(QLatin1Char('\n')), MB_ICONHAND);
    SayEntriesLeft(left);
}

}  // namespace

std::vector<CExplorerElement> SelectedItemCopies(const CExplorerListCtrl& list) {
    std::vector<CExplorerElement> items;
    for (int row : list.SelectedRows()) {
        const CExplorerElement* e = list.Model()->Element(row);
        if (e && !e->IsParentItem()) items.push_back(*e);
    }
    return items;
}

bool ItemStillThere(const std::string& path, bool folder) {
    // A file replaced by a folder of its name (or the reverse) is not the item that was chosen.
    return !path.empty() && !IsListedEntryGone({path, folder});
}

bool ItemStillThere(const CExplorerElement& item) { return ItemStillThere(item.m_strPath, item.IsFolder()); }

std::string ItemShownName(const CExplorerElement& item) {
    return item.m_strFormerName.empty() ? item.m_strName : item.m_strFormerName;
}

void SayItemsGone(const std::vector<std::string>& names) {
    if (names.empty()) return;
    QStringList lines;
    for (const std::string& name : names) lines << orv::ToQString(orv::FormatText(orv::LoadString(62614), {name}));
    AppMessageBox(lines.join(QLatin1Char('\n')), MB_ICONEXCLAMATION);
}

int RowOfPath(const CExplorerListCtrl& list, const std::string& path) {
    const CExplorerListModel* model = list.Model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (const CExplorerElement* e = model->Element(row); e && e->m_strPath == path) return row;
    return -1;
}

void RemoveRowsOfPaths(CExplorerListCtrl& list, const std::vector<std::string>& paths) {
    // One pass over the list for all the paths, and the rows removed together.
    const std::unordered_set<std::string> wanted(paths.begin(), paths.end());
    std::vector<int> rows;
    const CExplorerListModel* model = list.Model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (const CExplorerElement* e = model->Element(row); e && wanted.count(e->m_strPath)) rows.push_back(row);
    list.RemoveRows(std::move(rows));
}

namespace {

// Item texts files are small; anything larger is not one.
constexpr uint64_t kItemTextsLimit = uint64_t{1} << 20;

// Writes a copy of the texts file `own` at `there`, never over a file that is there unless
// `replace`; 0 or the cause.
int CopyTexts(const std::string& own, const std::string& there, bool replace) {
    std::vector<uint8_t> bytes;
    errno = 0;
    if (!orv::ReadFileBytes(own, bytes, kItemTextsLimit)) return errno != 0 ? errno : EIO;
    if (replace) {
        orv::ClearFileError();
        if (orv::WriteFileAtomically(there, bytes)) return 0;
        return orv::LastFileError().error != 0 ? orv::LastFileError().error : EIO;
    }
    const int fd = ::open(there.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    const int cause = written ? 0 : errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && written) {
        const int closeCause = errno;
        (void)::unlink(there.c_str());  // made a moment ago by this copy, and not whole
        return closeCause;
    }
    if (!written) (void)::unlink(there.c_str());  // made a moment ago by this copy, and not whole
    return cause;
}

// Puts the item's texts `own` at `there` as `how` says; 0 or the cause (EEXIST: a file is there).
int PlaceTexts(const std::string& own, const std::string& there, ItemTextsGo how, bool replace) {
    errno = 0;
    if (how != ItemTextsGo::copied) {
        if (replace ? ::rename(own.c_str(), there.c_str()) == 0 : orv::librarian::RenameEntry(own, there)) return 0;
        const int cause = errno != 0 ? errno : EIO;
        // Onto another file system the texts are copied, then leave their old place.
        if (cause != EXDEV || how == ItemTextsGo::renamed) return cause;
    }
    const int cause = CopyTexts(own, there, replace);
    if (cause == 0 && how == ItemTextsGo::moved) (void)::unlink(own.c_str());  // they are in place at `there`
    return cause;
}

}  // namespace

QString MoveInfoFileAlong(const std::string& from, const std::string& to, bool replaced,
                          const std::function<bool()>& takeBack, bool& takenBack, ItemTextsGo how) {
    takenBack = false;
    const std::string own = GetItemInfoFileName(from), there = GetItemInfoFileName(to);
    if (own == there) return {};
    struct stat st {};
    errno = 0;
    const bool hasTexts = ::lstat(own.c_str(), &st) == 0;
    int cause = hasTexts || errno == ENOENT ? 0 : errno;
    bool inTheWay = false;
    if (replaced && cause == 0) {
        // The entry the user agreed to replace takes its texts along; the item's own take their place.
        errno = 0;
        if (hasTexts ? (cause = PlaceTexts(own, there, how, true)) == 0
                     : ::unlink(there.c_str()) == 0 || errno == ENOENT)
            return {};
        if (cause == 0) cause = errno != 0 ? errno : EIO;
    } else if (!hasTexts && cause == 0) {
        // Without texts of its own, the item would show those of whatever file has its new name.
        inTheWay = orv::librarian::OtherItemTextsAt(from, to);
        if (!inTheWay) return {};
    } else if (hasTexts) {
        cause = PlaceTexts(own, there, how, false);
        if (cause == 0) return {};
        inTheWay = cause == EEXIST && orv::librarian::OtherItemTextsAt(from, to);
    }
    // An item and its texts keep one name: the item goes back to its own.
    takenBack = takeBack && takeBack();
    const QString item = orv::ToQString(GetFileNameFromPath(from)), newName = orv::ToQString(GetFileNameFromPath(to));
    const QString texts = orv::ToQString(GetFileNameFromPath(own)), other = orv::ToQString(GetFileNameFromPath(there));
    const QString why = QString::fromStdString(std::generic_category().message(cause));
    if (how == ItemTextsGo::renamed) {
        if (takenBack)
            return inTheWay ? orv::ToQString(orv::librarian::OtherItemTextsRefusal(
                                  GetFileNameFromPath(to), GetFileNameFromPath(there), "renamed item"))
                            : QStringLiteral("'%1' was not renamed: its texts '%2' could not take the new name (%3).")
                                  .arg(item, texts, why);
        const QString what = inTheWay ? QStringLiteral("the texts file '%1' of another item is there").arg(other)
                                      : QStringLiteral("its texts '%1' could not take the new name (%2)").arg(texts, why);
        return QStringLiteral("'%1' was renamed to '%2', but %3; the item could not get its old name back.")
            .arg(item, newName, what);
    }
    const QString stayIn = orv::ToQString(GetParentFolder(from));
    const QString into = orv::ToQString(GetParentFolder(to));
    const QString what = inTheWay ? QStringLiteral("the texts file '%1' of another item is there, and the item would take "
                                                   "them over")
                                        .arg(other)
                                  : QStringLiteral("its texts '%1' could not go with it (%2)").arg(texts, why);
    if (takenBack) {
        const QString advice = inTheWay ? QStringLiteral(" Move or delete that file first.") : QString();
        return how == ItemTextsGo::moved
                   ? QStringLiteral("'%1' was not moved into '%2': %3. %4 in '%5'.%6")
                         .arg(item, into, what, hasTexts ? QStringLiteral("Both stay") : QStringLiteral("It stays"), stayIn,
                              advice)
                   : QStringLiteral("'%1' was not copied into '%2': %3.%4").arg(item, into, what, advice);
    }
    return how == ItemTextsGo::moved
               ? QStringLiteral("'%1' was moved into '%2', but %3; the item could not be moved back.").arg(item, into, what)
               : QStringLiteral("'%1' was copied into '%2', but %3; the copy could not be taken back.").arg(item, into, what);
}

std::vector<CExplorerElement> KeepItemsStillThere(CExplorerListCtrl& list, std::vector<CExplorerElement> items) {
    std::vector<CExplorerElement> kept;
    std::vector<std::string> gonePaths, goneNames;
    for (CExplorerElement& e : items) {
        if (ItemStillThere(e)) {
            kept.push_back(std::move(e));
        } else {
            gonePaths.push_back(e.m_strPath);
            goneNames.push_back(ItemShownName(e));
        }
    }
    // A row the folder watch has already turned into what took the item's place (a folder of its
    // name) stays: it is what is there now.
    const std::unordered_set<std::string> gone(gonePaths.begin(), gonePaths.end());
    std::vector<int> rows;
    const CExplorerListModel* model = list.Model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (const CExplorerElement* e = model->Element(row); e && gone.count(e->m_strPath) && !ItemStillThere(*e)) rows.push_back(row);
    list.RemoveRows(std::move(rows));
    SayItemsGone(goneNames);
    return kept;
}

void ShowDeletionNotice() {
    if (!g_settings.LibrarianAskDeletion) return;
    CDialDeletedItems dialog;
    dialog.DoModal();
    g_settings.LibrarianAskDeletion = dialog.m_bDoNotPrompt ? 0 : 1;
}

int DeleteSelectedItemsToTrash(CExplorerListCtrl& list, const std::string& trashFolder) {
    std::vector<CExplorerElement> items = SelectedItemCopies(list);
    if (items.empty()) return 0;
    const int firstRow = RowOfPath(list, items.front().m_strPath);
    items = KeepItemsStillThere(list, std::move(items));
    if (items.empty()) return 0;
    if (const int cause = PrepareTrashFolder(trashFolder)) {
        AppMessageBox(LibrarianTrashFolderText(orv::ToQString(trashFolder), ErrorCause(cause)), MB_ICONHAND);
        list.setFocus();
        return 0;
    }
    std::vector<std::string> moved, goneNames;
    std::vector<CExplorerElement> unfit;  // what the trash cannot take (another file system)
    QStringList refused;
    size_t stepped = 0;
    {
        CTrashNamer namer(trashFolder);
        stepped = RunLibrarianItems(
            list.window(), LibrarianDeletingTitle(), items.size(),
            [&](size_t i) { return orv::ToQString(items[i].m_strName); },
            [&](size_t i) {
                CExplorerElement& e = items[i];
                const std::string listedPath = e.m_strPath;
                int error = 0;
                if (MoveToDeletedItems(e, trashFolder, &namer, &error)) {
                    moved.push_back(e.m_strPath);
                } else if (error == ENOENT) {
                    goneNames.push_back(ItemShownName(e));
                    moved.push_back(e.m_strPath);  // its row goes as well
                } else if (error == EXDEV || error == ENAMETOOLONG) {
                    unfit.push_back(e);
                } else if (e.m_strPath != listedPath) {
                    // Left in the trash without its record: its row goes, and the user learns
                    // where it is.
                    refused << ItemAndCause(ItemShownName(e), error) +
                                   QStringLiteral(" (it is in %1 without its texts and origin)")
                                       .arg(orv::ToQString(e.m_strPath));
                    moved.push_back(listedPath);
                } else {
                    refused << ItemAndCause(ItemShownName(e), error);
                }
            });
        RemoveRowsOfPaths(list, moved);
    }
    const size_t intoTrash = moved.size() - goneNames.size();
    if (!moved.empty() && firstRow >= 0 && list.Model()->rowCount() > 0)
        list.SelectRow(std::min(firstRow, list.Model()->rowCount() - 1), true);
    SayItemsGone(goneNames);
    if (!refused.isEmpty())
        AppMessageBox(orv::ToQString(orv::LoadString(55213)) + "\n\n" + refused.join(QLatin1Char('\n')), MB_ICONHAND);
    DeleteForGoodAsked(list, unfit);
    // A stopped delete (Esc, Cancel, a close of the window) says how far it went, not that the
    // selected items were moved.
    if (stepped < items.size()) AppMessageBox(LibrarianDeleteStoppedText(intoTrash, items.size()), MB_ICONASTERISK);
    else if (intoTrash > 0) ShowDeletionNotice();
    list.setFocus();
    return static_cast<int>(intoTrash);
}

int RestoreSelectedItems(CExplorerListCtrl& list, const std::string& root, const std::string& trashFolder) {
    std::vector<CExplorerElement> items = SelectedItemCopies(list);
    if (items.empty()) return 0;
    CDialRestoreDeleted ask;
    if (ask.DoModal() != IDOK) return 0;
    list.setFocus();
    items = KeepItemsStillThere(list, std::move(items));
    int restored = 0;
    CLibrarianBusy busy;
    g_nReplaceAnswer = 0;
    g_bReplaceCancelled = false;
    const RestoreConfirm confirm = [](const std::string& incoming, const std::string& existing, bool folder) {
        return folder ? ConfirmFolderReplace(orv::ToQString(incoming), orv::ToQString(existing))
                      : ConfirmFileReplace(orv::ToQString(incoming), orv::ToQString(existing));
    };
    for (CExplorerElement& e : items) {
        // A replace question may have been open while the entry went.
        if (!ItemStillThere(e)) {
            SayItemsGone({ItemShownName(e)});
            continue;
        }
        std::string target;
        RestoreTargetCheck check{};
        int error = 0;
        const RestoreResult result = RestoreFromDeletedItems(e, root, trashFolder, confirm, target, check, &error);
        const bool folder = e.IsFolder();
        if (result == RestoreResult::Restored) ++restored;
        else if (result == RestoreResult::Gone) SayItemsGone({ItemShownName(e)});
        else if (result == RestoreResult::Refused) ShowTextWithPath(55215, e.m_strName);
        else if (result == RestoreResult::KindClash)
            ShowTextWithPath(folder ? 55211 : 55212, target, LibrarianKindClashText(folder));
        else if (result == RestoreResult::FolderFailed) ShowTextWithPath(55211, target, ErrorCause(error));
        else if (result == RestoreResult::FileFailed) ShowTextWithPath(55212, target, ErrorCause(error));
        if (result == RestoreResult::Cancelled || g_bReplaceCancelled) break;
    }
    return restored;
}

int DeleteSelectedFromTrash(CExplorerListCtrl& list, const std::string& trashFolder) {
    std::vector<CExplorerElement> items = SelectedItemCopies(list);
    if (items.empty()) return 0;
    // What the question is about: each item as it is when asked. One changed or replaced while
    // the question is open was not asked about and stays, with its record.
    const TrashContent seen = ReadTrashContent(trashFolder);
    CDialDeleteItems ask;
    if (ask.DoModal() != IDOK) return 0;
    std::vector<std::string> deleted, goneNames;
    QStringList refused;
    size_t changed = 0;
    {
        CLibrarianBusy busy;
        for (CExplorerElement& e : items) {
            const TrashContent::Entry* asked = FindSeenEntry(seen, e.m_strPath);
            const SeenEntryNow now = asked ? LookAgain(seen, *asked) : SeenEntryNow::gone;
            // An entry of the other kind in its place counts as gone, said as such below.
            if (now == SeenEntryNow::changed ||
                (now == SeenEntryNow::replaced && !IsListedEntryGone({seen.folder + "/" + asked->name, asked->folder}))) {
                ++changed;
                continue;
            }
            int error = 0;
            if (DeleteFromTrash(e, trashFolder, asked ? asked->shown : ShownEntry{}, &error)) {
                deleted.push_back(e.m_strPath);
            } else if (error == ECANCELED) {
                ++changed;
            } else if (error == ENOENT) {
                deleted.push_back(e.m_strPath);  // its row goes as well
                goneNames.push_back(ItemShownName(e));
            } else {
                refused << orv::ToQString(orv::FormatText(orv::LoadString(62615),
                                                          {ItemShownName(e), RemovalFailureText(error)}));
            }
        }
        RemoveRowsOfPaths(list, deleted);
    }
    SayItemsGone(goneNames);
    if (!refused.isEmpty())
        AppMessageBox(orv::ToQString(orv::LoadString(55216)) + "\n\n" + refused.join(QLatin1Char('\n')), MB_ICONHAND);
    if (changed > 0) AppMessageBox(LibrarianTrashChangedText(changed), MB_ICONASTERISK);
    list.setFocus();
    return static_cast<int>(deleted.size() - goneNames.size());
}

bool EmptyTrashAsked(const std::string& trashFolder) {
    // What the question is about: the entries there as it opens. What comes in while it is open
    // was not asked about and stays.
    const TrashContent seen = ReadTrashContent(trashFolder);
    CDialEmptyTrash ask;
    if (ask.DoModal() != IDOK) return false;
    EmptyTrashResult result;
    {
        CLibrarianBusy busy;
        result = EmptyTrash(seen);
    }
    if (!result.refused.empty()) {
        QStringList lines;
        std::unordered_set<std::string> refusedNames;
        for (const auto& refused : result.refused) refusedNames.insert(refused.first);
        for (const auto& [name, error] : result.refused) {
            // A record that stayed with its item is said with the item.
            if (name.size() > 7 && name.compare(name.size() - 7, 7, "_del.ii") == 0 &&
                refusedNames.count(name.substr(0, name.size() - 7) + ".del"))
                continue;
            std::string shown = name;
            if (name != seen.folder) {
                // The item by the name it had before it was deleted, when its record tells it.
                CExplorerElement record;
                record.m_strPath = seen.folder + "/" + name;
                if (record.ReadInfoFile() && !record.m_strFormerName.empty()) shown = record.m_strFormerName;
            }
            lines << ItemAndCause(shown, error);
        }
        AppMessageBox(LibrarianEmptyTrashRefusedText(result.deleted > 0, lines), MB_ICONHAND);
    }
    if (result.changed > 0) AppMessageBox(LibrarianTrashChangedText(result.changed), MB_ICONASTERISK);
    if (result.arrived > 0) AppMessageBox(LibrarianTrashArrivedText(result.arrived), MB_ICONASTERISK);
    return true;
}

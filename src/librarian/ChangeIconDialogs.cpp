/*
 * Reads the icons and cursors out of a file and lets the user pick one of them by position.
 * ReadIconsOfFile yields groups in a fixed order, and that order is the index that IconOfFile, the
 * list rows and m_nIconIndex share. The chooser keeps the file name and the index in two public
 * members: the caller sets them before DoModal, DoDataExchange moves them to and from the
 * controls, and the caller reads them after IDOK. The trash dialog only reports which of two icons
 * was meant, through its result code.
 */
#include "librarian/ChangeIconDialogs.h"

#include <QHash>
#include <QListWidget>

#include "app/AppPrompts.h"
#include "cursor/IconGroup.h"
#include "cursor/IconImage.h"
#include "library/AnyFileCursors.h"
#include "librarian/LibrarianText.h"
#include "ui/DataExchange.h"
#include "ui/DibImage.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"

using namespace orv::ui;

namespace {
// Built once, at the first dialog, and shared by later ones. OnCommand, DoDataExchange and the
// help table find the controls by the numbers given here, so both sides must change together.
const DialogTemplate& ChangeIconTemplate() {
    static const DialogTemplate tpl{
        1246,
        "Change Icon.../d:2",
        260,
        170,
        {
            LText(-1, "}Change Icon", 10, 8, 240, 14),
            LText(-1, "Pathname:", 10, 28, 50, 9),
            EditText(5267, 10, 38, 214, 12, ES_AUTOHSCROLL | WS_TABSTOP),
            PushButton(5044, "...", 228, 37, 22, 14),
            LText(-1, "Choose Icon:", 10, 56, 60, 9),
            ListBoxCtrl(5382, 10, 66, 240, 76, WS_HSCROLL | LBS_NOTIFY),
            PushButton(33134, "Restore Default...", 10, 150, 80, 15),
            DefPushButton(IDOK, " OK ", 132, 150, 56, 15),
            PushButton(IDCANCEL, "Cancel", 194, 150, 56, 15),
        }};
    return tpl;
}

// There is no OK button: each of the two choice buttons ends the dialog itself, in OnCommand.
const DialogTemplate& ChangeTrashIconsTemplate() {
    static const DialogTemplate tpl{
        1247,
        "Change Trash Icons/d:2",
        230,
        84,
        {
            LText(5721, "IMAGE|trash|1", 10, 10, 40, 40),
            PushButton(5320, "Change Empty Trash Icon...", 60, 10, 160, 15),
            PushButton(5339, "Change Full Trash Icon...", 60, 30, 160, 15),
            PushButton(IDCANCEL, "Cancel", 160, 62, 60, 15),
        }};
    return tpl;
}

QImage IconPicture(CIconGroup& group, int size) {
    const int best = group.FindBestFormat(1, 2);
    // Without a best format the first image stands in, and a group with no images gives a null
    // picture.
    CIconImage* image = best >= 0 ? group.GetImage(best) : group.GetImageCount() > 0 ? group.GetImage(0) : nullptr;
    if (!image) return {};
    QImage picture = DibToQImage(image->RenderDib32());
    // A 48 by 24 picture asked for at 32 becomes 32 by 16, as the proportions are kept.
    return picture.isNull() ? picture : picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
}  // namespace

IconGroupArray ReadIconsOfFile(const QString& file) {
    IconGroupArray groups;
    if (file.trimmed().isEmpty()) return groups;
    const std::filesystem::path path = orv::QStringToPath(file);
    if (IsMacIconFile(path)) {
        LoadIconFileGroup(groups, path);
        return groups;
    }
    const int kind = GetFileKind(path.string());
    if (kind == FILEKIND_ICO || kind == FILEKIND_CUR || kind == FILEKIND_ANI) {
        LoadFileImagesIntoArray(groups, path);
    } else {
        // Any other name is read as a module (icon libraries among them): its icons, then its
        // cursors, so that a program's icon keeps the index of its resource; a cursor library holds
        // only cursors.
        LoadModuleIcons(groups, path);
        LoadModuleCursors(groups, path);
    }
    return groups;
}

QIcon IconOfFile(const QString& file, int index) {
    static QHash<QString, QIcon> cache;
    const QString key = file + ',' + QString::number(index);
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    IconGroupArray groups = ReadIconsOfFile(file);
    QIcon icon;
    if (index >= 0 && index < static_cast<int>(groups.size()) && groups[index]) {
        const QImage picture = IconPicture(*groups[index], 32);
        if (!picture.isNull()) icon = QIcon(QPixmap::fromImage(picture));
    }
    // Null icons are cached as well, so a file without the icon is not read again at each call.
    cache.insert(key, icon);
    return icon;
}

CDialChangeIcon::CDialChangeIcon(QWidget* parent) : CVtDialog(ChangeIconTemplate(), parent) {
    static const uint32_t help[] = {5267, 1255, 5044, 1256, 5382, 1257, 33134, 1258, 0, 0};
    SetHelpIds(help);
}

void CDialChangeIcon::FillIconList() {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(5382));
    if (!list) return;
    list->clear();
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setIconSize(QSize(32, 32));
    list->setGridSize(QSize(40, 40));
    // A null group still gets a row, without a picture, so that the row number stays equal to the
    // icon index.
    for (auto& group : ReadIconsOfFile(m_strIconFile)) {
        auto* item = new QListWidgetItem(list);
        if (group) item->setIcon(QIcon(QPixmap::fromImage(IconPicture(*group, 32))));
    }
}

bool CDialChangeIcon::OnInitDialog() {
    CVtDialog::OnInitDialog();
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(5382)))
        connect(list, &QListWidget::itemDoubleClicked, this, [this] {
            UpdateData(true);
            EndDialog(IDOK);
        });
    return true;
}

void CDialChangeIcon::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // The rows must exist before DDX_LBIndex can select one of them, and they come from
    // m_strIconFile, not from the edit, so the list is filled first. When saving, the list is left
    // alone and gives its current row.
    if (!pDX->m_bSaveAndValidate) FillIconList();
    DDX_Text(pDX, 5267, m_strIconFile);
    DDX_LBIndex(pDX, 5382, m_nIconIndex);
}

void CDialChangeIcon::OnCommand(int id, int code, QWidget* control) {
    switch (id) {
        case 5267: {
            if (code != EN_CHANGE) break;
            // The dialog's own filling of the edit shows the file it holds: only another text
            // (typed or pasted) starts over at its first icon.
            const QString typed = GetDlgItemText(5267);
            if (typed == m_strIconFile) return;
            m_strIconFile = typed;
            m_nIconIndex = 0;
            FillIconList();
            if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(5382)); list && list->count() > 0) list->setCurrentRow(0);
            return;
        }
        case 5044: {
            UpdateData(true);
            const QStringList chosen =
                Prompts().OpenFiles(LibStr(55341), m_strIconFile, LibStr(55293) + LibStr(55027));
            if (chosen.isEmpty()) return;
            m_strIconFile = chosen.front();
            m_nIconIndex = 0;
            // Through DoDataExchange this shows the new path, refills the list and selects its
            // first row.
            UpdateData(false);
            if (QWidget* list = GetDlgItem(5382)) list->setFocus();
            return;
        }
        // Restoring the default hands back IDOK with an empty name and index 0. The index must not
        // be negative, because OnChangeFolderIcon takes that as no icon chosen.
        case 33134:
            if (AppMessageBoxId(55759, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
            m_nIconIndex = 0;
            m_strIconFile.clear();
            UpdateData(false);
            EndDialog(IDOK);
            return;
        default: break;
    }
    CVtDialog::OnCommand(id, code, control);
}

CDialChangeTrashIcons::CDialChangeTrashIcons(QWidget* parent) : CVtDialog(ChangeTrashIconsTemplate(), parent) {}

void CDialChangeTrashIcons::OnCommand(int id, int code, QWidget* control) {
    if (id == 5320 || id == 5339) {
        // OnChangeFolderIcon tests for exactly these two results and treats others as a cancel.
        EndDialog(id == 5320 ? 10 : 11);
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

/*
 * Asks whether an existing file or folder may be replaced and turns the reply into a yes or no for
 * the caller. ConfirmReplace drives it: COverwriteTarget calls back for an answer,
 * AnswerReplaceQuestion is handed a function that opens the dialog, and the id of the pressed
 * button comes back through DoModal. The dialog members have to be filled before DoModal, because
 * OnInitDialog writes them into the placeholders of the template. The globals g_nReplaceAnswer and
 * g_bReplaceCancelled carry state between these steps and outlast a single question.
 */
#include "librarian/dialogs/ReplaceDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStyle>

#include <utility>

#include "librarian/core/ReplaceAnswer.h"
#include "platform/QtConvert.h"
#include "ui/FileIcons.h"
#include "ui/OverwriteTarget.h"
#include "ui/WinStyles.h"
#include "util/PathUtils.h"
#include "util/Texts.h"

using namespace orv::ui;

namespace {

constexpr int kIdReplaceIcon = 5720, kIdExistingIcon = 5077, kIdIncomingIcon = 5078;
constexpr int kIdFolderIconExisting = 5723, kIdFolderIconIncoming = 5724;

// Adds the six answers as one row at height y. The gaps are 4 units wide and the last button ends
// at 272 + 44 = 316, which leaves the same margin of 8 in a dialog 324 wide as on the left.
void AddReplaceButtons(DialogTemplate& tpl, int y) {
    tpl.controls.push_back(DefPushButton(kReplaceYes, "&Yes", 8, y, 44, 15));
    tpl.controls.push_back(PushButton(kReplaceNo, "&No", 56, y, 44, 15));
    tpl.controls.push_back(PushButton(kReplaceYesIfNewer, "Y&es if newer", 104, y, 56, 15));
    tpl.controls.push_back(PushButton(kReplaceYesToAll, "Ye&s to all", 164, y, 50, 15));
    tpl.controls.push_back(PushButton(kReplaceNoToAll, "N&o to all", 218, y, 50, 15));
    tpl.controls.push_back(PushButton(IDCANCEL, "Cancel", 272, y, 44, 15));
}

const DialogTemplate& FileReplaceTemplate() {
    // The lambda works on a template it can still change, so the button row can be appended before
    // the result becomes const.
    static const DialogTemplate tpl = [] {
        DialogTemplate t{1360, "Confirm File Replace", 324, 140, {}};
        t.controls = {
            LText(kIdReplaceIcon, "IMAGE|info|1", 8, 8, 28, 28),
            LText(5696, "The folder '%s' already contains a file named '%s'.", 40, 10, 276, 18),
            LText(-1, "Would you like to replace the existing file", 40, 30, 276, 9),
            PushButton(kIdExistingIcon, "", 50, 44, 22, 22, BS_OWNERDRAW),
            LText(5707, "%s\nmodified on %s", 80, 46, 230, 18),
            LText(-1, "by this one ?", 40, 72, 276, 9),
            PushButton(kIdIncomingIcon, "", 50, 86, 22, 22, BS_OWNERDRAW),
            LText(5715, "%s\nmodified on %s", 80, 88, 230, 18),
        };
        AddReplaceButtons(t, 118);
        return t;
    }();
    return tpl;
}

const DialogTemplate& FolderReplaceTemplate() {
    static const DialogTemplate tpl = [] {
        DialogTemplate t{1361, "Confirm Folder Replace", 324, 132, {}};
        t.controls = {
            LText(kIdReplaceIcon, "IMAGE|info|1", 8, 8, 28, 28),
            LText(1080, "Le folder '%s' already contains a subfolder named '%s'.", 40, 10, 276, 18),
            LText(-1, "Would you like to replace the existing folder", 40, 30, 276, 9),
            PushButton(kIdFolderIconExisting, "", 50, 44, 22, 22, BS_OWNERDRAW),
            LText(1123, "modified on %s", 80, 50, 230, 9),
            LText(-1, "with this one ?", 40, 70, 276, 9),
            PushButton(kIdFolderIconIncoming, "", 50, 84, 22, 22, BS_OWNERDRAW),
            LText(1125, "modified on %s", 80, 90, 230, 9),
        };
        // Places the row 22 units above the bottom edge, 132 - 110, as the file dialog does with
        // 140 - 118.
        AddReplaceButtons(t, 110);
        return t;
    }();
    return tpl;
}

// The template's own text with its "%s" filled in order.
QString FillTemplateText(const QString& text, const QString& first, const QString& second = {}) {
    // Two values are passed even where the text has one placeholder, as in "modified on %s"; the
    // second is then the empty default.
    return QString::fromStdString(orv::FormatText(text.toStdString(), {first.toStdString(), second.toStdString()}));
}

// The owner-drawn icon buttons show their icon.
void SetControlIcon(CVtDialog& dialog, int id, const QIcon& icon) {
    if (auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id))) {
        button->setIcon(icon);
        button->setIconSize(QSize(32, 32));
        // Without focus the icon buttons stay out of the tab order, and the keyboard moves among
        // the answers alone.
        button->setFocusPolicy(Qt::NoFocus);
    }
}

// Cancel is left out on purpose of the test, so its click goes on to the base handler.
bool IsReplaceAnswer(int id) {
    return id == kReplaceYes || id == kReplaceNo || id == kReplaceYesIfNewer || id == kReplaceYesToAll ||
           id == kReplaceNoToAll;
}

// When the file data can't be read, both strings keep what they held. In a freshly made dialog
// that is empty text, and the question still appears without size or date.
void SizeAndDate(const QString& path, QString& size, QString& date) {
    std::string s, d;
    // The path's own bytes: a name that is not UTF-8 is still the file's name.
    if (GetFileSizeAndDate(orv::ToStdString(path), s, d)) {
        size = QString::fromStdString(s);
        date = QString::fromStdString(d);
    }
}

// Folder and name come from the existing item; the incoming path supplies just its size and date.
void FillReplaceDialog(CReplaceConfirmDialog& dialog, const QString& incoming, const QString& existing) {
    std::string folder, name;
    SplitPath(existing.toStdString(), folder, name);
    dialog.m_strFolder = QString::fromStdString(folder);
    dialog.m_strName = QString::fromStdString(name);
    SizeAndDate(existing, dialog.m_strExistingSize, dialog.m_strExistingDate);
    SizeAndDate(incoming, dialog.m_strIncomingSize, dialog.m_strIncomingDate);
}

}  // namespace

CReplaceConfirmDialog::CReplaceConfirmDialog(const DialogTemplate& tpl, QWidget* parent) : CVtDialog(tpl, parent) {}

CDialConfirmFileReplace::CDialConfirmFileReplace(QWidget* parent)
    : CReplaceConfirmDialog(FileReplaceTemplate(), parent) {}

bool CDialConfirmFileReplace::OnInitDialog() {
    const bool result = CVtDialog::OnInitDialog();
    // The control's text is both the pattern and the place for the result, so the fill works once
    // per dialog. With the folder "/pics" and the name "a.png" it reads: The folder '/pics'
    // already contains a file named 'a.png'.
    SetDlgItemText(5696, FillTemplateText(GetDlgItemText(5696), m_strFolder, m_strName));
    SetDlgItemText(5707, FillTemplateText(GetDlgItemText(5707), m_strExistingSize, m_strExistingDate));
    SetDlgItemText(5715, FillTemplateText(GetDlgItemText(5715), m_strIncomingSize, m_strIncomingDate));
    SetControlIcon(*this, kIdExistingIcon, m_hIconExisting);
    SetControlIcon(*this, kIdIncomingIcon, m_hIconIncoming);
    return result;
}

CDialConfirmFolderReplace::CDialConfirmFolderReplace(QWidget* parent)
    : CReplaceConfirmDialog(FolderReplaceTemplate(), parent) {}

bool CDialConfirmFolderReplace::OnInitDialog() {
    // The base class goes first because the labels have to exist before their text can be read
    // back and filled.
    const bool result = CVtDialog::OnInitDialog();
    SetDlgItemText(1080, FillTemplateText(GetDlgItemText(1080), m_strFolder, m_strName));
    SetDlgItemText(1123, FillTemplateText(GetDlgItemText(1123), m_strExistingDate));
    SetDlgItemText(1125, FillTemplateText(GetDlgItemText(1125), m_strIncomingDate));
    // Both sides are folders, so one icon from the current style serves for the two buttons.
    const QIcon folder = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    SetControlIcon(*this, kIdFolderIconExisting, folder);
    SetControlIcon(*this, kIdFolderIconIncoming, folder);
    return result;
}

void CReplaceConfirmDialog::OnCommand(int id, int code, QWidget* control) {
    if (IsReplaceAnswer(id) && code == BN_CLICKED) {
        // The control id doubles as the dialog result, so the kReplace values must stay distinct
        // from each other and from IDCANCEL.
        EndDialog(id);
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

namespace {

// Yes covers the item the dialog showed: one changed while it was open is asked about again
// (shown, whatever "to all" answer came before), one made read-only or of the other kind meanwhile
// is refused.
bool ConfirmReplace(const QString& incoming, const QString& existing, bool folder) {
    // Cleared for each item. A flag left over from an earlier question would turn a plain No into
    // a cancel below, and callers look at it after the return.
    g_bReplaceCancelled = false;
    bool asked = false;
    COverwriteTarget target(existing, folder);
    const TargetAnswer answer = target.Settle([&](const QString&) {
        // std::exchange yields the old value, so the first call sees false and leaves a remembered
        // answer alone. From the second call on it sees true, and a stored "to all" answer is
        // reset to 0, which also ends it for later items.
        if (std::exchange(asked, true) && (g_nReplaceAnswer == kReplaceYesToAll || g_nReplaceAnswer == kReplaceNoToAll))
            g_nReplaceAnswer = 0;
        // The dialog is passed as a function, so it is built only if the question really has to be
        // shown. Each showing makes a new dialog and reads sizes and dates again, which matters
        // when the item changed in between.
        if (AnswerReplaceQuestion(incoming.toStdString(), existing.toStdString(), [&] {
                if (folder) {
                    CDialConfirmFolderReplace dialog;
                    FillReplaceDialog(dialog, incoming, existing);
                    return dialog.DoModal();
                }
                CDialConfirmFileReplace dialog;
                FillReplaceDialog(dialog, incoming, existing);
                // Needs m_strName, so it follows FillReplaceDialog. The icon is chosen by the
                // extension of the existing name and used for both files.
                dialog.m_hIconExisting = GetDefaultIconOfExtension(dialog.m_strName);
                dialog.m_hIconIncoming = dialog.m_hIconExisting;
                return dialog.DoModal();
            }))
            return IDYES;
        return g_bReplaceCancelled ? IDCANCEL : IDNO;
    });
    // Any other outcome becomes false, so a caller working through several items has to check
    // g_bReplaceCancelled to know whether to stop.
    return answer == TargetAnswer::write;
}

}  // namespace

bool ConfirmFileReplace(const QString& incoming, const QString& existing) { return ConfirmReplace(incoming, existing, false); }

bool ConfirmFolderReplace(const QString& incoming, const QString& existing) { return ConfirmReplace(incoming, existing, true); }

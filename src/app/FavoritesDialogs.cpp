/*
 * Builds the favorites dialogs from static templates and runs their editing. The two name dialogs
 * share one class, which picks its template by id and exchanges a single name field with
 * m_strShortcutName. The modify dialog edits only its own m_astrFavorites: the caller fills it
 * before DoModal, the handlers change it at once, and FillList redraws the list box from it. Row
 * numbers in the box therefore serve as indexes into that list, so each change to the list must be
 * followed by FillList.
 */
#include "app/FavoritesDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include "app/AppPrompts.h"
#include "settings/AppTexts.h"
#include "bars/Favorites.h"
#include "ui/DataExchange.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

using namespace orv::ui;

namespace {

const DialogTemplate& AddFavoriteTemplate() {
    static const DialogTemplate tpl{
        1201,
        "Add Favorite/d:1",
        300,
        98,
        {
            LText(5721, "IMAGE|favorites|1", 7, 7, 40, 40),
            LText(5696, "This will add the document \"%s\" to your Favorites.", 56, 9, 236, 26),
            LText(-1, "&Name:", 56, 44, 40, 9),
            EditText(5497, 56, 55, 236, 13, ES_AUTOHSCROLL),
            DefPushButton(IDOK, " OK ", 160, 77, 64, 15),
            PushButton(IDCANCEL, "Cancel", 228, 77, 64, 15),
        }};
    return tpl;
}

const DialogTemplate& RenameFavoriteTemplate() {
    static const DialogTemplate tpl{
        1351,
        "Rename Favorite/d:1",
        300,
        98,
        {
            LText(5721, "IMAGE|favorites|1", 7, 7, 40, 40),
            LText(5696, "Please specify the new name for the shortcut to the file named '%s' in your Favorites.", 56, 9,
                  236, 26),
            LText(-1, "&Name:", 56, 44, 40, 9),
            EditText(5497, 56, 55, 236, 13, ES_AUTOHSCROLL),
            DefPushButton(IDOK, " OK ", 160, 77, 64, 15),
            PushButton(IDCANCEL, "Cancel", 228, 77, 64, 15),
        }};
    return tpl;
}

const DialogTemplate& ModifyFavoritesTemplate() {
    static const DialogTemplate tpl{
        1303,
        "Modify Favorites/d:1",
        300,
        160,
        {
            LText(5721, "IMAGE|favorites|1", 7, 7, 40, 40),
            ListBoxCtrl(5443, 56, 9, 166, 118, WS_VSCROLL | LBS_NOTIFY),
            PushButton(5608, "&Rename...", 228, 9, 64, 15),
            PushButton(5732, "&Delete...", 228, 28, 64, 15),
            DefPushButton(IDOK, " OK ", 228, 117, 64, 15),
            PushButton(IDCANCEL, "Cancel", 228, 136, 64, 15),
        }};
    return tpl;
}

// Each table pairs a control id with its help number and ends with two zeros.
constexpr uint32_t kAddFavoriteHelp[] = {5497, 1059, 0, 0};
constexpr uint32_t kRenameFavoriteHelp[] = {5497, 1060, 0, 0};
constexpr uint32_t kModifyFavoritesHelp[] = {5443, 1061, 5608, 1062, 5732, 1063, 0, 0};

constexpr uint32_t kYesNoQuestion = 0x24;

}  // namespace

// Any id other than 1351 gets the Add template; the help table is chosen by the same test so that
// the two match.
CDialFavoriteName::CDialFavoriteName(int templateId, QWidget* parent)
    : CVtDialog(templateId == 1351 ? RenameFavoriteTemplate() : AddFavoriteTemplate(), parent) {
    SetHelpIds(templateId == 1351 ? kRenameFavoriteHelp : kAddFavoriteHelp);
}

// Runs in both directions: the member fills the field when the dialog opens, and takes the typed
// name back on OK, where the length is checked.
void CDialFavoriteName::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5497, m_strShortcutName);
    DDV_MaxChars(pDX, m_strShortcutName, kFavoriteNameMax);
}

bool CDialFavoriteName::OnInitDialog() {
    const bool result = CVtDialog::OnInitDialog();
    // Stops typing at the limit, so the length check on OK is rarely met.
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(5497))) edit->setMaxLength(kFavoriteNameMax);
    if (GetDlgItem(5696)) {
        // The template's text is the format; the name goes in once and as typed, so a "%" in it
        // stays a "%" (and the text, set at run time, shows an "&" as it stands).
        const std::string text =
            orv::FormatText(GetDlgItemText(5696).toStdString(), {m_strDocumentName.toStdString()});
        SetDlgItemText(5696, QString::fromStdString(text));
    }
    return result;
}

CDialAddFavorite::CDialAddFavorite(QWidget* parent) : CDialFavoriteName(1201, parent) {}
CDialRenameFavorite::CDialRenameFavorite(QWidget* parent) : CDialFavoriteName(1351, parent) {}

CDialModifyFavorites::CDialModifyFavorites(QWidget* parent) : CVtDialog(ModifyFavoritesTemplate(), parent) {
    SetHelpIds(kModifyFavoritesHelp);
}

void CDialModifyFavorites::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // Only the loading direction does anything. There is nothing to read back on OK, since renames
    // and deletions have already changed m_astrFavorites.
    if (!pDX->m_bSaveAndValidate) FillList(0);
}

void CDialModifyFavorites::FillList(int select) {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(5443));
    if (!list) return;
    list->clear();
    for (const QString& entry : m_astrFavorites) list->addItem(FavoriteName(entry));
    // With 3 rows, a select of 5 becomes 2 and -1 becomes 0. An empty list is skipped, because
    // clamp needs an upper bound that isn't below the lower one.
    if (list->count() > 0) list->setCurrentRow(std::clamp(select, 0, list->count() - 1));
    UpdateButtons();
}

void CDialModifyFavorites::UpdateButtons() {
    EnableCtrlById(5608, !m_astrFavorites.isEmpty());
    EnableCtrlById(5732, !m_astrFavorites.isEmpty());
}

void CDialModifyFavorites::OnCommand(int id, int code, QWidget* control) {
    if (id == 5608) return OnRename();
    if (id == 5732) return OnDelete();
    CVtDialog::OnCommand(id, code, control);
}

void CDialModifyFavorites::OnRename() {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(5443));
    const int row = list ? list->currentRow() : -1;
    // currentRow() is -1 when nothing is selected.
    if (row < 0 || row >= m_astrFavorites.size()) return;
    QString oldName, path;
    SplitAtLastBar(m_astrFavorites[row], oldName, path);
    CDialRenameFavorite dlg(this);
    dlg.m_strShortcutName = oldName;
    dlg.m_strDocumentName = path;
    for (;;) {
        if (dlg.DoModal() != kIdOk) return;
        const QString name = dlg.m_strShortcutName;
        // An unchanged name ends the dialog without touching or sorting the list.
        if (name == oldName) return;
        if (name.isEmpty()) {
            QApplication::beep();
            continue;
        }
        // Checked against the working copy: names freed by renames and deletions here are free.
        bool taken = false;
        // The entry's own row is left out, so it does not count as a rival to itself.
        for (qsizetype i = 0; i < m_astrFavorites.size(); ++i)
            if (i != row && FavoriteName(m_astrFavorites[i]) == name) taken = true;
        if (taken) {
            QApplication::beep();
            // Yes reopens the dialog with the refused name still in its field; any other answer
            // gives up the rename.
            if (Prompts().Message(AppText(55263).arg(name), kYesNoQuestion) == kIdYes)
                continue;
            return;
        }
        m_astrFavorites[row] = name + QLatin1Char('|') + path;
        SortFavorites(m_astrFavorites);
        int select = 0;
        // Sorting may have moved the entry, so it is found again by its name, which the check
        // above has shown to be unique.
        for (qsizetype i = 0; i < m_astrFavorites.size(); ++i)
            if (FavoriteName(m_astrFavorites[i]) == name) select = static_cast<int>(i);
        FillList(select);
        return;
    }
}

void CDialModifyFavorites::OnDelete() {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(5443));
    const int row = list ? list->currentRow() : -1;
    if (row < 0 || row >= m_astrFavorites.size()) return;
    QString name, path;
    SplitAtLastBar(m_astrFavorites[row], name, path);
    if (Prompts().Message(AppText(55152).arg(name, path), kYesNoQuestion) != kIdYes) return;
    m_astrFavorites.removeAt(row);
    // Selects the entry that moved up into the deleted row, or the new last one: deleting row 3 of
    // 4 leaves 3 entries and selects min(3, 2) = 2. An emptied list passes -1, and FillList then
    // selects nothing and disables both buttons.
    FillList(std::min<int>(row, static_cast<int>(m_astrFavorites.size()) - 1));
}

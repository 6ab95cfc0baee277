/*
 * Asks for a file pattern that widens or narrows a selection, and keeps the list of patterns used
 * before. Both dialogs pass their members through ExchangePattern, which loads the history and the
 * pattern into an editable combo box and reads the typed text back. The caller supplies the
 * history before the dialog runs. RememberPattern is separate: the dialogs return the text as
 * typed, and the list changes only when that function is called.
 */
#include "librarian/dialogs/SelectionDialogs.h"

#include <QComboBox>

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

const DialogTemplate& ExpandSelectionTemplate() {
    static const DialogTemplate tpl{
        1368,
        "Expand Selection...",
        262,
        104,
        {
            LText(5721, "IMAGE|select|1", 8, 8, 40, 40),
            // The colon never wraps onto a line of its own.
            LText(-1, "Specify file type to add to the selection (for example: *.png)\u00A0:", 56, 10, 198, 18),
            LText(-1, "&Select:", 56, 34, 34, 9),
            ComboBoxCtrl(5154, 92, 32, 162, 80, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
            AutoCheckBox(5607, "&Replace the current selection", 92, 52, 162, 10, WS_GROUP),
            DefPushButton(IDOK, " OK ", 122, 80, 64, 15),
            PushButton(IDCANCEL, "Cancel", 190, 80, 64, 15),
        }};
    return tpl;
}

// Without the check box this dialog is 14 units shorter than the other, 90 against 104, and its
// buttons sit 14 units higher.
const DialogTemplate& ShrinkSelectionTemplate() {
    static const DialogTemplate tpl{
        1382,
        "Shrink Selection...",
        262,
        90,
        {
            LText(5721, "IMAGE|unselect|1", 8, 8, 40, 40),
            LText(-1, "Specify file type to remove from the current selection (for example: *.png):", 56, 10, 198, 18),
            LText(-1, "&Unselect:", 56, 34, 34, 9),
            ComboBoxCtrl(5154, 92, 32, 162, 80, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
            DefPushButton(IDOK, " OK ", 122, 66, 64, 15),
            PushButton(IDCANCEL, "Cancel", 190, 66, 64, 15),
        }};
    return tpl;
}

// Loading the controls: the pattern is the box's text and the history its choices.
void ExchangePattern(CVtDialog& dialog, CDataExchange* pDX, QString& pattern, const QStringList& history) {
    auto* box = qobject_cast<QComboBox*>(GetDlgItem(&dialog, 5154));
    // The rows go in before the text, because a Qt combo box that gets its first rows selects one
    // and shows it. The setEditText below then puts the pattern back, even an empty one. The count
    // test prevents doubled rows on a repeated load.
    if (!pDX->m_bSaveAndValidate && box && box->count() == 0) box->addItems(history);
    if (box && !pDX->m_bSaveAndValidate) box->setEditText(pattern);
    else if (box) pattern = box->currentText();
}

}  // namespace

CDialExpandSelection::CDialExpandSelection(QWidget* parent) : CVtDialog(ExpandSelectionTemplate(), parent) {
    static const uint32_t help[] = {5154, 1163, 5607, 1164, 0, 0};
    SetHelpIds(help);
}

void CDialExpandSelection::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    ExchangePattern(*this, pDX, m_strPattern, m_astrHistory);
    DDX_Check(pDX, 5607, m_bReplaceSelection);
}

CDialShrinkSelection::CDialShrinkSelection(QWidget* parent) : CVtDialog(ShrinkSelectionTemplate(), parent) {
    static const uint32_t help[] = {5154, 1164, 0, 0};
    SetHelpIds(help);
}

void CDialShrinkSelection::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    ExchangePattern(*this, pDX, m_strPattern, m_astrHistory);
}

// Moves the pattern to the front in lower case and returns that form. With "*.png", "*.jpg" in the
// list, "*.JPG" becomes "*.jpg", its old entry is removed and the list reads "*.jpg", "*.png". A
// pattern already in front leaves the list unchanged. Removing one match is enough while the
// entries are lower case and unique, which this function preserves.
QString RememberPattern(QStringList& history, const QString& pattern) {
    const QString lower = pattern.toLower();
    if (history.isEmpty() || history.front() != lower) {
        history.removeOne(lower);
        history.push_front(lower);
    }
    return lower;
}

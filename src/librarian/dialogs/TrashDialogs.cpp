/*
 * Builds five dialogs about deleted items and cursors from templates laid out in code. Each
 * constructor passes its template through WithTrashPicture, so the picture resources are
 * registered before the CVtDialog base receives it. The three permanent deletions share one layout
 * and differ in id and texts, while the restore question and the notice have layouts of their own.
 * Nothing is deleted or restored here.
 */
#include "librarian/dialogs/TrashDialogs.h"

#include "ui/DataExchange.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

// The trash picture lives in this library's resources.
static void InitLibrarianDialogResources() { Q_INIT_RESOURCE(librarian_dialogs); }

namespace {

// Called inside the base class argument, the last point at which the pictures can be registered
// before the base constructor runs. The template comes back by reference, so callers must pass one
// that lives on, as the function statics below do.
const DialogTemplate& WithTrashPicture(const DialogTemplate& tpl) {
    // The comma expression registers the resources on the first call and later calls skip it.
    // Q_INIT_RESOURCE can't be used inside a namespace, hence the call to a function at file
    // level.
    static const bool loaded = (InitLibrarianDialogResources(), true);
    (void)loaded;
    return tpl;
}

constexpr const char* kTrashPicture = "IMAGE|trash|1";

// The confirming button is the default one, so Enter confirms the deletion.
DialogTemplate PermanentDeleteTemplate(int id, const char* caption, const char* heading, const char* warning,
                                       const char* yes = "Yes", const char* no = "No") {
    // The buttons end at 46 + 15 = 61, above the separator at 68, and the warning runs from 74 to
    // 93 within the height of 98. A longer warning needs both its own height and the dialog's
    // raised.
    return DialogTemplate{
        id,
        caption,
        280,
        98,
        {
            LText(5721, kTrashPicture, 10, 10, 40, 40),
            LText(-1, heading, 60, 10, 210, 28),
            DefPushButton(IDOK, yes, 160, 46, 50, 15),
            PushButton(IDCANCEL, no, 215, 46, 50, 15),
            // The note ends above the grey band's lower line, where the dialog ends.
            Separator(9999, 0, 68, 280),
            LText(5929, "IMAGE|symbols_notes|0|4|0|0", 12, 75, 12, 12),
            LText(5698, warning, 30, 74, 240, 19),
        }};
}

// Quotes the default captions "Yes" and "No" of PermanentDeleteTemplate, so it must change with
// them.
constexpr const char* kItemsWarning =
    "*This action cannot be undone! If you choose \"Yes\" the items will be permanently deleted. "
    "Choose \"No\" to stop and go back.";

const DialogTemplate& EmptyTrashTemplate() {
    static const DialogTemplate tpl = PermanentDeleteTemplate(
        1238, "Empty folder 'Deleted Items'", "}Are you sure you wish to permanently delete all these items?",
        kItemsWarning);
    return tpl;
}

const DialogTemplate& DeleteItemsTemplate() {
    static const DialogTemplate tpl = PermanentDeleteTemplate(
        1239, "Delete items", "}Are you sure you wish to permanently delete the selected items?", kItemsWarning);
    return tpl;
}

const DialogTemplate& RemoveCursorsTemplate() {
    static const DialogTemplate tpl = PermanentDeleteTemplate(
        1270, "Remove Cursors...", "}Permanently remove the selected cursors?",
        "*This action cannot be undone! If you choose \"Yes\" the cursors will be permanently deleted. "
        "Choose \"No\" to stop and go back.",
        "YES, Delete", "NO, Cancel");
    return tpl;
}

const DialogTemplate& RestoreDeletedTemplate() {
    static const DialogTemplate tpl{
        1241,
        "Restore deleted items/d:2",
        260,
        76,
        {
            LText(5721, kTrashPicture, 10, 10, 40, 40),
            LText(-1, "}Restore selected  items back to their original locations?", 60, 10, 190, 28),
            DefPushButton(IDOK, " &Yes ", 140, 52, 52, 15),
            PushButton(IDCANCEL, " &No ", 198, 52, 52, 15),
        }};
    return tpl;
}

// The id 33028 of the check box is the one CDialDeletedItems::DoDataExchange binds; the two must
// stay equal.
const DialogTemplate& DeletedItemsTemplate() {
    static const DialogTemplate tpl{
        1284,
        "Deleted items/d:2",
        280,
        128,
        {
            LText(5721, kTrashPicture, 10, 10, 40, 40),
            LText(-1, "}Information about deletion in the Librarian", 60, 10, 210, 14),
            LText(-1,
                  "Selected items have been moved in the folder \"Deleted Items\". You can restore them back to "
                  "their original locations at any time. You can also permanently delete them by emptying the "
                  "folder \"Deleted Items\".",
                  60, 28, 210, 50),
            AutoCheckBox(33028, "&Do not prompt in the future.", 60, 84, 150, 10),
            DefPushButton(IDOK, " OK ", 210, 104, 60, 15),
        }};
    return tpl;
}

}  // namespace

CDialEmptyTrash::CDialEmptyTrash(QWidget* parent) : CVtDialog(WithTrashPicture(EmptyTrashTemplate()), parent) {}

CDialDeleteItems::CDialDeleteItems(QWidget* parent) : CVtDialog(WithTrashPicture(DeleteItemsTemplate()), parent) {}

CDialRemoveCursors::CDialRemoveCursors(QWidget* parent) : CVtDialog(WithTrashPicture(RemoveCursorsTemplate()), parent) {}

bool CDialRemoveCursors::OnInitDialog() {
    // The base class still does its setup, but its answer about the focus is dropped.
    CVtDialog::OnInitDialog();
    return false;  // no control takes the first focus
}

CDialRestoreDeleted::CDialRestoreDeleted(QWidget* parent) : CVtDialog(WithTrashPicture(RestoreDeletedTemplate()), parent) {}

CDialDeletedItems::CDialDeletedItems(QWidget* parent) : CVtDialog(WithTrashPicture(DeletedItemsTemplate()), parent) {}

void CDialDeletedItems::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // m_bDoNotPrompt starts at 0, so the box opens clear unless the opener sets the member before
    // showing the dialog.
    DDX_Check(pDX, 33028, m_bDoNotPrompt);
}

/*
 * Asks for the name under which a cursor, an icon image or a media document enters the librarian.
 * The three dialogs share the name edit 5487 and the limit kMaxLibrarianNameChars, and the image
 * one adds a format list. Each class has its own static template and copies its members to and
 * from the controls in DoDataExchange. The format list has to be filled before the base class
 * starts the first exchange, which is why that dialog also overrides OnInitDialog.
 */
#include "librarian/dialogs/AddToLibrarianDialogs.h"

#include <QComboBox>

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

// The edit id 5487 is repeated as a plain number in the help list and in DoDataExchange, so the
// three places have to change together.
const DialogTemplate& AddCursorTemplate() {
    static const DialogTemplate tpl{
        1206,
        "Add a Cursor to the Librarian",
        290,
        118,
        {
            LText(5721, "IMAGE|addlib|1", 10, 10, 40, 40),
            LText(-1, "You are going to add the current Cursor to the Librarian.\nPlease specify a name for this Cursor:",
                  60, 10, 220, 20),
            LText(-1, "&Name:", 60, 38, 40, 9),
            EditText(5487, 100, 36, 180, 13, ES_AUTOHSCROLL),
            LText(5697, "$Learn more...", 60, 58, 100, 9),
            LText(5698, "HELP|Adding cursors to the Librarian|1064", 70, 70, 180, 9),
            DefPushButton(IDOK, " OK ", 158, 94, 60, 15),
            PushButton(IDCANCEL, "Cancel", 222, 94, 60, 15),
        }};
    return tpl;
}

// The format row makes this dialog 22 units taller than the cursor one, 140 against 118, and the
// buttons move down by the same amount, from 94 to 116.
const DialogTemplate& AddImageObjectTemplate() {
    static const DialogTemplate tpl{
        1501,
        "Add a New Image Object to the Librarian",
        290,
        140,
        {
            LText(5721, "IMAGE|addlib|1", 10, 10, 40, 40),
            LText(-1,
                  "You are going to add the current Icon Image to the Librarian as an Object. Specify a name and a "
                  "file format for this object:",
                  60, 10, 220, 20),
            LText(-1, "&Name:", 60, 38, 40, 9),
            EditText(5487, 100, 36, 180, 13, ES_AUTOHSCROLL),
            LText(-1, "&Format:", 60, 56, 40, 9),
            ComboBoxCtrl(5332, 100, 54, 180, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            LText(5697, "$Learn more...", 60, 76, 100, 9),
            LText(5698, "HELP|Adding image objects to the Librarian|1066", 70, 88, 180, 9),
            DefPushButton(IDOK, " OK ", 158, 116, 60, 15),
            PushButton(IDCANCEL, "Cancel", 222, 116, 60, 15),
        }};
    return tpl;
}

// Same geometry as the cursor template; the texts, the help topic and the dialog id differ.
const DialogTemplate& AddMediaFileTemplate() {
    static const DialogTemplate tpl{
        1209,
        "Add a Media File to the Librarian",
        290,
        118,
        {
            LText(5721, "IMAGE|addlib|1", 10, 10, 40, 40),
            LText(-1,
                  "You are going to add the Selected Media Document to the Librarian. Please specify a new name for "
                  "this document:",
                  60, 10, 220, 20),
            LText(-1, "&Name:", 60, 38, 40, 9),
            EditText(5487, 100, 36, 180, 13, ES_AUTOHSCROLL),
            LText(5697, "$Learn more...", 60, 58, 100, 9),
            LText(5698, "HELP|Adding media files to the Librarian|1073", 70, 70, 180, 9),
            DefPushButton(IDOK, " OK ", 158, 94, 60, 15),
            PushButton(IDCANCEL, "Cancel", 222, 94, 60, 15),
        }};
    return tpl;
}

}  // namespace

CDialAddCursorToLibrarian::CDialAddCursorToLibrarian(QWidget* parent) : CVtDialog(AddCursorTemplate(), parent) {
    // Control id and help id alternate, and the pair 0, 0 ends the list.
    static const uint32_t help[] = {5487, 1064, 0, 0};
    SetHelpIds(help);
}

void CDialAddCursorToLibrarian::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5487, m_strName);
    DDV_MaxChars(pDX, m_strName, kMaxLibrarianNameChars);
}

CDialAddImageObject::CDialAddImageObject(QWidget* parent) : CVtDialog(AddImageObjectTemplate(), parent) {
    static const uint32_t help[] = {5487, 1066, 5332, 1067, 0, 0};
    SetHelpIds(help);
}

bool CDialAddImageObject::OnInitDialog() {
    // Rows first, base class second: the base loads the members into the controls, and m_nFormat
    // can select a row only once the rows exist. With the default 0 the dialog opens on PNG.
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(5332)))
        list->addItems({QStringLiteral("Portable Network Graphic (PNG)"), QStringLiteral("JPEG 2000 (JP2)"),
                        QStringLiteral("Windows Bitmap (BMP)")});
    return CVtDialog::OnInitDialog();
}

void CDialAddImageObject::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5487, m_strName);
    DDV_MaxChars(pDX, m_strName, kMaxLibrarianNameChars);
    // The number is a position in the list filled by OnInitDialog, so 1 means JPEG 2000 and 2
    // means BMP. CDialAddNewImage orders its formats differently, with BMP at 0, so the two values
    // can't be exchanged.
    DDX_CBIndex(pDX, 5332, m_nFormat);
}

CDialAddMediaFile::CDialAddMediaFile(QWidget* parent) : CVtDialog(AddMediaFileTemplate(), parent) {
    static const uint32_t help[] = {5487, 1073, 0, 0};
    SetHelpIds(help);
}

void CDialAddMediaFile::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5487, m_strName);
    // Checked straight after the text exchange, so that a name over 120 characters is reported
    // against this edit.
    DDV_MaxChars(pDX, m_strName, kMaxLibrarianNameChars);
}

/*
 * Two small dialogs that ask for the name under which something goes into the Librarian: a whole
 * cursor, or a single image, which also needs a file format. Both use control 5487 for the name
 * and apply the same length limit. Name and format travel through DoDataExchange in both
 * directions, so values set before the dialog opens appear in it.
 */
#include "editor/DialAddToLibrarian.h"

#include <QComboBox>

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

const DialogTemplate& AddCursorTemplate() {
    static const DialogTemplate tpl{
        1206,
        "Add a Cursor to the Librarian",
        250,
        84,
        {
            LText(-1, "You are going to add the current Cursor to the Librarian.\nPlease specify a name for this Cursor:",
                  10, 8, 230, 20),
            LText(-1, "&Name:", 10, 36, 30, 9),
            EditText(5487, 42, 34, 198, 12),
            DefPushButton(IDOK, " OK ", 106, 62, 64, 15),
            PushButton(IDCANCEL, "Cancel", 176, 62, 64, 15),
        }};
    return tpl;
}

const DialogTemplate& AddImageObjectTemplate() {
    static const DialogTemplate tpl{
        1501,
        "Add a New Image Object to the Librarian",
        250,
        104,
        {
            LText(-1,
                  "You are going to add the current Icon Image to the Librarian as an Object. Specify a name and a "
                  "file format for this object:",
                  10, 8, 230, 20),
            LText(-1, "&Name:", 10, 36, 30, 9),
            EditText(5487, 42, 34, 198, 12),
            LText(-1, "&Format:", 10, 56, 30, 9),
            ComboBoxCtrl(5332, 42, 54, 198, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            DefPushButton(IDOK, " OK ", 106, 82, 64, 15),
            PushButton(IDCANCEL, "Cancel", 176, 82, 64, 15),
        }};
    return tpl;
}

}  // namespace

CDialAddCursorToLibrarian::CDialAddCursorToLibrarian(QWidget* parent) : CVtDialog(AddCursorTemplate(), parent) {
    // Pairs of control ID and help context ID, closed by a pair of zeros. The array is static, so
    // it outlives the constructor.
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
    // The row order is the meaning of m_nFormat: 0 PNG, 1 JPEG 2000, 2 BMP. The combo box has no
    // CBS_SORT, which would reorder the rows. They are added before the base class runs, so that
    // they exist when an exchange selects one.
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(5332)))
        list->addItems({QStringLiteral("Portable Network Graphic (PNG)"), QStringLiteral("JPEG 2000 (JP2)"),
                        QStringLiteral("Windows Bitmap (BMP)")});
    return CVtDialog::OnInitDialog();
}

void CDialAddImageObject::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5487, m_strName);
    DDV_MaxChars(pDX, m_strName, kMaxLibrarianNameChars);
    DDX_CBIndex(pDX, 5332, m_nFormat);
}

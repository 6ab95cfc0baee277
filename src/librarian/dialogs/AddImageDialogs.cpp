/*
 * Asks for the name of an image that goes into the librarian, in one dialog with a name alone and
 * in another with a name and a file format. Each class passes a static template to the base and
 * moves its answers between controls and public members in DoDataExchange. The caller sets those
 * members before the dialog runs and reads them after it ends. The first dialog has a third way
 * out besides OK and Cancel, which its OnCommand handles.
 */
#include "librarian/dialogs/AddImageDialogs.h"

#include <QComboBox>

#include "ui/DataExchange.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

constexpr int kIdName = 5487, kIdFormat = 5332;
constexpr int kMaxNameChars = 120;

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid for later dialogs.
const DialogTemplate& AddImageTemplate() {
    static const DialogTemplate tpl{
        1208,
        "Add Image to the Librarian",
        290,
        124,
        {
            LText(5721, "IMAGE|addlib|1", 10, 10, 40, 40),
            LText(5696,
                  "You are going to add the current Image to the Librarian. Please specify a new name for this "
                  "image:",
                  60, 10, 220, 20),
            LText(-1, "&Name:", 60, 38, 40, 9),
            EditText(kIdName, 100, 36, 180, 13, ES_AUTOHSCROLL),
            LText(5697, "$Learn more...", 60, 58, 100, 9),
            LText(5698, "HELP|Adding images to the Librarian|1064", 70, 70, 180, 9),
            PushButton(kIdConvertTo, "&Convert to...", 10, 100, 70, 15),
            DefPushButton(IDOK, " OK ", 158, 100, 60, 15),
            PushButton(IDCANCEL, "Cancel", 222, 100, 60, 15),
        }};
    return tpl;
}

const DialogTemplate& AddNewImageTemplate() {
    static const DialogTemplate tpl{
        1207,
        "Add a New Image to the Librarian",
        290,
        140,
        {
            LText(5721, "IMAGE|addlib|1", 10, 10, 40, 40),
            LText(5696,
                  "You are going to add the current Image to the Librarian. Please specify a name and a file format "
                  "for this image:",
                  60, 10, 220, 20),
            LText(-1, "&Name:", 60, 38, 40, 9),
            EditText(kIdName, 100, 36, 180, 13, ES_AUTOHSCROLL),
            LText(-1, "&Format:", 60, 56, 40, 9),
            ComboBoxCtrl(kIdFormat, 100, 54, 180, 80, CBS_DROPDOWNLIST | WS_VSCROLL),
            LText(5697, "$Learn more...", 60, 76, 100, 9),
            LText(5698, "HELP|Adding images to the Librarian|1066", 70, 88, 180, 9),
            DefPushButton(IDOK, " OK ", 158, 116, 60, 15),
            PushButton(IDCANCEL, "Cancel", 222, 116, 60, 15),
        }};
    return tpl;
}

}  // namespace

CDialAddImageToLibrarian::CDialAddImageToLibrarian(QWidget* parent) : CVtDialog(AddImageTemplate(), parent) {
    // Pairs of control id and help id, closed by 0, 0. A control added to the template needs its
    // own pair here.
    static const uint32_t help[] = {5487, 1064, 5176, 1065, 0, 0};
    SetHelpIds(help);
}

void CDialAddImageToLibrarian::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kIdName, m_strName);
    // The length check follows the exchange of the same control, because in the MFC scheme a
    // failed check returns to the control exchanged last.
    DDV_MaxChars(pDX, m_strName, kMaxNameChars);
}

void CDialAddImageToLibrarian::OnCommand(int id, int code, QWidget* control) {
    if (id == kIdConvertTo && code == BN_CLICKED) {
        // The button's own id becomes the result of the dialog, which lets the caller tell this
        // exit from IDOK and IDCANCEL. The base handler is skipped for this click.
        EndDialog(kIdConvertTo);
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

CDialAddNewImage::CDialAddNewImage(QWidget* parent) : CVtDialog(AddNewImageTemplate(), parent) {
    static const uint32_t help[] = {5487, 1066, 5332, 1067, 0, 0};
    SetHelpIds(help);
}

// The exchange runs for loading and again for saving, so the count test keeps the five format rows
// from being added twice.
void CDialAddNewImage::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // The format list comes with the dialog, filled before the first exchange selects a row.
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kIdFormat)); combo && combo->count() == 0)
        combo->addItems({QStringLiteral("Windows Bitmap (BMP)"), QStringLiteral("JPEG Compressed (JPG)"),
                         QStringLiteral("Portable Network Graphic (PNG)"), QStringLiteral("CompuServe GIF (GIF)"),
                         QStringLiteral("JPEG 2000 (JP2)")});
    DDX_Text(pDX, kIdName, m_strName);
    DDV_MaxChars(pDX, m_strName, kMaxNameChars);
    // The member holds the row number, not a format code: picking PNG, the third row, gives 2.
    // Inserting or reordering rows changes what callers receive.
    DDX_CBIndex(pDX, kIdFormat, m_nFormat);
}

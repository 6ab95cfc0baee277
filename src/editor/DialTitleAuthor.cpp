/*
 * Edits the title and author texts of an animated cursor. The caller fills the two strings before
 * opening and reads them back after OK; the exchange moves them and limits both to
 * kAniInfoMaxChars.
 */
#include "editor/DialTitleAuthor.h"

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

const DialogTemplate& TitleAuthorTemplate() {
    static const DialogTemplate tpl{
        1511,
        "Animated Cursor - Title & Author Information/d:2",
        280,
        110,
        {
            LText(-1, "Animated cursors can contain additional information about the cursor and the author:", 12, 10,
                  256, 18),
            LText(-1, "&Title:", 12, 36, 40, 9),
            EditText(5291, 56, 34, 212, 12, ES_AUTOHSCROLL | WS_GROUP),
            LText(-1, "&Author:", 12, 56, 40, 9),
            EditText(5292, 56, 54, 212, 12, ES_AUTOHSCROLL),
            DefPushButton(IDOK, "&Ok", 136, 86, 64, 15, WS_GROUP),
            PushButton(IDCANCEL, "&Cancel", 204, 86, 64, 15),
        }};
    return tpl;
}

}  // namespace

CDialTitleAuthor::CDialTitleAuthor(QWidget* parent) : CVtDialog(TitleAuthorTemplate(), parent) {}

void CDialTitleAuthor::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5291, m_strTitle);
    // Follows the exchange of the same field directly, so that a text that is too long is reported
    // against that field. Keep these pairs together when adding another.
    DDV_MaxChars(pDX, m_strTitle, kAniInfoMaxChars);
    DDX_Text(pDX, 5292, m_strAuthor);
    DDV_MaxChars(pDX, m_strAuthor, kAniInfoMaxChars);
}

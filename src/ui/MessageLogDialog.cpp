/*
 * Offers the collected messages once an operation is over and shows them in a multi-line edit.
 * OfferMessageLog asks first, then runs the dialog, which reads the log itself while it loads its
 * controls. The log must therefore stay filled until DoModal has returned.
 */
#include "ui/MessageLogDialog.h"

#include "ui/MessageBox.h"
#include "ui/UiFonts.h"
#include "ui/WinStyles.h"
#include "util/MessageLog.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTextCursor>

using namespace orv::ui;

namespace {

const DialogTemplate& MessageLogTemplate() {
    static const DialogTemplate tpl{
        1383,
        "Error/Warning Messages",
        360,
        220,
        {
            EditText(5304, 7, 7, 346, 180, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL),
            DefPushButton(IDCANCEL, " Close ", 293, 196, 60, 15),
        }};
    return tpl;
}

}  // namespace

CMessageLogDialog::CMessageLogDialog() : CVtDialog(MessageLogTemplate(), nullptr) {}

void CMessageLogDialog::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) return;
    auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(5304));
    if (!edit) return;
    // Each line is added at the end of the text, followed by a line break.
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    for (const std::string& line : GetMessageLogLines()) cursor.insertText(QString::fromStdString(line) + u'\n');
}

bool CMessageLogDialog::OnInitDialog() {
    CVtDialog::OnInitDialog();
    if (QWidget* edit = GetDlgItem(5304)) {
        // Courier New where it is installed, else the system's fixed-pitch font: columns in the
        // messages must line up.
        QFont font(QStringLiteral("Courier New"));
        // QFontInfo describes the font actually matched, not the one asked for, so a proportional
        // substitute for a missing Courier New is noticed here.
        if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // Size and weight come after the choice, since the assignment above replaces the whole
        // font.
        font.setPixelSize(PointsToPixelsY(8));
        font.setWeight(QFont::Normal);
        edit->setFont(font);
    }
    return true;
}

void OfferMessageLog(uint32_t questionId) {
    if (IsMessageLogEmpty()) return;
    if (AppMessageBoxId(questionId ? questionId : 55785, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        CMessageLogDialog dlg;
        dlg.DoModal();
    }
    // Emptied after No as well, so that the next offer does not bring up messages of an earlier
    // operation.
    ClearMessageLog();
}

/*
 * Lays out and paints message dialogs whose height follows their text. The loading pass of
 * DoDataExchange splits off the title, measures both parts, fixes the dialog's size and moves the
 * buttons. It also leaves m_nTitleHeight for TextRect, which OnEraseBkgnd uses to paint. Measuring
 * and painting must keep the same fonts, margins and word wrap, or the text no longer fits its
 * area.
 */
#include "ui/MessageDialogs.h"

#include "ui/DrawUtil.h"
#include "ui/MessageBox.h"
#include "ui/ScreenInfo.h"
#include "ui/WinStyles.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

using namespace orv::ui;

namespace {

const DialogTemplate& OkTemplate() {
    static const DialogTemplate tpl{1300, "", 320, 70, {DefPushButton(IDOK, "OK", 250, 50, 60, 14)}};
    return tpl;
}

const DialogTemplate& YesNoTemplate() {
    static const DialogTemplate tpl{
        1301, "", 320, 70, {DefPushButton(IDOK, "&Yes", 186, 50, 60, 14), PushButton(IDCANCEL, "&No", 250, 50, 60, 14)}};
    return tpl;
}

// A point is 1/72 inch, and the division drops the fraction: at 96 dpi 15 points give 20 pixels
// and 5 points give 6.
int PointsY(int points) { return points * g_nScreenDpiY / 72; }

}  // namespace

CVtOkMessageDialog::CVtOkMessageDialog(QWidget* parent) : CVtMessageDialogBase(OkTemplate(), parent) {}

CVtYesNoMessageDialog::CVtYesNoMessageDialog(QWidget* parent) : CVtMessageDialogBase(YesNoTemplate(), parent) {}

QRect CVtMessageDialogBase::TitleRect() const {
    return rect().adjusted(90, 15, -20, 0);
}

QRect CVtMessageDialogBase::TextRect() const {
    // At 96 dpi a title 16 high puts the text at 15 + 16 + 20 = 51; without a title it starts at
    // 15 + 0 + 6 = 21.
    const int gap = m_strTitle.isEmpty() ? PointsY(5) : PointsY(15);
    return rect().adjusted(90, 15 + m_nTitleHeight + gap, -20, 0);
}

void CVtMessageDialogBase::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) return;
    setWindowTitle(AppTitle());
    // "title|text"; the buttons "OK"/"&Yes" (1) and "&No" (2) end with IDOK and IDCANCEL.
    // Split once: a reload must not split the text again at a later '|' of its own.
    const qsizetype bar = m_bTitleSplit ? -1 : m_strText.indexOf(u'|');
    m_bTitleSplit = true;
    // "Save|a|b" gives the title "Save" and the text "a|b", which the next load leaves whole.
    if (bar >= 0) {
        m_strTitle = m_strText.left(bar);
        m_strText = m_strText.mid(bar + 1);
    }
    // The size both templates state; a change there must be made here too.
    const QRect templateRect = MapDialogRect(QRect(0, 0, 320, 70));
    // 110 is the left margin of 90 and the right one of 20 in TitleRect and TextRect.
    const int width = templateRect.width() - 110;
    const int flags = Qt::TextWordWrap;
    const int textHeight = QFontMetrics(GetUiFont(UiFont::Dialog)).boundingRect(QRect(0, 0, width, 10000), flags, m_strText).height();
    m_nTitleHeight = m_strTitle.isEmpty()
                         ? 0
                         : QFontMetrics(GetUiFont(UiFont::DialogBold))
                               .boundingRect(QRect(0, 0, width, 10000), flags, m_strTitle)
                               .height();
    const int grow = textHeight - PointsY(30) + (m_strTitle.isEmpty() ? PointsY(5) : PointsY(15));
    // A short text gives a negative growth, held at 0 so that the dialog never gets lower than its
    // template.
    const int height = templateRect.height() + std::max(0, grow);
    setFixedSize(templateRect.width(), height);
    const bool large = IsLargeFontScreen();
    int top = height - (large ? 44 : 34);
    // Makes the position odd: 116 and 117 both become 115.
    top = top / 2 * 2 - 1;
    for (int id : {IDOK, IDCANCEL}) {
        // The dialog with OK alone has no IDCANCEL button.
        if (QWidget* button = GetDlgItem(id)) {
            const QRect g = button->geometry();
            button->setGeometry(g.x(), top, g.width(), large ? 40 : 32);
        }
    }
}

void CVtMessageDialogBase::OnEraseBkgnd(QPainter& p) {
    CVtDialog::OnEraseBkgnd(p);
    const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
    if (!m_strTitle.isEmpty()) {
        p.setFont(GetUiFont(UiFont::DialogBold));
        p.setPen(Qt::black);
        p.drawText(TitleRect(), flags, m_strTitle);
    }
    p.setFont(GetUiFont(UiFont::Dialog));
    p.setPen(Qt::black);
    p.drawText(TextRect(), flags, m_strText);
}

/*
 * Runs a modal welcome dialog that shows one tip from a wrapping list beside help buttons and web
 * links. NextTip advances the saved position and leaves the text in one shared string, from which
 * the tip box is painted through an event filter, so a change of tip must be followed by an update
 * of the box. The check box travels through the data exchange into m_bDoNotShow, and the two entry
 * functions convert between that member and the opposite setting, ShowWelcome, around DoModal.
 */
#include "notices/WelcomeDialog.h"

#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "settings/Language.h"
#include "notices/SplashWindow.h"
#include "ui/UiFonts.h"
#include "ui/WinStyles.h"

#include <QEvent>
#include <QPainter>

#include <list>
#include <string>

using namespace orv::ui;

namespace {

// Empty until the first NextTip; the text outlives the dialog that set it.
QString& TipText() {
    static QString text;
    return text;
}

// A link to a page of the maker's site ("URL|text|address"); the texts live as long as the
// template that points at them.
const char* Link(const char* text, const char* path) {
    // A list leaves its elements in place when it grows, so the pointers handed out earlier stay
    // valid. A vector could move the strings and break them.
    static std::list<std::string> texts;
    texts.push_back(std::string("URL|") + text + "|" + MakerSitePage(path).toStdString());
    return texts.back().c_str();
}

const DialogTemplate& WelcomeTemplate() {
    // Built once, on the first call, so each Link text is also added only once.
    static const DialogTemplate tpl{
        1392,
        "Welcome to Orvanet/d:1",
        330,
        250,
        {
            LText(5721, "IMAGE|info|1", 7, 7, 32, 32),
            LText(-1, "}Welcome to Vantrel Orvanet", 48, 10, 270, 15),
            PushButton(5756, "", 48, 30, 272, 78, BS_OWNERDRAW),
            PushButton(5731, "&Next Tip  >>", 250, 112, 70, 14),
            LText(-1, "$Help", 48, 130, 120, 10),
            PushButton(5541, "&Contents && Index...", 48, 143, 120, 14),
            PushButton(5539, "&Introduction...", 48, 158, 120, 14),
            PushButton(5651, "&Getting Started...", 48, 173, 120, 14),
            PushButton(5540, "&How-To Procedures...", 48, 188, 120, 14),
            LText(-1, "$More resources on Internet...", 180, 130, 140, 10),
            LText(5805, Link("Latest Vantrel Tutorials", "/orvanet/tutorials/index.html"), 186, 145, 134, 10),
            LText(5806, Link("Frequently Asked Questions", "/support/index.html"), 186, 159, 134, 10),
            LText(5807, Link("Download Object Packs", "/objects"), 186, 173, 134, 10),
            LText(5808, Link("Vantrel Website Homepage", "/index.html"), 186, 187, 134, 10),
            AutoCheckBox(33028, "&Do not display at startup", 48, 208, 160, 10, WS_GROUP),
            DefPushButton(IDOK, "&Close", 256, 228, 64, 15),
        }};
    return tpl;
}

// Pairs of a control id and its help id, ended by a pair of zeros.
constexpr uint32_t kWelcomeHelp[] = {5756, 1176, 5731, 1179, 5539, 1177, 5541, 1178, 33028, 1181, 0, 0};

}  // namespace

uint32_t TipStringId(int index) {
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 62, which is id 59253.
    const int i = ((index % kTipCount) + kTipCount) % kTipCount;
    // 59261..59263, then 59254..59260, then 59201..59253.
    if (i < 3) return 59261u + static_cast<uint32_t>(i);
    if (i < 10) return 59254u + static_cast<uint32_t>(i - 3);
    // Subtracting the start of each run makes it begin at its own first id: position 3 gives
    // 59254, position 10 gives 59201.
    return 59201u + static_cast<uint32_t>(i - 10);
}

void NextTip() {
    // A stored position outside the list wraps into it.
    const int index = ((g_settings.IndexOfTheTip % kTipCount) + kTipCount) % kTipCount;
    TipText() = AppText(TipStringId(index));
    // The stored position is that of the next tip, not the one on show; after 62 it returns to 0.
    g_settings.IndexOfTheTip = (index + 1) % kTipCount;
}

const QString& CurrentTipText() { return TipText(); }

CDialWelcome::CDialWelcome(QWidget* parent) : CVtDialog(WelcomeTemplate(), parent) {
    SetHelpIds(kWelcomeHelp);
    ExcludeCtrl(5756);  // drawn here
}

bool CDialWelcome::OnInitDialog() {
    CVtDialog::OnInitDialog();
    // Each opening uses up one tip, and the text is ready before the box is first painted.
    NextTip();
    if (QWidget* box = GetDlgItem(5756)) {
        // This filter brings the box's paint events to DrawTipBox. Without focus, the Tab key does
        // not stop on a button that serves only as a drawing surface.
        box->installEventFilter(this);
        box->setFocusPolicy(Qt::NoFocus);
    }
    return true;
}

void CDialWelcome::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Check(pDX, 33028, m_bDoNotShow);
}

void CDialWelcome::OnCancel() {
    // The check box counts however the box is closed (Esc, the close box).
    UpdateData(true);
    CVtDialog::OnCancel();
}

void CDialWelcome::OnCommand(int id, int code, QWidget* control) {
    if (code == BN_CLICKED) {
        switch (id) {
        case 5731:
            NextTip();
            // NextTip changes only the shared string; the box shows the new text once it is
            // repainted.
            if (QWidget* box = GetDlgItem(5756)) box->update();
            return;
        case 5541: WinHelp(0, 0); return;
        case 5539: WinHelp(0, 999); return;
        case 5651: WinHelp(0, 997); return;
        case 5540: WinHelp(0, 998); return;
        default: break;
        }
    }
    CVtDialog::OnCommand(id, code, control);
}

// Must run inside the box's own paint event, since Qt allows painting on a widget only there.
void CDialWelcome::DrawTipBox(QWidget* box) {
    QPainter p(box);
    const QRect r = box->rect();
    p.fillRect(r, Qt::white);
    p.setFont(GetUiFont(UiFont::HeadingVista));
    p.setPen(QColor(19, 112, 171));
    p.drawText(r.adjusted(5, 5, -5, -5), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, AppText(55843));
    p.setFont(GetUiFont(UiFont::Dialog));
    p.setPen(QColor(80, 80, 80));
    // The body starts 40 pixels down, under the heading, and keeps 5 free at the bottom: a box 120
    // high leaves 75 for the text.
    p.drawText(QRect(r.left() + 5, r.top() + 40, r.width() - 10, r.height() - 45),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, TipText());
}

bool CDialWelcome::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == GetDlgItem(5756)) {
        DrawTipBox(static_cast<QWidget*>(watched));
        // True ends the paint event here, so the button does not draw its own face over the tip.
        return true;
    }
    return CVtDialog::eventFilter(watched, event);
}

void ShowWelcomeAtStartup(QWidget* parent) {
    if (!g_settings.ShowWelcome) return;
    // The splash stays on top of other windows and could cover the dialog.
    CloseSplashWindow();
    CDialWelcome dlg(parent);
    dlg.m_bDoNotShow = 0;
    dlg.DoModal();
    // Stored whatever DoModal returns, so the choice does not depend on which way the dialog was
    // closed.
    g_settings.ShowWelcome = dlg.m_bDoNotShow ? 0 : 1;
}

void OnHelpWelcome(QWidget* parent) {
    CDialWelcome dlg(parent);
    dlg.m_bDoNotShow = g_settings.ShowWelcome ? 0 : 1;
    dlg.DoModal();
    g_settings.ShowWelcome = dlg.m_bDoNotShow ? 0 : 1;
    if (parent) parent->update();
}

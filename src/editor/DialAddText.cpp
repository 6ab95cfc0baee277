/*
 * Collects a line of text with its font settings and shows it live in a preview box. The controls
 * are read in two ways: DoDataExchange moves checked values into the members, while
 * BuildPreviewFont reads the controls directly after a change, so half-typed input is shown
 * without range checks. The preview gets its font from AddTextFont and a copy of the text, and
 * paints both in its WindowProc. No preview is built until OnInitDialog has chosen a face and set
 * m_bInitialized.
 */
#include "editor/DialAddText.h"

#include <QEvent>

#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

#include "ui/DrawUtil.h"
#include "ui/ScreenInfo.h"
#include "ui/VtEditCtrls.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
constexpr int kAddTextEdit = 6022, kAddTextFontList = 5532, kAddTextSizeEdit = 5734, kAddTextSizeSpin = 5679;
constexpr int kAddTextBold = 5351, kAddTextItalic = 5417, kAddTextPreviewBox = 5022;
constexpr int kAddTextMaxChars = 126;

const DialogTemplate& AddTextTemplate() {
    static const DialogTemplate tpl{
        1286,
        "Add text/d:2",
        262,
        166,
        {
            LText(5960, "Text to add:", 7, 8, 100, 8),
            EditText(kAddTextEdit, 7, 19, 248, 16, ES_AUTOHSCROLL),
            LText(5961, "Font :", 7, 42, 40, 8),
            ComboBoxCtrl(kAddTextFontList, 7, 52, 130, 120, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL),
            LText(5962, "Size :", 145, 42, 40, 8),
            EditText(kAddTextSizeEdit, 145, 52, 40, 12, ES_NUMBER),
            UpDown(kAddTextSizeSpin, 185, 52, 10, 12, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS),
            AutoCheckBox(kAddTextBold, "&Bold", 200, 46, 55, 10),
            AutoCheckBox(kAddTextItalic, "&Italic", 200, 58, 55, 10),
            LText(5963, "$Preview:", 7, 74, 100, 10),
            PushButton(kAddTextPreviewBox, "", 7, 86, 248, 52, BS_OWNERDRAW | WS_DISABLED),
            DefPushButton(IDOK, " OK ", 149, 146, 50, 14),
            PushButton(IDCANCEL, "Cancel", 205, 146, 50, 14),
        }};
    return tpl;
}
}  // namespace

QFont AddTextFont(const QString& face, int points, bool bold, bool italic, int scale) {
    QFont font(face.isEmpty() ? QStringLiteral("MS Sans Serif") : face);
    // Points to pixels, rounded to nearest by adding half of 72: 8 points at 96 dpi and scale 1
    // give (768 + 36) / 72 = 11. The maximum keeps the size valid for Qt, which needs more than 0.
    // The upper limit of 128 points is applied by BuildPreviewFont, not here.
    font.setPixelSize(std::max(1, (points * scale * g_nScreenDpiY + 36) / 72));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    // Without antialiasing the glyph edges are not blended with the background.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

bool CAddTextPreview::WindowProc(QEvent* event) {
    if (event->type() != QEvent::Paint) return false;
    QWidget* w = GetWnd();
    QPainter p(w);
    QRect r = w->rect().adjusted(4, 4, -4, -4);
    FillRectColor(p, r, 0xFFFFFF);
    DrawDoubleFrame(p, r);
    r.adjust(6, 6, -6, -6);
    p.setFont(m_font);
    p.setPen(Qt::black);
    // The two insets leave 10 pixels on each side. Text wider than the rest is centred and cut at
    // both ends by this clip.
    p.setClipRect(r);
    // No mnemonic processing: an "&" is drawn as it stands.
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, m_strText);
    return true;
}

CDialAddText::CDialAddText(QWidget* parent) : CVtDialog(AddTextTemplate(), parent) {}

bool CDialAddText::OnInitDialog() {
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(kAddTextFontList))) {
        QStringList families = QFontDatabase::families();
        families.sort(Qt::CaseInsensitive);
        list->addItems(families);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kAddTextEdit))) {
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSizeF(12.5);
        edit->setFont(font);
        edit->setMaxLength(kAddTextMaxChars);
    }
    const bool focus = CVtDialog::OnInitDialog();
    if (auto* spin = qobject_cast<CVtSpinCtrl*>(GetCtrlObject(kAddTextSizeSpin))) spin->SetRange(1, 512);
    // The stored face: a case-insensitive prefix search from the second entry, wrapping. A face
    // this system lacks (the stored default is one) gives way to the system's own face, or the
    // first one listed, so that OK has a face to draw with.
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(kAddTextFontList))) {
        // Returns a row or -1; an empty face matches nothing. With three rows the order is 1, 2,
        // 0.
        const auto find = [list](const QString& face) {
            const int n = list->count();
            for (int k = 1; k <= n && !face.isEmpty(); ++k)
                if (list->itemText(k % n).startsWith(face, Qt::CaseInsensitive)) return k % n;
            return -1;
        };
        int face = find(m_strFaceName);
        if (face < 0) face = find(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        if (face < 0 && list->count() > 0) face = 0;
        // With no families at all, face is still -1: the box shows no choice, m_strFaceName is
        // stored empty and AddTextFont uses its default face.
        list->setCurrentIndex(face);
    }
    // From here on OnCommand can rebuild the preview. Changes raised earlier, while the controls
    // were being filled, are ignored, so the first build is the explicit call below.
    m_bInitialized = true;
    BuildPreviewFont();
    return focus;
}

void CDialAddText::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // Ties m_preview to the button; BuildPreviewFont needs this window to ask for a repaint.
    DDX_Control(pDX, kAddTextPreviewBox, m_preview);
    DDX_Text(pDX, kAddTextEdit, m_strText);
    DDV_MaxChars(pDX, m_strText, kAddTextMaxChars);
    DDX_Text(pDX, kAddTextSizeEdit, m_nSize);
    DDV_MinMaxInt(pDX, m_nSize, 1, 512);
    DDX_Check(pDX, kAddTextBold, m_bBold);
    DDX_Check(pDX, kAddTextItalic, m_bItalic);
    // The face goes one way only here; selecting the stored face is left to OnInitDialog, which
    // has fallbacks for a missing one.
    if (pDX->m_bSaveAndValidate) {
        auto* list = qobject_cast<QComboBox*>(GetDlgItem(kAddTextFontList));
        m_strFaceName = list && list->currentIndex() >= 0 ? list->currentText() : QString();
    }
}

void CDialAddText::BuildPreviewFont() {
    if (!m_bInitialized) return;
    auto* list = qobject_cast<QComboBox*>(GetDlgItem(kAddTextFontList));
    const QString face = list && list->currentIndex() >= 0 ? list->currentText() : QString();
    // Empty or unreadable text converts to 0 and is shown as 1. A size of 300 is previewed as 128,
    // though DoDataExchange accepts and stores it, up to 512.
    const int size = std::clamp(GetDlgItemText(kAddTextSizeEdit).trimmed().toInt(), 1, 128);
    m_preview.m_font = AddTextFont(face, size, IsDlgButtonChecked(kAddTextBold), IsDlgButtonChecked(kAddTextItalic));
    m_preview.m_strText = GetDlgItemText(kAddTextEdit);
    if (QWidget* w = m_preview.GetWnd()) w->update();
}

void CDialAddText::OnCommand(int id, int code, QWidget* control) {
    if ((code == BN_CLICKED && (id == kAddTextBold || id == kAddTextItalic)) ||
        (code == CBN_SELCHANGE && id == kAddTextFontList) || (code == EN_CHANGE && (id == kAddTextSizeEdit || id == kAddTextEdit))) {
        BuildPreviewFont();
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

/*
 * Maps dialog children to toolkit objects in two steps. ClassifyControl picks a kind from the Qt
 * class, the style bits and, for labels, marker words in the text; CreateControlObject builds the
 * object for a kind, attaches it and adjusts the child's geometry or text. Label texts double as
 * parameters, with fields separated by "|", and are read before the shown text replaces them.
 * ApplyFontPrefix works separately on any widget's text.
 */
#include "ui/CtrlFactory.h"

#include "ui/DialogTemplate.h"
#include "ui/ScreenInfo.h"
#include "ui/TextMarkup.h"
#include "ui/UpDownControl.h"
#include "ui/VtButtons.h"
#include "ui/VtEditCtrls.h"
#include "ui/VtPicture.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTextEdit>

namespace orv::ui {

namespace {

// BS_OWNERDRAW is a button type of several bits (0xB), so all of them must match. A plain bit test
// would also catch a default push button, whose type is 1.
bool IsOwnerDrawn(uint32_t style) { return (style & BS_OWNERDRAW) == BS_OWNERDRAW; }

// The text markers are tested before the style, so a marked label is converted whatever its
// alignment. "IMAGE|" must be in capitals, while the other markers ignore case.
CtrlKind ClassifyStatic(const QWidget* child, uint32_t style) {
    const QString text = WindowText(child).left(254);
    if (text.startsWith(QStringLiteral("URL|"), Qt::CaseInsensitive) ||
        text.startsWith(QStringLiteral("HELP|"), Qt::CaseInsensitive))
        return CtrlKind::Url;
    if (text.startsWith(QStringLiteral("IMAGE|"))) return CtrlKind::Picture;
    if (text.compare(QStringLiteral("VTPROGRESS"), Qt::CaseInsensitive) == 0) return CtrlKind::Progress;
    // The whole low word is compared, not just the type bits: a centred label that also has
    // SS_NOPREFIX gives 0x81 and is left alone.
    const uint32_t low = style & 0xFFFF;
    if (low == SS_LEFT || low == SS_CENTER || low == SS_RIGHT) return CtrlKind::Static;
    return CtrlKind::None;
}

}  // namespace

CtrlKind ClassifyControl(const QWidget* child) {
    if (!child) return CtrlKind::None;
    const uint32_t style = CtrlStyle(child);
    // For example, BS_MULTILINE alone (0x2000) gives None, but a multi-line default button
    // (0x2001) becomes a Button.
    if (qobject_cast<const QPushButton*>(child)) {
        if (IsOwnerDrawn(style)) return CtrlKind::None;
        // A push button with another low-word style bit (multi-line, icon, ...) keeps its
        // standard look; a default push button always becomes a toolkit button.
        if ((style & 0xFFFF) == 0 || (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return CtrlKind::Button;
        return CtrlKind::None;
    }
    if (qobject_cast<const QRadioButton*>(child)) return IsOwnerDrawn(style) ? CtrlKind::None : CtrlKind::Radio;
    if (auto* box = qobject_cast<const QCheckBox*>(child))
        return (IsOwnerDrawn(style) || box->isTristate()) ? CtrlKind::None : CtrlKind::Check;
    if (qobject_cast<const QGroupBox*>(child)) return IsOwnerDrawn(style) ? CtrlKind::None : CtrlKind::Group;
    if (qobject_cast<const QSlider*>(child)) return IsOwnerDrawn(style) ? CtrlKind::None : CtrlKind::Slider;
    if (qobject_cast<const UpDownControl*>(child)) return IsOwnerDrawn(style) ? CtrlKind::None : CtrlKind::Spin;
    if (qobject_cast<const QLabel*>(child)) return ClassifyStatic(child, style);
    if (qobject_cast<const QLineEdit*>(child) || qobject_cast<const QPlainTextEdit*>(child) ||
        qobject_cast<const QTextEdit*>(child))
        return CtrlKind::Edit;
    if (qobject_cast<const QComboBox*>(child)) return CtrlKind::ComboBox;
    if (qobject_cast<const QListWidget*>(child)) return CtrlKind::ListBox;
    return CtrlKind::None;
}

// Skips spaces, takes one optional sign and stops at the first other character: "12px" gives 12
// and "abc" gives 0. Large numbers are limited, so "-3000000000" gives -2147483647.
int LeadingInt(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Stops before a long run of digits could overflow the 64-bit value.
        if (value > 0x7FFFFFFF) break;
    }
    value = std::min<long long>(value, 0x7FFFFFFF);
    return static_cast<int>(negative ? -value : value);
}

// A text without a known prefix is left as it is. With one, only the first 509 characters are
// kept, the prefix counted among them.
bool ApplyFontPrefix(QWidget* widget) {
    const QString text = WindowText(widget).left(509);
    if (text.isEmpty()) return false;
    const UiFont font = FontForPrefix(text[0]);
    if (font == UiFont::None) return false;
    SetTemplateShownText(widget, text.mid(1));
    SetWidgetUiFont(widget, font);
    return true;
}

CVtWnd* CreateControlObject(QWidget* child, int id, CtrlKind kind, const CtrlFactoryOptions& options,
                            int* separatorTop) {
    // 0xFFFF is -1 cut to 16 bits, so both stand for a control without an id of its own.
    if (!child || id == -1 || id == 0xFFFF || kind == CtrlKind::None) return nullptr;
    const bool large = IsLargeFontScreen();
    QWidget* host = options.host ? options.host : child->parentWidget();
    const int clientBottom = host ? host->height() : 0;
    CVtWnd* object = nullptr;
    switch (kind) {
    case CtrlKind::Button: {
        object = new CVtButton;
        object->SubclassWindow(child);
        const QRect g = child->geometry();
        QRect moved(g.x() + (options.sheet ? 0 : 3), g.y(), g.width() - 4, large ? 30 : 23);
        // Buttons near the bottom edge are lined up in one row. With normal fonts, no footer and a
        // client height of 240, a button at (10, 200) and 75 wide lies below 240 - 50 = 190, so it
        // goes to (13, 206) and becomes 71 by 23. Pages and sheets keep the old top.
        if (!options.page && !options.sheet && g.y() > clientBottom - (large ? 70 : 50)) {
            const int fromBottom = options.footerMode != 0 ? (large ? 41 : 32) : (large ? 45 : 34);
            moved.moveTop(clientBottom - fromBottom);
        }
        child->setGeometry(moved);
        break;
    }
    case CtrlKind::Radio: object = new CVtRadioButton; object->SubclassWindow(child); break;
    case CtrlKind::Check: object = new CVtCheckButton; object->SubclassWindow(child); break;
    case CtrlKind::Group:
        object = new CVtRectButton;
        object->SubclassWindow(child);
        // When several separators pass through here with the same pointer, the last one sets the
        // value.
        if (!options.page && separatorTop && (id == 9997 || id == 9998 || id == 9999))
            *separatorTop = child->geometry().y();
        break;
    case CtrlKind::Static: {
        auto* statik = new CVtStatic;
        statik->SubclassWindow(child);
        if (WindowText(child).contains(QStringLiteral("<pathname>"))) statik->m_bPathEllipsis = true;
        object = statik;
        break;
    }
    case CtrlKind::Progress: {
        auto* progress = new CVtProgress;
        progress->SubclassWindow(child);
        const QRect g = child->geometry();
        child->setGeometry(g.x(), g.y(), g.width(), large ? 22 : 18);
        progress->CreateBar();
        object = progress;
        break;
    }
    case CtrlKind::Url: {
        const QString text = WindowText(child);
        const QString kindWord = TextField(text, 0, u'|');
        const QString shown = TextField(text, 1, u'|');
        QString target = TextField(text, 2, u'|');
        // "URL|address" has no third field, so the shown text serves as the target as well.
        if (target.isEmpty()) target = shown;
        object = new CVtUrl(target, kindWord);
        object->SubclassWindow(child);
        SetTemplateShownText(child, shown);
        break;
    }
    case CtrlKind::Picture: {
        // The fields after the marker are name, stretch flag, frame count, period and first frame.
        // Missing numbers count as 0, and the stretch flag has effect only on large-font screens.
        const QString text = WindowText(child);
        const QString name = TextField(text, 1, u'|');
        const bool stretch = large && LeadingInt(TextField(text, 2, u'|')) != 0;
        const int frames = LeadingInt(TextField(text, 3, u'|'));
        const int period = LeadingInt(TextField(text, 4, u'|'));
        const int first = LeadingInt(TextField(text, 5, u'|'));
        auto* picture = new CVtPicture(name, frames, period, stretch);
        picture->SubclassWindow(child);
        picture->LoadPicture();
        // The start frame is limited to the frames present after loading: with 4 frames, a first
        // frame of 9 becomes 3.
        if (picture->m_nFrames > 1) picture->m_nFrame = std::clamp(first, 0, picture->m_nFrames - 1);
        const QRect g = child->geometry();
        // Makes top and height odd: a top of 10 or 11 becomes 11, a height of 20 becomes 21.
        child->setGeometry(g.x(), g.y() / 2 * 2 + 1, g.width(), g.height() / 2 * 2 + 1);
        object = picture;
        break;
    }
    case CtrlKind::Edit: object = new CVtEdit; object->SubclassWindow(child); break;
    case CtrlKind::ListBox: object = new CVtListBox; object->SubclassWindow(child); break;
    case CtrlKind::ComboBox: object = new CVtComboBox; object->SubclassWindow(child); break;
    case CtrlKind::Slider: object = new CVtSliderCtrl; object->SubclassWindow(child); break;
    case CtrlKind::Spin: object = new CVtSpinCtrl; object->SubclassWindow(child); break;
    case CtrlKind::None: break;
    }
    return object;
}

}  // namespace orv::ui

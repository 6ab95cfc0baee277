/*
 * Turns a dialog template into Qt widgets and later finds, reads and walks them.
 * BuildDialogControls creates a widget per template entry, in order, and stores id, style bits and
 * text on it as dynamic properties. The lookups and the Tab and group walks work from those
 * properties and from the order of the dialog's children, not from Qt's focus chain. Style bits
 * changed later must go through SetCtrlStyle, which keeps the Qt focus policy in step with
 * WS_TABSTOP. Template positions are in dialog units, whose size follows the dialog font.
 */
#include "ui/DialogTemplate.h"

#include "ui/UiFonts.h"
#include "ui/UpDownControl.h"
#include "ui/WinStyles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orv::ui {

namespace {

// The id property is also the mark of a control: DialogControls passes over children without it,
// such as helper widgets that Qt adds.
const char* kIdProperty = "ctrlId";
const char* kStyleProperty = "ctrlStyle";
const char* kTextProperty = "templateText";

ControlTemplate Make(CtrlClass cls, int id, const char* text, uint32_t style, int x, int y, int cx, int cy) {
    ControlTemplate t;
    t.cls = cls;
    t.id = id;
    t.text = text;
    t.style = style;
    t.x = x;
    t.y = y;
    t.cx = cx;
    t.cy = cy;
    return t;
}

// The dialog font's average character width (kept with its fraction) and line height. Windows
// rounds the average to whole pixels, which its narrow dialog font can afford; with the wider
// default fonts here the lost fraction (up to half a pixel a character) cuts the ends off texts
// that the templates sized to fit, so controls are mapped with the exact average.
struct BaseUnits {
    double x;
    int y;
};

BaseUnits DialogBaseUnits() {
    const QFont font = GetUiFont(UiFont::Dialog);
    const double width =
        QFontMetricsF(font).horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters measured together give the average: 338 pixels make 6.5. The lower bounds of
    // 1 keep a font without usable metrics from shrinking the dialog to nothing.
    return {std::max(1.0, width / 52), std::max(1, QFontMetrics(font).height())};
}

// Rounds to the nearest pixel, halves up: 50 units at a base of 6.5 and 4 per character are 81.25,
// so 81. floor rather than a plain cast makes negative coordinates round the same way.
int UnitsToPixels(int units, double base, int per) { return static_cast<int>(std::floor(units * base / per + 0.5)); }

// The low two bits choose the side, for statics as well as edits; the value 3 counts as left.
Qt::Alignment TextAlignment(uint32_t style) {
    switch (style & 0x3) {
    case 1: return Qt::AlignHCenter | Qt::AlignTop;
    case 2: return Qt::AlignRight | Qt::AlignTop;
    default: return Qt::AlignLeft | Qt::AlignTop;
    }
}

QWidget* CreateButton(QWidget* parent, const ControlTemplate& t, const QString& text) {
    switch (t.style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new QCheckBox(text, parent);
        const uint32_t type = t.style & BS_TYPEMASK;
        // The plain and the auto styles give the same box: Qt changes the check mark on a click in
        // both cases.
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        return box;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(text, parent);
        // Groups are made by WS_GROUP, not by the parent widget.
        radio->setAutoExclusive(false);
        return radio;
    }
    case BS_GROUPBOX: {
        auto* group = new QGroupBox(text, parent);
        // Without a focus policy FollowTabStop leaves the box alone, whatever its style says.
        group->setFocusPolicy(Qt::NoFocus);
        return group;
    }
    default: {
        auto* button = new QPushButton(text, parent);
        // In a QDialog a push button is auto-default unless told otherwise, and would take over
        // Return when focused. Only the template's BS_DEFPUSHBUTTON may be the default.
        button->setAutoDefault(false);
        button->setDefault((t.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        return button;
    }
    }
}

// A multi-line edit that keeps its text limit for what the user pastes, drops and types. The
// pasted text is cut before it goes in: laying out one line of megabytes would hold the thread.
class CMultiLineEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    // Zero or less means no limit. Set through LimitEditText; text put in by the program is not
    // cut.
    int m_nLimit = 0;

protected:
    // Characters that may still go in place of the selection.
    qsizetype Room() const {
        // characterCount() includes the closing paragraph mark, so an empty document counts 1.
        // Selected text will be replaced and counts as free: a limit of 10 with 8 characters, 3 of
        // them selected, leaves 10 - 8 + 3 = 5. The result is negative when the program has set a
        // text longer than the limit.
        return m_nLimit - (document()->characterCount() - 1) + textCursor().selectedText().size();
    }
    void insertFromMimeData(const QMimeData* source) override {
        if (m_nLimit <= 0 || !source || !source->hasText()) return QPlainTextEdit::insertFromMimeData(source);
        const QString text = source->text();
        qsizetype room = Room();
        if (text.size() <= room) return QPlainTextEdit::insertFromMimeData(source);
        room = std::max<qsizetype>(room, 0);
        // A character outside the 16-bit range takes two units. If the cut falls between them, the
        // first half is dropped too, as it would be an invalid character alone.
        if (room > 0 && text[room - 1].isHighSurrogate()) --room;
        QMimeData cut;
        cut.setText(text.left(room));
        QPlainTextEdit::insertFromMimeData(&cut);
        QApplication::beep();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // A character typed, not a shortcut (whose event may carry its letter too).
        const bool typed = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
                           !e->text().isEmpty() &&
                           (e->text()[0].isPrint() || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter);
        // Backspace, Delete and the cursor keys do not count as typed, so a full edit can still be
        // shortened and moved in.
        if (m_nLimit > 0 && typed && !isReadOnly() && Room() < e->text().size()) {
            QApplication::beep();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
};

QWidget* CreateEdit(QWidget* parent, const ControlTemplate& t, const QString& text) {
    if (t.style & ES_MULTILINE) {
        auto* edit = new CMultiLineEdit(parent);
        edit->setPlainText(text);
        edit->setReadOnly(t.style & ES_READONLY);
        edit->setVerticalScrollBarPolicy((t.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((t.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // Either horizontal scrolling style means long lines run on instead of wrapping.
        const bool wrap = !(t.style & (ES_AUTOHSCROLL | WS_HSCROLL));
        edit->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // Tab must leave the edit like any other control; by default the widget would insert a tab
        // character.
        edit->setTabChangesFocus(true);
        if (!(t.style & WS_BORDER)) edit->setFrameShape(QFrame::NoFrame);
        return edit;
    }
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly(t.style & ES_READONLY);
    if (t.style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
    // Only the horizontal part of the alignment is taken; a single line sits in the middle of its
    // height, not at the top.
    edit->setAlignment((TextAlignment(t.style) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    edit->setFrame(t.style & WS_BORDER);
    return edit;
}

QWidget* CreateControl(QWidget* parent, const ControlTemplate& t) {
    const QString text = QString::fromUtf8(t.text ? t.text : "");
    switch (t.cls) {
    case CtrlClass::Button: return CreateButton(parent, t, text);
    case CtrlClass::Static: {
        auto* label = new QLabel(parent);
        // Set before the text, so that a text that looks like markup is shown as written.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setAlignment(TextAlignment(t.style));
        const uint32_t type = t.style & SS_TYPEMASK;
        // Only the three text types (left, centre, right) wrap.
        label->setWordWrap(type <= SS_RIGHT);
        if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME) {
            label->setFrameShape(type == SS_ETCHEDHORZ   ? QFrame::HLine
                                 : type == SS_ETCHEDVERT ? QFrame::VLine
                                                         : QFrame::Box);
            label->setFrameShadow(QFrame::Sunken);
        }
        return label;
    }
    case CtrlClass::Edit: return CreateEdit(parent, t, text);
    case CtrlClass::ComboBox: {
        auto* combo = new QComboBox(parent);
        const uint32_t type = t.style & 0x3;
        // Any other combo type can only pick from its list, which SetTemplateShownText has to
        // allow for.
        combo->setEditable(type == CBS_DROPDOWN || type == CBS_SIMPLE);
        return combo;
    }
    case CtrlClass::ListBox: {
        auto* list = new QListWidget(parent);
        // With both bits set, extended selection wins.
        if (t.style & LBS_EXTENDEDSEL) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        else if (t.style & LBS_MULTIPLESEL) list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->setSortingEnabled(t.style & LBS_SORT);
        return list;
    }
    case CtrlClass::TrackBar: {
        auto* slider = new QSlider((t.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        if (t.style & TBS_NOTICKS) slider->setTickPosition(QSlider::NoTicks);
        else if (t.style & TBS_BOTH) slider->setTickPosition(QSlider::TicksBothSides);
        else slider->setTickPosition(QSlider::TicksBelow);
        return slider;
    }
    case CtrlClass::UpDown: return new UpDownControl(parent);
    }
    // A class outside the cases still yields a widget: SetLabelBuddies needs widgets and template
    // entries to match index by index.
    return new QWidget(parent);
}

// A control that takes the focus takes it from Tab exactly when it is a tab stop, so that Qt's own
// focus chain agrees with the dialog's.
void FollowTabStop(QWidget* w, uint32_t style) {
    // Only the Tab bit changes: a control with StrongFocus that is no tab stop still takes the
    // focus from a click. A control without any focus does not gain it through WS_TABSTOP.
    const int policy = w->focusPolicy();
    if (policy == Qt::NoFocus) return;
    w->setFocusPolicy(static_cast<Qt::FocusPolicy>((style & WS_TABSTOP) ? policy | Qt::TabFocus : policy & ~Qt::TabFocus));
}

bool IsTextStatic(const ControlTemplate& t) {
    return t.cls == CtrlClass::Static && (t.style & SS_TYPEMASK) <= SS_RIGHT && !(t.style & SS_NOPREFIX);
}

// A text static's mnemonic moves the focus to the next control in tab order after it, decided
// when the key is pressed (a control may have been disabled or hidden since), and never clicks
// it. QLabel would click a button buddy, so the label's shortcut event is taken here.
class LabelMnemonicFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut) return false;
        auto* label = qobject_cast<QLabel*>(watched);
        QWidget* dialog = label ? label->parentWidget() : nullptr;
        if (!dialog) return false;
        // The event is used up even when no control can take the focus; otherwise QLabel would
        // handle it and go to its buddy.
        if (QWidget* next = GetNextDlgTabItem(dialog, label, false)) {
            next->setFocus(Qt::ShortcutFocusReason);
            // Lets the style draw the focus frame, as after a Tab.
            label->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        }
        return true;
    }
};

// Gives each text static without SS_NOPREFIX a buddy, which makes the label draw "&x" as an
// underlined x and "&&" as "&" and own its Alt+x: the next control with WS_TABSTOP in template
// order (wrapping), or the label itself when the dialog has none.
void SetLabelBuddies(const DialogTemplate& tpl, const std::vector<QWidget*>& widgets) {
    // One filter without state serves the labels of all dialogs, so it has to outlive them.
    static LabelMnemonicFilter filter;
    const size_t n = widgets.size();
    for (size_t i = 0; i < n; ++i) {
        if (!IsTextStatic(tpl.controls[i])) continue;
        auto* label = static_cast<QLabel*>(widgets[i]);
        // Any buddy makes the label own its shortcut; where the focus goes is up to the filter.
        // The search starts after the label, wraps, and stops before reaching it again.
        QWidget* buddy = label;
        for (size_t step = 1; step < n; ++step) {
            const size_t j = (i + step) % n;
            if (tpl.controls[j].style & WS_TABSTOP) {
                buddy = widgets[j];
                break;
            }
        }
        label->setBuddy(buddy);
        label->installEventFilter(&filter);
    }
}

}  // namespace

ControlTemplate Control(CtrlClass cls, int id, const char* text, uint32_t style, int x, int y, int cx, int cy) {
    return Make(cls, id, text, style, x, y, cx, cy);
}
// Like its neighbours, it combines fixed style bits with `extra`, which can add bits but not take
// any away.
ControlTemplate PushButton(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra) {
    return Make(CtrlClass::Button, id, text, BS_PUSHBUTTON | WS_TABSTOP | extra, x, y, cx, cy);
}
ControlTemplate DefPushButton(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra) {
    return Make(CtrlClass::Button, id, text, BS_DEFPUSHBUTTON | WS_TABSTOP | extra, x, y, cx, cy);
}
ControlTemplate AutoCheckBox(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra) {
    return Make(CtrlClass::Button, id, text, BS_AUTOCHECKBOX | WS_TABSTOP | extra, x, y, cx, cy);
}
// No WS_GROUP here: the first button of a group needs it in `extra`, or the arrow keys also walk
// the controls before it.
ControlTemplate AutoRadioButton(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra) {
    return Make(CtrlClass::Button, id, text, BS_AUTORADIOBUTTON | WS_TABSTOP | extra, x, y, cx, cy);
}
ControlTemplate GroupBox(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra) {
    return Make(CtrlClass::Button, id, text, BS_GROUPBOX | extra, x, y, cx, cy);
}
// WS_GROUP makes a text end the group before it, so a text placed after radio buttons closes their
// group.
ControlTemplate LText(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra) {
    return Make(CtrlClass::Static, id, text, SS_LEFT | WS_GROUP | extra, x, y, cx, cy);
}
ControlTemplate CText(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra) {
    return Make(CtrlClass::Static, id, text, SS_CENTER | WS_GROUP | extra, x, y, cx, cy);
}
ControlTemplate RText(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra) {
    return Make(CtrlClass::Static, id, text, SS_RIGHT | WS_GROUP | extra, x, y, cx, cy);
}
ControlTemplate EditText(int id, int x, int y, int cx, int cy, uint32_t extra) {
    return Make(CtrlClass::Edit, id, "", ES_LEFT | WS_BORDER | WS_TABSTOP | extra, x, y, cx, cy);
}
// Unlike the other builders it sets no type of its own: `style` has to carry the combo type.
ControlTemplate ComboBoxCtrl(int id, int x, int y, int cx, int cy, uint32_t style) {
    return Make(CtrlClass::ComboBox, id, "", style | WS_TABSTOP, x, y, cx, cy);
}
ControlTemplate ListBoxCtrl(int id, int x, int y, int cx, int cy, uint32_t extra) {
    return Make(CtrlClass::ListBox, id, "", LBS_NOTIFY | WS_BORDER | WS_TABSTOP | extra, x, y, cx, cy);
}
ControlTemplate TrackBar(int id, int x, int y, int cx, int cy, uint32_t extra) {
    return Make(CtrlClass::TrackBar, id, "", WS_TABSTOP | extra, x, y, cx, cy);
}
// No tab stop: the focus stays with the edit beside it.
ControlTemplate UpDown(int id, int x, int y, int cx, int cy, uint32_t extra) {
    return Make(CtrlClass::UpDown, id, "", extra, x, y, cx, cy);
}
// An empty group box two units high, of which little more than the frame line shows.
ControlTemplate Separator(int id, int x, int y, int cx) {
    ControlTemplate t = Make(CtrlClass::Button, id, "", BS_GROUPBOX, x, y, cx, 2);
    return t;
}

int DialogUnitsToPixelsX(int x) { return UnitsToPixels(x, DialogBaseUnits().x, 4); }
int DialogUnitsToPixelsY(int y) { return UnitsToPixels(y, DialogBaseUnits().y, 8); }

// Maps the edges, not the size, so that neighbours sharing an edge in the template share it in
// pixels. At a base of 6, x = 1 and width = 1 give left 1.5, rounded to 2, and right 3, thus a
// width of 1; the width mapped alone would be 2 and overlap the next control.
QRect MapDialogRect(const QRect& dlu) {
    const BaseUnits bu = DialogBaseUnits();
    const int left = UnitsToPixels(dlu.x(), bu.x, 4), top = UnitsToPixels(dlu.y(), bu.y, 8);
    const int right = UnitsToPixels(dlu.x() + dlu.width(), bu.x, 4);
    const int bottom = UnitsToPixels(dlu.y() + dlu.height(), bu.y, 8);
    return QRect(left, top, right - left, bottom - top);
}

void BuildDialogControls(QWidget* dialog, const DialogTemplate& tpl) {
    SetWidgetUiFont(dialog, UiFont::Dialog);
    dialog->setProperty(kTextProperty, QString::fromUtf8(tpl.caption ? tpl.caption : ""));
    dialog->setWindowTitle(QString::fromUtf8(tpl.caption ? tpl.caption : ""));
    const QRect client = MapDialogRect(QRect(0, 0, tpl.cx, tpl.cy));
    dialog->setFixedSize(client.size());

    // The entry just before in the template, which an up-down control with UDS_AUTOBUDDY takes as
    // its buddy.
    QWidget* previous = nullptr;
    std::vector<QWidget*> widgets;
    widgets.reserve(tpl.controls.size());
    for (const ControlTemplate& t : tpl.controls) {
        QWidget* w = CreateControl(dialog, t);
        widgets.push_back(w);
        w->setProperty(kIdProperty, t.id);
        w->setProperty(kStyleProperty, static_cast<uint>(t.style));
        w->setProperty(kTextProperty, QString::fromUtf8(t.text ? t.text : ""));
        w->setObjectName(QStringLiteral("ctrl%1").arg(t.id));
        QRect r = MapDialogRect(QRect(t.x, t.y, t.cx, t.cy));
        // A template height may include the opened list; the widget gets at most the height of the
        // closed box.
        if (t.cls == CtrlClass::ComboBox) r.setHeight(std::min(r.height(), w->sizeHint().height()));
        w->setGeometry(r);
        if (t.style & WS_DISABLED) w->setEnabled(false);
        // Must come before FollowTabStop, which then skips these controls even if their style has
        // WS_TABSTOP.
        if (t.cls == CtrlClass::Static || t.cls == CtrlClass::UpDown) w->setFocusPolicy(Qt::NoFocus);
        FollowTabStop(w, t.style);
        if (t.cls == CtrlClass::UpDown) {
            auto* updown = static_cast<UpDownControl*>(w);
            if ((t.style & UDS_AUTOBUDDY) && previous) {
                updown->SetBuddy(previous);
                if (t.style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
                    const QRect b = previous->geometry();
                    const int width = r.width();
                    if (t.style & UDS_ALIGNRIGHT) {
                        // The buddy gives up the spin's width less 2 pixels, so their frames
                        // overlap. A buddy at x = 10, 60 wide, with a spin of 16 shrinks to 46 and
                        // ends at 56, while the spin starts at 54.
                        previous->setGeometry(b.x(), b.y(), std::max(0, b.width() - width + 2), b.height());
                        w->setGeometry(b.x() + b.width() - width, b.y(), width, b.height());
                    } else {
                        // The mirror image: with the same numbers the spin covers 10 to 26 and the
                        // buddy starts at 24, still 46 wide.
                        previous->setGeometry(b.x() + width - 2, b.y(), std::max(0, b.width() - width + 2), b.height());
                        w->setGeometry(b.x(), b.y(), width, b.height());
                    }
                }
            }
        }
        // Explicit in both cases: a child added to a dialog already on screen stays hidden until
        // it is shown.
        w->setVisible(!t.hidden);
        previous = w;
    }
    // Only now, since a label's buddy usually comes later in the template.
    SetLabelBuddies(tpl, widgets);
}

// -1 stands for both no widget and a widget that is not a control.
int CtrlId(const QWidget* w) {
    if (!w) return -1;
    const QVariant v = w->property(kIdProperty);
    return v.isValid() ? v.toInt() : -1;
}

uint32_t CtrlStyle(const QWidget* w) {
    if (!w) return 0;
    return w->property(kStyleProperty).toUInt();
}

// Of the bits, only WS_TABSTOP acts on the widget here; changing WS_DISABLED, for example, does
// not enable or disable it.
void SetCtrlStyle(QWidget* w, uint32_t style) {
    if (!w) return;
    w->setProperty(kStyleProperty, static_cast<uint>(style));
    FollowTabStop(w, style);
}

void ModifyCtrlStyle(QWidget* w, uint32_t remove, uint32_t add) { SetCtrlStyle(w, (CtrlStyle(w) & ~remove) | add); }

// The text as the template gave it, with its "&" marks; later changes to the shown text do not
// touch it.
QString TemplateText(const QWidget* w) { return w ? w->property(kTextProperty).toString() : QString(); }

// The window test comes first, so a top-level widget gives its title whatever its class. Texts of
// buttons and group boxes keep their "&" marks.
QString WindowText(const QWidget* w) {
    if (!w) return {};
    if (w->isWindow()) return w->windowTitle();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return e->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return w->windowTitle();
}

// A label's new text is taken literally: dropping the buddy and setting SS_NOPREFIX makes "R&D"
// show its "&". Setting the text it already has changes nothing, so the template's mnemonic
// survives. SetTemplateShownText is the way to set a text whose mnemonic should work.
void SetWindowText(QWidget* w, const QString& text) {
    auto* label = qobject_cast<QLabel*>(w);
    if (label && !label->isWindow() && !(CtrlStyle(label) & SS_NOPREFIX)) {
        if (label->text() == text) return;
        ModifyCtrlStyle(label, 0, SS_NOPREFIX);
        label->setBuddy(nullptr);
    }
    SetTemplateShownText(w, text);
}

void SetTemplateShownText(QWidget* w, const QString& text) {
    if (!w) return;
    if (w->isWindow()) w->setWindowTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setPlainText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A drop-down list has no text of its own: it can only select an item of that text.
        if (c->isEditable()) c->setEditText(text);
        else if (const int index = c->findText(text); index >= 0) c->setCurrentIndex(index);
    } else w->setWindowTitle(text);
}

// Direct children only, in Qt's child order. That is the template order as long as no control is
// raised or lowered, which moves it in the list and so changes Tab order and groups.
std::vector<QWidget*> DialogControls(const QWidget* dialog) {
    std::vector<QWidget*> controls;
    if (!dialog) return controls;
    for (QObject* o : dialog->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w->property(kIdProperty).isValid()) controls.push_back(w);
    }
    return controls;
}

// Zero or less lifts the limit; 32767 is QLineEdit's own default. CMultiLineEdit declares no
// Q_OBJECT, so it has to be found with dynamic_cast.
void LimitEditText(QWidget* edit, int maxChars) {
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->setMaxLength(maxChars > 0 ? maxChars : 32767);
    else if (auto* multi = dynamic_cast<CMultiLineEdit*>(edit)) multi->m_nLimit = std::max(maxChars, 0);
}

// With a repeated id, the first control in child order is returned.
QWidget* GetDlgItem(const QWidget* dialog, int id) {
    for (QWidget* w : DialogControls(dialog))
        if (CtrlId(w) == id) return w;
    return nullptr;
}

// Climbs from an inner widget to the control holding it, for example from the line edit inside an
// editable combo box to the combo box. Null when the climb ends at a window without meeting the
// dialog.
QWidget* ControlOf(const QWidget* dialog, QWidget* w) {
    while (w && w->parentWidget() != dialog) {
        if (w->isWindow()) return nullptr;
        w = w->parentWidget();
    }
    return w;
}

namespace {

// isVisibleTo asks about the control's own state, so the walks also work before the dialog is on
// screen.
bool IsReachable(const QWidget* w) { return w->isVisibleTo(w->parentWidget()) && w->isEnabled(); }

}  // namespace

// `ctrl` need not be a tab stop itself: a label's mnemonic starts from the label. When `ctrl` is
// the only tab stop that can be reached, the last step returns it; null means there is none.
QWidget* GetNextDlgTabItem(const QWidget* dialog, const QWidget* ctrl, bool previous) {
    const std::vector<QWidget*> controls = DialogControls(dialog);
    const int n = static_cast<int>(controls.size());
    if (n == 0) return nullptr;
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (controls[i] == ctrl) start = i;
    if (start < 0) start = previous ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        const int i = ((start + (previous ? -step : step)) % n + n) % n;
        QWidget* w = controls[i];
        if ((CtrlStyle(w) & WS_TABSTOP) && IsReachable(w)) return w;
    }
    return nullptr;
}

QWidget* GetNextDlgGroupItem(const QWidget* dialog, const QWidget* ctrl, bool previous) {
    const std::vector<QWidget*> controls = DialogControls(dialog);
    const int n = static_cast<int>(controls.size());
    int index = -1;
    for (int i = 0; i < n; ++i)
        if (controls[i] == ctrl) index = i;
    if (index < 0) return nullptr;
    // The group runs from the nearest WS_GROUP at or before the control to just before the next
    // one. With WS_GROUP on controls 1 and 4, control 3 has the group 1 to 3; going forward,
    // offset (2 + 1) % 3 = 0 leads to control 1, going back, offset 1 leads to control 2.
    int first = index;
    while (first > 0 && !(CtrlStyle(controls[first]) & WS_GROUP)) --first;
    int last = index;
    while (last + 1 < n && !(CtrlStyle(controls[last + 1]) & WS_GROUP)) ++last;
    const int size = last - first + 1;
    for (int step = 1; step < size; ++step) {
        const int offset = ((index - first + (previous ? -step : step)) % size + size) % size;
        QWidget* w = controls[first + offset];
        if (IsReachable(w)) return w;
    }
    // Nothing else in the group can be reached. Callers that loop must expect to get the same
    // control back.
    return const_cast<QWidget*>(ctrl);
}

}  // namespace orv::ui

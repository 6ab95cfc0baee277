#pragma once
// Dialog templates: every dialog of the program is described by a table of its controls, as a
// Windows dialog resource is, and built into Qt widgets placed at their dialog-unit rectangles.
// Each widget carries the control's resource id ("ctrlId"), its text with the markup as stored
// ("templateText") and its style word ("ctrlStyle"); the toolkit dialog then turns the children
// into its control objects by Qt class, style and text.

#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

class QWidget;

namespace orv::ui {

enum class CtrlClass {
    Button,    // push button, check box, radio button, group box (by the type bits of the style)
    Static,    // text, picture and progress placeholders
    Edit,      // single-line or multi-line (ES_MULTILINE)
    ComboBox,
    ListBox,
    TrackBar,
    UpDown,
};

struct ControlTemplate {
    CtrlClass cls = CtrlClass::Static;
    int id = -1;
    const char* text = "";  // UTF-8, markup included
    uint32_t style = 0;     // class style bits in the low word; WS_GROUP, WS_TABSTOP, WS_DISABLED
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    bool hidden = false;
};

struct DialogTemplate {
    int id = 0;
    const char* caption = "";  // with its markup ("Title/t:Heading/d:1")
    int cx = 0, cy = 0;        // client size in dialog units
    std::vector<ControlTemplate> controls;
    uint32_t exStyle = 0;      // WS_EX_CONTEXTHELP
};

// A control with exactly the style given (no default bits added).
ControlTemplate Control(CtrlClass cls, int id, const char* text, uint32_t style, int x, int y, int cx, int cy);
// Controls with the default styles the resource statements give them.
ControlTemplate PushButton(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra = 0);
ControlTemplate DefPushButton(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra = 0);
ControlTemplate AutoCheckBox(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra = 0);
ControlTemplate AutoRadioButton(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra = 0);
ControlTemplate GroupBox(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra = 0);
ControlTemplate LText(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra = 0);
ControlTemplate CText(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra = 0);
ControlTemplate RText(int id, const char* text, int x, int y, int cx, int cy, uint32_t extra = 0);
ControlTemplate EditText(int id, int x, int y, int cx, int cy, uint32_t extra = 0);
ControlTemplate ComboBoxCtrl(int id, int x, int y, int cx, int cy, uint32_t style);
ControlTemplate ListBoxCtrl(int id, int x, int y, int cx, int cy, uint32_t extra = 0);
ControlTemplate TrackBar(int id, int x, int y, int cx, int cy, uint32_t extra = 0);
ControlTemplate UpDown(int id, int x, int y, int cx, int cy, uint32_t extra = 0);
// A separator group box (ids 9997, 9998, 9999): hidden, only its painted line remains.
ControlTemplate Separator(int id, int x, int y, int cx);

// Dialog units to pixels with the dialog font's base units (average character width and
// height), as the platform maps dialog templates.
QRect MapDialogRect(const QRect& dlu);
int DialogUnitsToPixelsX(int x);
int DialogUnitsToPixelsY(int y);

// Creates the template's controls as direct children of `dialog`, in template order (which is
// their z-order and tab order), and sizes the dialog's client area. Captions are left with
// their markup; the toolkit dialog applies it. Text statics without SS_NOPREFIX get their
// mnemonics: "&x" drawn underlined, "&&" as "&", Alt+x focusing the next tab stop after them.
void BuildDialogControls(QWidget* dialog, const DialogTemplate& tpl);

// Control properties.
int CtrlId(const QWidget* w);              // -1 when none
uint32_t CtrlStyle(const QWidget* w);
void SetCtrlStyle(QWidget* w, uint32_t style);
void ModifyCtrlStyle(QWidget* w, uint32_t remove, uint32_t add);
QString TemplateText(const QWidget* w);

// The control's "window text": a button's or label's text, a group box's title, an edit's or
// combo box's edit text, a window's caption.
QString WindowText(const QWidget* w);
// Sets it at run time. A text static then shows its new text as it stands, as a name or a value
// it holds must show: an "&" in it is no mnemonic (the static takes SS_NOPREFIX). Setting the text
// it already shows changes nothing.
void SetWindowText(QWidget* w, const QString& text);
// Sets the text a template's control shows once the toolkit took its markup off: "&" stays a
// mnemonic where the template's text has one.
void SetTemplateShownText(QWidget* w, const QString& text);

// The most characters the user may put into an edit control, as the edit's text limit: typing past
// it adds nothing, and a pasted or dropped text is cut where the limit falls. Text the program sets
// is taken whole. 0 lifts the limit.
void LimitEditText(QWidget* edit, int maxChars);

// The direct child with that control id, or null.
QWidget* GetDlgItem(const QWidget* dialog, int id);

// The controls of a dialog in z-order (its direct children that carry a control id).
std::vector<QWidget*> DialogControls(const QWidget* dialog);

// The next (or previous) visible, enabled control with WS_TABSTOP after `ctrl`, wrapping; null
// when there is none.
QWidget* GetNextDlgTabItem(const QWidget* dialog, const QWidget* ctrl, bool previous);

// The next (or previous) visible, enabled control of the group (WS_GROUP starts a group) that
// holds `ctrl`, wrapping inside the group; `ctrl` itself when it is alone.
QWidget* GetNextDlgGroupItem(const QWidget* dialog, const QWidget* ctrl, bool previous);

// The direct child of `dialog` that holds `w` (w itself when it is one), or null.
QWidget* ControlOf(const QWidget* dialog, QWidget* w);

}  // namespace orv::ui

/*
 * Runs the colour picker and keeps its windows in step. A typed value, a slider move or a clicked
 * colour goes to the field, whose colorChanged signal then refreshes the slider, the preview and
 * the edits from one colour. Since writing an edit raises the same change notice as typing,
 * m_bUpdating and m_bEditing keep the refresh from coming back as new input. OK records the colour
 * and the component for the next time; a cancelled dialog leaves both as they were. The installer
 * at the end makes this dialog the handler for colour requests.
 */
#include "tools/ui/ColorPickerDlg.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

#include "image/ColorCodes.h"
#include "platform/ProfileStore.h"
#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/DrawUtil.h"
#include "ui/UpDownControl.h"
#include "ui/WinStyles.h"

using namespace orv::ui;
using orv::BlueOf;
using orv::GreenOf;
using orv::RedOf;

// Written in OnOK only. It is visible to other code, so OnInitDialog clamps it before using it as
// an index.
int g_nLastColorComponent = 3;

namespace {

// The edits in component order (red, green, blue, hue, saturation, brightness) and their radios.
constexpr int kComponentEdits[6] = {6176, 6177, 6178, 6173, 6174, 6175};
// The position in the table is the component number. The ids are not consecutive (hue is 6172,
// between 1005 and 1007), so they are looked up here and not computed.
constexpr int kComponentRadios[6] = {1003, 1004, 1005, 6172, 1007, 1008};
// Auto-buddy ties a spin control to the control created just before it, so in the template each
// UpDown must directly follow its EditText.
constexpr int kSpinStyle = UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;

// A hidden label that only reserves an id and a rectangle until ReplacePlaceholder puts a real
// window there.
ControlTemplate Placeholder(int id, int x, int y, int cx, int cy) {
    ControlTemplate t = LText(id, "", x, y, cx, cy);
    t.hidden = true;
    return t;
}

// The order of the controls matters: WS_GROUP on 1003 opens the radio group and WS_GROUP on 6173
// ends it, so the six component radios exclude one another.
DialogTemplate PickerTemplate() {
    return DialogTemplate{
        102,
        "Color Picker",
        389,
        262,
        {
            LText(-1, "$Select Color", 8, 8, 72, 9),
            Placeholder(1000, 8, 20, 208, 181),
            Placeholder(1001, 222, 17, 30, 187),
            Placeholder(1002, 258, 20, 58, 52),
            AutoRadioButton(1003, "R:", 263, 139, 22, 10, WS_GROUP),
            AutoRadioButton(1004, "G:", 263, 155, 22, 10),
            AutoRadioButton(1005, "B:", 263, 171, 22, 10),
            AutoRadioButton(6172, "H:", 263, 84, 22, 10),
            AutoRadioButton(1007, "S:", 263, 100, 22, 10),
            AutoRadioButton(1008, "B:", 263, 116, 22, 10),
            EditText(6173, 286, 82, 26, 13, ES_AUTOHSCROLL | WS_GROUP),
            UpDown(6183, 312, 82, 9, 13, kSpinStyle),
            LText(-1, "\xC2\xB0", 323, 84, 8, 8),
            EditText(6174, 286, 98, 26, 13, ES_AUTOHSCROLL),
            UpDown(6184, 312, 98, 9, 13, kSpinStyle),
            LText(-1, "%", 323, 100, 8, 8),
            EditText(6175, 286, 114, 26, 13, ES_AUTOHSCROLL),
            UpDown(6185, 312, 114, 9, 13, kSpinStyle),
            LText(-1, "%", 323, 116, 8, 8),
            EditText(6176, 286, 137, 26, 13, ES_AUTOHSCROLL),
            UpDown(6186, 312, 137, 9, 13, kSpinStyle),
            EditText(6177, 286, 153, 26, 13, ES_AUTOHSCROLL),
            UpDown(6187, 312, 153, 9, 13, kSpinStyle),
            EditText(6178, 286, 169, 26, 13, ES_AUTOHSCROLL),
            UpDown(6188, 312, 169, 9, 13, kSpinStyle),
            LText(-1, "C:", 333, 139, 10, 8),
            EditText(6179, 344, 137, 24, 13, ES_AUTOHSCROLL),
            UpDown(6190, 368, 137, 9, 13, kSpinStyle),
            LText(-1, "%", 378, 139, 8, 8),
            LText(-1, "M:", 333, 155, 10, 8),
            EditText(6180, 344, 153, 24, 13, ES_AUTOHSCROLL),
            UpDown(6191, 368, 153, 9, 13, kSpinStyle),
            LText(-1, "%", 378, 155, 8, 8),
            LText(-1, "Y:", 333, 171, 10, 8),
            EditText(6181, 344, 169, 24, 13, ES_AUTOHSCROLL),
            UpDown(6192, 368, 169, 9, 13, kSpinStyle),
            LText(-1, "%", 378, 171, 8, 8),
            LText(-1, "K:", 333, 187, 10, 8),
            EditText(6182, 344, 185, 24, 13, ES_AUTOHSCROLL),
            UpDown(6193, 368, 185, 9, 13, kSpinStyle),
            LText(-1, "%", 378, 187, 8, 8),
            LText(-1, "HTML:", 263, 194, 22, 8),
            EditText(6189, 285, 192, 41, 13, ES_AUTOHSCROLL),
            LText(-1, "$Recently Selected", 8, 207, 99, 9),
            Placeholder(5603, 8, 220, 373, 35),
            DefPushButton(IDOK, "OK", 325, 11, 56, 14),
            PushButton(IDCANCEL, "Cancel", 325, 30, 56, 14),
        }};
}

// The edit's number as the platform reads it: optional sign and leading digits, else 0.
int EditNumber(const QString& text) {
    // For example " -12a" gives -12, "abc" gives 0 and "99999999999" gives INT32_MAX.
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    long long value = 0;
    // Capping at 2^31 after each digit keeps the product far from overflow however long the text
    // is. 2^31 is kept, not INT32_MAX, so that the negative end can reach INT32_MIN.
    for (; i < t.size() && t[i].isDigit(); ++i) value = std::min<long long>(value * 10 + t[i].digitValue(), 1LL << 31);
    return static_cast<int>(negative ? -value : std::min<long long>(value, INT32_MAX));
}

}  // namespace

// ---------------------------------------------------------------- recent colours

void CRecentColorList::Load() {
    CProfileStore& profile = GetAppProfile();
    // The stored count is clamped before it drives the loop, so a damaged setting can't ask for
    // more than kMax entries or a negative number.
    const int count = std::clamp(profile.GetProfileInt(QStringLiteral("colors"), QStringLiteral("RecentColorsCount"), 0),
                                 0, kMax);
    // Loading replaces the list. A missing entry reads as 0, which is black; the keys run
    // "RecentColor01", "RecentColor02" and so on.
    m_colors.clear();
    for (int i = 1; i <= count; ++i)
        m_colors.push_back(static_cast<uint32_t>(
            profile.GetProfileInt(QStringLiteral("colors"), QStringLiteral("RecentColor%1").arg(i, 2, 10, QChar(u'0')), 0)));
}

void CRecentColorList::Add(uint32_t color) {
    // Erasing first keeps each colour in the list once: adding C to A, B, C gives C, A, B. With a
    // full list, a new colour makes 49 entries and the resize drops the oldest.
    std::erase(m_colors, color);
    m_colors.insert(m_colors.begin(), color);
    if (static_cast<int>(m_colors.size()) > kMax) m_colors.resize(kMax);
    Save();
}

void CRecentColorList::Save() const {
    CProfileStore& profile = GetAppProfile();
    const CProfileStore::Batch batch(profile);  // one write of the file for all the values
    profile.WriteProfileInt(QStringLiteral("colors"), QStringLiteral("RecentColorsCount"), static_cast<int>(m_colors.size()));
    // Element 0 is stored under number 01, matching the loop in Load. The cast to int keeps the
    // bits, and Load casts them back.
    for (size_t i = 0; i < m_colors.size(); ++i)
        profile.WriteProfileInt(QStringLiteral("colors"),
                                QStringLiteral("RecentColor%1").arg(static_cast<int>(i + 1), 2, 10, QChar(u'0')),
                                static_cast<int>(m_colors[i]));
}

// ---------------------------------------------------------------- the dialog

CColorPickerDlg::CColorPickerDlg(QWidget* parent) : CVtDialog(PickerTemplate(), parent) {
    // The placeholders give way to the dialog's own windows.
    for (int id : {1000, 1001, 1002, 5603}) ExcludeCtrl(id);
}

// Creates a W as a child of the dialog, which owns it, in the place of the placeholder with this
// id. The old label is deleted before the new window takes over the id, so the two never share it.
template <class W>
W* CColorPickerDlg::ReplacePlaceholder(int id) {
    QWidget* placeholder = GetDlgItem(id);
    auto* w = new W(this);
    if (placeholder) {
        w->setGeometry(placeholder->geometry());
        // Needs the placeholder still alive; the new window takes its place in the stacking order.
        w->stackUnder(placeholder);
        delete placeholder;
    }
    w->setProperty("ctrlId", id);
    SetCtrlStyle(w, WS_TABSTOP);
    w->show();
    return w;
}

void CColorPickerDlg::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // The ranges are set only when data goes to the controls; there is nothing to collect on the
    // way back.
    if (pDX->m_bSaveAndValidate) return;
    // These limits repeat the clamps in OnEditChange. Change both together, or the arrows and
    // typed values will allow different ranges.
    const std::pair<int, int> ranges[] = {{6183, 359}, {6184, 100}, {6185, 100}, {6186, 255}, {6187, 255},
                                          {6188, 255}, {6190, 100}, {6191, 100}, {6192, 100}, {6193, 100}};
    for (const auto& [id, upper] : ranges)
        if (auto* spin = qobject_cast<UpDownControl*>(GetDlgItem(id))) spin->SetRange(0, upper);
}

// The order matters: child windows first, then the signals, then the mode, then the colour. Until
// the windows exist m_pField is null, which is why UpdateFields, OnEditChange and OnComponent test
// it.
bool CColorPickerDlg::OnInitDialog() {
    CVtDialog::OnInitDialog();
    m_nComponent = std::clamp(g_nLastColorComponent, 0, 5);
    m_pField = ReplacePlaceholder<CColorClickWnd>(1000);
    m_pSlider = ReplacePlaceholder<CColorScrollWnd>(1001);
    m_pPreview = ReplacePlaceholder<CColorPreviewWnd>(1002);
    m_pRecent = ReplacePlaceholder<CColorRecentWnd>(5603);
    // ReplacePlaceholder makes every window a tab stop. The preview and the recent colours answer
    // only to the mouse, so this is undone for them.
    SetCtrlStyle(m_pPreview, 0);
    SetCtrlStyle(m_pRecent, 0);
    m_pPreview->setFocusPolicy(Qt::NoFocus);
    m_pRecent->setFocusPolicy(Qt::NoFocus);

    m_recent.Load();
    m_pRecent->SetColors(m_recent.Colors());
    // The single place where a new colour spreads. The copy in m_crColor lets GetColor answer
    // after the child windows are gone.
    connect(m_pField, &CColorClickWnd::colorChanged, this, [this] {
        m_crColor = m_pField->GetColor();
        m_pSlider->OnFieldChange(m_pField->Model());
        m_pPreview->SetCurrent(m_pField->GetColor());
        UpdateFields();
    });
    // The slider reports only its value; the field works out the colour and signals it.
    // OnFieldChange then updates the slider without a signal, so the circle ends there.
    connect(m_pSlider, &CColorScrollWnd::valueChanged, m_pField, &CColorClickWnd::OnSliderValue);
    connect(m_pPreview, &CColorPreviewWnd::startColorClicked, m_pField, &CColorClickWnd::SetColor);
    connect(m_pRecent, &CColorRecentWnd::colorClicked, m_pField, &CColorClickWnd::SetColor);
    // A double click on the field, the slider or a recent colour is OK.
    connect(m_pField, &CColorClickWnd::doubleClicked, this, [this] { OnOK(); });
    connect(m_pSlider, &CColorScrollWnd::doubleClicked, this, [this] { OnOK(); });
    connect(m_pRecent, &CColorRecentWnd::doubleClicked, this, [this] { OnOK(); });

    for (int i = 0; i < 6; ++i) CheckDlgButton(kComponentRadios[i], i == m_nComponent ? 1 : 0);
    UpdateCheckStates(true);
    m_pField->SetMode(m_nComponent);
    m_pSlider->SetMode(m_nComponent);
    m_pPreview->SetColors(m_crStart, m_crStart);
    m_pField->SetColor(m_crStart);
    // SetColor gives no signal when the model reports no change, so the copy, the slider, the
    // preview and the edits are brought up to date by hand.
    m_crColor = m_pField->GetColor();
    m_pSlider->OnFieldChange(m_pField->Model());
    m_pPreview->SetCurrent(m_crColor);
    UpdateFields();
    GotoDlgCtrl(GetDlgItem(kComponentEdits[m_nComponent]));
    // False tells the dialog code that the focus has already been placed, here on the edit of the
    // current component.
    return false;
}

void CColorPickerDlg::UpdateFields() {
    if (!m_pField) return;
    // The texts set below raise EN_CHANGE; the flag makes OnEditChange ignore them.
    m_bUpdating = true;
    const uint32_t c = m_pField->GetColor();
    const int r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    double h, s, v, cc, mm, yy, kk;
    orv::color::RgbToHsb(r / 255.0, g / 255.0, b / 255.0, h, s, v);
    orv::color::RgbToCmyk(r / 255.0, g / 255.0, b / 255.0, cc, mm, yy, kk);
    QWidget* focus = focusWidget();
    auto write = [&](int id, const QString& text) {
        QWidget* w = GetDlgItem(id);
        // Rounding makes this necessary: brightness 50 with saturation 0 gives a grey of 127, and
        // 127/255 would be shown as 49, changing the number under the user's hands.
        if (!w || (m_bEditing && w == focus)) return;  // typing is not disturbed
        if (WindowText(w) != text) SetDlgItemText(id, text);
    };
    // Cuts off the fraction and does not round: 128/255 is 0.5019 and shows as 50.
    auto percent = [](double x) { return QString::number(static_cast<int>(x * 100)); };
    write(6176, QString::number(r));
    write(6177, QString::number(g));
    write(6178, QString::number(b));
    write(6173, QString::number(static_cast<int>(h)));
    write(6174, percent(s));
    write(6175, percent(v));
    write(6189, QString::asprintf("%02X%02X%02X", r, g, b));
    write(6179, percent(cc));
    write(6180, percent(mm));
    write(6181, percent(yy));
    write(6182, percent(kk));
    m_bUpdating = false;
}

// The edit's group (RGB, HSB, CMYK or HTML) decides which texts are read together to form the
// colour. The new colour goes through the field, so the other groups follow by its signal. Ids
// outside these groups are ignored.
void CColorPickerDlg::OnEditChange(int id) {
    if (m_bEditing || m_bUpdating || !m_pField) return;
    auto read = [this](int edit) { return EditNumber(GetDlgItemText(edit)); };
    uint32_t color = 0;
    int clampedId = 0, clampedValue = 0;
    auto clamp = [&](int edit, int value, int lo, int hi) {
        const int c = std::clamp(value, lo, hi);
        // All values of the group are clamped for the calculation, but only the edit being changed
        // is noted for correction. Typing 300 for red computes with 255 and later rewrites that
        // edit as "255".
        if (c != value && edit == id) clampedId = id, clampedValue = c;
        return c;
    };
    if (id >= 6176 && id <= 6178) {
        const int r = clamp(6176, read(6176), 0, 255), g = clamp(6177, read(6177), 0, 255),
                  b = clamp(6178, read(6178), 0, 255);
        color = MakeColorRef(r, g, b);
    } else if (id >= 6173 && id <= 6175) {
        const int h = clamp(6173, read(6173), 0, 359), s = clamp(6174, read(6174), 0, 100),
                  v = clamp(6175, read(6175), 0, 100);
        double r = 0, g = 0, b = 0;
        orv::color::HsbToRgb(h, s / 100.0, v / 100.0, r, g, b);
        // Scaling cuts off the fraction, so 0.5 becomes 127.
        color = MakeColorRef(static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255));
    } else if (id >= 6179 && id <= 6182) {
        const int c = clamp(6179, read(6179), 0, 100), m = clamp(6180, read(6180), 0, 100),
                  y = clamp(6181, read(6181), 0, 100), k = clamp(6182, read(6182), 0, 100);
        double r, g, b;
        orv::color::CmykToRgb(c / 100.0, m / 100.0, y / 100.0, k / 100.0, r, g, b);
        color = MakeColorRef(static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255));
    } else if (id == 6189) {
        color = orv::color::ParseHtmlDigits(GetDlgItemText(6189).toStdString());
    } else {
        return;
    }
    // The field's signal runs inside SetColor, so UpdateFields sees this flag and passes over the
    // edit with the focus.
    m_bEditing = true;
    m_pField->SetColor(color);
    m_bEditing = false;
    // A value beyond its range shows the value taken.
    if (clampedId) {
        // Blocks the change notice of this correction, which would otherwise start another round.
        // The caret goes to the end so that typing can continue.
        m_bUpdating = true;
        SetDlgItemText(clampedId, QString::number(clampedValue));
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(clampedId))) edit->end(false);
        m_bUpdating = false;
    }
}

void CColorPickerDlg::OnComponent(int component) {
    if (!m_pField) return;
    m_nComponent = component;
    // Read before the mode changes, because the axes then stand for other components; setting it
    // again finds its position on the new axes.
    const uint32_t color = m_pField->GetColor();
    m_pField->SetMode(component);
    m_pSlider->SetMode(component);
    m_pField->SetColor(color);
    // Called directly because the same colour set again may give no signal, and the slider needs
    // the new ranges and value.
    m_pSlider->OnFieldChange(m_pField->Model());
}

void CColorPickerDlg::OnCommand(int id, int code, QWidget* control) {
    // Edit changes end here and do not reach the base class; clicks on buttons other than the six
    // radios do.
    if (code == EN_CHANGE) {
        OnEditChange(id);
        return;
    }
    if (code == BN_CLICKED) {
        for (int i = 0; i < 6; ++i)
            if (id == kComponentRadios[i]) {
                OnComponent(i);
                return;
            }
    }
    CVtDialog::OnCommand(id, code, control);
}

void CColorPickerDlg::OnOK() {
    // The list is saved to the profile at once, before the base class handles OK.
    m_recent.Add(GetColor());
    g_nLastColorComponent = m_nComponent;
    CVtDialog::OnOK();
}

bool CColorPickerDlg::PreTranslateMessage(QWidget* focus, QKeyEvent* event) {
    // The field and the slider take their arrow and page keys; Tab, Enter and Escape stay the
    // dialog's.
    if (focus == m_pField || focus == m_pSlider) {
        switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: break;
        // False leaves the key untranslated, so it reaches the window's own keyPressEvent.
        default: return false;
        }
    }
    return CVtDialog::PreTranslateMessage(focus, event);
}

void InstallColorPickerDialog() {
    SetColorPickerHandler([](uint32_t initial, uint32_t* chosen, QWidget* parent) {
        CColorPickerDlg dlg(parent);
        // Must come before DoModal, since OnInitDialog takes the starting colour from here. On
        // cancel the caller's value is not touched, and a null result pointer is allowed.
        dlg.SetColor(initial);
        if (dlg.DoModal() != IDOK) return false;
        if (chosen) *chosen = dlg.GetColor();
        return true;
    });
}

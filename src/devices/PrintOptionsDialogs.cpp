/*
 * Builds the four print option dialogs and moves their values between members and controls. The
 * templates are put together in code from shared pieces, and the constructors hand them to the
 * base dialog. DoDataExchange runs both ways: filling the controls ends with the enabling rule,
 * while a click first reads the controls back with UpdateData(true), because the rule looks at the
 * members only. The two poster dialogs also keep width and height in proportion, driven by the
 * focus changes an event filter reports and by a last calculation in OnOK.
 */
#include "devices/PrintOptionsDialogs.h"

#include <QEvent>
#include <QLineEdit>

#include <cmath>
#include <limits>

#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "ui/VtPicture.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

// Poster sizes the dialogs accept (inches or centimetres); below 1 there is no usable scale.
constexpr int kMinPosterSize = 1;
constexpr int kMaxPosterSize = 99999;

// The header and footer group of all four templates, from the given top.
void AddHeaderFooterGroup(std::vector<ControlTemplate>& c, int top) {
    c.push_back(LText(5717, "$Header && Footer", 66, top, 200, 10));
    // WS_GROUP starts a new group here, so the check box does not belong to the radio buttons
    // placed before it.
    c.push_back(AutoCheckBox(5108, "Print H&eader && Footer Texts", 74, top + 14, 200, 10, WS_GROUP));
    c.push_back(LText(5718, "&Header:", 86, top + 31, 32, 8));
    c.push_back(EditText(5271, 120, top + 29, 170, 12, ES_AUTOHSCROLL));
    c.push_back(LText(5719, "&Footer:", 86, top + 47, 32, 8));
    c.push_back(EditText(5269, 120, top + 45, 170, 12, ES_AUTOHSCROLL));
}

// Callers place the buttons 70 units below the top of the header group and make the dialog 92
// units higher than that top: the list has its group at 152, its buttons at 222 and a height of
// 244. Moving a group means moving all three.
void AddButtons(std::vector<ControlTemplate>& c, int top) {
    c.push_back(DefPushButton(IDOK, " OK ", 166, top, 60, 15, WS_GROUP));
    c.push_back(PushButton(IDCANCEL, "Cancel", 230, top, 60, 15));
}

// A static inside a radio group: no WS_GROUP, so that the group goes on after it.
ControlTemplate GroupNote(int id, const char* text, int x, int y, int cx, int cy) {
    return Control(CtrlClass::Static, id, text, SS_LEFT, x, y, cx, cy);
}

// The cursor variant has one more radio button (5561), so its header group starts at 128 instead
// of 114. The buttons and the dialog height are derived from that top: 198 and 220 for the cursor,
// 184 and 206 for the image.
DialogTemplate PosterTemplate(bool cursor) {
    std::vector<ControlTemplate> c;
    c.push_back(LText(5518, "IMAGE|PRINT|1", 11, 11, 40, 40));
    c.push_back(LText(5753,
                      cursor ? "You are about to print an icon or an animation which contains several images. "
                               "Specify print options below. "
                             : "You are about to print an image. Adjust the desired print options below.",
                      66, 10, 224, 20));
    c.push_back(LText(-1, "$Type of Printing", 66, 36, 200, 10));
    // The radio buttons 5570, 5576 and 5561 must keep this order within one group, because
    // m_nPrintType is the position of the checked one: 0, 1 or 2.
    c.push_back(AutoRadioButton(5570, cursor ? "&Print Current Image (one page)" : "Print Image in One Page", 74, 50,
                                216, 10, WS_GROUP));
    c.push_back(AutoRadioButton(
        5576, cursor ? "Pri&nt Current Image as a Poster (several pages)" : "Print Image as a Poster (several pages)",
        74, 63, 216, 10));
    c.push_back(GroupNote(5707, "&Width:", 88, 79, 28, 8));
    // The size edits and the check box stand between radio buttons of one group, so their styles
    // are spelled out without WS_GROUP. With it the group would end here and 5561 would fall out
    // of the choice.
    c.push_back(Control(CtrlClass::Edit, 5299, "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 118, 77, 36, 12));
    c.push_back(GroupNote(5715, "&Height:", 162, 79, 28, 8));
    c.push_back(Control(CtrlClass::Edit, 5272, "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 192, 77, 36, 12));
    c.push_back(GroupNote(5716, "(inches)", 234, 79, 50, 8));
    c.push_back(Control(CtrlClass::Button, 5110, "&Constrain proportions", BS_AUTOCHECKBOX | WS_TABSTOP, 88, 94, 160, 10));
    if (cursor) c.push_back(AutoRadioButton(5561, "Print &All Images as Thumbnail", 74, 109, 216, 10));
    const int top = cursor ? 128 : 114;
    AddHeaderFooterGroup(c, top);
    AddButtons(c, top + 70);
    return DialogTemplate{cursor ? 1336 : 1338, "Print Options/d:1", 300, top + 92, std::move(c)};
}

// Built at the first call and kept for the rest of the program, so the returned reference stays
// valid for each dialog made from it.
const DialogTemplate& CursorTemplate() {
    static const DialogTemplate tpl = PosterTemplate(true);
    return tpl;
}

const DialogTemplate& PrintImageTemplate() {
    static const DialogTemplate tpl = PosterTemplate(false);
    return tpl;
}

// Picture, introduction and the all-or-selected group of the list and library templates.
std::vector<ControlTemplate> SelectionHead(const char* intro, const char* all, const char* selected) {
    // Returned by value: the caller appends its own controls to this start and then moves the
    // whole list into its template.
    std::vector<ControlTemplate> c;
    c.push_back(LText(5518, "IMAGE|PRINT|1", 11, 11, 40, 40));
    c.push_back(LText(5753, intro, 66, 10, 224, 20));
    c.push_back(LText(-1, "$Selection", 66, 36, 200, 10));
    c.push_back(AutoRadioButton(5577, all, 74, 50, 150, 10, WS_GROUP));
    c.push_back(AutoRadioButton(5578, selected, 74, 63, 150, 10));
    return c;
}

const DialogTemplate& ListTemplate() {
    static const DialogTemplate tpl = [] {
        std::vector<ControlTemplate> c = SelectionHead(
            "You are about to print the content of an explorer or search result window. Please adjust the desired "
            "print options below.",
            "Print &All Items", "Print &Selected Items");
        c.push_back(LText(-1, "$Item Size", 66, 80, 200, 10));
        // A second radio group, apart from the selection above. Its order gives m_nItemSize (0 to
        // 3), which is also the frame shown by picture 5519, so buttons and frames must stay in
        // step.
        c.push_back(AutoRadioButton(5582, "&Very Small (0.8 in.)", 74, 94, 120, 10, WS_GROUP));
        c.push_back(AutoRadioButton(5583, "S&mall (1.6 in.)", 74, 107, 120, 10));
        c.push_back(AutoRadioButton(5584, "Me&dium (2.4 in.)", 74, 120, 120, 10));
        c.push_back(AutoRadioButton(5585, "&Large (3.2 in.)", 74, 133, 120, 10));
        c.push_back(LText(5519, "IMAGE|PRINTSIZE|1|4", 210, 94, 40, 40));
        AddHeaderFooterGroup(c, 152);
        AddButtons(c, 222);
        return DialogTemplate{1335, "Print Options/d:1", 300, 244, std::move(c)};
    }();
    return tpl;
}

const DialogTemplate& LibraryTemplate() {
    static const DialogTemplate tpl = [] {
        std::vector<ControlTemplate> c = SelectionHead(
            "You are about to print the content of an icon library or a program. Please adjust the desired print "
            "options below.",
            "Print &All Cursors", "Print &Selected Cursors");
        AddHeaderFooterGroup(c, 82);
        AddButtons(c, 152);
        return DialogTemplate{1337, "Print Options/d:1", 300, 174, std::move(c)};
    }();
    return tpl;
}

// Pairs of control id and help id, ended by a pair of zeros. Both poster dialogs use this table,
// so it names 5561 although the image template has no such button.
constexpr uint32_t kPosterHelpIds[] = {5570, 1215, 5576, 1216, 5299, 1217, 5272, 1218, 5110, 1219,
                                       5561, 1220, 5108, 1221, 5271, 1222, 5269, 1223, 0,    0};
constexpr uint32_t kListHelpIds[] = {5577, 1224, 5578, 1224, 5582, 1225, 5583, 1225, 5584, 1225,
                                     5585, 1225, 5108, 1221, 5271, 1222, 5269, 1223, 0,    0};
constexpr uint32_t kLibraryHelpIds[] = {5577, 1224, 5578, 1224, 5108, 1221, 5271, 1222, 5269, 1223, 0, 0};

// The decimal value of an edit's text; 0 when it is not a number.
int EditNumber(const QLineEdit* edit) {
    // toInt refuses trailing letters and values beyond an int, so " 12 " gives 12 while "12abc",
    // an empty text and 99999999999 give 0. A missing edit also gives 0.
    bool ok = false;
    const int value = edit ? edit->text().trimmed().toInt(&ok) : 0;
    return ok ? value : 0;
}

// a * b / c in floating point, truncated towards zero to a 32-bit value.
int ScaledTruncated(int a, int b, int c) {
    // The product is formed as a double, so two large ints cannot overflow before the division: 5
    // * 7 / 10 is 3.5 and becomes 3. The limits are tested before the cast, since casting a double
    // outside the int range is undefined. The callers make sure that c is not 0.
    const double v = std::trunc(static_cast<double>(a) * b / c);
    if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Tells the dialog when one of the size edits gains or loses the focus.
class PrintSizeFocusFilter : public QObject {
public:
    // The dialog is the parent and deletes the filter with itself, so m_dialog does not outlive
    // its target.
    explicit PrintSizeFocusFilter(CPrintOptionsPosterDialog* dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
            const int id = watched->property("ctrlId").toInt();
            m_dialog->OnSizeEditFocus(id, type == QEvent::FocusIn);
        }
        // The event is only observed; returning true would keep the edit from handling its own
        // focus change.
        return false;
    }

private:
    CPrintOptionsPosterDialog* m_dialog;
};

}  // namespace

// Both an empty text and the mark "@" stand for the default, so a user who clears the header gets
// the default text back the next time it is loaded.
QString PrintHeaderSetting() {
    const QString& text = g_settings.HeaderString;
    return text.isEmpty() || text == QLatin1String("@") ? AppText(55658) : text;
}

QString PrintFooterSetting() {
    const QString& text = g_settings.FooterString;
    return text.isEmpty() || text == QLatin1String("@") ? AppText(55657) : text;
}

// ---------------------------------------------------------------- common part

CPrintOptionsDialog::CPrintOptionsDialog(const DialogTemplate& tpl, QWidget* parent) : CVtDialog(tpl, parent) {}

// Call this before the dialog fills its controls, since the members are what the first exchange
// shows. The texts arrive with the default already put in.
void CPrintOptionsDialog::LoadHeaderFooterSettings() {
    m_bPrintHeaderFooter = g_settings.PrintHeaderFooter ? 1 : 0;
    m_strHeader = PrintHeaderSetting();
    m_strFooter = PrintFooterSetting();
}

// Writes the members as they are. A default that was loaded is therefore stored as ordinary text,
// no longer as the empty or "@" mark.
void CPrintOptionsDialog::StoreHeaderFooterSettings() const {
    g_settings.PrintHeaderFooter = m_bPrintHeaderFooter ? 1 : 0;
    g_settings.HeaderString = m_strHeader;
    g_settings.FooterString = m_strFooter;
}

bool CPrintOptionsDialog::OnInitDialog() {
    CVtDialog::OnInitDialog();
    // m_bPreview is read only here, so it has to be set before the dialog is initialised.
    if (m_bPreview) setWindowTitle(AppText(55661));
    return true;
}

// Called from the DoDataExchange of each derived dialog; the direction is the one carried by pDX.
void CPrintOptionsDialog::ExchangeHeaderFooter(CDataExchange* pDX) {
    DDX_Text(pDX, 5269, m_strFooter);
    DDX_Text(pDX, 5271, m_strHeader);
    DDX_Check(pDX, 5108, m_bPrintHeaderFooter);
}

void CPrintOptionsDialog::EnableHeaderFooterTexts(bool enable) {
    for (const int id : {5718, 5719, 5271, 5269}) EnableCtrlById(id, enable);
}

// ---------------------------------------------------------------- cursor and image

CPrintOptionsPosterDialog::CPrintOptionsPosterDialog(const DialogTemplate& tpl, QWidget* parent)
    : CPrintOptionsDialog(tpl, parent) {
    SetHelpIds(kPosterHelpIds);
}

CPrintOptionsPosterDialog::~CPrintOptionsPosterDialog() = default;

CDialPrintOptionsCursor::CDialPrintOptionsCursor(QWidget* parent) : CPrintOptionsPosterDialog(CursorTemplate(), parent) {}

CDialPrintOptionsImage::CDialPrintOptionsImage(QWidget* parent) : CPrintOptionsPosterDialog(PrintImageTemplate(), parent) {}

// Null when the control is missing or is no line edit; the two calculations check for that.
QLineEdit* CPrintOptionsPosterDialog::SizeEdit(int id) const { return qobject_cast<QLineEdit*>(GetDlgItem(id)); }

void CPrintOptionsPosterDialog::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, 5570, m_nPrintType);
    DDX_Text(pDX, 5299, m_nPosterWidth);
    DDX_Text(pDX, 5272, m_nPosterHeight);
    DDX_Check(pDX, 5110, m_bConstrainProportions);
    ExchangeHeaderFooter(pDX);
    // The proportions are taken only when members go to the controls, not when typed values are
    // read back. With 10 x 7 as reference, a width of 5 gives a height of 3; taking 5 x 3 as the
    // new reference would let the rounding add up with each edit.
    if (!pDX->m_bSaveAndValidate) {
        ApplyEnablingRule();
        m_nRefWidth = m_nPosterWidth;
        m_nRefHeight = m_nPosterHeight;
    }
}

bool CPrintOptionsPosterDialog::OnInitDialog() {
    CPrintOptionsDialog::OnInitDialog();
    if (!m_pFocusFilter) m_pFocusFilter = new PrintSizeFocusFilter(this);
    for (const int id : {5299, 5272})
        if (QWidget* edit = GetDlgItem(id)) edit->installEventFilter(m_pFocusFilter);
    return true;
}

// A poster prints without header and footer, so the two halves of the dialog exclude each other.
// The texts need both a print that is no poster and a ticked check box.
void CPrintOptionsPosterDialog::ApplyEnablingRule() {
    const bool poster = m_nPrintType == 1;
    for (const int id : {5299, 5272, 5110, 5707, 5715, 5716}) EnableCtrlById(id, poster);
    EnableCtrlById(5108, !poster);
    EnableHeaderFooterTexts(!poster && m_bPrintHeaderFooter);
}

// Scales the typed width by the reference proportions: from 10 x 7, a width of 5 gives 3.5, cut to
// 3. An empty or unreadable width counts as 0 and yields the smallest height, 1. Nothing is
// changed when the reference width is 0, as it is the divisor.
void CPrintOptionsPosterDialog::HeightFromWidth() {
    QLineEdit* width = SizeEdit(5299);
    QLineEdit* height = SizeEdit(5272);
    m_nPendingEdit = 0;
    if (!width || !height || m_nRefWidth == 0) return;
    const int h = std::max(ScaledTruncated(EditNumber(width), m_nRefHeight, m_nRefWidth), 1);
    height->setText(QString::number(h));
    height->selectAll();
}

void CPrintOptionsPosterDialog::WidthFromHeight() {
    QLineEdit* width = SizeEdit(5299);
    QLineEdit* height = SizeEdit(5272);
    m_nPendingEdit = 0;
    if (!width || !height || m_nRefWidth == 0 || m_nRefHeight == 0) return;
    const int expected = ScaledTruncated(EditNumber(width), m_nRefHeight, m_nRefWidth);
    const int h = EditNumber(height);
    // A height that is just what the width gives was not edited, so the width stays. Without this
    // test, 5 x 3 from a 10 x 7 reference would turn into 4 x 3 merely by leaving the height edit,
    // since 3 * 10 / 7 is 4.28.
    if (h == expected) return;
    const int w = std::max(ScaledTruncated(h, m_nRefWidth, m_nRefHeight), 1);
    width->setText(QString::number(w));
    width->selectAll();
}

// Moving from width to height first reports the loss, which computes the height and clears
// m_nPendingEdit, and then the gain, which sets it to 2. A value other than 0 thus marks an edit
// whose counterpart may still be due.
void CPrintOptionsPosterDialog::OnSizeEditFocus(int id, bool gained) {
    if (gained) {
        m_nPendingEdit = id == 5299 ? 1 : 2;
        return;
    }
    if (!IsDlgButtonChecked(5110)) return;
    if (id == 5299) HeightFromWidth();
    else WidthFromHeight();
}

void CPrintOptionsPosterDialog::OnCommand(int id, int code, QWidget* control) {
    if (code == BN_CLICKED) {
        switch (id) {
        case 5570:
        case 5576:
        case 5561:
        case 5108:
            // The members must be refreshed first, or the rule would work with the choice from
            // before the click.
            UpdateData(true);
            ApplyEnablingRule();
            return;
        case 5110:
            // Ticking the box lets the width lead and adapts the height; unticking leaves both
            // numbers alone.
            if (IsDlgButtonChecked(5110)) HeightFromWidth();
            return;
        default: break;
        }
    }
    CPrintOptionsDialog::OnCommand(id, code, control);
}

void CPrintOptionsPosterDialog::OnOK() {
    const bool constrained = IsDlgButtonChecked(5110) != 0;
    // Enter presses OK without taking the focus from the edit, so no focus loss has adapted the
    // other side yet. It is done here, before the values are read.
    if (constrained && m_nPendingEdit == 1) HeightFromWidth();
    else if (constrained && m_nPendingEdit == 2) WidthFromHeight();
    m_nPendingEdit = 0;
    if (!UpdateData(true)) return KeepEditOfRefusedSize();
    if (m_nPrintType == 1) {
        // A poster needs a size; a refused value keeps the dialog open on that edit.
        CDataExchange dx(this, true);
        // Checked for a poster only, so a one-page print is not held up by its unused size. The
        // width comes first; 0 and 100000 are refused, 1 and 99999 pass. PrepareCtrl names the
        // edit that a refusal belongs to.
        for (const auto& [id, value] : {std::pair{5299, m_nPosterWidth}, std::pair{5272, m_nPosterHeight}}) {
            dx.PrepareCtrl(id);
            DDV_MinMaxInt(&dx, value, kMinPosterSize, kMaxPosterSize);
            if (dx.m_bFailed) return KeepEditOfRefusedSize();
        }
    }
    EndDialog(IDOK);
}

void CPrintOptionsPosterDialog::KeepEditOfRefusedSize() {
    // The refused edit has the focus again: typing there is still an edit of that side.
    const QWidget* focus = focusWidget();
    // OnOK has already cleared the mark, and an edit that never lost the focus reports no new
    // gain. Without this, correcting the width and pressing Enter would leave the height
    // unadapted.
    m_nPendingEdit = focus == GetDlgItem(5299) ? 1 : focus == GetDlgItem(5272) ? 2 : 0;
}

// ---------------------------------------------------------------- item lists

CDialPrintOptionsList::CDialPrintOptionsList(QWidget* parent) : CPrintOptionsDialog(ListTemplate(), parent) {
    SetHelpIds(kListHelpIds);
}

void CDialPrintOptionsList::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, 5577, m_nSelection);
    DDX_Radio(pDX, 5582, m_nItemSize);
    ExchangeHeaderFooter(pDX);
    // Gives the freshly filled dialog the right enabled texts and size picture before any click.
    if (!pDX->m_bSaveAndValidate) ApplyEnablingRule();
}

void CDialPrintOptionsList::ApplyEnablingRule() {
    EnableHeaderFooterTexts(m_bPrintHeaderFooter != 0);
    if (auto* picture = qobject_cast<CVtPicture*>(GetCtrlObject(5519))) {
        // m_nItemSize is -1 while no size is chosen; the picture then shows frame 0.
        picture->SetFrame(std::max(m_nItemSize, 0));
        picture->DrawFrame();
    }
}

void CDialPrintOptionsList::OnCommand(int id, int code, QWidget* control) {
    // The size buttons have consecutive ids, so a range test covers them. The selection buttons
    // 5577 and 5578 affect no other control and go on to the base class.
    if (code == BN_CLICKED && (id == 5108 || (id >= 5582 && id <= 5585))) {
        UpdateData(true);
        ApplyEnablingRule();
        return;
    }
    CPrintOptionsDialog::OnCommand(id, code, control);
}

// ---------------------------------------------------------------- libraries and programs

CDialPrintOptionsLibrary::CDialPrintOptionsLibrary(QWidget* parent) : CPrintOptionsDialog(LibraryTemplate(), parent) {
    SetHelpIds(kLibraryHelpIds);
}

void CDialPrintOptionsLibrary::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, 5577, m_nSelection);
    ExchangeHeaderFooter(pDX);
    // The check box is the only control here that others depend on, so this one call replaces a
    // rule method.
    if (!pDX->m_bSaveAndValidate) EnableHeaderFooterTexts(m_bPrintHeaderFooter != 0);
}

void CDialPrintOptionsLibrary::OnCommand(int id, int code, QWidget* control) {
    if (code == BN_CLICKED && id == 5108) {
        // Reads the new state of the check box into its member, which the next line uses.
        UpdateData(true);
        EnableHeaderFooterTexts(m_bPrintHeaderFooter != 0);
        return;
    }
    CPrintOptionsDialog::OnCommand(id, code, control);
}

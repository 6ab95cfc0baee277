/*
 * Builds the Preferences pages from dialog templates and moves their values between the controls
 * and the page members. A page's constructor hands its template to CVtPropertyPage, and its
 * DoDataExchange then runs in both directions: it fills the controls from the members on load and
 * reads them back on save. Where a page must react at once, OnCommand routes the click to a
 * handler, which first calls UpdateData(true), so that later steps work on what the screen shows.
 * The Editor page, its scheme list and the list's painter share one colour table, in which the row
 * number is also the stored choice. Emptying the recently used list and deleting preview files act
 * immediately, while the other edits stay in the page members.
 */
#include "preferences/PrefsPages.h"
#include "desktop/TempCacheTrim.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"

#include "settings/AppGlobals.h"
#include "settings/AppTexts.h"
#include "settings/Language.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "platform/core/BusyCursor.h"
#include "ui/BitmapHelpers.h"
#include "ui/MessageBox.h"
#include "ui/ScreenInfo.h"
#include "ui/WinStyles.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyledItemDelegate>


using namespace orv::ui;

namespace {

// Headings and notes of the pages: statics outside every radio group.
ControlTemplate PrefsNote(const char* text, int x, int y, int cx, int cy) {
    // The id -1 is shared by the static texts that no code addresses. A text that must be greyed
    // together with its control needs an id of its own, as 5696 and 5953 have.
    return LText(-1, text, x, y, cx, cy);
}

// The caption is empty because the button shows a colour: the page's DoDataExchange binds the id
// to a colour button member with DDX_Control and passes the colour through DDX_ColorButton.
ControlTemplate PrefsColorButton(int id, int x, int y) { return PushButton(id, "", x, y, 40, 13, BS_OWNERDRAW); }

// DoDataExchange calls this on every transfer, also when saving. Refilling the list then would
// drop the current row before DDX_CBIndex could read it, so a list that already has the right
// number of rows is left alone. Only the count is compared: a list with other texts but the same
// length is not replaced.
void FillComboOnce(QComboBox* combo, const QStringList& items) {
    if (!combo || combo->count() == items.size()) return;
    combo->clear();
    combo->addItems(items);
}

// Gives null both when the page has no such control and when the control is not a combo box, so
// callers must test the result.
QComboBox* ComboOf(CVtPropertyPage* page, int id) { return qobject_cast<QComboBox*>(page->GetDlgItem(id)); }

// ----- General (1326)

DialogTemplate GeneralTemplate() {
    // The ids here are repeated in DoDataExchange and in the help table below, so a changed id
    // must be changed in all of them. The lists 5156 and 5157 start empty and get their rows in
    // DoDataExchange.
    return DialogTemplate{
        1326,
        "General",
        330,
        214,
        {
            PrefsNote("$Startup options", 7, 5, 276, 10),
            AutoCheckBox(5493, "Create a new Cursor Project window", 14, 18, 152, 10),
            AutoCheckBox(5491, "Create a new File Browser window", 14, 30, 152, 10),
            AutoCheckBox(5648, "Show splash screen when application starts", 14, 42, 152, 10),
            AutoCheckBox(5638, "Display Welcome and tips window", 170, 18, 156, 10),
            AutoCheckBox(5636, "Warn if Document files are not associated", 170, 30, 156, 10),
            AutoCheckBox(5635, "Warn if Windows components are missing", 170, 42, 156, 10),
            PrefsNote("$Application Language", 7, 58, 276, 10),
            ComboBoxCtrl(5156, 14, 71, 170, 120, CBS_DROPDOWNLIST | WS_VSCROLL),
            PrefsNote("$Display", 7, 90, 276, 10),
            LText(-1, "Icon overlay image type in file browser:", 14, 104, 140, 9),
            ComboBoxCtrl(5157, 156, 102, 70, 60, CBS_DROPDOWNLIST),
            PrefsNote("$Miscellaneous Options", 7, 120, 276, 10),
            AutoCheckBox(5148, "Choose Static or Animated when creating a cursor", 14, 133, 270, 10),
            AutoCheckBox(5146, "Choose a format when creating a new Static cursor", 14, 145, 270, 10),
            AutoCheckBox(5147, "Choose a format when creating a new Animated cursor", 14, 157, 270, 10),
            AutoCheckBox(5783, "Remember folder during \"Save As\" operation", 14, 169, 270, 10),
            AutoCheckBox(5474, "Maximize document windows at openning", 14, 181, 270, 10),
            AutoCheckBox(5856, "Prompt for options when transfering from the plug-ins", 14, 193, 270, 10),
            AutoCheckBox(5052, "Use an external internet browser", 14, 205, 270, 9),
        }};
}

// Pairs of a control id and its help number, closed by a pair of zeros; 5491 goes with 1090, for
// example. An entry added or removed by halves would shift every pair after it.
constexpr uint32_t kGeneralHelp[] = {5491, 1090, 5493, 1091, 5638, 1092, 5636, 1093, 5635, 1094, 5052, 1244, 5156,
                                     1272, 5146, 1089, 5648, 1088, 5650, 1116, 5783, 1083, 5474, 1082, 5157, 1151,
                                     0,    0};

// ----- User Interface (1328)

DialogTemplate InterfaceTemplate() {
    return DialogTemplate{
        1328,
        "User Interface ",
        330,
        214,
        {
            PrefsNote("$Local Toolbar Display (within document windows)", 7, 5, 276, 10),
            AutoCheckBox(5453, "&Cursor Project Documents", 14, 18, 130, 10),
            AutoCheckBox(5455, "C&ursor Library Documents", 14, 30, 130, 10),
            AutoCheckBox(5456, "&Program File Documents", 14, 42, 130, 10),
            AutoCheckBox(5451, "&Explorer Documents", 170, 18, 136, 10),
            AutoCheckBox(5459, "&Search Result Documents", 170, 30, 136, 10),
            AutoCheckBox(5454, "&Image/Animation Documents", 170, 42, 136, 10),
            PrefsNote("$Main Toolbar Options", 7, 58, 276, 10),
            AutoCheckBox(5003, "&Display Standard Buttons (main toolbar)", 14, 71, 170, 10),
            AutoCheckBox(5604, "Display '&RSS News' Bar", 14, 83, 170, 10),
            AutoCheckBox(5603, "Displ&ay 'Recently used' Bar", 14, 95, 130, 10),
            PushButton(5558, "E&mpty 'Recently used' List...", 150, 93, 120, 14),
            PrefsNote("$Texts in buttons", 7, 113, 276, 10),
            AutoRadioButton(5748, "&No Text Labels", 14, 126, 130, 10, WS_GROUP),
            AutoRadioButton(5750, "S&how Text Labels", 14, 138, 130, 10),
            AutoRadioButton(5749, "Selecti&ve Text Labels on Right", 14, 150, 130, 10),
            PrefsNote("$Background Colors", 7, 166, 276, 10),
            LText(-1, "Full Screen Mode:", 14, 181, 70, 9),
            PrefsColorButton(5151, 86, 179),
            LText(-1, "Document Windows:", 150, 181, 76, 9),
            PrefsColorButton(5152, 230, 179),
            LText(-1, "Scale 1:1 Preview:", 14, 198, 70, 9),
            PrefsColorButton(5542, 86, 196),
        }};
}

// Pairs as in kGeneralHelp. The three text label buttons 5748, 5749 and 5750 share the help number
// 1115, since they are one choice.
constexpr uint32_t kInterfaceHelp[] = {5453, 1108, 5454, 1109, 5455, 1110, 5451, 1111, 5456, 1112, 5459, 1113, 5003,
                                       1114, 5748, 1115, 5749, 1115, 5750, 1115, 5002, 1117, 5603, 1118, 5558, 1119,
                                       0,    0};

// ----- Editor (1325)

DialogTemplate EditorTemplate() {
    // The preview 5773 is an owner-drawn button that the page paints itself through its event
    // filter. The words around the interval field, 5696 and 5707, carry ids so that they can be
    // greyed with it.
    return DialogTemplate{
        1325,
        "Editor",
        330,
        214,
        {
            PrefsNote("$Transparency", 7, 5, 276, 10),
            LText(-1, "Style:", 14, 20, 50, 9),
            ComboBoxCtrl(5774, 66, 18, 100, 80, CBS_DROPDOWNLIST),
            LText(-1, "Color Scheme:", 14, 38, 50, 9),
            ComboBoxCtrl(5772, 66, 36, 100, 160, CBS_DROPDOWNLIST | WS_VSCROLL),
            LText(-1, "Custom Colors:", 14, 56, 50, 9),
            PrefsColorButton(5775, 66, 54),
            PrefsColorButton(5776, 112, 54),
            PushButton(5773, "Preview", 184, 18, 90, 50, BS_OWNERDRAW),
            PrefsNote("$Grid", 7, 78, 276, 10),
            LText(-1, "Style:", 14, 93, 50, 9),
            ComboBoxCtrl(5355, 66, 91, 100, 60, CBS_DROPDOWNLIST),
            LText(-1, "Color:", 184, 93, 30, 9),
            PrefsColorButton(5352, 216, 91),
            AutoCheckBox(5353, "Draw stronger lines at fixed intervals:", 14, 111, 150, 10),
            LText(5696, "Every", 168, 112, 22, 9),
            EditText(5354, 192, 110, 30, 12, ES_AUTOHSCROLL | ES_NUMBER),
            LText(5707, "pixels", 226, 112, 30, 9),
            PrefsNote("$Options", 7, 132, 276, 10),
            AutoCheckBox(5510, "Prompt for resize/crop options when pasting", 14, 146, 270, 10),
            AutoCheckBox(5507, "Prompt for palette options when pasting", 14, 158, 270, 10),
            AutoCheckBox(5801, "Warn if insufficient video colors to edit image", 14, 170, 270, 10),
        }};
}

constexpr uint32_t kEditorHelp[] = {5774, 1068, 5772, 1069, 5775, 1070, 5776, 1071, 5773, 1072, 5355, 1120,
                                    5352, 1121, 5353, 1122, 5354, 1123, 5510, 1124, 5507, 1143, 5801, 1126,
                                    5802, 0,    0,    0};

// The row number is what m_nTransparencyColorScheme holds, so inserting or moving a row changes
// the meaning of stored choices. Row 0 stands for colours picked by hand and brings none of its
// own. Rows 1 and 6 only divide the list; their numbers are also written out in HasSwatch and
// OnSelchangeScheme, which must follow if the table changes.
constexpr TransparencyScheme kSchemes[kTransparencySchemeCount] = {
    {"Custom", 0, 0},
    {"", 0, 0},
    {"Extra Light", 0xEBEBEB, 0xFFFFFF},
    {"Light", 0xBBBBBB, 0xE1E1E1},
    {"Medium", 0x555555, 0x9B9B9B},
    {"Dark", 0x222222, 0x555555},
    {"", 0, 0},
    {"Red", 0xCCCCFF, 0xFFFFFF},  // COLORREF: 0x00BBGGRR
    {"Orange", 0xBCD8FF, 0xFFFFFF},
    {"Green", 0xCBE2CB, 0xFFFFFF},
    {"Blue", 0xFFE3CB, 0xFFFFFF},
    {"Purple", 0xFFCBE2, 0xFFFFFF},
    {"Yellow", 0xB9FFFF, 0xFFFFFF},
    {"Cyan", 0xF1FFB9, 0xFFFFFF},
};

// Takes the bytes from the low end, red first. The Red scheme's 0xCCCCFF thus becomes red 255,
// green 204, blue 204; read as an ordinary RRGGBB value it would come out light blue.
QColor SchemeColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The list's swatch of a scheme at `corner`: five squares of the first colour on the second,
// framed black.
void DrawSchemeSwatch(QPainter& p, QPoint corner, const TransparencyScheme& s) {
    p.fillRect(QRect(corner, QSize(14, 14)), SchemeColor(s.second));
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // A one pixel pen draws the outline of a QRect one pixel beyond its width and height, so a
    // size of 13 frames exactly the 14 by 14 area filled above.
    p.drawRect(QRect(corner, QSize(13, 13)));
    // The squares are 4 pixels wide and start at 1, 5 or 9, so they cover pixels 1 to 12 and leave
    // the frame at 0 and 13 untouched.
    for (const QPoint o : {QPoint(1, 1), QPoint(9, 1), QPoint(5, 5), QPoint(1, 9), QPoint(9, 9)})
        p.fillRect(QRect(corner + o, QSize(4, 4)), SchemeColor(s.first));
}

// False for the hand-picked row 0 and the dividers 1 and 6, none of which has colours to show. An
// index past the end of the table passes, so the caller has to keep it in range.
bool HasSwatch(int index) { return index >= 2 && index != 6; }

QIcon SchemeSwatch(const TransparencyScheme& s) {
    // A new QImage holds undefined pixels. That is fine here because the swatch begins by filling
    // the whole 14 by 14 area.
    QImage img(14, 14, QImage::Format_RGB32);
    QPainter p(&img);
    DrawSchemeSwatch(p, QPoint(0, 0), s);
    // The painter has to finish before the image is converted, as it would otherwise still be
    // active on the image being read.
    p.end();
    return QIcon(QPixmap::fromImage(img));
}

// The rows of the scheme list as the page draws them: separators as a grey line, the schemes
// with their swatch, the selection in the page's own colours.
class SchemeRowDelegate : public QStyledItemDelegate {
public:
    // The combo box is also the parent, so the delegate is destroyed with it and m_list does not
    // outlive the list it points to.
    explicit SchemeRowDelegate(QComboBox* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Only the height is replaced. Unscaled, 16 pixels hold the 14 pixel swatch that paint()
        // puts one pixel below the top of the row.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), ScaleForDpiX(16));
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The row number is used as an index into the scheme table, so rows beyond it are not
        // painted at all.
        if (!index.isValid() || index.row() >= kTransparencySchemeCount) return;
        const QRect r = option.rect;
        const QString text = index.data(Qt::DisplayRole).toString();
        p->save();
        // A row without text is a divider: a line one pixel high in the middle, 2 pixels short of
        // either side. It returns before the selection colours are applied, so it never looks
        // selected, and therefore needs its own restore() to match the save() above.
        if (text.isEmpty()) {
            p->fillRect(r, option.palette.color(QPalette::Base));
            p->fillRect(QRect(r.left() + 2, r.top() + r.height() / 2, r.width() - 4, 1), QColor(96, 96, 96));
            p->restore();
            return;
        }
        // The selection is drawn in a stronger blue while the list has the keyboard focus and in a
        // greyer tone otherwise.
        const bool selected = option.state & QStyle::State_Selected;
        const bool focused = option.widget && option.widget->hasFocus();
        if (selected)
            p->fillRect(r, focused ? QColor(150, 180, 210) : QColor(160, 166, 180));
        else
            p->fillRect(r, option.palette.color(QPalette::Base));
        if (HasSwatch(index.row())) DrawSchemeSwatch(*p, r.topLeft() + QPoint(3, 1), GetTransparencyScheme(index.row()));
        p->setFont(m_list->font());
        p->setPen(selected ? Qt::white : Qt::black);
        // The swatch starts at 3 and is 14 wide, so it ends at 17 and text at 22 leaves a gap of 5
        // pixels. Row 0 has no swatch and its text moves to the left edge.
        const int left = index.row() == 0 ? 3 : 22;
        p->drawText(r.adjusted(left, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        if (focused && (option.state & QStyle::State_HasFocus)) {
            QStyleOptionFocusRect focus;
            focus.rect = r;
            focus.palette = option.palette;
            focus.state = option.state;
            if (const QWidget* w = option.widget) w->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, w);
        }
        p->restore();
    }

private:
    QComboBox* m_list;
};

// ----- Librarian (1329), Images (1327), Temporary Files (1332), Internet (1535)

DialogTemplate LibrarianTemplate() {
    return DialogTemplate{
        1329,
        "Librarian",
        330,
        214,
        {
            LText(-1,
                  "You can change the location of the librarian on your hard disk by specifying a new path to the "
                  "directory structure containing your Cursor Projects, Libraries and Media Files.",
                  7, 7, 276, 26),
            LText(-1, "&Path:", 7, 40, 24, 9),
            EditText(5513, 32, 38, 190, 12, ES_AUTOHSCROLL),
            PushButton(5044, "&Browse...", 226, 37, 58, 14),
            LText(-1,
                  "*If you specify a new location for the librarian, the change will occur the next time you launch "
                  "Vantrel Orvanet",
                  32, 56, 250, 18),
            PrefsNote("$Options", 7, 82, 276, 10),
            AutoCheckBox(5439, "&Show Information Window when deleting items in the librarian", 14, 96, 270, 10),
            AutoCheckBox(5343, "&Confirm before saving libraries in librarian", 14, 108, 270, 10),
            AutoCheckBox(5440,
                         "&Enable Librarian Item Extended Information (keywords, author, description)", 14, 120,
                         270, 10),
        }};
}

constexpr uint32_t kLibrarianHelp[] = {5513, 1105, 5044, 1106, 5439, 1107, 5440, 1058, 0, 0};

DialogTemplate ImageTemplate() {
    // WS_GROUP on 5421 and on 5040 opens a radio group each, and DDX_Radio is given only these
    // first buttons. On the width field 5813 the same style ends the display mode group before it.
    return DialogTemplate{
        1327,
        "Images",
        330,
        214,
        {
            PrefsNote("$JPEG - Writing Options ", 7, 5, 276, 10),
            LText(-1, "Image &Quality:", 14, 20, 56, 9),
            EditText(5419, 72, 18, 30, 12, ES_AUTOHSCROLL | ES_NUMBER),
            LText(-1, "1: Lowest Quality (high compression)", 110, 16, 170, 9),
            LText(-1, "99: Highest Quality (low compression)", 110, 26, 170, 9),
            PrefsNote("$Kodak Photo CD - Default Size ", 7, 42, 276, 10),
            AutoRadioButton(5421, "&Mini (128 x 192)", 14, 56, 130, 10, WS_GROUP),
            AutoRadioButton(5422, "M&edium (256 x 384)", 148, 56, 130, 10),
            AutoRadioButton(5423, "&Normal (512 x 768)", 14, 68, 130, 10),
            AutoRadioButton(5424, "Ma&xi (1024 x 1536)", 148, 68, 130, 10),
            PrefsNote("$Image Display Mode ", 7, 84, 276, 10),
            AutoRadioButton(5040, "Various &Scales", 14, 98, 260, 10, WS_GROUP),
            AutoRadioButton(5041, "&Best Fit (keep aspect ratio)", 14, 110, 260, 10),
            AutoRadioButton(5042, "&Full Window (stretched)", 14, 122, 260, 10),
            PrefsNote("$WMF - Default Size", 7, 138, 276, 10),
            LText(-1, "WMF is a vector format. Specify here the default size when converting to bitmap:", 14, 151,
                  268, 18),
            LText(-1, "&Width:", 14, 174, 30, 9),
            EditText(5813, 46, 172, 40, 12, ES_AUTOHSCROLL | ES_NUMBER | WS_GROUP),
            LText(-1, "&Height:", 100, 174, 30, 9),
            EditText(5812, 132, 172, 40, 12, ES_AUTOHSCROLL | ES_NUMBER),
        }};
}

constexpr uint32_t kImageHelp[] = {5419, 1098, 5813, 1099, 5812, 1100, 5421, 1101, 5422, 1101, 5423,
                                   1101, 5424, 1101, 5040, 1102, 5041, 1103, 5042, 1104, 0,    0};

DialogTemplate TemporaryTemplate() {
    // The three size labels have ids because EnableCacheCtrls greys them together with the slider.
    // They sit under its left end, middle and right end.
    return DialogTemplate{
        1332,
        "Temporary Files ",
        330,
        214,
        {
            LText(-1,
                  "Picture previews you see in explorer windows are stored in a special folder for quick viewing "
                  "later. This feature greatly improve preview speed when you browse your computer. ",
                  7, 7, 276, 26),
            AutoCheckBox(5787, "&Store thumbnail previews on disk for fast browsing", 14, 38, 270, 10),
            LText(-1,
                  "You can define below the amount of disk space you want to make available for those files or just "
                  "disable this feature (not recommended).",
                  14, 54, 268, 18),
            TrackBar(5657, 14, 78, 200, 16, TBS_AUTOTICKS),
            LText(5696, "10 Mb", 14, 96, 30, 9),
            CText(5721, "100 Mb", 100, 96, 30, 9),
            RText(5703, "200 Mb", 184, 96, 30, 9),
            PushButton(5244, "&Delete Files...", 222, 78, 62, 14),
            PrefsNote("$Options", 7, 114, 276, 10),
            AutoCheckBox(5325, "&Exclude Files from Removable && CDROM drives.", 14, 128, 270, 10),
            AutoCheckBox(5324, "Exclude Files from &Network.", 14, 140, 270, 10),
        }};
}

constexpr uint32_t kTemporaryHelp[] = {5787, 1226, 5657, 1227, 5244, 1228, 5325, 1229, 5324, 1230, 0, 0};

DialogTemplate InternetTemplate() {
    // The labels 5953 and 5954 have ids so that EnableProxyCtrls can grey them along with their
    // fields. ES_PASSWORD masks what is typed in 5508.
    return DialogTemplate{
        1535,
        "Internet ",
        330,
        214,
        {
            PrefsNote("$Proxy with Authentication", 7, 5, 276, 10),
            LText(-1,
                  "If you connect to Internet through a proxy with authentication, specify your username and "
                  "password below:",
                  14, 20, 268, 18),
            AutoCheckBox(5952, "I use a &proxy with authentication (HTTP)", 14, 44, 260, 10),
            LText(5953, "&Username:", 28, 62, 50, 9),
            EditText(5786, 80, 60, 140, 12, ES_AUTOHSCROLL),
            LText(5954, "&Password:", 28, 80, 50, 9),
            EditText(5508, 80, 78, 140, 12, ES_AUTOHSCROLL | ES_PASSWORD),
        }};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// General

CPropPageGeneral::CPropPageGeneral() : CVtPropertyPage(GeneralTemplate()) {
    SetHelpIds(kGeneralHelp);
    // m_arrLanguageNames and m_nLanguageCodes run in parallel: row i of the list shows name i and
    // stands for code i. Codes 0 and 1 are listed without looking for a language file.
    m_arrLanguageNames << AppText(59800) << AppText(59801);
    m_nLanguageCodes[0] = 0;
    m_nLanguageCodes[1] = 1;
    // Further languages are offered only if their file exists when the page is constructed, so
    // rows and codes can drift apart. If the file for code 2 is missing and the one for 3 is
    // there, row 2 gets code 3 and the text 59803.
    for (int code = 2; code < kLanguageCount; ++code) {
        const QString pack = GetLanguageDllName(code);
        if (pack.isEmpty() || !QFileInfo(pack).isFile()) continue;
        // The code is stored before the name is appended, because size() is at this point the
        // number of the row about to be added. In the other order the code would land one place
        // too far.
        m_nLanguageCodes[m_arrLanguageNames.size()] = code;
        m_arrLanguageNames << AppText(59800 + static_cast<uint32_t>(code));
    }
}

void CPropPageGeneral::DoDataExchange(CDataExchange* pDX) {
    CVtPropertyPage::DoDataExchange(pDX);
    // The rows must be there before DDX_CBIndex selects one of them further down.
    FillComboOnce(ComboOf(this, 5157), {QStringLiteral("None"), QStringLiteral("Small"), QStringLiteral("Large")});
    DDX_Check(pDX, 5493, m_bNewProjectAtStartup);
    DDX_Check(pDX, 5491, m_bNewExplorerAtStartup);
    DDX_Check(pDX, 5638, m_bShowWelcome);
    DDX_Check(pDX, 5636, m_bShowWarnTypes);
    DDX_Check(pDX, 5635, m_bShowWarnComponents);
    DDX_Check(pDX, 5648, m_bShowSplashScreen);
    DDX_Check(pDX, 5052, m_bBrowseExternally);
    DDX_Check(pDX, 5148, m_bChooseInitialCursorType);
    DDX_Check(pDX, 5146, m_bChooseInitialStaticCursorFormat);
    DDX_Check(pDX, 5147, m_bChooseInitialAnimatedCursorFormat);
    DDX_Check(pDX, 5783, m_bUseGlobalSaveDir);
    DDX_Check(pDX, 5474, m_bMaximizeOnOpen);
    DDX_CBIndex(pDX, 5157, m_nIconOverlayType);
    DDX_Check(pDX, 5856, m_bShowTransferOptions);
    QComboBox* list = ComboOf(this, 5156);
    if (!list) return;
    // Loading rebuilds the list and looks up the row whose code matches m_nLanguage. If no row has
    // it, for instance because its file is gone, the index stays -1 and the list shows no choice.
    if (!pDX->m_bSaveAndValidate) {
        list->clear();
        list->addItems(m_arrLanguageNames);
        int selected = -1;
        for (int i = 0; i < m_arrLanguageNames.size(); ++i)
            if (m_nLanguageCodes[i] == m_nLanguage) selected = i;
        list->setCurrentIndex(selected);
    } else {
        const int i = list->currentIndex();
        // The row is translated back to its language code. Without a selected row the language
        // becomes 0, so saving after a load that found no match replaces the stored code.
        m_nLanguage = i >= 0 && i < m_arrLanguageNames.size() ? m_nLanguageCodes[i] : 0;
    }
}

// ---------------------------------------------------------------------------------------------
// User Interface

CPropPageInterface::CPropPageInterface() : CVtPropertyPage(InterfaceTemplate()) { SetHelpIds(kInterfaceHelp); }

void CPropPageInterface::DoDataExchange(CDataExchange* pDX) {
    CVtPropertyPage::DoDataExchange(pDX);
    // DDX_Control ties the member to the button on the page and has to come before
    // DDX_ColorButton, which passes the colour for that same id. The other two colours follow the
    // same order.
    DDX_Control(pDX, 5151, m_btnFullScreenColor);
    DDX_ColorButton(pDX, 5151, m_crFullScreenColor);
    DDX_Control(pDX, 5152, m_btnBackgroundColor);
    DDX_ColorButton(pDX, 5152, m_crBackgroundColor);
    DDX_Control(pDX, 5542, m_btnPreviewColor);
    DDX_ColorButton(pDX, 5542, m_crPreviewColor);
    DDX_Check(pDX, 5603, m_bShowCoolBarRecents);
    DDX_Check(pDX, 5604, m_bShowCoolBarRss);
    DDX_Check(pDX, 5003, m_bShowCoolBarToolbar);
    DDX_Check(pDX, 5451, m_bShowExplorerToolBar);
    DDX_Check(pDX, 5454, m_bShowImageToolBar);
    DDX_Check(pDX, 5453, m_bShowIcoToolBar);
    DDX_Check(pDX, 5455, m_bShowCulToolBar);
    DDX_Check(pDX, 5456, m_bShowExeToolBar);
    DDX_Check(pDX, 5459, m_bShowSearchToolBar);
    // Only the first button of the group is named. As in MFC, the value counts the buttons in
    // template order, not by id: 0 for 5748, 1 for 5750 and 2 for 5749. Reordering them in the
    // template would change what a stored value means.
    DDX_Radio(pDX, 5748, m_nCoolBarText);
    // This comes last because UpdateControls asks the check box 5603 itself, which must have
    // received its loaded state first.
    if (!pDX->m_bSaveAndValidate) UpdateControls();
}

void CPropPageInterface::UpdateControls() {
    // Qt's tool bars always place text beside icons: the selective mode is always available.
    EnableCtrlById(5749, true);
    // The button needs both a ticked box and something to empty. The state comes from the check
    // box, not from m_bShowCoolBarRecents, so it is right even when the page has not been saved
    // since the last click.
    EnableCtrlById(5558, IsDlgButtonChecked(5603) != 0 && !g_astrRecentlyUsed.isEmpty());
}

// Works on the global list itself after a question, not on a copy in the page, so cancelling the
// Preferences afterwards does not bring the entries back. The main window's combo box is refilled
// after the list is cleared, as it would otherwise still offer the old entries, and UpdateControls
// then greys the button.
void CPropPageInterface::OnEmptyRecents() {
    if (g_astrRecentlyUsed.isEmpty()) return;
    if (AppMessageBoxId(55686, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    g_astrRecentlyUsed.clear();
    if (g_pApp && g_pApp->MainFrame()) g_pApp->MainFrame()->FillRecentlyUsedCombo();
    UpdateControls();
}

void CPropPageInterface::OnCommand(int id, int code, QWidget* control) {
    if (id == 5558 && code == BN_CLICKED) return OnEmptyRecents();
    CVtPropertyPage::OnCommand(id, code, control);
}

// ---------------------------------------------------------------------------------------------
// Editor

const TransparencyScheme& GetTransparencyScheme(int index) {
    // An index outside the table yields row 0, whose two colours are both 0. The result is
    // therefore always a valid reference, but a caller that wants real scheme colours must rule
    // out row 0 itself, as OnSelchangeScheme does.
    return kSchemes[index >= 0 && index < kTransparencySchemeCount ? index : 0];
}

CPropPageEditor::CPropPageEditor() : CVtPropertyPage(EditorTemplate()) {
    SetHelpIds(kEditorHelp);
    ExcludeCtrl(5773);  // the preview draws itself
}

void CPropPageEditor::FillSchemeList(QComboBox* list) {
    // A list that already has all rows is kept, which preserves the current choice and avoids
    // creating another delegate on each data exchange.
    if (!list || list->count() == kTransparencySchemeCount) return;
    list->clear();
    list->setItemDelegate(new SchemeRowDelegate(list));
    // Every table row is added, dividers included, so that list index and table index stay equal.
    // The icon is needed besides the delegate: the delegate paints the rows of the opened list,
    // while the closed combo box draws the current item's icon and text itself.
    for (int i = 0; i < kTransparencySchemeCount; ++i) {
        const TransparencyScheme& s = kSchemes[i];
        if (HasSwatch(i))
            list->addItem(SchemeSwatch(s), QString::fromUtf8(s.text));
        else
            list->addItem(QString::fromUtf8(s.text));
    }
}

void CPropPageEditor::DoDataExchange(CDataExchange* pDX) {
    CVtPropertyPage::DoDataExchange(pDX);
    // All three lists are filled before the DDX_CBIndex calls, since an index cannot be selected
    // in an empty list.
    FillComboOnce(ComboOf(this, 5774), {QStringLiteral("None (Solid Color)"), QStringLiteral("Tiny"),
                                        QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")});
    FillComboOnce(ComboOf(this, 5355), {QStringLiteral("Lines"), QStringLiteral("Dashed Lines"), QStringLiteral("Dots")});
    FillSchemeList(ComboOf(this, 5772));
    DDX_CBIndex(pDX, 5774, m_nTransparencyStyle);
    DDX_CBIndex(pDX, 5772, m_nTransparencyColorScheme);
    DDX_Control(pDX, 5775, m_btnTransparentColor1);
    DDX_ColorButton(pDX, 5775, m_crTransparentColor1);
    DDX_Control(pDX, 5776, m_btnTransparentColor2);
    DDX_ColorButton(pDX, 5776, m_crTransparentColor2);
    DDX_CBIndex(pDX, 5355, m_nGridStyle);
    DDX_Control(pDX, 5352, m_btnGridColor);
    DDX_ColorButton(pDX, 5352, m_crGridColor);
    DDX_Check(pDX, 5353, m_bGridStrongerLine);
    DDX_Text(pDX, 5354, m_nGridStrongerPixelCount);
    // As in MFC, a range check belongs directly after the DDX_Text of its field, because a failure
    // is reported on the control that was exchanged last.
    DDV_MinMaxInt(pDX, m_nGridStrongerPixelCount, 1, 100);
    DDX_Check(pDX, 5510, m_bShowPasteOptions);
    DDX_Check(pDX, 5507, m_bShowPaletteOptions);
    DDX_Check(pDX, 5801, m_bShowWarnColor);
    // Both calls work from the members, so they are needed only when the members have just been
    // shown. When saving, the handlers decide for themselves what to refresh.
    if (!pDX->m_bSaveAndValidate) {
        RebuildPreview();
        EnableIntervalCtrls();
    }
}

bool CPropPageEditor::OnInitDialog() {
    const bool result = CVtPropertyPage::OnInitDialog();
    // The flag keeps a second run of OnInitDialog on the same page from connecting the colour
    // buttons again, which would call OnColorChanged twice per change. The event filter below
    // needs no flag, because Qt does not install the same filter twice on an object.
    if (!m_bConnected) {
        m_bConnected = true;
        for (CVtColorButton* b : {&m_btnTransparentColor1, &m_btnTransparentColor2, &m_btnGridColor})
            connect(b, &CVtColorButton::colorChange, this, [this](uint32_t c, int id) { OnColorChanged(c, id); });
    }
    if (QWidget* preview = GetDlgItem(5773)) preview->installEventFilter(this);
    return result;
}

// Draws one 64 by 64 tile from the style and colour members, so those must be up to date. The tile
// size has to match the step of 64 in DrawPreview.
void CPropPageEditor::RebuildPreview() {
    m_bmpPreview = QImage();
    MakePatternBitmap(&m_bmpPreview, m_nTransparencyStyle, m_crTransparentColor1, m_crTransparentColor2, 64, 64);
}

// Reads the member and not the check box, so a click handler has to call UpdateData(true) first.
// Control ids are looked up within the page: 5696 is the word "Every" here and a size label on the
// Temporary Files page.
void CPropPageEditor::EnableIntervalCtrls() {
    for (const int id : {5354, 5696, 5707}) EnableCtrlById(id, m_bGridStrongerLine != 0);
}

// Fetches the new style, rebuilds the tile and asks for a repaint. No other control depends on the
// style, so nothing is written back to the page.
void CPropPageEditor::OnSelchangeStyle() {
    UpdateData(true);
    RebuildPreview();
    if (QWidget* preview = GetDlgItem(5773)) preview->update();
}

void CPropPageEditor::OnSelchangeScheme() {
    // The old choice must be kept before UpdateData(true) overwrites it, since picking a divider
    // falls back to it. With Medium (4) active and row 6 picked, the member goes from 4 to 6 and
    // back to 4, and UpdateData(false) puts the list back on Medium.
    const int previous = m_nTransparencyColorScheme;
    UpdateData(true);
    if (m_nTransparencyColorScheme == 1 || m_nTransparencyColorScheme == 6) m_nTransparencyColorScheme = previous;
    // Row 0 leaves the two colours as they are, so switching to it starts from the colours of the
    // scheme used before.
    if (m_nTransparencyColorScheme > 0) {
        const TransparencyScheme& s = GetTransparencyScheme(m_nTransparencyColorScheme);
        m_crTransparentColor1 = s.first;
        m_crTransparentColor2 = s.second;
    }
    UpdateData(false);  // also rebuilds the preview
    if (QWidget* preview = GetDlgItem(5773)) preview->update();
}

void CPropPageEditor::OnColorChanged(uint32_t, int id) {
    // The grid colour button is connected to this handler too, but its colour has nothing to do
    // with the schemes.
    if (id != 5775 && id != 5776) return;
    // The new colour is read into the members before UpdateData(false) writes them back; without
    // this step the old colour would return to the button. The scheme becomes 0 because a colour
    // chosen by hand no longer belongs to a listed scheme.
    UpdateData(true);
    m_nTransparencyColorScheme = 0;
    UpdateData(false);
    if (QWidget* preview = GetDlgItem(5773)) preview->update();
}

void CPropPageEditor::OnCommand(int id, int code, QWidget* control) {
    if (id == 5353 && code == BN_CLICKED) {
        UpdateData(true);
        return EnableIntervalCtrls();
    }
    if (id == 5774 && code == CBN_SELCHANGE) return OnSelchangeStyle();
    if (id == 5772 && code == CBN_SELCHANGE) return OnSelchangeScheme();
    CVtPropertyPage::OnCommand(id, code, control);
}

// Two one pixel frames and a white margin of 4 pixels take 6 pixels from each side, so a button of
// 100 by 60 pixels leaves 88 by 48 for the pattern. The outlines are drawn one pixel smaller than
// the rectangle because drawRect reaches one pixel beyond its size.
void CPropPageEditor::DrawPreview(QWidget* button) {
    if (m_bmpPreview.isNull()) RebuildPreview();
    QPainter p(button);
    QRect r = button->rect();
    p.setPen(QColor(128, 128, 128));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
    p.setPen(QColor(192, 192, 192));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
    p.fillRect(r, Qt::white);
    r.adjust(4, 4, -4, -4);
    p.setClipRect(r);
    // Tiles are set from the upper left corner until the area is covered. For an area 88 wide
    // starting at 6 they begin at 6 and 70, and the clip rectangle cuts off what the second one
    // has beyond 93.
    for (int y = r.top(); y <= r.bottom(); y += 64)
        for (int x = r.left(); x <= r.right(); x += 64) p.drawImage(x, y, m_bmpPreview);
}

// Returning true ends the paint event here, so the button does not draw its own face over the
// preview. Painting on another widget from outside is allowed because this happens while that
// widget's paint event is being delivered.
bool CPropPageEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == GetDlgItem(5773)) {
        DrawPreview(static_cast<QWidget*>(watched));
        return true;
    }
    return CVtPropertyPage::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Librarian

CPropPageLibrarian::CPropPageLibrarian() : CVtPropertyPage(LibrarianTemplate()) { SetHelpIds(kLibrarianHelp); }

void CPropPageLibrarian::DoDataExchange(CDataExchange* pDX) {
    CVtPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, 5513, m_strLibrarianPath);
    DDX_Check(pDX, 5439, m_bLibrarianAskDeletion);
    DDX_Check(pDX, 5343, m_bLibrarianConfirmSave);
    DDX_Check(pDX, 5440, m_bLibrarianItemInformation);
}

// Puts the folder only in the edit field; m_strLibrarianPath follows with the next saving data
// exchange. A cancelled dialog returns an empty string and leaves the field unchanged.
void CPropPageLibrarian::OnBrowse() {
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(5513));
    if (!edit) return;
    const QString chosen = QFileDialog::getExistingDirectory(this, AppText(55791), QString(),
                                                             QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return;
    edit->setText(chosen);
    edit->setFocus();
    edit->selectAll();
}

void CPropPageLibrarian::OnCommand(int id, int code, QWidget* control) {
    if (id == 5044 && code == BN_CLICKED) return OnBrowse();
    CVtPropertyPage::OnCommand(id, code, control);
}

// ---------------------------------------------------------------------------------------------
// Images

CPropPageImage::CPropPageImage() : CVtPropertyPage(ImageTemplate()) { SetHelpIds(kImageHelp); }

// Each range check follows the field it belongs to. Quality runs from 1 to 99, as the labels
// beside it say, and both WMF sides from 5 to 5000. The radio values count from the first button:
// 0 to 2 from 5040 and 0 to 3 from 5421.
void CPropPageImage::DoDataExchange(CDataExchange* pDX) {
    CVtPropertyPage::DoDataExchange(pDX);
    DDX_Radio(pDX, 5040, m_nImageDisplayMode);
    DDX_Text(pDX, 5419, m_nJpegQuality);
    DDV_MinMaxInt(pDX, m_nJpegQuality, 1, 99);
    DDX_Radio(pDX, 5421, m_nPhotoCDSize);
    DDX_Text(pDX, 5812, m_nWmfHeight);
    DDV_MinMaxInt(pDX, m_nWmfHeight, 5, 5000);
    DDX_Text(pDX, 5813, m_nWmfWidth);
    DDV_MinMaxInt(pDX, m_nWmfWidth, 5, 5000);
}

// ---------------------------------------------------------------------------------------------
// Temporary Files

CPropPageTemporary::CPropPageTemporary() : CVtPropertyPage(TemporaryTemplate()) { SetHelpIds(kTemporaryHelp); }

void CPropPageTemporary::DoDataExchange(CDataExchange* pDX) {
    CVtPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, 5787, m_bUseTempFiles);
    DDX_Check(pDX, 5325, m_bExcludeTempFilesRemovable);
    DDX_Check(pDX, 5324, m_bExcludeTempFilesNetwork);
    auto* slider = qobject_cast<QSlider*>(pDX->PrepareCtrl(5657));
    if (!slider) return;
    if (pDX->m_bSaveAndValidate) {
        m_nCacheSizePos = slider->value();
    } else {
        // The member holds the slider position, not a size: 0 lies at the 10 Mb label, 10 at 100
        // Mb and 20 at 200 Mb. The range is set before the value because Qt limits a value to the
        // range in force; a stored position above 20 ends up at 20.
        slider->setRange(0, 20);
        slider->setValue(m_nCacheSizePos);
        EnableCacheCtrls();
    }
}

// Depends on m_bUseTempFiles, which a load has already set and which the click handler refreshes
// with UpdateData(true). Besides the slider it greys the delete button and both exclusion boxes.
void CPropPageTemporary::EnableCacheCtrls() {
    for (const int id : {5696, 5721, 5703, 5657, 5244, 5325, 5324}) EnableCtrlById(id, m_bUseTempFiles != 0);
}

void CPropPageTemporary::OnDeleteFiles() {
    if (AppMessageBoxId(55153, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    BeginBusyCursor(false);
    const TempCacheEmptied emptied = EmptyTempPreviewFolder(g_strPreviewTempDir);
    // The normal pointer is restored before the message box opens, so the user does not answer it
    // under a busy cursor.
    EndBusyCursor();
    // What was done is said, and what could not be done with its cause.
    QString text = QStringLiteral("Files deleted from the Temporary Preview folder: %1.").arg(emptied.deleted);
    // There are three outcomes. Failed files add a second line to the count: 12 deleted and 2
    // failed reports both numbers and the first failed name with its cause. An error without
    // failed files means the folder could not be opened, so the count is replaced altogether.
    // Otherwise the count stands alone. Name and cause go into one arg() call, which fills both
    // places at once; in separate calls a "%3" within a file name would be taken for a place to
    // fill.
    if (emptied.failed > 0)
        text += QStringLiteral("\nFiles that could not be deleted: %1; the first is \"%2\": %3.")
                    .arg(emptied.failed)
                    .arg(QString::fromStdString(emptied.firstFailed),
                         QString::fromStdString(orv::FileErrorWords(emptied.error)));
    else if (emptied.error != 0)
        text = QStringLiteral("The Temporary Preview folder \"%1\" could not be opened: %2.")
                   .arg(g_strPreviewTempDir, QString::fromStdString(orv::FileErrorWords(emptied.error)));
    AppMessageBox(text, emptied.error != 0 ? MB_ICONEXCLAMATION : MB_ICONASTERISK);
}

void CPropPageTemporary::OnCommand(int id, int code, QWidget* control) {
    if (id == 5787 && code == BN_CLICKED) {
        UpdateData(true);
        return EnableCacheCtrls();
    }
    if (id == 5244 && code == BN_CLICKED) return OnDeleteFiles();
    CVtPropertyPage::OnCommand(id, code, control);
}

// Converts the path for EmptyTempCache and passes its result on unchanged, including the counts
// and the first error that OnDeleteFiles turns into words.
TempCacheEmptied EmptyTempPreviewFolder(const QString& folder) { return EmptyTempCache(orv::ToStdString(folder)); }

// ---------------------------------------------------------------------------------------------
// Internet

CPropPageInternet::CPropPageInternet() : CVtPropertyPage(InternetTemplate()) {}

// Name and password are exchanged whether or not the box is ticked, so clearing it only greys the
// fields and keeps their contents.
void CPropPageInternet::DoDataExchange(CDataExchange* pDX) {
    CVtPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, 5952, m_bUseProxyAuthentication);
    DDX_Text(pDX, 5786, m_strProxyLogin);
    DDX_Text(pDX, 5508, m_strProxyPassword);
    if (!pDX->m_bSaveAndValidate) EnableProxyCtrls();
}

void CPropPageInternet::EnableProxyCtrls() {
    for (const int id : {5953, 5786, 5954, 5508}) EnableCtrlById(id, m_bUseProxyAuthentication != 0);
}

void CPropPageInternet::OnCommand(int id, int code, QWidget* control) {
    if (id == 5952 && code == BN_CLICKED) {
        // EnableProxyCtrls reads the member, which still has the state from before the click until
        // this call.
        UpdateData(true);
        return EnableProxyCtrls();
    }
    CVtPropertyPage::OnCommand(id, code, control);
}

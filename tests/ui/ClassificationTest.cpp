// Which control object each child of a dialog becomes, the caption options and the font
// prefixes of the templates, and the moves the factory makes.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/CtrlFactory.h"
#include "ui/ScreenInfo.h"
#include "ui/TextMarkup.h"
#include "ui/UpDownControl.h"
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
#include <functional>
#include <memory>

using namespace orv::ui;

namespace {

// One row of the classification table. The row keeps a maker instead of a widget, so each widget
// is built only when the loop reaches its row. Style and text are kept apart from the widget
// because the loop stores them on it just before classifying.
struct ClassCase {
    const char* name;
    std::function<QWidget*()> make;
    uint32_t style;
    const char* text;
    CtrlKind expected;
};

// A plain function in place of the lambda that the other rows use, since every static row starts
// from the same bare label and differs only in style and text.
QWidget* Label() { return new QLabel; }

}  // namespace

// Many rows are near pairs that differ in one detail, which pins down the deciding bit.
// BS_MULTILINE alone gives None, for example, while BS_DEFPUSHBUTTON with BS_MULTILINE still gives
// Button. No dialog is needed, because the kind follows from the widget and what is stored on it.
TEST(Classification, ChildWidgetAndTextGiveTheObjectKind) {
    const ClassCase cases[] = {
        {"push button", [] { return new QPushButton; }, BS_PUSHBUTTON, "OK", CtrlKind::Button},
        {"default push button", [] { return new QPushButton; }, BS_DEFPUSHBUTTON, "OK", CtrlKind::Button},
        {"default multi-line push button", [] { return new QPushButton; }, BS_DEFPUSHBUTTON | BS_MULTILINE, "OK",
         CtrlKind::Button},
        {"multi-line push button", [] { return new QPushButton; }, BS_MULTILINE, "OK", CtrlKind::None},
        {"icon push button", [] { return new QPushButton; }, BS_ICON, "", CtrlKind::None},
        {"owner-drawn button", [] { return new QPushButton; }, BS_OWNERDRAW, "", CtrlKind::None},
        {"tab stop only", [] { return new QPushButton; }, WS_TABSTOP, "OK", CtrlKind::Button},
        {"radio button", [] { return new QRadioButton; }, BS_AUTORADIOBUTTON, "a", CtrlKind::Radio},
        {"check box", [] { return new QCheckBox; }, BS_AUTOCHECKBOX, "a", CtrlKind::Check},
        {"three-state box",
         [] {
             // The widget is made three-state as well as getting the BS_AUTO3STATE style, so both
             // agree when None is expected.
             auto* b = new QCheckBox;
             b->setTristate(true);
             return b;
         },
         BS_AUTO3STATE, "a", CtrlKind::None},
        {"group box", [] { return new QGroupBox; }, BS_GROUPBOX, "Links", CtrlKind::Group},
        {"link", Label, SS_LEFT, "URL|Home|x", CtrlKind::Url},
        {"help link any case", Label, SS_LEFT, "help|Topic", CtrlKind::Url},
        {"picture", Label, SS_LEFT, "IMAGE|info|0|1", CtrlKind::Picture},
        {"picture markup is case-sensitive", Label, SS_LEFT, "image|info", CtrlKind::Static},
        {"progress any case", Label, SS_LEFT, "vtprogress", CtrlKind::Progress},
        {"progress must be the whole text", Label, SS_LEFT, "VTPROGRESS ", CtrlKind::Static},
        {"left text", Label, SS_LEFT | WS_GROUP, "Hello", CtrlKind::Static},
        {"centred text", Label, SS_CENTER, "Hello", CtrlKind::Static},
        {"right text", Label, SS_RIGHT, "Hello", CtrlKind::Static},
        {"text without prefix processing", Label, SS_LEFT | SS_NOPREFIX, "Hello", CtrlKind::None},
        {"icon static", Label, SS_ICON, "", CtrlKind::None},
        {"etched line", Label, SS_ETCHEDHORZ, "", CtrlKind::None},
        {"edit", [] { return new QLineEdit; }, ES_LEFT, "", CtrlKind::Edit},
        {"multi-line edit", [] { return new QPlainTextEdit; }, ES_MULTILINE, "", CtrlKind::Edit},
        {"combo box", [] { return new QComboBox; }, CBS_DROPDOWNLIST, "", CtrlKind::ComboBox},
        {"list box", [] { return new QListWidget; }, LBS_NOTIFY, "", CtrlKind::ListBox},
        {"track bar", [] { return new QSlider; }, TBS_AUTOTICKS, "", CtrlKind::Slider},
        {"up-down", [] { return new UpDownControl; }, UDS_SETBUDDYINT | UDS_AUTOBUDDY, "", CtrlKind::Spin},
        {"up-down with the owner-drawn bits", [] { return new UpDownControl; }, UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNLEFT,
         "", CtrlKind::None},
    };
    for (const ClassCase& c : cases) {
        // The widget has no parent, so this pointer is its only owner and frees it at the end of
        // each round.
        std::unique_ptr<QWidget> w(c.make());
        // Style and text have to be in place before ClassifyControl, which is handed nothing but
        // the widget and must read both from it.
        SetCtrlStyle(w.get(), c.style);
        SetWindowText(w.get(), QString::fromUtf8(c.text));
        EXPECT_EQ(ClassifyControl(w.get()), c.expected) << c.name;
    }
}

// The rows fix what happens to odd pieces between slashes. An unknown letter (x), an upper-case
// letter (T) or a piece without a colon ("plain") is dropped, and the title stays clean. After
// "plain" a following /t: still counts, but after an empty piece, as in "Title//t:Heading", the
// heading stays empty.
TEST(Classification, CaptionOptions) {
    struct Case {
        const char* caption;
        const char* title;
        const char* heading;
        const char* logo;
        // Zero when the caption gives no footer option, and also when its value is not accepted:
        // /d:1 and /d:2 are taken over, /d:3 falls back to 0.
        int footer;
    } cases[] = {
        {"Title/t:Heading/l:LOGO/d:2", "Title", "Heading", "LOGO", 2},
        {"Title/x:1", "Title", "", "", 0},
        {"Title//t:Heading", "Title", "", "", 0},
        {"Welcome to Orvanet/d:1", "Welcome to Orvanet", "", "", 1},
        {"Create a New Animated Cursor Project.../t:New Animated Cursor Project/l:NEWCURSORANI",
         "Create a New Animated Cursor Project...", "New Animated Cursor Project", "NEWCURSORANI", 0},
        {"Title/plain/t:H", "Title", "H", "", 0},
        {"Title/d:3", "Title", "", "", 0},
        {"Title/T:upper", "Title", "", "", 0},
    };
    for (const Case& c : cases) {
        const CaptionMarkup m = ParseCaptionMarkup(QString::fromUtf8(c.caption));
        EXPECT_EQ(m.title, c.title) << c.caption;
        EXPECT_EQ(m.heading, c.heading) << c.caption;
        EXPECT_EQ(m.logoName, c.logo) << c.caption;
        EXPECT_EQ(m.footerMode, c.footer) << c.caption;
    }
}

namespace {

// One template serves several tests, grouped by id: 10 to 19 carry font prefixes or plain text,
// the two statics with id -1 carry markup that must stay text, 20 to 24 carry markup that picks
// the object, and 25 is there to be excluded. Changing a text or an id here affects each test that
// builds the dialog.
DialogTemplate MarkupTemplate() {
    return DialogTemplate{
        4001,
        "Markup/t:Heading/d:2",
        200,
        150,
        {
            LText(10, "@Bold line", 5, 5, 100, 8),
            LText(11, "!Large caption", 5, 15, 100, 8),
            LText(12, "$$Section", 5, 25, 100, 8),
            LText(13, "#Very large", 5, 35, 100, 8),
            LText(14, "}Question?", 5, 45, 100, 8),
            LText(15, "*Small print", 5, 55, 100, 8),
            LText(16, "\xC2\xA3Small too", 5, 65, 100, 8),
            LText(17, "Plain", 5, 75, 100, 8),
            LText(-1, "URL|Home|x", 5, 85, 100, 8),
            LText(-1, "@URL|Home|x", 5, 95, 100, 8),
            [] {
                // EditText takes no text, so the control is built and given its text inside the
                // initializer list. The "$" shows that prefixes work on edits as well as on
                // statics.
                ControlTemplate edit = EditText(18, 110, 5, 60, 12);
                edit.text = "$abc";
                return edit;
            }(),
            AutoCheckBox(19, "$Check", 110, 20, 60, 10),
            LText(20, "URL|Vantrel Website|", 110, 35, 80, 8),
            LText(21, "HELP|Help topic|topic.htm", 110, 45, 80, 8),
            LText(22, "IMAGE|symbols|1|6|100|2", 110, 55, 20, 10),
            LText(23, "VTPROGRESS", 110, 70, 80, 8),
            LText(24, "@<pathname>", 110, 82, 80, 8),
            LText(25, "Excluded", 110, 92, 80, 8),
            PushButton(IDOK, "OK", 140, 130, 50, 14),
        }};
}

}  // namespace

TEST(Classification, FontPrefixesAreStrippedAndSelectTheFont) {
    uitest::RecordingDialog dlg(MarkupTemplate());
    // Exclusion has to come before Create, which is when the control objects are made.
    dlg.ExcludeCtrl(25);
    ASSERT_TRUE(dlg.Create());
    // Expected text after the prefix is gone. Only one character is taken off, so "$$Section" in
    // the template becomes "$Section", with the first "$" choosing the font. The pound sign of
    // control 16 is two bytes in the source but a single character once decoded.
    struct Case {
        int id;
        const char* text;
        UiFont font;
    } cases[] = {
        {10, "Bold line", UiFont::DialogBold},   {11, "Large caption", UiFont::Caption12Bold},
        {12, "$Section", UiFont::SectionBold},    {13, "Very large", UiFont::Caption14Bold},
        {14, "Question?", UiFont::Title},         {15, "Small print", UiFont::Small},
        {16, "Small too", UiFont::Small},         {17, "Plain", UiFont::Dialog},
        {18, "abc", UiFont::SectionBold},        {19, "Check", UiFont::SectionBold},
    };
    for (const Case& c : cases) {
        QWidget* w = dlg.GetDlgItem(c.id);
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(WindowText(w), c.text) << c.id;
        EXPECT_EQ(GetWidgetUiFont(w), c.font) << c.id;
        // The text from the template stays available beside the stripped window text.
        EXPECT_EQ(TemplateText(w).isEmpty(), false) << c.id;
    }
    EXPECT_EQ(dlg.windowTitle(), "Markup");
    EXPECT_EQ(dlg.m_strHeading, "Heading");
    EXPECT_EQ(dlg.m_nFooterMode, 2);
}

TEST(Classification, DialogCreatesObjectsByIdAndMarkup) {
    uitest::RecordingDialog dlg(MarkupTemplate());
    dlg.ExcludeCtrl(25);
    ASSERT_TRUE(dlg.Create());

    // Statics with the id -1 stay plain, showing their whole text; a prefix is still applied.
    for (QWidget* w : DialogControls(&dlg)) {
        // Both statics share the id -1, so an id lookup could not tell them apart; the loop walks
        // all controls and skips the rest. One of them began as "@URL|Home|x" and must show the
        // same text as the other once its prefix is removed.
        if (CtrlId(w) != -1) continue;
        EXPECT_EQ(dlg.FindCtrlObject(w), nullptr);
        EXPECT_EQ(WindowText(w), "URL|Home|x");
    }
    EXPECT_EQ(dlg.GetCtrlObject(25), nullptr) << "excluded";
    ASSERT_NE(dlg.GetCtrlObject(17), nullptr);
    EXPECT_EQ(dlg.GetCtrlObject(17)->GetKind(), CtrlKind::Static);
    EXPECT_EQ(dlg.GetCtrlObject(18)->GetKind(), CtrlKind::Edit);
    EXPECT_EQ(dlg.GetCtrlObject(19)->GetKind(), CtrlKind::Check);
    EXPECT_EQ(dlg.GetCtrlObject(IDOK)->GetKind(), CtrlKind::Button);

    auto* web = qobject_cast<CVtUrl*>(dlg.GetCtrlObject(20));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->m_strTarget, "Vantrel Website") << "an empty target is the shown text";
    EXPECT_FALSE(web->m_bHelp);
    EXPECT_EQ(dlg.GetDlgItemText(20), "Vantrel Website");
    auto* help = qobject_cast<CVtUrl*>(dlg.GetCtrlObject(21));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->m_bHelp);
    EXPECT_EQ(help->m_strTarget, "topic.htm");

    // The markup "IMAGE|symbols|1|6|100|2" reads as name, stretch flag, 6 frames, period 100 and
    // starting frame 2.
    auto* picture = qobject_cast<CVtPicture*>(dlg.GetCtrlObject(22));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->m_nFrames, 6);
    EXPECT_EQ(picture->m_nPeriod, 100);
    EXPECT_EQ(picture->m_nFrame, 2);
    EXPECT_FALSE(picture->m_bStretch) << "the stretch field counts only on large-font screens";
    const QRect pg = dlg.GetDlgItem(22)->geometry();
    // Top and height must both be odd. Testing the parity avoids fixing exact pixels, which depend
    // on how template units are converted.
    EXPECT_EQ(pg.y() % 2, 1);
    EXPECT_EQ(pg.height() % 2, 1);

    auto* progress = qobject_cast<CVtProgress*>(dlg.GetCtrlObject(23));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(dlg.GetDlgItem(23)->height(), 18);
    ASSERT_NE(progress->GetBar(), nullptr);
    // The bar is a widget of its own, separate from the static that carried the markup, and has
    // its own control id, 1001.
    EXPECT_EQ(progress->GetBar()->property("ctrlId").toInt(), 1001);

    auto* path = qobject_cast<CVtStatic*>(dlg.GetCtrlObject(24));
    ASSERT_NE(path, nullptr);
    // Prefix and marker work together: "@" is taken off and selects the bold font, and the
    // remaining "<pathname>" turns on the path ellipsis.
    EXPECT_TRUE(path->m_bPathEllipsis);
    EXPECT_EQ(GetWidgetUiFont(dlg.GetDlgItem(24)), UiFont::DialogBold);
}

TEST(Classification, LargeFontScreenStretchesPictures) {
    SetScreenDpi(120, 120);
    uitest::RecordingDialog dlg(MarkupTemplate());
    dlg.Create();
    auto* picture = qobject_cast<CVtPicture*>(dlg.GetCtrlObject(22));
    // The screen resolution is shared by all tests, so it is put back before the assertion, which
    // would leave the test at once if it failed.
    SetScreenDpi(96, 96);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->m_bStretch);
}

TEST(Classification, ShowingTheDialogAgainRebuildsItsObjects) {
    uitest::RecordingDialog dlg(MarkupTemplate());
    dlg.Create();
    // A QPointer becomes null when its widget is deleted, so it can show that DestroyWindow really
    // deletes the control and does not just hide it.
    QPointer<QWidget> first = dlg.GetDlgItem(17);
    ASSERT_NE(dlg.GetCtrlObject(17), nullptr);
    dlg.DestroyWindow();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(dlg.GetCtrlObject(17), nullptr);
    dlg.Create();
    ASSERT_NE(dlg.GetCtrlObject(17), nullptr);
    // The new object must be bound to the new widget, not to the one deleted above.
    EXPECT_EQ(dlg.GetCtrlObject(17)->GetWnd(), dlg.GetDlgItem(17));
    EXPECT_EQ(dlg.GetDlgItemText(10), "Bold line");
}

// Distances run from the lower edge of a host 200 high up to the top of the button. In the first
// row the button starts at y 160 and must end at 166, which is 34 above the bottom. A button 60
// above stays put at 96 dpi but moves to 45 at 120 dpi, and a button on a page keeps its height
// above the bottom.
TEST(Classification, PushButtonsNearTheBottomLineUpInTheBand) {
    struct Case {
        int aboveBottom;
        bool page;
        int footer;
        bool large;
        int expectedAboveBottom;
    } cases[] = {
        {40, false, 0, false, 34}, {40, false, 1, false, 32}, {60, false, 0, false, 60},
        {40, true, 0, false, 40},  {60, false, 0, true, 45},  {60, false, 2, true, 41},
    };
    for (const Case& c : cases) {
        SetScreenDpi(c.large ? 120 : 96, c.large ? 120 : 96);
        QWidget host;
        host.resize(300, 200);
        auto* button = new QPushButton("OK", &host);
        button->setGeometry(100, 200 - c.aboveBottom, 60, 20);
        CtrlFactoryOptions options;
        options.page = c.page;
        options.footerMode = c.footer;
        options.host = &host;
        // Declared after the host, so the object is destroyed first, while the button that the
        // host owns still exists.
        std::unique_ptr<CVtWnd> object(CreateControlObject(button, 1, CtrlKind::Button, options, nullptr));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(200 - button->y(), c.expectedAboveBottom) << c.aboveBottom << " " << c.page << " " << c.footer;
        // Position and size are adjusted in every row, even where the button does not move
        // vertically: x goes from 100 to 103, the width from 60 to 56, and the height from 20 to
        // 23, or 30 on the large-font screen.
        EXPECT_EQ(button->x(), 103);
        EXPECT_EQ(button->width(), 56);
        EXPECT_EQ(button->height(), c.large ? 30 : 23);
    }
    SetScreenDpi(96, 96);
}

// Both values are the same id, since -1 cut to 16 bits is 0xFFFF. The kind is passed in as Static,
// so the refusal can come only from the id.
TEST(Classification, IdsMinusOneAndFfffAreNeverSubclassed) {
    QWidget host;
    auto* label = new QLabel("Text", &host);
    CtrlFactoryOptions options;
    options.host = &host;
    EXPECT_EQ(CreateControlObject(label, -1, CtrlKind::Static, options, nullptr), nullptr);
    EXPECT_EQ(CreateControlObject(label, 0xFFFF, CtrlKind::Static, options, nullptr), nullptr);
}

// The new-project dialogs run as a user meets them: the modal hook drives their controls, the
// message-box hook records the refusals, and the answers reach the request and the settings.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "AppTestSupport.h"
#include "DialogScriptSupport.h"
#include "cursor/CursorObject.h"
#include "cursor/NewCursorRequest.h"
#include "common/EventWait.h"
#include "editor/DialAnimatedCursorFromFilmstrip.h"
#include "editor/DialAnimatedCursorFromImages.h"
#include "editor/DialNewImageProject.h"
#include "editor/DialStaticCursorFromImage.h"
#include "editor/NewProjectControls.h"
#include "editor/NewProjectRequests.h"
#include "ui/DibImage.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

// The dialogs answered by template id, and the messages they showed.
class NewProjectScript : public editortest::DialogAnswers {
public:
    // Filled by the hook in the order the boxes appear, so tests can check a refusal by its index.
    // Nothing empties it between dialogs; a test that runs several cases clears it itself.
    QStringList messages;
    // The hook captures this, so the object has to outlive the dialogs it watches. Returning IDOK
    // answers a box at once, and the script that caused it goes on with its next step.
    NewProjectScript() {
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            messages << text;
            return IDOK;
        });
    }
    // Installs an empty hook, so no message box calls back into the destroyed object. A hook that
    // was set before this one is not restored.
    ~NewProjectScript() { SetMessageBoxHook({}); }
};

// ASSERT_NE returns from this helper only: a missing control is reported with its id, and the
// calling script still runs its next lines.
void ClickCtrl(CVtDialog& dlg, int id) {
    ASSERT_NE(dlg.GetDlgItem(id), nullptr) << id;
    editortest::PressButton(dlg, id);
}

// setText replaces the whole content in one change and sends no key events, so mnemonics and key
// handling are not exercised here. Tests that need them use QTest::keyClick or posted key events.
void TypeInto(CVtDialog& dlg, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(text);
}

// Pixels whose x + y is a multiple of 3 stay transparent, so (0,0) is clear and (1,0) opaque. Red
// varies with x and green with y, which makes the cells of a grid differ, while blue is 200 in
// each opaque pixel.
PackedDib MakeSource(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x + y) % 3 != 0) image.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, 200, 255));
    return orv::ui::QImageToDib(image, true);
}

// The sandbox is declared before the script, so it is built first and destroyed last; the
// message-box hook is gone before the settings sandbox ends.
class NewProjectDialogsTest : public ::testing::Test {
protected:
    // The request and the run values are globals that outlive a test, and an accepted dialog
    // writes to them. Without this reset a test would open its dialogs with the choices of the one
    // before.
    void SetUp() override {
        NewCursorRequest = CNewCursorRequest();
        g_newProjectRunValues = NewProjectRunValues();
    }
    // Drops the request again, with the source image a test may have put in it. The run values are
    // left as they are until the next SetUp.
    void TearDown() override { NewCursorRequest = CNewCursorRequest(); }
    apptest::SettingsSandbox sandbox;
    NewProjectScript script;
};

}  // namespace

TEST(NewProjectChoices, SizesAndColoursOfTheChoices) {
    using newproject::SizeOfChoice;
    struct Case {
        int choice;
        QSize size;
    };
    // Only choice 6 uses the size passed in, here 40 x 24. Values outside the list, such as 7 and
    // -1, fall back to 32 x 32, the same as choice 0.
    for (const Case& c : {Case{0, {32, 32}}, Case{1, {16, 16}}, Case{2, {48, 48}}, Case{3, {64, 64}},
                          Case{4, {96, 96}}, Case{5, {128, 128}}, Case{6, {40, 24}}, Case{7, {32, 32}},
                          Case{-1, {32, 32}}})
        EXPECT_EQ(SizeOfChoice(c.choice, 40, 24), c.size) << c.choice;
    struct Colour {
        int choice;
        int bits;
        bool indexed;
    };
    // Only choice 2 is indexed. Unknown choices fall back to 4 bits, not to the 32 bits of choice
    // 0, so the fallback differs from the first entry, unlike that of the sizes.
    for (const Colour& c : {Colour{0, 32, false}, Colour{1, 24, false}, Colour{2, 8, true}, Colour{3, 4, false},
                            Colour{4, 1, false}, Colour{5, 4, false}, Colour{-1, 4, false}}) {
        EXPECT_EQ(newproject::ColourFromChoice(c.choice).bitCount, c.bits) << c.choice;
        EXPECT_EQ(newproject::ColourFromChoice(c.choice).indexed, c.indexed) << c.choice;
    }
}

TEST(NewProjectChoices, ImagePresetsFollowTheSize) {
    EXPECT_EQ(newimage::FindPreset(48, 48), 10);
    EXPECT_EQ(newimage::FindPreset(512, 512), 2);
    EXPECT_EQ(newimage::FindPreset(1024, 768), 22);
    // Both sides have to match: 48 x 48 is entry 10, but a width of 50 with the same height finds
    // nothing.
    EXPECT_EQ(newimage::FindPreset(50, 48), -1);
    EXPECT_EQ(newimage::FindPreset(0, 0), -1) << "Custom and the separators are no match";
    // Entry 0 and the separator at 5 report 0 x 0, as do the indexes 23 and 99. This is why a
    // search for 0 x 0 has to give -1 and not the first entry with that size.
    EXPECT_EQ(newimage::PresetSize(0), QSize(0, 0));
    EXPECT_EQ(newimage::PresetSize(5), QSize(0, 0));
    EXPECT_EQ(newimage::PresetSize(23), QSize(0, 0));
    EXPECT_EQ(newimage::PresetSize(99), QSize(0, 0));
    for (int i : {1, 5, 12, 17}) EXPECT_TRUE(newimage::IsPresetSeparator(i)) << i;
    EXPECT_FALSE(newimage::IsPresetSeparator(4));
}

TEST_F(NewProjectDialogsTest, StaticProjectDialogShowsTheWorkingValuesAndChecksTheCustomSize) {
    // Size choice 6 is the custom one, so the dialog has to open with 5571 checked and the width
    // field enabled. Colour choice 2 comes back at the end as 8 bits, indexed.
    g_newProjectRunValues.cursorSize = 6;
    g_newProjectRunValues.cursorWidth = 40;
    g_newProjectRunValues.cursorHeight = 40;
    g_newProjectRunValues.cursorColors = 2;
    bool customEnabled = false, heightFollowed = false;
    int refusedAt = 0;
    // Runs while AskNewStaticCursorProject below has the dialog open. What it finds goes into
    // locals captured by reference, because the dialog can no longer be asked once the call has
    // returned.
    script.answers[1489] = [&](CVtDialog& dlg) {
        EXPECT_TRUE(dlg.IsDlgButtonChecked(5571));
        EXPECT_TRUE(dlg.IsDlgButtonChecked(5566));
        EXPECT_EQ(dlg.GetDlgItemText(5291), "Project7");
        customEnabled = dlg.GetDlgItem(5433)->isEnabled();
        // Square: the height follows the width.
        TypeInto(dlg, 5433, "513");
        // 513 is one above the limit. The height is read before OK, so it shows that the copy is
        // made while typing and not by the check.
        heightFollowed = dlg.GetDlgItemText(5367) == "513";
        ClickCtrl(dlg, IDOK);
        // Counted right after the first OK, so a value of 1 ties the refusal to that press; the
        // total checked later shows that the second OK added no message.
        refusedAt = script.messages.size();
        EXPECT_TRUE(dlg.isVisible()) << "a refused value keeps the dialog open";
        // With Square on, the two fields could not differ. Once it is off, 512 and 1 try both ends
        // of the allowed range in a single OK.
        ClickCtrl(dlg, 5943);  // Square off
        TypeInto(dlg, 5433, "512");
        TypeInto(dlg, 5367, "1");
        ClickCtrl(dlg, IDOK);
    };
    QString name = "Project7";
    int w = 0, h = 0, bits = 0;
    bool indexed = false;
    // The last argument asks for the dialog; 1 means accepted. The outputs are only worth checking
    // after that, hence the ASSERT.
    ASSERT_EQ(AskNewStaticCursorProject(name, w, h, bits, indexed, true), 1);
    EXPECT_TRUE(customEnabled);
    EXPECT_TRUE(heightFollowed);
    ASSERT_EQ(refusedAt, 1);
    EXPECT_EQ(script.messages[0], "Please enter an integer between 1 and 512.");
    EXPECT_EQ(script.messages.size(), 1);
    EXPECT_EQ(QSize(w, h), QSize(512, 1));
    EXPECT_EQ(bits, 8);
    EXPECT_TRUE(indexed);
    EXPECT_EQ(g_newProjectRunValues.cursorWidth, 512) << "OK keeps the working values";
    EXPECT_EQ(g_settings.NewCursorWidth, 32) << "the stored value only changes through Set As Default";
}

// A custom size refused, then 32x32 chosen from the list: OK takes it, with no word about the
// number left in the disabled fields; in both kinds of project.
TEST_F(NewProjectDialogsTest, ASizeChosenFromTheListIsTakenAfterARefusedCustomSize) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "static");
        script.messages.clear();
        // OK keeps the working values, so without this reset the animated pass would start from
        // what the static pass accepted.
        g_newProjectRunValues = NewProjectRunValues();
        // Sets the custom choice for both kinds, so the same script fits whichever dialog this
        // pass opens.
        g_newProjectRunValues.cursorSize = g_newProjectRunValues.aniSize = 6;
        bool refused = false, closed = false;
        script.answers[animated ? 1488 : 1489] = [&](CVtDialog& dlg) {
            ClickCtrl(dlg, 5571);  // Custom Size
            TypeInto(dlg, 5433, "513");
            ClickCtrl(dlg, IDOK);
            // Needs both signs of a refusal: the dialog is still open and exactly one message has
            // appeared.
            refused = dlg.isVisible() && script.messages.size() == 1;
            ClickCtrl(dlg, 5941);  // 32x32
            EXPECT_FALSE(dlg.GetDlgItem(5433)->isEnabled());
            ClickCtrl(dlg, IDOK);
            closed = !dlg.isVisible();
            // If the second OK is refused, Cancel closes the dialog, so the call returns and the
            // failure is reported through closed and result.
            if (!closed) ClickCtrl(dlg, IDCANCEL);
        };
        QString name = "Project";
        int w = 0, h = 0, bits = 0, frames = 0, jiffies = 0;
        bool indexed = false;
        const int result = animated ? AskNewAnimatedCursorProject(name, w, h, bits, indexed, frames, jiffies, true)
                                    : AskNewStaticCursorProject(name, w, h, bits, indexed, true);
        EXPECT_TRUE(refused);
        EXPECT_TRUE(closed) << "OK with 32x32 closes the dialog";
        EXPECT_EQ(result, 1);
        // The 513 still standing in the disabled width field must not reach the result.
        EXPECT_EQ(QSize(w, h), QSize(32, 32));
        EXPECT_EQ(script.messages.size(), 1) << script.messages.join(" / ").toStdString();
    }
}

TEST_F(NewProjectDialogsTest, AltNTakesTheFocusToTheProjectName) {
    int focused = 0;
    QString shown;
    script.answers[1489] = [&](CVtDialog& dlg) {
        QApplication::setActiveWindow(&dlg);
        // The focus starts on OK, away from the name, so finding it in the name edit afterwards
        // can only be the work of the shortcut.
        dlg.GetDlgItem(IDOK)->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        QCoreApplication::processEvents();
        // Focus and selection are read before Cancel, while the dialog still has them. The whole
        // name should be selected, so that typing replaces it.
        focused = orv::ui::CtrlId(dlg.focusWidget());
        if (auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(5291))) shown = edit->selectedText();
        ClickCtrl(dlg, IDCANCEL);
    };
    QString name = "Project7";
    int w = 0, h = 0, bits = 0;
    bool indexed = false;
    AskNewStaticCursorProject(name, w, h, bits, indexed, true);
    EXPECT_EQ(focused, 5291) << "the label \"Project &Name:\" leads to the name edit";
    EXPECT_EQ(shown, "Project7");
}

// The header's logo (painted at 8, 12) leaves every control of the project dialogs uncovered.
TEST_F(NewProjectDialogsTest, TheHeaderLogoCoversNoControl) {
    QStringList covered;
    int logos = 0;
    const auto check = [&](CVtDialog& dlg) {
        // A null logo has an empty rectangle that intersects nothing, and the check would then
        // pass without testing anything. Counting the logos and expecting 2 rules that out.
        if (!dlg.m_dibLogo.isNull()) ++logos;
        const QRect logo(QPoint(8, 12), dlg.m_dibLogo.size());
        // geometry() is relative to the parent widget, so only direct children can be compared
        // with the logo's rectangle without mapping their coordinates.
        for (QWidget* w : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden() && w->geometry().intersects(logo))
                covered << QString::number(dlg.GetTemplateId()) + ":" + w->metaObject()->className();
        ClickCtrl(dlg, IDCANCEL);
    };
    script.answers[1489] = check;
    script.answers[1488] = check;
    QString name = "Project7";
    int w = 0, h = 0, bits = 0, frames = 0, jiffies = 0;
    bool indexed = false;
    AskNewStaticCursorProject(name, w, h, bits, indexed, true);
    AskNewAnimatedCursorProject(name, w, h, bits, indexed, frames, jiffies, true);
    EXPECT_EQ(logos, 2);
    EXPECT_TRUE(covered.isEmpty()) << covered.join(", ").toStdString();
}

TEST_F(NewProjectDialogsTest, CancelChangesNothingAndNoPromptTakesTheStoredDefaults) {
    g_settings.NewCursorSize = 1;  // stored: 16 x 16
    g_settings.NewCursorColors = 4;
    // Two choices are clicked before Cancel, so anything written to the working values at the
    // click and not at OK would show up below.
    script.answers[1489] = [](CVtDialog& dlg) {
        ClickCtrl(dlg, 5940);
        ClickCtrl(dlg, 5564);
        EXPECT_FALSE(dlg.GetDlgItem(5433)->isEnabled()) << "the custom size only with Custom Size";
        ClickCtrl(dlg, IDCANCEL);
    };
    const NewProjectRunValues before = g_newProjectRunValues;
    QString name = "Mine";
    // Starting values that no result here would give: if they are still 1 and 2 after Cancel, the
    // outputs were not written.
    int w = 1, h = 2, bits = 3;
    bool indexed = true;
    EXPECT_EQ(AskNewStaticCursorProject(name, w, h, bits, indexed, true), 0);
    EXPECT_EQ(QSize(w, h), QSize(1, 2));
    EXPECT_EQ(g_newProjectRunValues.cursorSize, before.cursorSize);
    // Still 1, so Cancel does not switch off the prompt for the next project.
    EXPECT_EQ(g_settings.ChooseInitialStaticCursorFormat, 1);

    const size_t dialogs = script.shown.size();
    // With the prompt off the call succeeds at once from the stored settings: size choice 1 gives
    // 16 x 16 and colour choice 4 gives 1 bit. The name passed in stays as it is.
    EXPECT_EQ(AskNewStaticCursorProject(name, w, h, bits, indexed, false), 1);
    EXPECT_EQ(script.shown.size(), dialogs) << "no dialog";
    EXPECT_EQ(QSize(w, h), QSize(16, 16));
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(name, "Mine");

    int frames = 0, jiffies = 0;
    // Replaces the settings stored above with a fresh CAppSettings, so the animated call shows the
    // built-in defaults: 32 x 32, 32 bits, 1 frame and 6 jiffies.
    g_settings = CAppSettings();
    EXPECT_EQ(AskNewAnimatedCursorProject(name, w, h, bits, indexed, frames, jiffies, false), 1);
    EXPECT_EQ(QSize(w, h), QSize(32, 32));
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(jiffies, 6);
    EXPECT_TRUE(NewCursorRequest.m_bAnimated);
}

TEST_F(NewProjectDialogsTest, AnimatedSetAsDefaultStoresTheAnimatedDefaultsAndStaysOpen) {
    script.answers[1488] = [&](CVtDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(5946), "1");
        EXPECT_EQ(dlg.GetDlgItemText(5948), "6");
        ClickCtrl(dlg, 5939);  // 48 x 48
        // 256 is one above the limit of 255. Set As Default checks the fields as OK does, and
        // stores nothing from a refused form.
        TypeInto(dlg, 5946, "256");
        ClickCtrl(dlg, 5632);
        // value() gives an empty string when the message is missing, so a failure shows as a
        // mismatch and not as an index out of range.
        EXPECT_EQ(script.messages.value(0), "Please enter an integer between 1 and 255.");
        TypeInto(dlg, 5946, "4");
        TypeInto(dlg, 5948, "12");
        ClickCtrl(dlg, 5632);
        EXPECT_EQ(script.messages.value(1), "New default settings saved.");
        // Keys: Alt with a letter or digit that no mnemonic has is not typed into the field;
        // Alt+O reaches "D&o not prompt in the future." and takes the focus there.
        QApplication::setActiveWindow(&dlg);
        QWidget* jiffies = dlg.GetDlgItem(5948);
        jiffies->setFocus();
        // The keys go to the jiffies field, which holds 12. The 7 is the telling one, since a
        // digit let through would change the number.
        for (const Qt::Key key : {Qt::Key_7, Qt::Key_K, Qt::Key_Z}) {
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(dlg.GetDlgItemText(5948), "12");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(orv::ui::CtrlId(dlg.focusWidget()), 33028);
        // The mnemonic ticks the box as well as moving the focus to it. OK then takes the tick,
        // which is why ChooseInitialAnimatedCursorFormat ends at 0.
        EXPECT_EQ(dlg.IsDlgButtonChecked(33028), 1);
        EXPECT_EQ(dlg.GetDlgItemText(5632), "S&et As Default");
        ClickCtrl(dlg, IDOK);
    };
    QString name = "P";
    int w = 0, h = 0, bits = 0, frames = 0, jiffies = 0;
    bool indexed = false;
    ASSERT_EQ(AskNewAnimatedCursorProject(name, w, h, bits, indexed, frames, jiffies, true), 1);
    EXPECT_EQ(QSize(w, h), QSize(48, 48));
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(jiffies, 12);
    // Choice 2 is the 48 x 48 clicked above. Size, frames and jiffies go to the NewAni settings,
    // apart from the static ones.
    EXPECT_EQ(g_settings.NewAniSize, 2);
    EXPECT_EQ(g_settings.NewAniFrames, 4);
    EXPECT_EQ(g_settings.NewAniJiffies, 12);
    EXPECT_EQ(g_settings.NewCursorSize, 0) << "the static defaults stay";
    EXPECT_EQ(g_settings.ChooseInitialAnimatedCursorFormat, 0);
}

TEST_F(NewProjectDialogsTest, ChooserCommandLinksAndTheDefaultType) {
    bool linkDefault = false;
    // This dialog opens from inside the chooser: the click on 5938 in the script below runs it to
    // its end before that script goes on.
    script.answers[1505] = [](CVtDialog& dlg) {
        auto* link = qobject_cast<QCommandLinkButton*>(dlg.GetDlgItem(5936));
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->isDefault()) << "the stored type";
        ClickCtrl(dlg, 5937);
    };
    script.answers[1504] = [&](CVtDialog& dlg) {
        auto* link = qobject_cast<QCommandLinkButton*>(dlg.GetDlgItem(5936));
        ASSERT_NE(link, nullptr);
        EXPECT_FALSE(link->description().isEmpty());
        ClickCtrl(dlg, 5938);  // Set Default Project Type...
        // Read after the inner dialog has closed: the chooser that is still open has to move its
        // default link to the type just stored.
        linkDefault = qobject_cast<QCommandLinkButton*>(dlg.GetDlgItem(5937))->isDefault();
        ClickCtrl(dlg, 33028);
        ClickCtrl(dlg, 5937);
    };
    int type = 0;
    bool dontPrompt = false;
    ASSERT_TRUE(AskNewCursorProjectType(type, dontPrompt));
    // The order shows the nesting: the chooser 1504 first, then 1505 opened from it, and no second
    // chooser afterwards.
    EXPECT_EQ(script.shown, (std::vector<int>{1504, 1505}));
    EXPECT_TRUE(linkDefault);
    EXPECT_EQ(type, 1);
    EXPECT_TRUE(dontPrompt);
    EXPECT_EQ(g_settings.NewCursorType, 1);
    EXPECT_EQ(script.messages, QStringList{"New default settings saved."});
}

TEST_F(NewProjectDialogsTest, NewImageProjectPresetsSizesAndBackground) {
    // Opaque with a colour of its own makes the background list open on entry 3 with the colour
    // button 5916 enabled. Entry 2, chosen later, disables that button and gives colour 0.
    g_settings.NewPicTransparentBackground = 0;
    g_settings.NewPicBackgroundColor = 0x123456;
    script.answers[1500] = [&](CVtDialog& dlg) {
        auto* preset = qobject_cast<QComboBox*>(dlg.GetDlgItem(5160));
        auto* background = qobject_cast<QComboBox*>(dlg.GetDlgItem(5161));
        ASSERT_TRUE(preset && background);
        EXPECT_EQ(background->currentIndex(), 3) << "a custom colour";
        EXPECT_TRUE(dlg.GetDlgItem(5916)->isEnabled());
        EXPECT_EQ(preset->currentIndex(), 3) << "the stored preset 128 x 128 gives way to the fields' 256 x 256";
        // Each edit looks for a preset again. After the width alone the size is 48 x 256, which
        // has no match; with the height it is 48 x 48, which is entry 10.
        TypeInto(dlg, 5919, "48");
        TypeInto(dlg, 5920, "48");
        EXPECT_EQ(preset->currentIndex(), 10);
        TypeInto(dlg, 5919, "50");
        EXPECT_EQ(preset->currentIndex(), 10) << "no match keeps the last preset";
        // Choosing a separator (the list's own item) keeps the previous preset and size.
        preset->setCurrentIndex(12);
        // The list already has its new index when the dialog is told of the change. The dialog
        // then either puts the old index back, as for this separator, or copies the preset's size
        // into the fields.
        dlg.OnCommand(5160, CBN_SELCHANGE, preset);
        EXPECT_EQ(preset->currentIndex(), 10);
        preset->setCurrentIndex(20);
        dlg.OnCommand(5160, CBN_SELCHANGE, preset);
        EXPECT_EQ(dlg.GetDlgItemText(5919), "640");
        EXPECT_EQ(dlg.GetDlgItemText(5920), "480");
        // One above the limit of 1280. The height stays at the 480 of the preset, so the accepted
        // size is a typed width with a preset height.
        TypeInto(dlg, 5919, "1281");
        ClickCtrl(dlg, IDOK);
        EXPECT_EQ(script.messages.value(0), "Please enter an integer between 8 and 1280.");
        TypeInto(dlg, 5919, "1280");
        background->setCurrentIndex(2);
        dlg.OnCommand(5161, CBN_SELCHANGE, background);
        EXPECT_FALSE(dlg.GetDlgItem(5916)->isEnabled());
        ClickCtrl(dlg, IDOK);
    };
    QString name = "Image";
    int w = 0, h = 0;
    // The outputs start with the opposite of what is expected, so a value that was not written
    // would fail the checks.
    bool transparent = true;
    uint32_t colour = 1;
    ASSERT_EQ(AskNewImageProject(name, w, h, transparent, colour), 1);
    EXPECT_EQ(QSize(w, h), QSize(1280, 480));
    EXPECT_FALSE(transparent);
    EXPECT_EQ(colour, 0u);
    // Here OK itself writes to the settings, while the cursor project dialogs change their stored
    // defaults only through Set As Default.
    EXPECT_EQ(g_settings.NewPicWidth, 1280);
    EXPECT_EQ(g_settings.NewPicBackgroundColor, 0u);
    EXPECT_EQ(script.messages.size(), 1);
}

TEST_F(NewProjectDialogsTest, StaticFromImageShowsTwelvePreviewsAndReturnsTheFlags) {
    NewCursorRequest.m_pSourceImage = MakeSource(40, 40);
    // Clears every row before ticking 1 and 13, so the flags returned at the end come only from
    // these two and the clicks in the script. Row 13 lies beyond the twelve previews and still has
    // to be carried through.
    std::fill(std::begin(g_settings.CreateFormatFromImage), std::end(g_settings.CreateFormatFromImage), 0);
    g_settings.CreateFormatFromImage[1] = g_settings.CreateFormatFromImage[13] = 1;
    script.answers[1309] = [&](CVtDialog& base) {
        // The cast to a reference throws if another kind of dialog answers to this id, so a wrong
        // dialog cannot go on unnoticed.
        auto& dlg = dynamic_cast<CDialStaticCursorFromImage&>(base);
        for (int i = 0; i < CDialStaticCursorFromImage::kPreviews; ++i) {
            const CCursorObject* f = dlg.Preview(i);
            ASSERT_NE(f, nullptr) << i;
            // Preview i and row i of the format table belong together; a change in the order of
            // either one breaks the pairing.
            const StandardFromImageFormat& row = StandardFromImageFormats[static_cast<size_t>(i)];
            EXPECT_EQ(f->m_nWidth, row.width) << i;
            EXPECT_EQ(f->GetNameDepth(), row.bitCount) << i;
            EXPECT_TRUE(dlg.GetDlgItem(CDialStaticCursorFromImage::PreviewId(i))->isVisible()) << i;
        }
        EXPECT_TRUE(dlg.IsDlgButtonChecked(5098));
        EXPECT_FALSE(dlg.IsDlgButtonChecked(5101));
        EXPECT_TRUE(dlg.GetDlgItem(5945)->isHidden()) << "the add-formats text";
        // The 48 x 48 RGB/A preview draws the picture, not only its card.
        const QImage shot = dlg.GetDlgItem(5075)->grab().toImage();
        // Looks for a pixel with the source's blue of 200 and a different red. A grey card has
        // equal red and blue, so it cannot pass for the picture.
        bool coloured = false;
        for (int y = 0; y < shot.height() && !coloured; ++y)
            for (int x = 0; x < shot.width() && !coloured; ++x) coloured = qBlue(shot.pixel(x, y)) == 200 &&
                                                                           qRed(shot.pixel(x, y)) != qBlue(shot.pixel(x, y));
        EXPECT_TRUE(coloured);
        ClickCtrl(dlg, 5075);  // the preview ticks its box
        EXPECT_TRUE(dlg.IsDlgButtonChecked(5101));
        ClickCtrl(dlg, 5926);  // 32 x 32 mono
        ClickCtrl(dlg, IDOK);
    };
    QString name = "From";
    // The second argument picks the kind of project: 0 static, 1 animated.
    ASSERT_TRUE(AskNewProjectFromImage(name, 0));
    // Rows 1 and 13 come from the settings, row 0 from the click on the 48 x 48 preview and row 10
    // from the click on 5926.
    const std::array<bool, 16> expected{true, true, false, false, false, false, false, false,
                                        false, false, true, false, false, true, false, false};
    EXPECT_EQ(NewCursorRequest.m_bCreateFormat, expected);
    EXPECT_FALSE(NewCursorRequest.m_bAnimated);
    EXPECT_FALSE(NewCursorRequest.m_bCustomFormat);
    EXPECT_EQ(g_settings.CreateFormatFromImage[10], 1);
}

TEST_F(NewProjectDialogsTest, AddFormatsModeHidesTheName) {
    const PackedDib source = MakeSource(16, 16);
    // A global that the dialog reads, so it is set before the dialog is built and cleared again
    // for the tests that follow.
    AddFormatsFromImageMode = true;
    CDialStaticCursorFromImage dlg(source);
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(dlg.GetDlgItem(5291)->isHidden());
    EXPECT_FALSE(dlg.GetDlgItem(5945)->isHidden());
    EXPECT_EQ(dlg.windowTitle(), "Add Several Image Formats");
    AddFormatsFromImageMode = false;
    dlg.DestroyWindow();
}

TEST_F(NewProjectDialogsTest, AnimatedSourceChoosesTheDialogByItsGrid) {
    // A strip of eight square frames opens the filmstrip dialog with 8 x 1; a square image the
    // image dialog, whose filmstrip button hands over with one cell.
    NewCursorRequest.m_pSourceImage = MakeSource(256, 32);
    int columns = 0, rows = 0;
    script.answers[1516] = [&](CVtDialog& base) {
        auto& dlg = dynamic_cast<CDialAnimatedFromSource&>(base);
        // Copied out while the dialog is open, to be checked after the call has returned.
        columns = dlg.m_nColumns;
        rows = dlg.m_nRows;
        EXPECT_EQ(dlg.PreviewCount(), 8);
        ClickCtrl(dlg, IDOK);
    };
    QString name = "Strip";
    ASSERT_TRUE(AskNewProjectFromImage(name, 1));
    EXPECT_EQ(columns, 8);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(NewCursorRequest.m_nFrames, 8);
    EXPECT_EQ(NewCursorRequest.m_nColumns, 8);
    EXPECT_TRUE(NewCursorRequest.m_bAnimated);

    NewCursorRequest.m_pSourceImage = MakeSource(32, 32);
    script.shown.clear();
    script.answers[1490] = [](CVtDialog& dlg) {
        // The 5 frames typed here must not follow into the filmstrip dialog, which starts with one
        // column, nor into the working values after Cancel.
        TypeInto(dlg, 5946, "5");
        ClickCtrl(dlg, 5962);
    };
    script.answers[1516] = [](CVtDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(5961), "1");
        ClickCtrl(dlg, IDCANCEL);
    };
    // Cancel in the second dialog ends the whole request; it does not lead back to the first one,
    // as the two entries in shown confirm.
    EXPECT_FALSE(AskNewProjectFromImage(name, 1));
    EXPECT_EQ(script.shown, (std::vector<int>{1490, 1516}));
    EXPECT_EQ(g_newProjectRunValues.aniFrames, 1) << "Cancel leaves the working values";
}

TEST_F(NewProjectDialogsTest, FilmstripDialogCutsTheGridChecksWhileTypingAndAnimates) {
    const PackedDib source = MakeSource(64, 96);
    CDialAnimatedCursorFromFilmstrip dlg(source);
    // The grid is set before Create, which makes the first previews from it: 64 x 96 cut into 2
    // columns and 3 rows gives six cells of 32 x 32.
    dlg.m_nColumns = 2;
    dlg.m_nRows = 3;
    dlg.m_nJiffies = 6;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.PreviewCount(), 6);
    // The frames follow the grid: top-left, top-right, then the next row.
    CCursorObject cell(32, 32, 32, 0, true);
    // Cuts cell 1 of the same grid directly, as the reference for the dialog's second frame. Cells
    // count along the row, so 1 is the top right one and 2 would begin the second row.
    cell.SetFromFilmstripCell(source, 2, 3, 1, false);
    const DeviceBitmap& shown = dlg.PreviewFrame(1)->m_bmpImage;
    // std::equal below reads as many bytes from both bitmaps, so equal sizes have to be certain
    // first.
    ASSERT_EQ(cell.m_bmpImage.ByteCount(), shown.ByteCount());
    EXPECT_TRUE(std::equal(shown.Bits(), shown.Bits() + shown.ByteCount(), cell.m_bmpImage.Bits()));
    const DeviceBitmap& first = dlg.PreviewFrame(0)->m_bmpImage;
    // Frame 0 has to differ from cell 1; otherwise the match above would also hold for a dialog
    // that showed one cell everywhere.
    EXPECT_FALSE(std::equal(first.Bits(), first.Bits() + first.ByteCount(), cell.m_bmpImage.Bits()));
    // No OK is pressed here: the range is checked as the text changes.
    TypeInto(dlg, 5961, "0");
    EXPECT_EQ(script.messages, QStringList{"Please enter an integer between 1 and 128."});
    EXPECT_EQ(dlg.PreviewCount(), 6) << "a refused value leaves the preview";
    // 5961 holds the columns, so one column with the three rows left gives 3 frames.
    TypeInto(dlg, 5961, "1");
    EXPECT_EQ(dlg.PreviewCount(), 3);
    // With 6 jiffies a frame, five ticks stay on frame 0 and the sixth moves to frame 1. The ticks
    // are called directly, so no time has to pass.
    for (int tick = 1; tick <= 5; ++tick) dlg.OnTimerTick();
    EXPECT_EQ(dlg.CurrentPreviewFrame(), 0);
    dlg.OnTimerTick();
    EXPECT_EQ(dlg.CurrentPreviewFrame(), 1) << "one frame every 6 ticks";
    dlg.DestroyWindow();
}

TEST_F(NewProjectDialogsTest, DoubleClickOnAChoiceAccepts) {
    script.answers[1489] = [](CVtDialog& dlg) {
        auto* radio = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(5939));
        ASSERT_NE(radio, nullptr);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(4, 4));
        // A real double click arrives as press, release, double click, release. mouseClick sends
        // the first two, this event is the third and the mouseRelease below the last.
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(4, 4), radio->mapToGlobal(QPointF(4, 4)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(radio, &twice);
        QTest::mouseRelease(radio, Qt::LeftButton, {}, QPoint(4, 4));
        QCoreApplication::processEvents();
    };
    QString name = "P";
    int w = 0, h = 0, bits = 0;
    bool indexed = false;
    // The script presses no OK, so 1 can only come from the double click; the size shows that the
    // choice was taken as well.
    ASSERT_EQ(AskNewStaticCursorProject(name, w, h, bits, indexed, true), 1);
    EXPECT_EQ(QSize(w, h), QSize(48, 48));
}

// Jiffies selected, then Backspace, 1 and 2 typed fast (posted together, so that they wait in the
// queue while the frames are made for the first change): the emptied field is not refused while
// typing, and no key is lost: the field holds 12, the dialog takes 12 and the frames are made
// again for it. In the filmstrip dialog and in the one for an animation.
TEST_F(NewProjectDialogsTest, DigitsTypedWhileTheFramesAreMadeAreKept) {
    // Each source divides into square cells of 32: 128 x 32 into four in a row, 64 x 96 into two
    // columns and three rows. The frame counts in the cases follow from this.
    const PackedDib strip = MakeSource(128, 32);
    const PackedDib grid = MakeSource(64, 96);
    struct Case {
        const char* what;
        // Builds a new dialog for its case, sets the grid through the concrete type and hands it
        // back as the common base, so the loop treats both kinds alike.
        std::function<std::unique_ptr<CDialAnimatedFromSource>()> make;
        int frames;
    } const cases[] = {
        {"filmstrip",
         [&] {
             auto dlg = std::make_unique<CDialAnimatedCursorFromFilmstrip>(grid);
             dlg->m_nColumns = 2;
             dlg->m_nRows = 3;
             return std::unique_ptr<CDialAnimatedFromSource>(std::move(dlg));
         },
         6},
        {"animation",
         [&] {
             auto dlg = std::make_unique<CDialAnimatedCursorFromAnimation>(strip);
             dlg->m_nFrames = dlg->m_nColumns = 4;
             dlg->m_nRows = 1;
             return std::unique_ptr<CDialAnimatedFromSource>(std::move(dlg));
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CDialAnimatedFromSource> dlg = c.make();
        // Starts at 6, so reaching 12 takes a real change made by the keys.
        dlg->m_nJiffies = 6;
        ASSERT_TRUE(dlg->Create());
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        // The field can only take the keyboard focus in an active window, and activation arrives
        // later through the event loop.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        auto* jiffies = qobject_cast<QLineEdit*>(dlg->GetDlgItem(5948));
        ASSERT_NE(jiffies, nullptr);
        jiffies->setFocus();
        jiffies->selectAll();
        // The script is shared by both cases, so messages of the first would otherwise count
        // against the second.
        script.messages.clear();
        for (const auto& [key, text] : {std::pair{Qt::Key_Backspace, QString()}, std::pair{Qt::Key_1, QStringLiteral("1")},
                                        std::pair{Qt::Key_2, QStringLiteral("2")}}) {
            // postEvent queues the event and takes ownership, so it is allocated with new and not
            // deleted here. sendEvent would finish the work for one key before the next was
            // waiting, and the case under test would not arise.
            QCoreApplication::postEvent(jiffies, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
            QCoreApplication::postEvent(jiffies, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        }
        // The queue is worked off while this waits. A digit lost during the work would leave the
        // value at 1 or 2, and the wait would time out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->m_nJiffies == 12; }, orvtest::kEventWaitMs))
            << "the field holds \"" << jiffies->text().toStdString() << "\"";
        EXPECT_EQ(jiffies->text(), QStringLiteral("12"));
        EXPECT_TRUE(script.messages.isEmpty()) << script.messages.join(" | ").toStdString();
        // The frames are made again for the new rate, and their number has to stay that of the
        // grid.
        EXPECT_EQ(dlg->PreviewCount(), c.frames);
        dlg->DestroyWindow();
    }
}

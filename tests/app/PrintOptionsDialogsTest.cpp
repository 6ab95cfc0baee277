// The four print options dialogs through their real widgets: enabling rules, the proportional
// poster size, the preview caption, refused sizes and the shared header and footer settings.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>

#include "common/EventWait.h"
#include "settings/AppSettings.h"
#include "devices/PrintOptionsDialogs.h"
#include "ui/RealMessageBox.h"
#include "ui/MessageBox.h"
#include "ui/VtPicture.h"
#include "ui/WinStyles.h"

namespace {

// Runs the dialog with `drive` as the user; returns DoModal's result.
int RunDialog(CVtDialog& dialog, const std::function<void(CVtDialog&)>& drive) {
    // The hook hands over the dialog while DoModal is still running, so the drive function acts on
    // live widgets and has to end the dialog itself, usually by clicking IDOK or IDCANCEL.
    SetModalDialogHook([&](CVtDialog& shown) {
        // Qt gives keyboard focus only to widgets of the active window, so without this step
        // setFocus would send no focus events and the tests that depend on leaving an edit would
        // fail.
        QApplication::setActiveWindow(&shown);
        shown.activateWindow();
        QApplication::processEvents();
        drive(shown);
    });
    const int result = dialog.DoModal();
    // The hook holds references to this call's locals, so it must be gone before they go out of
    // scope.
    SetModalDialogHook({});
    return result;
}

// The assertion leaves just this helper: with a wrong id the test is marked as failed, but the
// caller goes on with its next step.
void Click(CVtDialog& dlg, int id) {
    auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    // The point lies near the top left corner instead of QTest's default, the centre, which can
    // miss the clickable part of a check box or radio button that is wider than its label.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
    QApplication::processEvents();  // the toolkit's buttons post their command
}

// Gives null when the id is missing or belongs to another kind of widget; callers that use the
// result directly rely on the edit being there.
QLineEdit* Edit(CVtDialog& dlg, int id) { return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id)); }

// Puts the focus in the edit and types the text over its content.
void TypeInto(CVtDialog& dlg, int id, const QString& text) {
    QLineEdit* edit = Edit(dlg, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus(Qt::TabFocusReason);
    // Anything posted by the focus change is handled before the first key arrives, including what
    // the edit losing the focus sets off.
    QApplication::processEvents();
    // The first key replaces the selection. An empty text sends no keys, so it would leave the old
    // content in place.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Used mainly for its side effect: the edit that had the focus loses it, which triggers the
// proportional recalculation. The id must exist, as the result is not checked for null.
void Focus(CVtDialog& dlg, int id) {
    dlg.GetDlgItem(id)->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

bool Enabled(CVtDialog& dlg, int id) { return dlg.GetDlgItem(id)->isEnabled(); }

// Keeps the global settings and the message box hook from leaking between tests. Message texts are
// collected and answered with IDOK, so no real box blocks a run.
class PrintOptionsDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_settings;
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            messages << text;
            return IDOK;
        });
    }
    void TearDown() override {
        // The hook captured this fixture and must not outlive it.
        SetMessageBoxHook({});
        g_settings = saved;
    }
    CAppSettings saved;
    QStringList messages;
};

}  // namespace

TEST_F(PrintOptionsDialogs, PosterDialogsEnableByKindAndFlag) {
    CDialPrintOptionsCursor dialog;
    dialog.m_nPrintType = 0;
    dialog.m_nPosterWidth = 30;
    dialog.m_nPosterHeight = 20;
    dialog.m_bPrintHeaderFooter = 1;
    dialog.m_strHeader = QStringLiteral("{filename}");
    dialog.m_strFooter = QStringLiteral("my footer");
    // The dialog opens on type 0 and passes through poster to thumbnails, so the type read back
    // below is 2. The header and footer box starts ticked, so the single click on 5108 clears it.
    const int result = RunDialog(dialog, [](CVtDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Print Options"));
        for (int id : {5299, 5272, 5110, 5707, 5715, 5716}) EXPECT_FALSE(Enabled(dlg, id)) << id;
        for (int id : {5108, 5718, 5719, 5271, 5269}) EXPECT_TRUE(Enabled(dlg, id)) << id;
        Click(dlg, 5576);  // poster
        for (int id : {5299, 5272, 5110, 5707, 5715, 5716}) EXPECT_TRUE(Enabled(dlg, id)) << id;
        // Poster disables even the header and footer check box, so 5108 can be clicked again only
        // after thumbnails is chosen.
        for (int id : {5108, 5718, 5719, 5271, 5269}) EXPECT_FALSE(Enabled(dlg, id)) << id;
        Click(dlg, 5561);  // thumbnails
        EXPECT_FALSE(Enabled(dlg, 5299));
        EXPECT_TRUE(Enabled(dlg, 5271));
        Click(dlg, 5108);  // header and footer off: the texts stay, disabled
        for (int id : {5718, 5719, 5271, 5269}) EXPECT_FALSE(Enabled(dlg, id)) << id;
        EXPECT_EQ(dlg.GetDlgItemText(5269), QStringLiteral("my footer"));
        Click(dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_nPrintType, 2);
    EXPECT_EQ(dialog.m_bPrintHeaderFooter, 0);
    EXPECT_EQ(dialog.m_strFooter, QStringLiteral("my footer"));
    EXPECT_EQ(dialog.m_strHeader, QStringLiteral("{filename}"));

    // The image dialog offers one page and poster only; Print Preview marks the caption.
    CDialPrintOptionsImage image;
    // Starting with type 1 shows that the poster controls are enabled on opening, without a click
    // on the radio button.
    image.m_nPrintType = 1;
    image.m_nPosterWidth = 30;
    image.m_nPosterHeight = 20;
    image.m_bPreview = 1;
    EXPECT_EQ(RunDialog(image,
                        [](CVtDialog& dlg) {
                            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Print Options (Print Preview)"));
                            EXPECT_EQ(dlg.GetDlgItem(5561), nullptr);
                            EXPECT_TRUE(Enabled(dlg, 5299));
                            Click(dlg, 5570);
                            Click(dlg, IDOK);
                        }),
              IDOK);
    EXPECT_EQ(image.m_nPrintType, 0);
}

TEST_F(PrintOptionsDialogs, ConstrainedPosterSizeFollowsTheOtherEdit) {
    CDialPrintOptionsImage dialog;
    dialog.m_nPrintType = 1;
    dialog.m_nPosterWidth = 30;
    dialog.m_nPosterHeight = 20;
    dialog.m_bConstrainProportions = 1;
    RunDialog(dialog, [](CVtDialog& dlg) {
        // The cast is valid because the hook passes on the same dialog object that was given to
        // RunDialog.
        auto& d = static_cast<CDialPrintOptionsImage&>(dlg);
        // The ratio is the opening 30 x 20, so a width of 60 gives 60 x 20 / 30 = 40.
        TypeInto(dlg, 5299, "60");
        EXPECT_EQ(d.m_nPendingEdit, 1);
        Focus(dlg, 5272);  // leaving the width recomputes the height
        EXPECT_EQ(Edit(dlg, 5272)->text(), "40");
        EXPECT_EQ(Edit(dlg, 5272)->selectedText(), "40");
        // A height equal to the computed one leaves the width alone.
        TypeInto(dlg, 5272, "40");
        Focus(dlg, 5299);
        EXPECT_EQ(Edit(dlg, 5299)->text(), "60");
        // Another height gives the width back (15 x 30 / 20 = 22.5, truncated).
        TypeInto(dlg, 5272, "15");
        Focus(dlg, 5299);
        EXPECT_EQ(Edit(dlg, 5299)->text(), "22");
        // A width of 0 or no number still gives a height of 1.
        for (const char* width : {"0", "abc"}) {
            TypeInto(dlg, 5299, width);
            Focus(dlg, 5272);
            EXPECT_EQ(Edit(dlg, 5272)->text(), "1") << width;
        }
        // Without Constrain proportions leaving an edit changes nothing.
        Click(dlg, 5110);
        TypeInto(dlg, 5299, "90");
        Focus(dlg, 5272);
        EXPECT_EQ(Edit(dlg, 5272)->text(), "1");
        // Ticking it recomputes the height at once.
        Click(dlg, 5110);
        // The width typed while the box was clear now counts: 90 x 20 / 30 = 60.
        EXPECT_EQ(Edit(dlg, 5272)->text(), "60");
        // A width typed and confirmed with OK still updates the height.
        TypeInto(dlg, 5299, "9");
        // The command is called directly so that the focus stays in the width edit. OK itself
        // therefore has to apply the pending width: 9 x 20 / 30 = 6.
        d.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    EXPECT_EQ(dialog.m_nPosterWidth, 9);
    EXPECT_EQ(dialog.m_nPosterHeight, 6);
}

TEST_F(PrintOptionsDialogs, PosterSizesBelowOneAreRefused) {
    CDialPrintOptionsCursor dialog;
    dialog.m_nPrintType = 1;
    dialog.m_nPosterWidth = 0;
    dialog.m_nPosterHeight = 5;
    EXPECT_EQ(RunDialog(dialog,
                        [this](CVtDialog& dlg) {
                            Click(dlg, IDOK);
                            EXPECT_TRUE(dlg.isVisible()) << "stays open";
                            EXPECT_EQ(messages.size(), 1);
                            TypeInto(dlg, 5299, "3");
                            Click(dlg, IDOK);
                        }),
              IDOK);
    EXPECT_EQ(dialog.m_nPosterWidth, 3);
    // value(0) gives an empty string for an empty list, so a missing message fails the check
    // instead of crashing.
    EXPECT_TRUE(messages.value(0).contains("between 1 and")) << messages.value(0).toStdString();

    // A one-page print does not care about the poster size.
    messages.clear();
    CDialPrintOptionsCursor onePage;
    onePage.m_nPrintType = 0;
    EXPECT_EQ(RunDialog(onePage, [](CVtDialog& dlg) { Click(dlg, IDOK); }), IDOK);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PrintOptionsDialogs, ListAndLibraryDialogs) {
    CDialPrintOptionsList list;
    list.m_nSelection = 1;
    list.m_nItemSize = 2;
    list.m_bPrintHeaderFooter = 0;
    EXPECT_EQ(RunDialog(list,
                        [](CVtDialog& dlg) {
                            auto* picture = qobject_cast<CVtPicture*>(dlg.GetCtrlObject(5519));
                            ASSERT_NE(picture, nullptr);
                            // The picture frame follows the item size: 2 on opening, then 3 after
                            // the click on 5585, the same number that m_nItemSize holds after OK.
                            EXPECT_EQ(picture->m_nFrame, 2);
                            for (int id : {5718, 5719, 5271, 5269}) EXPECT_FALSE(Enabled(dlg, id)) << id;
                            Click(dlg, 5585);
                            EXPECT_EQ(picture->m_nFrame, 3);
                            Click(dlg, 5108);
                            for (int id : {5718, 5719, 5271, 5269}) EXPECT_TRUE(Enabled(dlg, id)) << id;
                            Click(dlg, 5577);
                            Click(dlg, IDOK);
                        }),
              IDOK);
    EXPECT_EQ(list.m_nSelection, 0);
    EXPECT_EQ(list.m_nItemSize, 3);
    EXPECT_EQ(list.m_bPrintHeaderFooter, 1);

    CDialPrintOptionsLibrary library;
    library.m_nSelection = 0;
    library.m_bPrintHeaderFooter = 1;
    EXPECT_EQ(RunDialog(library,
                        [](CVtDialog& dlg) {
                            EXPECT_TRUE(Enabled(dlg, 5271));
                            Click(dlg, 5108);
                            EXPECT_FALSE(Enabled(dlg, 5271));
                            Click(dlg, 5578);
                            Click(dlg, IDCANCEL);
                        }),
              IDCANCEL);
    EXPECT_EQ(library.m_nSelection, 0) << "Cancel takes nothing";
}

// Empty or default-marked texts are the program's defaults; what the user confirms is stored.
TEST_F(PrintOptionsDialogs, HeaderAndFooterSettings) {
    g_settings.PrintHeaderFooter = 1;
    g_settings.HeaderString = QString();
    g_settings.FooterString = QStringLiteral("@");
    EXPECT_EQ(PrintHeaderSetting(), QStringLiteral("{filename}"));
    EXPECT_EQ(PrintFooterSetting(), QStringLiteral("{pathname}|{date}  {time}  -  Page {page}"));

    CDialPrintOptionsLibrary dialog;
    // Fills the dialog's members from g_settings with the defaults already put in, so the empty
    // header arrives as {filename}.
    dialog.LoadHeaderFooterSettings();
    EXPECT_EQ(dialog.m_strHeader, QStringLiteral("{filename}"));
    RunDialog(dialog, [](CVtDialog& dlg) {
        // The text goes in before the box is cleared, because clearing it disables the edit and a
        // disabled edit takes no keys.
        TypeInto(dlg, 5271, "Mine {page}");
        Click(dlg, 5108);
        Click(dlg, IDOK);
    });
    // Writing to g_settings is a separate step after the dialog closes. The header text is stored
    // even though printing it has been switched off.
    dialog.StoreHeaderFooterSettings();
    EXPECT_EQ(g_settings.PrintHeaderFooter, 0);
    EXPECT_EQ(g_settings.HeaderString, QStringLiteral("Mine {page}"));
    EXPECT_EQ(PrintHeaderSetting(), QStringLiteral("Mine {page}"));
}

// A poster size refused in the real message box and then typed again in the edit that has the
// keyboard back keeps the proportions, whether OK was clicked or Enter pressed.
TEST_F(PrintOptionsDialogs, RefusedPosterSizeKeepsTheProportions) {
    // Removes the fixture's recording hook so that the real message box opens and takes the focus
    // away from the dialog.
    SetMessageBoxHook({});
    for (const bool byClick : {true, false}) {
        SCOPED_TRACE(byClick ? "OK clicked" : "Enter pressed");
        CDialPrintOptionsImage dialog;
        dialog.m_nPrintType = 1;
        dialog.m_nPosterWidth = 4;
        dialog.m_nPosterHeight = 4;
        dialog.m_bConstrainProportions = 1;
        uitest::SeenBox seen;
        // Ends the dialog with -1 if the steps below get stuck, so the test fails instead of
        // hanging. With the dialog as context, the timer dies with it and cannot fire in the next
        // pass.
        QTimer::singleShot(orvtest::kEventWaitMs, &dialog, [&dialog] { dialog.done(-1); });
        // Queued before DoModal and run by its event loop, once the dialog is up.
        QTimer::singleShot(0, &dialog, [&] {
            QApplication::setActiveWindow(&dialog);
            QApplication::processEvents();
            Edit(dialog, 5299)->setFocus(Qt::TabFocusReason);
            Edit(dialog, 5299)->selectAll();
            QTest::keyClicks(QApplication::focusWidget(), "0");
            // Must be set up before OK is triggered, since the box then blocks in its own loop
            // until it is answered.
            uitest::AnswerNextMessageBox(Qt::Key_Return, &seen);
            if (byClick) Click(dialog, IDOK);
            else QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Focus can be nowhere for a moment while the box closes and the dialog becomes active
            // again.
            uitest::WaitFor([&] { return seen.shown && QApplication::focusWidget(); });
            QWidget* focus = QApplication::focusWidget();
            if (!focus) return;
            // Typed into whichever widget has the keyboard, not into 5299 by id, so the result
            // also depends on the focus coming back to the width edit.
            QTest::keyClicks(focus, "3");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(seen.text.contains("between 1 and")) << seen.text.toStdString();
        EXPECT_EQ(dialog.m_nPosterWidth, 3);
        // The 4 x 4 ratio from opening survives the refused 0: 3 x 4 / 4 = 3.
        EXPECT_EQ(dialog.m_nPosterHeight, 3);
    }
}

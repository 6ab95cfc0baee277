// The application's small dialogs: what they show, which result each button gives, and what
// the caller reads back.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/AppDialogs.h"
#include "ui/MessageBox.h"
#include "ui/MessageLogDialog.h"
#include "ui/SmallAppDialogs.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"
#include "util/MessageLog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace orv::ui;

namespace {

// Drives each dialog the way a user would and checks what a caller gets back. A test sets the
// dialog's public members, calls Create(), which puts them into the controls, acts on the controls
// by id, then reads result() and the members again. The input helpers pump the event loop after
// each event, so work that was queued by it is finished before the checks run. Calls that block in
// a modal dialog are answered by an action queued beforehand. The message log and the file and
// message box hooks outlive a test, so the tests that use them put them back.
void Click(CVtDialog& dlg, int id) {
    auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id));
    // The cast gives null for an unknown id and also for a control that is no button. A fatal
    // assertion leaves only this helper, so the calling test goes on to its own checks; the id is
    // printed to tell which click was lost.
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
    uitest::Pump();
}

// The key goes to the dialog itself, not to its focus widget, so the outcome does not depend on
// which control has the focus.
void Escape(CVtDialog& dlg) {
    QTest::keyClick(&dlg, Qt::Key_Escape);
    uitest::Pump();
}

// A key typed without Alt, where the dialog's focus is.
void Type(CVtDialog& dlg, Qt::Key key) {
    // The window is made active before its focus widget is asked for, because the letter has to
    // reach the control that would get it from a real keyboard.
    QApplication::setActiveWindow(&dlg);
    QWidget* focus = dlg.focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
    uitest::Pump();
}

// Runs `action` on the modal dialog as soon as it is shown.
void WhenModal(std::function<void(CVtDialog*)> action) {
    // The zero timer fires only when an event loop runs, which is the modal dialog's own loop.
    // WhenModal therefore has to come before the blocking call, and the action has to end the
    // dialog or that call does not return. Locals captured by reference must live until then.
    QTimer::singleShot(0, [action] {
        auto* dlg = qobject_cast<CVtDialog*>(QApplication::activeModalWidget());
        // Without a modal CVtDialog at that moment the action is skipped, and a test notices only
        // through the values the action would have changed.
        if (dlg) action(dlg);
    });
}

}  // namespace

TEST(SmallAppDialogs, LanguageVersionFillsTheVersionAndModuleName) {
    CDialLanguageDllVersion dlg;
    dlg.m_strModuleName = "Deutsch";
    dlg.m_strVersion = "1.23";
    dlg.Create();
    // Only the end of the text is compared: m_strVersion is worked into a longer message, while
    // the module name fills a control of its own.
    EXPECT_TRUE(dlg.GetDlgItemText(5697).endsWith("The current version is 1.23."));
    EXPECT_EQ(dlg.GetDlgItemText(5432), "Deutsch");
    EXPECT_EQ(GetWidgetUiFont(dlg.GetDlgItem(5432)), UiFont::DialogBold);
    EXPECT_EQ(dlg.windowTitle(), "Error - Language DLL version");
    EXPECT_EQ(dlg.m_nFooterMode, 1);
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
}

TEST(SmallAppDialogs, TransferOptionsWithoutCursorEditor) {
    CDialTransferOptions dlg;
    // Action 1 stands for button 5503 and action 0 for 5502. The checked button also gets the
    // initial focus, so the keyboard starts at the current choice.
    dlg.m_nAction = 1;
    dlg.m_bCursorEditorActive = false;
    dlg.Create();
    uitest::ShowActive(&dlg);
    EXPECT_FALSE(dlg.GetDlgItem(5504)->isEnabled());
    EXPECT_EQ(dlg.IsDlgButtonChecked(5503), 1);
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(5503));
    EXPECT_EQ(dlg.HelpContextOf(33028), 1141u);
    Click(dlg, 5502);
    Click(dlg, 33028);
    EXPECT_EQ(dlg.IsDlgButtonChecked(5503), 0);
    // Two clicks change the controls, and the members are read after OK: 5502 gives m_nAction 0 in
    // place of the 1 set above, and the box 33028 gives m_bDontPrompt 1.
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_nAction, 0);
    EXPECT_EQ(dlg.m_bDontPrompt, 1);

    // The opposite setting: 5504 is enabled only because m_bCursorEditorActive is true here.
    CDialTransferOptions cancelled;
    cancelled.m_nAction = 0;
    cancelled.m_bCursorEditorActive = true;
    cancelled.Create();
    EXPECT_TRUE(cancelled.GetDlgItem(5504)->isEnabled());
    Click(cancelled, IDCANCEL);
    EXPECT_EQ(cancelled.result(), IDCANCEL);
}

TEST(SmallAppDialogs, CursorTypeClicksAndDoubleClicks) {
    CDialTransferCursorType dlg;
    dlg.m_nCursorType = 1;
    dlg.Create();
    uitest::ShowActive(&dlg);
    EXPECT_EQ(dlg.IsDlgButtonChecked(5868), 1);
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(5868));
    Click(dlg, 5867);
    // This dialog updates its member on the click itself, with no OK in between, so the value is
    // already 0 while the dialog is still open.
    EXPECT_EQ(dlg.m_nCursorType, 0) << "a click takes the choice at once";
    // A double-click: down, up, double-click, up.
    QWidget* animated = dlg.GetDlgItem(5868);
    QTest::mouseClick(animated, Qt::LeftButton, {}, QPoint(4, 4));
    // The event is built by hand so that exactly one double-click arrives between the first click
    // and the last release. sendEvent delivers it before returning, which keeps that order.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(4, 4), animated->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(animated, &twice);
    QTest::mouseRelease(animated, Qt::LeftButton, {}, QPoint(4, 4));
    uitest::Pump();
    // The double-click both chooses and confirms: type 1 replaces the 0 taken by the earlier
    // click, and the dialog ends as with OK.
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_nCursorType, 1);
}

TEST(AppDialogs, SaveChangesResults) {
    struct Case {
        std::function<void(CVtDialog&)> act;
        int result;
    } cases[] = {{[](CVtDialog& d) { Click(d, IDYES); }, IDYES},
                 {[](CVtDialog& d) { Click(d, IDNO); }, IDNO},
                 {[](CVtDialog& d) { Click(d, IDCANCEL); }, IDCANCEL},
                 {[](CVtDialog& d) { Escape(d); }, IDCANCEL},
                 // The underlined letters answer as the message boxes' do, without Alt.
                 {[](CVtDialog& d) { Type(d, Qt::Key_Y); }, IDYES},
                 {[](CVtDialog& d) { Type(d, Qt::Key_N); }, IDNO}};
    // Each case gets a new dialog, so a result left by the case before cannot satisfy the check.
    for (const Case& c : cases) {
        CDialSaveChanges dlg;
        dlg.m_strDocument = "/home/user/Cursors/arrow.cur";
        dlg.Create();
        dlg.show();
        EXPECT_EQ(dlg.GetDlgItemText(5513), "/home/user/Cursors/arrow.cur");
        // GetCtrlObject gives the toolkit's object for the control, where the flag lives, while
        // GetDlgItem gives the widget. Even with the flag set, the text read back above is the
        // full path.
        EXPECT_TRUE(qobject_cast<CVtStatic*>(dlg.GetCtrlObject(5513))->m_bPathEllipsis);
        EXPECT_NE(dlg.m_nLowerSeparator, -1);
        c.act(dlg);
        EXPECT_EQ(dlg.result(), c.result);
    }
}

TEST(AppDialogs, FileNotFoundAnswers) {
    CDialFileNotFound cursor;
    cursor.m_strPath = "/home/user/missing.cur";
    cursor.Create();
    cursor.show();
    EXPECT_EQ(cursor.GetDlgItemText(5513), "/home/user/missing.cur");
    EXPECT_EQ(cursor.windowTitle(), "File not found");
    // The No button has an id of its own, 5148, and that id comes back unchanged, so a caller must
    // compare with 5148 and not with IDNO.
    Click(cursor, 5148);
    EXPECT_EQ(cursor.result(), 5148) << "No is not Cancel";

    CDialFileNotFound2 library;
    library.m_strPath = "/home/user/missing.cul";
    library.Create();
    library.show();
    EXPECT_EQ(library.GetTemplateId(), 1235);
    Escape(library);
    EXPECT_EQ(library.result(), IDCANCEL);
    // A dialog object can be used again after DestroyWindow() and Create(). The second round must
    // replace the IDCANCEL of the first with IDOK.
    library.DestroyWindow();
    library.Create();
    Click(library, IDOK);
    EXPECT_EQ(library.result(), IDOK);
}

TEST(AppDialogs, RevertOnlyOnYes) {
    CDialRevert dlg;
    dlg.m_strPath = "/a/b.cur";
    dlg.m_strSize = "Size: 2 Kb";
    dlg.m_strDate = "Date Modified: 03/05/2009 - 10:20 AM";
    dlg.Create();
    dlg.show();
    // The caller supplies the finished line, label included; the dialog shows it as given.
    EXPECT_EQ(dlg.GetDlgItemText(5329), "Size: 2 Kb");
    Escape(dlg);
    EXPECT_EQ(dlg.result(), IDCANCEL);
    dlg.DestroyWindow();
    dlg.Create();
    Click(dlg, IDYES);
    EXPECT_EQ(dlg.result(), IDYES);
    dlg.DestroyWindow();
    dlg.Create();
    // Shown in this round, unlike the one before, because Type activates the window and needs a
    // control with the focus.
    dlg.show();
    Type(dlg, Qt::Key_Y);
    EXPECT_EQ(dlg.result(), IDYES);
}

TEST(AppDialogs, LoadErrorRetryCancelAndBrowse) {
    CLoadErrorDialog dlg;
    dlg.m_strPath = "/old/Path.png";
    dlg.Create();
    uitest::ShowActive(&dlg);
    // The edit is made in the control only. Cancel must drop it, and the next round starts from
    // the old path again, as the handler's start argument confirms.
    dlg.SetDlgItemText(5513, "/edited.png");
    Click(dlg, IDCANCEL);
    EXPECT_EQ(dlg.m_strPath, "/old/Path.png") << "Cancel keeps the caller's path";

    dlg.DestroyWindow();
    dlg.Create();
    uitest::ShowActive(&dlg);
    // The filter is a list of name and pattern pairs split by bars, four pairs here. The dialog
    // turns them into Qt's form, where four entries have three ";;" between them, and each pattern
    // is given in lower and upper case because Qt's patterns may be matched case-sensitively.
    SetFileLocationFilter([] { return QString("All|*.CUR;*.ANI|Cursors|*.CUR|Animated|*.ANI|Images|*.PNG;*.BMP|"); });
    // The handler takes the place of the file dialog: it checks the arguments and returns the path
    // as if the user had picked it.
    SetOpenFileHandler([](QWidget*, const QString& title, const QString& start, const QString& filter,
                          const QString& selected) {
        EXPECT_EQ(title, "Browse...");
        EXPECT_EQ(start, "/old/Path.png");
        EXPECT_EQ(filter.count(";;"), 3) << filter.toStdString();
        EXPECT_EQ(selected, "Images (*.png *.PNG *.bmp *.BMP)") << "the fourth entry";
        return QString("/New/Folder/Picture.PNG");
    });
    Click(dlg, 5044);
    // Both handlers are global, so they are removed as soon as the click is done.
    SetOpenFileHandler({});
    SetFileLocationFilter({});
    auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(5513));
    EXPECT_EQ(edit->text(), "/New/Folder/Picture.PNG") << "case kept";
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(dlg.focusWidget(), edit);
    EXPECT_TRUE(qobject_cast<QPushButton*>(dlg.GetDlgItem(IDOK))->isDefault());
    // Return in the edit works through the default button, so it needs both the focus and the
    // default state checked just above. OK is what finally writes the path to m_strPath.
    QTest::keyClick(edit, Qt::Key_Return);
    uitest::Pump();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_strPath, "/New/Folder/Picture.PNG");
}

TEST(AppDialogs, AskForFileLocationRunsTheLoadErrorDialog) {
    QString path = "/x/missing.jpg";
    // OnCommand is called directly with the button's id, which takes the same decision as a click
    // without needing a mouse position.
    WhenModal([](CVtDialog* dlg) {
        dlg->SetDlgItemText(5513, "/x/found.jpg");
        dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    EXPECT_EQ(AskForFileLocation(path), 1);
    EXPECT_EQ(path, "/x/found.jpg");
    // The timer fires once, so the second call needs its own action. Cancel returns 0 and leaves
    // the path found by the first call.
    WhenModal([](CVtDialog* dlg) {
        dlg->SetDlgItemText(5513, "/elsewhere.jpg");
        dlg->OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    EXPECT_EQ(AskForFileLocation(path), 0);
    EXPECT_EQ(path, "/x/found.jpg");
}

TEST(AppDialogs, OfferedDialogsExchangeTheirMembers) {
    CDialFindCriteria find;
    find.m_strName = "arrow";
    find.Create();
    EXPECT_EQ(qobject_cast<QLineEdit*>(find.GetDlgItem(5487))->maxLength(), 100);
    EXPECT_EQ(find.GetDlgItemText(5487), "arrow");
    find.SetDlgItemText(5029, "someone");
    // UpdateData(true) copies from the controls to the members; Create() has done the opposite
    // direction for m_strName.
    EXPECT_TRUE(find.UpdateData(true));
    EXPECT_EQ(find.m_strAuthor, "someone");

    CDialOptionFlags flags;
    // The flag's index cannot be worked out from the control id: index 4 belongs to 5127 and index
    // 18 to 5145, so the indexes differ by 14 but the ids by 18.
    flags.m_flags[4] = 1;
    flags.Create();
    EXPECT_EQ(flags.IsDlgButtonChecked(5127), 1);
    flags.CheckDlgButton(5145, 1);
    flags.UpdateData(true);
    EXPECT_EQ(flags.m_flags[18], 1);

    CDialRadioChoice choice;
    choice.m_nChoice = 1;
    choice.Create();
    EXPECT_EQ(choice.IsDlgButtonChecked(5594), 1);
}

TEST(MessageLog, DialogShowsEveryLineWithItsBreak) {
    // The log is shared by the whole program, so lines left by another test would appear in the
    // exact comparison below.
    ClearMessageLog();
    AddErrorLine("first");
    AddWarningLine("second");
    CMessageLogDialog dlg;
    dlg.Create();
    auto* edit = qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(5304));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), "[ERROR]: first\n[WARNING]: second\n");
    // QFontInfo describes the font really in use, which can differ from the one asked for.
    EXPECT_TRUE(QFontInfo(edit->font()).fixedPitch());
    Click(dlg, IDCANCEL);
    EXPECT_EQ(dlg.result(), IDCANCEL);
    ClearMessageLog();
}

TEST(MessageLog, OfferAsksShowsAndEmpties) {
    int asked = 0;
    int answer = IDNO;
    QString question;
    // The hook answers in place of the message box. It captures the locals by reference, so
    // changing `answer` later changes the reply, and it must be removed before they go out of
    // scope.
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
        ++asked;
        question = text;
        EXPECT_EQ(style, MB_YESNO | MB_ICONQUESTION);
        return answer;
    });
    ClearMessageLog();
    OfferMessageLog();
    EXPECT_EQ(asked, 0) << "an empty log asks nothing";

    AddErrorLine("broken");
    OfferMessageLog();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(question, "Do you want to see the messages?");
    // Declining empties the log too, so the same messages are not offered a second time.
    EXPECT_TRUE(IsMessageLogEmpty());

    AddErrorLine("broken again");
    answer = IDYES;
    QString shown;
    // The text is read while the dialog is open, since the log and the dialog's controls are no
    // longer there to read once OfferMessageLog returns.
    WhenModal([&](CVtDialog* dlg) {
        shown = dlg->GetDlgItemText(5304);
        EXPECT_FALSE(IsMessageLogEmpty()) << "emptied only after the dialog";
        dlg->OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    OfferMessageLog();
    EXPECT_EQ(shown, "[ERROR]: broken again\n");
    EXPECT_TRUE(IsMessageLogEmpty());
    SetMessageBoxHook({});
}

// Every text of the application's dialogs fits its rectangle with its font, and no two texts
// overlap: a heading that wraps must not run into the line below it.
TEST(AppDialogsLayout, TextsFitAndDoNotOverlap) {
    std::vector<std::unique_ptr<CVtDialog>> dialogs;
    dialogs.push_back(std::make_unique<CDialAbout>());
    dialogs.push_back(std::make_unique<CDialSaveChanges>());
    dialogs.push_back(std::make_unique<CDialFileNotFound>());
    dialogs.push_back(std::make_unique<CDialFileNotFound2>());
    dialogs.push_back(std::make_unique<CLoadErrorDialog>());
    dialogs.push_back(std::make_unique<CDialRevert>());
    dialogs.push_back(std::make_unique<CDialLanguageDllVersion>());
    dialogs.push_back(std::make_unique<CDialTransferOptions>());
    dialogs.push_back(std::make_unique<CDialTransferCursorType>());
    for (auto& dlg : dialogs) {
        dlg->Create();
        std::vector<QLabel*> texts;
        for (QLabel* label : dlg->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            // isHidden() is true only for a label that was hidden itself, whereas isVisible()
            // would also depend on the dialog being shown. Empty labels and pictures have no text
            // to measure.
            if (label->isHidden() || label->text().isEmpty() || !label->pixmap().isNull()) continue;
            const CVtWnd* object = CVtWnd::FromWidget(label);
            if ((object && object->GetKind() == CtrlKind::Picture) || label->text().startsWith("IMAGE|")) continue;
            texts.push_back(label);
            const QFontMetrics fm(label->font());
            // The text is wrapped at the label's real width, with 10000 pixels of height so that
            // nothing limits the result. One pixel of excess is allowed: a label 20 high passes
            // with a need of 21 and fails with 22.
            const QRect need = fm.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text());
            EXPECT_LE(need.height(), label->height() + 1)
                << dlg->GetTemplateId() << ": \"" << label->text().toStdString() << "\" is cut";
        }
        // Starting j after i compares each pair once. Labels that merely touch pass: one covering
        // rows 10 to 17 does not intersect one that starts at row 18.
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i]->geometry().intersects(texts[j]->geometry()))
                    << dlg->GetTemplateId() << ": \"" << texts[i]->text().toStdString() << "\" and \""
                    << texts[j]->text().toStdString() << "\"";
    }
}

// The real message boxes: the buttons a question asks for, answered by key, and the focus that
// comes back to the control the user was in after a question or a refused value.
#include <gtest/gtest.h>

#include "RealMessageBox.h"
#include "UiTestSupport.h"
#include "ui/ClosingKeyGuard.h"
#include "ui/DataExchange.h"
#include "ui/DialogTemplate.h"
#include "ui/VtDialog.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

#include <QLineEdit>
#include <QPushButton>

using namespace orv::ui;

namespace {

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

}  // namespace

// Every button type shows its own buttons, each answered by its letter, Escape or Enter gives the
// id the caller reads; the default button flags choose what Enter presses.
TEST(QuestionBox, ButtonSetsAnsweredByKey) {
    SetMessageBoxHook({});
    struct Case {
        uint32_t flags;
        int key;
        int result;
        QStringList buttons;
    } const cases[] = {
        {MB_YESNOCANCEL | MB_ICONQUESTION, Qt::Key_Y, IDYES, {"&Yes", "&No", "Cancel"}},
        {MB_YESNOCANCEL | MB_ICONQUESTION, Qt::Key_N, IDNO, {"&Yes", "&No", "Cancel"}},
        {MB_YESNOCANCEL | MB_ICONQUESTION, Qt::Key_Escape, IDCANCEL, {"&Yes", "&No", "Cancel"}},
        {MB_YESNOCANCEL | MB_ICONQUESTION, Qt::Key_Return, IDYES, {"&Yes", "&No", "Cancel"}},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, Qt::Key_Return, IDNO, {"&Yes", "&No", "Cancel"}},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, Qt::Key_Return, IDCANCEL, {"&Yes", "&No", "Cancel"}},
        {MB_YESNO | MB_ICONHAND, Qt::Key_Y, IDYES, {"&Yes", "&No"}},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, Qt::Key_Return, IDNO, {"&Yes", "&No"}},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, Qt::Key_Escape, IDCANCEL, {"OK", "Cancel"}},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, Qt::Key_Return, IDOK, {"OK", "Cancel"}},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, Qt::Key_R, IDRETRY, {"&Retry", "Cancel"}},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, Qt::Key_Escape, IDCANCEL, {"&Retry", "Cancel"}},
        {MB_ABORTRETRYIGNORE | MB_ICONHAND, Qt::Key_I, IDIGNORE, {"&Abort", "&Retry", "&Ignore"}},
        {MB_ABORTRETRYIGNORE | MB_ICONHAND, Qt::Key_A, IDABORT, {"&Abort", "&Retry", "&Ignore"}},
        {MB_ICONHAND, Qt::Key_Return, IDOK, {"OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " key " << c.key);
        uitest::SeenBox seen;
        uitest::AnswerNextMessageBox(c.key, &seen);
        EXPECT_EQ(AppMessageBox(QStringLiteral("Body"), c.flags), c.result);
        EXPECT_EQ(seen.text, "Body");
        EXPECT_EQ(Sorted(seen.buttons), Sorted(c.buttons));
    }
}

namespace {

// A dialog that takes a number from 1 to 10.
class NumberDialog : public CVtDialog {
public:
    NumberDialog()
        : CVtDialog(DialogTemplate{4007, "Number", 160, 60,
                                   {EditText(10, 5, 5, 60, 12), DefPushButton(IDOK, "OK", 50, 40, 50, 14),
                                    PushButton(IDCANCEL, "Cancel", 105, 40, 50, 14)}}) {}
    int value = 5;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CVtDialog::DoDataExchange(pDX);
        DDX_Text(pDX, 10, value);
        DDV_MinMaxInt(pDX, value, 1, 10);
    }
};

}  // namespace

// A value refused by Enter or by a click on OK gives the keyboard back to its edit: the next
// typing replaces it, and Enter or Escape then work.
TEST(QuestionBox, RefusalGivesTheKeyboardBackToTheControl) {
    SetMessageBoxHook({});
    InstallClosingKeyGuard();
    struct Case {
        bool byClick;  // the refusal comes from a click on OK, else from Enter in the edit
        int answer;    // the key that answers the refusal
        int last;      // the key that ends the dialog afterwards
        int result, value;
    } const cases[] = {
        {false, Qt::Key_Return, Qt::Key_Return, IDOK, 9},
        {false, Qt::Key_Escape, Qt::Key_Return, IDOK, 9},
        {false, Qt::Key_Return, Qt::Key_Escape, IDCANCEL, 5},
        {true, Qt::Key_Return, Qt::Key_Return, IDOK, 9},
        {true, Qt::Key_Space, Qt::Key_Escape, IDCANCEL, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "click " << c.byClick << " answer " << c.answer << " last " << c.last);
        NumberDialog dlg;
        const uitest::RefusalRun run = uitest::RefuseThenType(dlg, 10, "0", "9", c.byClick, c.answer, c.last);
        EXPECT_EQ(run.message, "Please enter an integer between 1 and 10.");
        EXPECT_EQ(run.focusAfter, "10");
        EXPECT_EQ(run.textAfter, "9") << "the typing replaces the refused value";
        EXPECT_EQ(run.result, c.result);
        if (run.result == IDOK) EXPECT_EQ(dlg.value, c.value);
    }
}

// A message with a long path wraps it inside the box instead of running off it; the text is whole.
TEST(QuestionBox, LongPathWrapsInTheBox) {
    SetMessageBoxHook({});
    QString path;
    while (path.size() < 600) path += QStringLiteral("/folder%1").arg(path.size());
    const QString text = QStringLiteral("The file \"%1.cur\" cannot be opened.").arg(path);
    const QString unbroken = QStringLiteral("Cannot read %1").arg(QString(600, QLatin1Char('x')));
    for (const QString& message : {text, unbroken}) {
        uitest::SeenBox seen;
        uitest::AnswerNextMessageBox(Qt::Key_Return, &seen);
        AppMessageBox(message, MB_ICONHAND);
        EXPECT_EQ(seen.text, message);
        EXPECT_TRUE(seen.textFits) << "the text wraps inside the box";
    }
}

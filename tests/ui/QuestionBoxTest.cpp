// The real message boxes: the buttons a question asks for, answered by key, and the focus that
// comes back to the control the user was in after a question or a refused value.
#include <gtest/gtest.h>

#include "RealMessageBox.h"
#include "UiTestSupport.h"
#include "ui/ClosingKeyGuard.h"
#include "ui/DataExchange.h"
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
        EXPECT_EQ(AppMessageBox(QStringLiteral("Title|Body"), c.flags), c.result);
        EXPECT_EQ(seen.text, "Body");
        EXPECT_EQ(Sorted(seen.buttons), Sorted(c.buttons));
    }
}

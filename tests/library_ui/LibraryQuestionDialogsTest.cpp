// The library windows' own questions as the user meets them: Remove Cursors (1270) and the rename
// dialogs (1353, 1354) opened by keys in a library window's list, and the program-file warning
// (1506), each the toolkit dialog of its template; a typed name kept through save and reopening.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "LibraryUiTestSupport.h"
#include "library/ui/LibraryDialogs.h"
#include "ui/WinStyles.h"

using namespace libuitest;

namespace {

// Opens a library window on three cursors and lets the real dialogs run. A modal dialog hook set
// by each test plays the user and must close the dialog it is given; shown collects the template
// numbers in the order the dialogs appear.
struct RealDialogs : ::testing::Test {
    LibrarySandbox box;
    QString path;
    CFileCulView* view = nullptr;
    std::vector<int> shown;
    void SetUp() override {
        ASSERT_TRUE(box.StartQuiet());
        path = box.Library("questions.cul", Named({"a", "b", "c"}));
        view = box.Open(path);
        ASSERT_NE(view, nullptr);
        SetLibraryPrompts(nullptr);  // the program's own dialogs
    }
    // The tests' hooks capture the fixture or locals, so the last one is replaced before those go.
    // The box is destroyed after this, and a dialog raised by then is rejected instead of waiting
    // for an answer.
    void TearDown() override {
        SetLibraryPrompts(&box.libPrompts);
        SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
    }
    void Select(std::initializer_list<int> rows) {
        view->List().DeselectAll();
        for (int row : rows) view->List().SetSel(row, true);
        view->List().setFocus();
    }
    // Types into the dialog's name edit and presses Enter.
    void AnswerWithName(const char* name) {
        SetModalDialogHook([this, name](CVtDialog& d) {
            shown.push_back(d.GetTemplateId());
            auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(5304));
            // A failure here leaves only the hook, not the test that set it.
            ASSERT_TRUE(edit);
            // Typing replaces selected text, so nothing of a name already in the edit is left.
            edit->selectAll();
            QTest::keyClicks(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }
};

}  // namespace

TEST_F(RealDialogs, RemoveAsksWithDialog1270AndCancelKeepsTheCursors) {
    Select({1});
    SetModalDialogHook([this](CVtDialog& d) {
        shown.push_back(d.GetTemplateId());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Remove Cursors..."));
        // The command goes straight to the dialog's handler, as a click on Cancel would send it.
        d.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    QTest::keyClick(&view->List(), Qt::Key_Delete);
    EXPECT_EQ(shown, std::vector<int>{1270});
    EXPECT_EQ(view->List().GetCount(), 3);

    SetModalDialogHook([this](CVtDialog& d) {
        shown.push_back(d.GetTemplateId());
        d.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    QTest::keyClick(&view->List(), Qt::Key_Delete);
    ASSERT_EQ(view->List().GetCount(), 2);
    // With b gone, c moves up from row 2 to row 1.
    EXPECT_EQ(view->List().GetGroup(1)->m_strName, "c");
}

TEST_F(RealDialogs, F6RenamesOneCursorWith1353AndSeveralWith1354) {
    Select({0});
    AnswerWithName("Pointer");
    QTest::keyClick(&view->List(), Qt::Key_F6);
    EXPECT_EQ(shown, std::vector<int>{1353});
    EXPECT_EQ(view->List().GetGroup(0)->m_strName, "Pointer");

    // Several cursors share the typed name plus a number, padded here to two digits: Beam01 and
    // Beam02.
    g_settings.RenameAddZeros = 1;
    Select({1, 2});
    AnswerWithName("Beam");
    QTest::keyClick(&view->List(), Qt::Key_F6);
    EXPECT_EQ(shown, (std::vector<int>{1353, 1354}));
    EXPECT_EQ(view->List().GetGroup(1)->m_strName, "Beam01");
    EXPECT_EQ(view->List().GetGroup(2)->m_strName, "Beam02");
    EXPECT_TRUE(view->GetDocument()->IsModified());
    // Clears the flag so that the renames do not count as unsaved changes when the sandbox goes.
    view->GetDocument()->SetModifiedFlag(false);
}

// A name in a script Windows-1252 lacks, typed in the rename dialog, survives Ctrl+S and reopening;
// the names record keeps the code-page names as they were and marks the other one as UTF-8.
TEST_F(RealDialogs, ANameInAnyScriptSurvivesSaveAndReopen) {
    const QString name = QString::fromUtf8("\u0421\u0442\u0440\u0435\u043b\u043a\u0430 \u7bad");
    Select({0});
    SetModalDialogHook([name](CVtDialog& d) {
        auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(5304));
        ASSERT_TRUE(edit);
        edit->selectAll();
        // Each character travels as the text of the key event, since it has no key code to send.
        // All of them fit in one QChar, so the loop never splits one.
        for (const QChar ch : name) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::keyClick(&view->List(), Qt::Key_F6);
    QTest::keyClick(&view->List(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(view->GetDocument()->IsModified());
    QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
    // Finishes the deferred deletion of the closed window, so that the next Open has to read the
    // file. Until then view points to the old window and must not be used.
    apptest::FlushDeletes();

    view = box.Open(path);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ListNames(*view), (std::vector<std::string>{name.toStdString(), "b", "c"}));

    // An outside tool extracts the raw resource of type 301, so the check does not depend on the
    // program's own loader. The test fails if wrestool cannot be started.
    QProcess wrestool;
    wrestool.start(QStringLiteral("wrestool"), {"-x", "-R", "--type=301", "--name=1", path});
    ASSERT_TRUE(wrestool.waitForFinished(20000));
    const QByteArray utf8 = name.toUtf8();
    // Each string follows a byte with its length, which counts the UTF-8 mark too: the name takes
    // 14 + 1 + 3 = 18 bytes, so its length byte is 21. The literals are split because C and b
    // would otherwise be read as hex digits of the escape.
    EXPECT_EQ(wrestool.readAllStandardOutput(),
              QByteArray("\x03" "CUL") + char(3 + utf8.size()) + "\xEF\xBB\xBF" + utf8 + "\x01" "b" "\x01" "c");
}

TEST_F(RealDialogs, ModifyProgramIsDialog1506AndKeepsTheCheckBox) {
    for (const int button : {IDYES, IDNO}) {
        SetModalDialogHook([this, button](CVtDialog& d) {
            shown.push_back(d.GetTemplateId());
            EXPECT_EQ(d.GetDlgItemText(5513), QStringLiteral("/x/prog.exe"));
            auto* box = qobject_cast<QCheckBox*>(d.GetDlgItem(33028));
            ASSERT_TRUE(box);
            // On the second pass this also shows that the tick from the first is not remembered by
            // the dialog.
            EXPECT_FALSE(box->isChecked());
            box->setChecked(true);
            d.OnCommand(button, BN_CLICKED, nullptr);
        });
        bool dontAsk = false;
        EXPECT_EQ(LibraryPrompts().ModifyProgram(QStringLiteral("/x/prog.exe"), "Size: 1 KB", "Date Modified: now", dontAsk),
                  button);
        // The tick is handed back with No as well as with Yes.
        EXPECT_TRUE(dontAsk);
    }
    EXPECT_EQ(shown, (std::vector<int>{1506, 1506}));
}

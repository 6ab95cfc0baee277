// A name typed in the list that cannot be used, given by Enter, by a click elsewhere in the list,
// or by both at once: the message says why, the file keeps its name and the list has the focus.
// Under the sanitizers a message shown while the editor was still being committed would let the
// editor be deleted under the commit.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <filesystem>
#include <string>

#include "ExplorerViewFixtures.h"

using namespace browsetest;

TEST_F(ExplorerFixture, RefusedListRenameSaysWhyHoweverTheNameIsGiven) {
    enum class Given { enter, click, enterThenClick };
    struct Case {
        const char* typed;
        Given given;
    };
    const QString slash = QStringLiteral("'a/b.png' cannot be used as a name: a name cannot hold \"/\".");
    const QString exists = QStringLiteral(
        "A file or folder already exists with this name. Cannot rename the selected item. Please choose a different name.");
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    CExplorerListCtrl& list = *view.List();
    for (const Case& c : {Case{"a/b.png", Given::enter}, Case{"a/b.png", Given::click}, Case{"a/b.png", Given::enterThenClick},
                          Case{"arrow.cur", Given::click}, Case{"arrow.cur", Given::enterThenClick}}) {
        SCOPED_TRACE(std::string(c.typed) + " given " + std::to_string(static_cast<int>(c.given)));
        // The answers are ready before the name is typed, as a user's hand is.
        ModalAnswers answers;
        open.Select("wide.png");
        QTest::keyClick(list.CurrentView(), Qt::Key_F6);
        QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(edit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        if (c.given != Given::click) QTest::keyClick(edit, Qt::Key_Return);
        if (c.given != Given::enter) {
            // Below the items: the list takes the focus, which gives the name too.
            QWidget* port = list.CurrentView()->viewport();
            QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(port->width() - 5, port->height() - 5));
        }
        ASSERT_TRUE(RunSteps(view, [&] { return !answers.texts.isEmpty() && !QApplication::activeModalWidget(); }));
        QApplication::setActiveWindow(&view);
        EXPECT_EQ(answers.texts, QStringList{QString::fromLatin1(c.typed) == "arrow.cur" ? exists : slash});
        ASSERT_TRUE(RunSteps(view, [&] { return QApplication::focusWidget() == list.CurrentView(); }));
        EXPECT_FALSE(list.IsEditingName());
        EXPECT_TRUE(fs::exists(files / "wide.png"));
        EXPECT_TRUE(fs::exists(files / "arrow.cur"));
    }
}

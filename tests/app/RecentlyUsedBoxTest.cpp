#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "browse/ui/ExplorerView.h"

#include <QApplication>
#include <QClipboard>
#include <QUrl>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QTest>

using apptest::AppSandbox;

namespace {

class RecentlyUsedBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        frame = &box.Frame();
        frame->show();
        QApplication::setActiveWindow(frame);
        combo = frame->RecentlyUsedBox();
        ASSERT_NE(combo, nullptr);
    }
    // The user clicks into the box's text, empties it and types.
    void Type(const QString& text) {
        QLineEdit* edit = combo->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == combo || focus == edit) << "the box has the focus";
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_Delete);
        QTest::keyClicks(focus, text);
    }
    // The paths of the open documents of a kind.
    QStringList Open(int position) {
        apptest::FlushDeletes();
        QStringList paths;
        for (CDocument* doc : box.DocsAt(position)) paths << doc->GetPathName();
        return paths;
    }
    AppSandbox box;
    CMainFrame* frame = nullptr;
    QComboBox* combo = nullptr;
};

}  // namespace

// Leaving the box with the full path of one of its entries typed opens nothing, whichever way it
// is left, and the key that leaves it does its own work; Enter, or the entry chosen in the
// drop-down list, opens it.
TEST_F(RecentlyUsedBoxTest, OpensOnlyOnEnterOrAChoiceInTheList) {
    const QString listed = box.CursorFile("listed.cur");
    const QString other = box.CursorFile("other.cur");
    ASSERT_NE(box.app->OpenDocumentFile(other), nullptr);  // a window to click into
    box.app->AddToRecentlyUsed(listed);
    QApplication::processEvents();
    ASSERT_GE(combo->findText(listed), 0);
    QWidget* view = frame->findChild<QMdiArea*>()->activeSubWindow()->widget();
    ASSERT_NE(view, nullptr);

    enum Leave { tab, altH, clickElsewhere };
    for (const Leave leave : {tab, altH, clickElsewhere}) {
        SCOPED_TRACE(leave);
        Type(listed);
        QWidget* focus = QApplication::focusWidget();
        if (leave == tab) QTest::keyClick(focus, Qt::Key_Tab);
        if (leave == altH) QTest::keyClick(focus, Qt::Key_H, Qt::AltModifier);
        if (leave == clickElsewhere) QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
        QApplication::processEvents();
        if (leave == altH) {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr) << "Alt+H opens the Help menu";
            EXPECT_EQ(qobject_cast<QMenu*>(popup)->menuAction()->text(), QStringLiteral("&Help"));
            popup->close();
            QApplication::processEvents();
        }
        EXPECT_EQ(Open(kTplStaticCursor), QStringList{other});
        if (leave != altH) EXPECT_NE(QApplication::focusWidget(), combo) << "the box was left";
    }

    Type(listed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Open(kTplStaticCursor), (QStringList{other, listed}));

    box.app->DocManager().CloseAllDocuments();
    ASSERT_TRUE(apptest::ChooseFromDropDown(combo, listed));
    QApplication::processEvents();
    EXPECT_EQ(Open(kTplStaticCursor), QStringList{listed});
}

// Enter acts on the text as typed: a folder whose file is listed is not completed to that file,
// and opens in a File Browser.
TEST_F(RecentlyUsedBoxTest, EnterOnATypedFolderOpensItNotAListedFileInIt) {
    const QString folder = apptest::Q(box.dir / "folder");
    const QString inside = box.CursorFile("folder/inside.cur");
    box.app->AddToRecentlyUsed(inside);
    QApplication::processEvents();
    Type(folder);
    EXPECT_EQ(combo->lineEdit()->text(), folder);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(Open(kTplStaticCursor).isEmpty());
    const std::vector<CDocument*> browsers = box.DocsAt(kTplExplorer);
    ASSERT_EQ(browsers.size(), 1u);
    const auto* browser = dynamic_cast<CExplorerDoc*>(browsers[0]);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(QDir::cleanPath(browser->Folder()), QDir::cleanPath(folder));
}

// The list opened with the box's arrow, an entry picked with the arrow keys and Enter opens it at
// once, as a click on it does.
TEST_F(RecentlyUsedBoxTest, EntryChosenInTheListWithTheKeyboardOpens) {
    const QString first = box.CursorFile("first.cur");
    const QString second = box.CursorFile("second.cur");
    box.app->AddToRecentlyUsed(first);
    box.app->AddToRecentlyUsed(second);
    QApplication::processEvents();
    const int row = combo->findText(first);
    ASSERT_GE(row, 0);
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 6, combo->height() / 2));
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, orvtest::kEventWaitMs));
    for (int i = combo->currentIndex(); i < row; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), row);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, orvtest::kEventWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Open(kTplStaticCursor) == QStringList{first}; }, orvtest::kEventWaitMs))
        << Open(kTplStaticCursor).join(u',').toStdString();
}

// A file copied in a file manager (or the File Browser) pastes into the box as its address:
// Enter opens that file, blanks, accents and all, with nothing refused.
TEST_F(RecentlyUsedBoxTest, APastedFileAddressOpensThatFile) {
    const QString cursor = box.CursorFile("copied dir/é b.cur");
    Type(QString());
    QApplication::clipboard()->setText(QUrl::fromLocalFile(cursor).toString(QUrl::FullyEncoded));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(combo->lineEdit()->text().startsWith(QStringLiteral("file:///")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Open(kTplStaticCursor), QStringList{cursor});
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" / ").toStdString();
}

// A path as long as the system takes opens whole when typed, past 255 characters too.
TEST_F(RecentlyUsedBoxTest, ATypedPathOfAnyLengthTheSystemTakesOpens) {
    for (const int folders : {1, 5, 10}) {
        SCOPED_TRACE(folders);
        QString relative;
        for (int i = 0; i < folders; ++i) relative += QString(60, QLatin1Char('a' + i)) + QLatin1Char('/');
        const QString cursor = box.CursorFile((relative + "long.cur").toStdString());
        if (folders > 1) ASSERT_GT(cursor.size(), 255);
        Type(cursor);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(Open(kTplStaticCursor).contains(cursor)) << cursor.toStdString();
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" / ").toStdString();
    }
}

// The File Browser's folder tree as the disk is: only real folders (links to folders too) are
// its nodes, a folder that cannot be read says why, a link that leads nowhere is listed and can
// be deleted, folders other programs make under an open node show up, every name typed into the
// tree that cannot be used says why, and a right click selects as it should.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "AppTestSupport.h"
#include "ExplorerViewFixtures.h"
#include "app/DocTemplates.h"
#include "platform/View.h"
#include "common/EventWait.h"
#include "platform/FilesAsNobody.h"
#include "settings/AppGlobals.h"

using namespace browsetest;

namespace {

QStringList ChildNames(const CExplorerTreeCtrl& tree, const QModelIndex& node) {
    QStringList names;
    for (int r = 0; r < tree.model()->rowCount(node); ++r) names << tree.model()->index(r, 0, node).data().toString();
    return names;
}

// Types over the text of the open name editor and ends it with Enter.
bool TypeInEditor(const QString& text) {
    QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!edit) return false;
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    return true;
}

// A right click as the user makes it; true when a menu opened (it is closed again).
bool RightClickOpensMenu(QWidget* port, const QPoint& at) {
    bool opened = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            opened = true;
            menu->close();
        }
    });
    poll.start();
    QTest::mousePress(port, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, port->mapToGlobal(at));
    QApplication::sendEvent(port, &event);
    QTest::mouseRelease(port, Qt::RightButton, {}, at);
    QApplication::processEvents();
    return opened;
}

QString NameRule(const std::string& name) {
    if (name.empty()) return QStringLiteral("A name cannot be empty.");
    if (name.find('/') != std::string::npos)
        return QString::fromStdString("'" + name + "' cannot be used as a name: a name cannot hold \"/\".");
    return QString::fromStdString("'" + name +
                                  "' cannot be used as a name: \".\" and \"..\" stand for the folder itself and the folder above it.");
}

}  // namespace

// Every name typed into the tree (New Folder with Ins, Rename with F6) that cannot be used says
// why, and a drop on the tree that cannot be copied says why; a name with leading spaces is
// used as typed, as the list uses it.
TEST_F(ExplorerFixture, TreeNamesAndDropsThatCannotBeUsedSayWhy) {
    fs::create_directories(files / "Sub" / "inner");
    fs::create_directory(files / "Sub" / "taken");
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    CExplorerTreeCtrl& tree = *view.Tree();
    const auto focusOn = [&](const fs::path& folder) {
        QApplication::setActiveWindow(&view);  // a message box had it
        ASSERT_TRUE(tree.SelectPath(orv::ToQString(folder.string())));
        ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == folder.string(); }));
        tree.setFocus();
    };
    const QString exists =
        QStringLiteral("A file or folder already exists with this name. Cannot rename the selected item. Please choose a different name.");
    struct Case {
        Qt::Key key;           // Ins: New Folder in Sub; F6: Rename of Sub/inner
        std::string typed;
        QString said;          // empty: nothing said, and the name is used as typed
    };
    for (const Case& c : {Case{Qt::Key_Insert, "q/r", NameRule("q/r")}, Case{Qt::Key_Insert, ".", NameRule(".")},
                          Case{Qt::Key_Insert, "..", NameRule("..")}, Case{Qt::Key_Insert, "", NameRule("")},
                          Case{Qt::Key_Insert, "taken", QStringLiteral("The folder 'taken' could not be created: File exists.")},
                          Case{Qt::Key_Insert, "  lead", {}},
                          Case{Qt::Key_F6, "q/r", NameRule("q/r")}, Case{Qt::Key_F6, ".", NameRule(".")},
                          Case{Qt::Key_F6, "..", NameRule("..")}, Case{Qt::Key_F6, "", NameRule("")},
                          Case{Qt::Key_F6, "taken", exists}, Case{Qt::Key_F6, " spaced", {}}}) {
        SCOPED_TRACE((c.key == Qt::Key_Insert ? "New Folder '" : "Rename '") + c.typed + "'");
        focusOn(c.key == Qt::Key_Insert ? files / "Sub" : files / "Sub" / "inner");
        ModalAnswers answers;
        QTest::keyClick(&tree, c.key);
        ASSERT_TRUE(TypeInEditor(QString::fromStdString(c.typed)));
        EXPECT_EQ(answers.texts, c.said.isEmpty() ? QStringList{} : QStringList{c.said});
        if (c.said.isEmpty()) {
            EXPECT_TRUE(fs::is_directory(files / "Sub" / c.typed));
        } else {
            EXPECT_TRUE(fs::is_directory(files / "Sub" / "inner"));
            EXPECT_FALSE(fs::exists(files / "q"));
            EXPECT_FALSE(fs::exists(files / "Sub" / "q"));
        }
    }
    EXPECT_FALSE(fs::exists(files / "Sub" / "lead")) << "not trimmed";
    EXPECT_FALSE(fs::exists(files / "Sub" / "spaced")) << "not trimmed";

    // A drop of a file on the tree copies it into the folder shown, which takes no new file: the
    // refusal names the file that could not be made there.
    const fs::path outside = files / "dropped.png";
    orvtest::WriteText(outside, "x");
    focusOn(files / "Sub");
    orvtest::ReadOnlyFolder locked(files / "Sub");
    ASSERT_TRUE(locked.ok()) << std::strerror(errno);
    ModalAnswers answers;
    QMimeData data;
    data.setUrls({orv::LocalFileUrl(outside.string())});
    const QPoint at = tree.visualRect(tree.currentIndex()).center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree.viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree.viewport(), &drop);
    QApplication::processEvents();
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].startsWith(
        QString::fromStdString("These items could not be copied:\n" + (files / "Sub" / "dropped.png").string() + ": ")))
        << answers.texts[0].toStdString();
    EXPECT_FALSE(fs::exists(files / "Sub" / "dropped.png"));
}

// The list's rename (F6) says why for every name it cannot use, and the file keeps its name.
TEST_F(ExplorerFixture, ListRenameNamesThatCannotBeUsedSayWhy) {
    OpenView open(files.path().string());
    const std::string extensionAlone =
        "' cannot be used as a name: a name that begins with \".\" is an extension alone and hides the item.";
    struct Case {
        std::string typed;
        QString said;
    };
    for (const Case& c : {Case{"a/b.png", NameRule("a/b.png")}, Case{".", NameRule(".")}, Case{"..", NameRule("..")},
                          Case{"", NameRule("")},
                          Case{".png", QString::fromStdString("'.png" + extensionAlone)}}) {
        SCOPED_TRACE(c.typed);
        open.Select("wide.png");
        QTest::keyClick(open.view.List()->CurrentView(), Qt::Key_F6);
        QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(edit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromStdString(c.typed));
        ModalAnswers answers;
        QTest::keyClick(edit, Qt::Key_Return);
        // The message comes once the name's commit is over.
        ASSERT_TRUE(RunSteps(open.view, [&] { return !answers.texts.isEmpty() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(answers.texts, QStringList{c.said});
        EXPECT_TRUE(fs::exists(files / "wide.png"));
        // The list takes the focus back once the message is gone.
        ASSERT_TRUE(RunSteps(open.view, [&] { return QApplication::focusWidget() == open.view.List()->CurrentView(); }));
        QApplication::setActiveWindow(&open.view);
    }
}

// Links to a device and to nothing are no folders of the tree; the list shows both, and the link
// to nothing is deleted with Delete. A folder this user may not read says so when opened.
TEST_F(ExplorerFixture, TreeShowsOnlyRealFoldersAndTheListSaysWhatItCannotRead) {
    fs::create_symlink("/dev/zero", files / "zero.cur");
    fs::create_symlink("/nonexistent", files / "broken.png");
    fs::create_directory_symlink(files / "Sub", files / "toSub");
    fs::create_directory(files / "locked");
    fs::permissions(files / "locked", fs::perms::none);
    TestTrash trash(files / "home");
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    CExplorerTreeCtrl& tree = *view.Tree();
    const QModelIndex shown = NodeOf(tree, files.path());
    ASSERT_TRUE(shown.isValid());
    tree.expand(shown);
    const QStringList nodes = ChildNames(tree, shown);
    EXPECT_FALSE(nodes.contains(QStringLiteral("zero.cur"))) << nodes.join(", ").toStdString();
    EXPECT_FALSE(nodes.contains(QStringLiteral("broken.png")));
    EXPECT_TRUE(nodes.contains(QStringLiteral("toSub"))) << "a link to a folder is a folder";
    EXPECT_TRUE(nodes.contains(QStringLiteral("locked")));
    ASSERT_TRUE(RunSteps(view, [&] { return Find(view, "broken.png") && Find(view, "zero.cur"); }));

    open.Select("broken.png");
    {
        ModalAnswers answers;
        QTest::keyClick(view.List()->CurrentView(), Qt::Key_Delete);
        EXPECT_EQ(answers.texts, QStringList{"Move the selected item to the Trash?"});
    }
    EXPECT_FALSE(fs::is_symlink(files / "broken.png"));
    EXPECT_TRUE(fs::is_symlink(files / "home" / "Trash" / "files" / "broken.png"));
    EXPECT_TRUE(RunSteps(view, [&] { return !Find(view, "broken.png"); })) << "the list follows";

    // Opened as an ordinary user would open it: Enter on its item in the list.
    open.Select("locked");
    ModalAnswers answers;
    {
        FilesAsNobody nobody;
        QTest::keyClick(view.List()->CurrentView(), Qt::Key_Return);
        EXPECT_TRUE(RunSteps(view, [&] { return !answers.texts.isEmpty(); }));
    }
    fs::permissions(files / "locked", fs::perms::owner_all);
    EXPECT_EQ(view.ShownFolder().toStdString(), (files / "locked").string());
    EXPECT_EQ(answers.texts, QStringList{QString::fromStdString("The folder '" + (files / "locked").string() +
                                                                "' cannot be read: Permission denied.")});
}

// A folder made by another program under an open node of the tree (not the folder shown) joins
// its children, in order, and one removed leaves them.
TEST_F(ExplorerFixture, FoldersMadeElsewhereShowUnderAnOpenNode) {
    fs::create_directories(files / "Other" / "b");
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    CExplorerTreeCtrl& tree = *view.Tree();
    tree.expand(NodeOf(tree, files.path()));
    const QModelIndex other = NodeOf(tree, files / "Other");
    ASSERT_TRUE(other.isValid());
    tree.expand(other);
    ASSERT_EQ(ChildNames(tree, other), QStringList{"b"});

    fs::create_directory(files / "Other" / "a");
    fs::create_directory(files / "Other" / "c");
    EXPECT_TRUE(RunSteps(view, [&] { return ChildNames(tree, NodeOf(tree, files / "Other")) == QStringList({"a", "b", "c"}); }))
        << ChildNames(tree, NodeOf(tree, files / "Other")).join(", ").toStdString();
    fs::remove(files / "Other" / "b");
    EXPECT_TRUE(RunSteps(view, [&] { return ChildNames(tree, NodeOf(tree, files / "Other")) == QStringList({"a", "c"}); }))
        << ChildNames(tree, NodeOf(tree, files / "Other")).join(", ").toStdString();
    EXPECT_EQ(view.ShownFolder().toStdString(), files.path().string()) << "the folder shown stays";
}

// A right click on a folder's icon selects it without a menu; on its name it selects it and shows
// the menu; on the empty space below the nodes it selects nothing. In the program's own window.
TEST(ExplorerTreeClicks, RightClicksSelectAndOpenTheMenuOnTheName) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CAppSettings saved = g_settings;
    g_settings.ActualDir.clear();
    g_settings.ActualPath = apptest::Q(box.dir.path());
    ASSERT_TRUE(box.Frame().RouteCommand(32908));
    QCoreApplication::processEvents();
    CExplorerView* view = nullptr;
    for (CDocument* doc : box.DocsAt(kTplExplorer)) view = dynamic_cast<CExplorerView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(RunSteps(*view, [&] { return view->ShownFolder() == apptest::Q(box.dir.path()); }));
    CExplorerTreeCtrl& tree = *view->Tree();
    // The top nodes alone, with room below them.
    tree.collapseAll();
    ASSERT_GE(tree.model()->rowCount(), 2);
    const QModelIndex first = tree.model()->index(0, 0), second = tree.model()->index(1, 0);
    ASSERT_FALSE(first.data(Qt::DecorationRole).value<QIcon>().isNull()) << "nodes have icons";
    const int icon = tree.iconSize().isValid() ? tree.iconSize().width() : tree.style()->pixelMetric(QStyle::PM_SmallIconSize);

    const QRect secondRect = tree.visualRect(second);
    EXPECT_TRUE(RightClickOpensMenu(tree.viewport(), QPoint(secondRect.left() + icon + 12, secondRect.center().y()))) << "name";
    EXPECT_EQ(tree.currentIndex(), second);

    const QRect firstRect = tree.visualRect(first);
    EXPECT_FALSE(RightClickOpensMenu(tree.viewport(), QPoint(firstRect.left() + icon / 2 + 1, firstRect.center().y()))) << "icon";
    EXPECT_EQ(tree.currentIndex(), first);

    const QString firstFolder = first.data(CExplorerTreeCtrl::PathRole).toString();
    const QString caption = QStringLiteral("File Browser - ") + first.data().toString();
    ASSERT_TRUE(RunSteps(*view, [&] { return view->ShownFolder() == firstFolder && view->GetDocument()->GetTitle() == caption; }))
        << view->GetDocument()->GetTitle().toStdString();
    const int rows = view->List()->Model()->rowCount();

    // The empty space: nothing selected, and the window goes on showing the folder it showed,
    // under its name (the heartbeats that would have filled another folder run meanwhile).
    const QPoint below(10, tree.viewport()->height() - 3);
    ASSERT_FALSE(tree.indexAt(below).isValid());
    EXPECT_FALSE(RightClickOpensMenu(tree.viewport(), below));
    EXPECT_FALSE(tree.currentIndex().isValid()) << "nothing selected";
    EXPECT_FALSE(RunSteps(*view, [&] { return view->ShownFolder() != firstFolder || view->GetDocument()->GetTitle() != caption; }, 2000))
        << view->GetDocument()->GetTitle().toStdString();
    EXPECT_EQ(view->List()->Model()->rowCount(), rows);
    g_settings = saved;
}

// A File Browser opened at start while a modal window is up (the heartbeat runs under it as it
// does in the program): its caption names the folder it shows before that window closes.
TEST(ExplorerCaption, NamesTheFolderWhileAModalWindowIsUp) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CAppSettings saved = g_settings;
    g_settings.ActualDir.clear();
    g_settings.ActualPath = apptest::Q(box.dir.path());
    const QString caption = QStringLiteral("File Browser - ") + QFileInfo(apptest::Q(box.dir.path())).fileName();
    QDialog modal(&box.Frame());
    modal.setModal(true);
    QString seen;
    bool named = false;
    QTimer::singleShot(0, &modal, [&] {
        // What start-up opens: File > New > File Browser.
        EXPECT_TRUE(box.Frame().RouteCommand(32908));
        QElapsedTimer clock;
        clock.start();
        while (!named && clock.elapsed() < orvtest::kEventWaitMs) {
            box.Frame().OnTimer();
            QApplication::processEvents();
            for (CDocument* doc : box.DocsAt(kTplExplorer)) {
                seen = doc->GetTitle();
                named = seen == caption;
            }
            QTest::qWait(50);
        }
        modal.reject();
    });
    modal.exec();
    EXPECT_TRUE(named) << seen.toStdString();
    g_settings = saved;
}

// The folder a File Browser shows comes into sight in its tree however late the window gets its
// final size (first laid out tall, then short); once the user scrolls the
// tree, a new size leaves it where he put it.
TEST(ExplorerTreeScroll, TheShownFolderComesInSightWhenTheWindowIsLaidOutLate) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    const fs::path parent = box.dir / "many";
    for (int i = 0; i < 40; ++i) fs::create_directories(parent / ("f" + std::to_string(100 + i)));
    const fs::path shown = parent / "f139" / "deep";
    fs::create_directories(shown);
    box.Frame().resize(900, 2600);
    box.Frame().show();
    CDocument* doc = box.app->OpenDocumentFile(apptest::Q(shown));
    auto* view = doc ? dynamic_cast<CExplorerView*>(doc->GetFirstView()) : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(RunSteps(*view, [&] { return view->ShownFolder() == apptest::Q(shown); }));
    CExplorerTreeCtrl& tree = *view->Tree();
    ASSERT_EQ(tree.currentIndex().data(CExplorerTreeCtrl::PathRole).toString(), apptest::Q(shown));
    const auto inSight = [&] {
        QApplication::processEvents();
        return tree.viewport()->rect().contains(tree.visualRect(tree.currentIndex()).center());
    };
    QWidget* window = view->GetParentFrame();
    window->resize(880, 2500);
    ASSERT_TRUE(QTest::qWaitFor(inSight, orvtest::kEventWaitMs)) << "in sight in the tall window";
    // Where a tall layout leaves the tree (how many nodes fit depends on the folders around the
    // shown one): at its top, moved there by no user.
    tree.verticalScrollBar()->setValue(0);
    window->resize(500, 260);
    EXPECT_TRUE(QTest::qWaitFor(inSight, orvtest::kEventWaitMs)) << "the shown folder never came in sight";

    // The wheel turned up, a page at most each step, to the top.
    const QPoint middle = tree.viewport()->rect().center();
    for (int i = 0; i < 100 && tree.verticalScrollBar()->value() > 0; ++i) {
        QWheelEvent up(middle, tree.viewport()->mapToGlobal(middle), {}, QPoint(0, 120 * 10), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree.viewport(), &up);
    }
    ASSERT_EQ(tree.verticalScrollBar()->value(), 0) << "the user scrolled to the top";
    window->resize(500, 280);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(tree.verticalScrollBar()->value(), 0) << "the tree stays where the user scrolled it";
}

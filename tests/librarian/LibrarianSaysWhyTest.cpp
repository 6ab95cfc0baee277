// The librarian's drops and item commands: they go where the user points, and what they could
// not do is said with its cause.
//
// | command                                           | failure made                        | the words the user sees           |
// |---------------------------------------------------|-------------------------------------|-----------------------------------|
// | files dropped on a library node                   | mode 000, cut to 100 bytes          | each file named with why          |
// | New Static Cursor Project from this Image         | a .cur that is text                 | no picture could be taken: why    |
// | Add Image to Active Cursor Project                | the same                            | the same                          |
// | Rename Several Files                              | an empty name                       | "A name cannot be empty."         |
// | Rename Several Files                              | a folder of mode 555                | the items left are named          |
// | Paste                                             | a fifo on the clipboard             | "it is a pipe, not a file"        |
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <sys/stat.h>

#include "app/DocTemplates.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerTreeCtrl.h"
#include "imagedoc/ImageObjectLayersBar.h"
#include "imagedoc/ImageObjectView.h"
#include "library/AnyFileCursors.h"
#include "librarian/ItemListFixture.h"
#include "platform/FilesAsNobody.h"
#include "platform/QtConvert.h"
#include "ui/WinStyles.h"

namespace {

struct LibrarianSaysWhy : libtest::ItemListFixture {
    QTreeWidgetItem* NodeOf(const QString& path) {
        for (QTreeWidgetItemIterator it(bar->Tree()); *it; ++it)
            if (QDir::cleanPath(bar->Tree()->GetItemPath(*it)) == QDir::cleanPath(path)) return *it;
        return nullptr;
    }
    // Files of another program dropped on a node of the tree, where the pointer is.
    void DropOnNode(QTreeWidgetItem* node, const QStringList& paths) {
        CLibTreeCtrl* tree = bar->Tree();
        tree->scrollToItem(node);
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        const QPoint at = tree->visualItemRect(node).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        QCoreApplication::processEvents();
    }
    QString Outside(const QString& name) const { return apptest::Q(box.dir / "outside") + '/' + name; }
};

namespace {

// A drop from another program asking for `asked` (Shift held in a file manager asks for a Move).
struct AskedDrop : QDropEvent {
    AskedDrop(QPointF at, const QMimeData* data, Qt::DropAction asked)
        : QDropEvent(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier) {
        m_defaultAction = asked;
        m_dropAction = asked;
    }
};

// What the source of a drop at `at` of `on` is told: the action answered, or nothing.
Qt::DropAction AnsweredDrop(QWidget* on, QPoint at, const QStringList& paths, Qt::DropAction asked) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &move);
    AskedDrop drop(QPointF(at), &data, asked);
    QApplication::sendEvent(on, &drop);
    const Qt::DropAction answered = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    QCoreApplication::processEvents();
    return answered;
}

}  // namespace

// Every drop target of the program answers another program's drop with what it did, after doing
// it: a Copy (nothing is taken from the source, whatever it asked), and nothing when nothing was
// copied or read, so that a source that deletes its file after a Move never loses the only copy.
TEST_F(LibrarianSaysWhy, EveryDropAnswersWhatItDid) {
    ASSERT_TRUE(QDir().mkpath(Outside("")));
    ASSERT_TRUE(libtest::WritePng(Outside("green.png"), Qt::green));
    const QString browsed = apptest::Q(box.dir / "browsed");
    ASSERT_TRUE(QDir().mkpath(browsed));
    ASSERT_TRUE(QDir().mkpath(g_strLibrarianRoot + "Objects"));
    box.Frame().onCommand(32993);
    QCoreApplication::processEvents();
    // A File Browser on a folder and an image project, beside the librarian.
    CDocument* browserDoc = box.app->OpenDocumentFile(browsed);
    ASSERT_TRUE(browserDoc);
    auto* browser = dynamic_cast<CExplorerView*>(browserDoc->GetFirstView());
    ASSERT_TRUE(browser);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        browser->IdleStep();
        return browser->List()->m_strCurrentFolder == orv::ToStdString(browsed);
    }, orvtest::kEventWaitMs));
    onDialog = [](CVtDialog& d) { d.OnCommand(IDOK, BN_CLICKED, nullptr); };
    ASSERT_TRUE(box.Frame().RouteCommand(33346));
    onDialog = {};
    const auto projects = box.DocsAt(kTplImageProject);
    ASSERT_FALSE(projects.empty());
    auto* project = dynamic_cast<CImageObjectView*>(projects.back()->GetFirstView());
    ASSERT_TRUE(project && project->GetLayersListBox());
    const auto centre = [](QWidget* w) { return w->rect().center(); };
    struct Target {
        const char* name;
        std::function<QWidget*()> widget;
        std::function<QPoint(QWidget*)> at;
        QString refused;  // a file the target takes nothing of (empty: it refuses none)
    };
    const QString missing = Outside("missing.png"), text = apptest::Q(box.dir / "notes.txt");
    orvtest::WriteText(orv::QStringToPath(text), "not a picture");
    const Target targets[] = {
        {"librarian tree, Objects", [&] { return bar->Tree()->viewport(); },
         [&](QWidget*) {
             QTreeWidgetItem* node = NodeOf(g_strLibrarianRoot + "Objects");
             bar->Tree()->scrollToItem(node);
             return bar->Tree()->visualItemRect(node).center();
         },
         missing},
        {"image project's layers list", [&]() -> QWidget* { return project->GetLayersListBox()->List()->viewport(); },
         centre, text},
        {"image project's picture", [&]() -> QWidget* { return project; }, centre, text},
        {"File Browser's list", [&] { return browser->List()->CurrentView()->viewport(); }, centre, missing},
        {"File Browser's tree", [&] { return browser->Tree()->viewport(); }, centre, missing},
        {"main window", [&]() -> QWidget* { return &box.Frame(); }, centre, QString()},
    };
    for (const Target& t : targets)
        for (const Qt::DropAction asked : {Qt::CopyAction, Qt::MoveAction})
            for (const bool refused : {false, true}) {
                if (refused && t.refused.isEmpty()) continue;
                SCOPED_TRACE(std::string(t.name) + (asked == Qt::MoveAction ? ", Move asked" : ", Copy asked") +
                             (refused ? ", nothing taken" : ", copied"));
                box.prompts.messages.clear();
                QWidget* on = t.widget();
                const Qt::DropAction answered =
                    AnsweredDrop(on, t.at(on), {refused ? t.refused : Outside("green.png")}, asked);
                EXPECT_EQ(answered, refused ? Qt::IgnoreAction : Qt::CopyAction) << Told().toStdString();
                EXPECT_TRUE(QFileInfo::exists(Outside("green.png")));
                apptest::FlushDeletes();
            }
    EXPECT_TRUE(QFileInfo::exists(g_strLibrarianRoot + "Objects/green.png"));
    EXPECT_TRUE(QFileInfo::exists(browsed + "/green.png"));
    box.app->OnFileCloseAll();
}

TEST_F(LibrarianSaysWhy, ADropFromAnotherProgramGoesToTheNodeUnderThePointer) {
    ASSERT_TRUE(QDir().mkpath(Outside("")));
    ASSERT_TRUE(libtest::WritePng(Outside("y64.png"), Qt::blue));
    struct Case {
        const char* shown;  // selected in the tree
        const char* node;   // dropped on
    } const cases[] = {{"Cursors", "Objects"}, {"Cursors", "Media Files"}, {"Deleted Items", "Objects"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " shown, dropped on " + c.node);
        box.prompts.messages.clear();
        for (const char* name : {"Cursors", "Objects", "Media Files"}) {
            QFile::remove(g_strLibrarianRoot + name + "/y64.png");
            ASSERT_TRUE(QDir().mkpath(g_strLibrarianRoot + name));
        }
        box.Frame().onCommand(32993);
        if (QString(c.shown) == "Deleted Items") {
            bar->Tree()->setCurrentItem(bar->Tree()->TrashItem());
            bar->m_reload.RequestNow();
            bar->IdleStep();
        } else {
            Show(g_strLibrarianRoot + c.shown);
        }
        QTreeWidgetItem* node = NodeOf(g_strLibrarianRoot + c.node);
        ASSERT_TRUE(node);
        DropOnNode(node, {Outside("y64.png")});
        EXPECT_TRUE(QFileInfo::exists(g_strLibrarianRoot + c.node + "/y64.png")) << Told().toStdString();
        EXPECT_FALSE(QFileInfo::exists(g_strLibrarianRoot + "Cursors/y64 (2).png"));
        if (QString(c.node) != "Cursors") EXPECT_FALSE(QFileInfo::exists(g_strLibrarianRoot + "Cursors/y64.png"));
    }
}

// Cursor files dropped on a library node, the library shown or not: a.cur comes in, and the
// message names c.cur (mode 000) and d.cur (cut to 100 bytes) with why.
TEST_F(LibrarianSaysWhy, FilesDroppedOnALibraryNameEachFileNotRead) {
    ASSERT_NO_FATAL_FAILURE(LetUsersIntoTheLibrarian());
    ASSERT_TRUE(QDir().mkpath(Outside("")));
    ASSERT_EQ(::chmod(QFile::encodeName(Outside("")).constData(), 0777), 0);
    ASSERT_TRUE(libtest::WriteCursorFile(Outside("a.cur"), 1));
    ASSERT_TRUE(libtest::WriteCursorFile(Outside("c.cur"), 2));
    ASSERT_TRUE(QFile::copy(Outside("a.cur"), Outside("d.cur")));
    ASSERT_TRUE(QFile::resize(Outside("d.cur"), 100));
    ASSERT_EQ(::chmod(QFile::encodeName(Outside("c.cur")).constData(), 0), 0);
    // The library is written through the program's temporary folder.
    ASSERT_EQ(::chmod(QFile::encodeName(apptest::Q(box.dir / "tmp")).constData(), 0777), 0);
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "the library shown" : "another library shown");
        box.prompts.messages.clear();
        const QString library = g_strLibrarianRoot + (shown ? "Shown.cul" : "Other.cul");
        ASSERT_TRUE(libtest::ShowLibraryInFrame(box, library, {"x"}));
        if (!shown) ASSERT_TRUE(libtest::ShowLibraryInFrame(box, g_strLibrarianRoot + "Seen.cul", {"s"}));
        ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), 0666), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(g_strLibrarianRoot).constData(), 0777), 0);
        QTreeWidgetItem* node = NodeOf(library);
        ASSERT_TRUE(node);
        {
            FilesAsNobody nobody;
            DropOnNode(node, {Outside("d.cur"), Outside("c.cur"), Outside("a.cur")});
        }
        EXPECT_TRUE(Told().contains("c.cur: Permission denied")) << Told().toStdString();
        EXPECT_TRUE(Told().contains("d.cur: it holds no cursor that could be read")) << Told().toStdString();
        EXPECT_FALSE(Told().contains("a.cur:")) << Told().toStdString();
        if (!shown) {
            IconGroupArray groups;
            LoadCursorsFromFile(groups, orv::QStringToPath(library));
            EXPECT_EQ(groups.size(), 2u);
        }
    }
    ::chmod(QFile::encodeName(Outside("c.cur")).constData(), 0644);
}

// From the librarian's pop-up on a .cur that holds text: New Static Cursor Project from this Image,
// and Add Image to Active Cursor Project with a cursor window active.
TEST_F(LibrarianSaysWhy, ProjectsFromABadCursorSayWhy) {
    ShowFolder("Bad", {"good.cur"});
    orvtest::WriteText(orv::QStringToPath(folder + "/bad.cur"), "this is not a cursor at all, only some text");
    Show(folder);
    ASSERT_GE(bar->FileList()->FindRowByName("bad.cur"), 0);
    Select({"bad.cur"});
    ASSERT_TRUE(ListMenuCommand("bad.cur", 33338));
    ASSERT_EQ(box.prompts.messages.size(), 1) << Told().toStdString();
    EXPECT_TRUE(Told().contains("bad.cur' holds no picture that can be read: it is damaged")) << Told().toStdString();

    box.prompts.messages.clear();
    ASSERT_TRUE(box.app->OpenDocumentFile(folder + "/good.cur"));
    Show(folder);
    Select({"bad.cur"});
    ASSERT_TRUE(ListMenuCommand("bad.cur", 33340));
    EXPECT_TRUE(Told().contains("No picture could be taken from \"bad.cur\"")) << Told().toStdString();
}

// Rename Several Files (F6 on two items) with the name emptied, OK: said why.
TEST_F(LibrarianSaysWhy, RenameSeveralWithAnEmptyNameSaysWhy) {
    ShowFolder("Empty", {"e1.cur", "e2.cur"});
    Select({"e1.cur", "e2.cur"});
    onDialog = [](CVtDialog& d) { AnswerSeriesName(d, QString()); };
    Type(Qt::Key_F6);
    onDialog = {};
    EXPECT_TRUE(Told().contains("A name cannot be empty.")) << Told().toStdString();
    EXPECT_EQ(Files("*.cur"), (QStringList{"e1.cur", "e2.cur"}));
}

// Rename Several Files of three items in a folder the user may not write in (an ordinary user):
// the refusal names the items left with their names.
TEST_F(LibrarianSaysWhy, RenameSeveralThatStopsNamesTheItemsLeft) {
    ASSERT_NO_FATAL_FAILURE(LetUsersIntoTheLibrarian());
    ShowFolder("Stops", {"s1.cur", "s2.cur", "s3.cur"});
    Select({"s1.cur", "s2.cur", "s3.cur"});
    onDialog = [](CVtDialog& d) { AnswerSeriesName(d, QStringLiteral("Zed")); };
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    {
        FilesAsNobody nobody;
        Type(Qt::Key_F6);
    }
    onDialog = {};
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_TRUE(Told().contains("These items were not renamed: s1.cur, s2.cur, s3.cur")) << Told().toStdString();
}

// A fifo on the clipboard pasted into a librarian folder with a cursor file: the cursor comes in,
// the fifo is named as what it is.
TEST_F(LibrarianSaysWhy, APastedFifoIsSaidToBeAPipe) {
    ASSERT_TRUE(QDir().mkpath(Outside("")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Outside("pipe.cur")).constData(), 0644), 0);
    ASSERT_TRUE(libtest::WriteCursorFile(Outside("p.cur")));
    ShowFolder("Paste", {});
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(Outside("pipe.cur")), QUrl::fromLocalFile(Outside("p.cur"))});
    QApplication::clipboard()->setMimeData(data);
    Items()->setFocus();
    Type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(folder + "/p.cur"); }, orvtest::kEventWaitMs));
    EXPECT_TRUE(Told().contains("pipe.cur: it is a pipe, not a file")) << Told().toStdString();
    EXPECT_FALSE(Told().contains("not supported")) << Told().toStdString();
}

}  // namespace

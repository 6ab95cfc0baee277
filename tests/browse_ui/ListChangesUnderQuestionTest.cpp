// Commands that keep what the user chose across a question, a dialog, a name being typed or a
// drag, while the folder watch can change the list: meanwhile a chosen file is removed or
// renamed by another program, or a file arrives. The answer then acts on what is still there and
// names what is gone. Under the sanitizers a command that kept a list item across the question
// would read freed memory.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ExplorerViewFixtures.h"
#include "FoundItemsFixtures.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/SearchView.h"
#include "common/EventWait.h"
#include "settings/AppGlobals.h"

using namespace browsetest;

namespace {

QString GoneText(const fs::path& path) {
    return QString::fromStdString("'" + path.string() + "' is no longer there: it was moved or deleted meanwhile.");
}

// folder: the file replaced by a folder of its name; movedOver: another file moved over it
enum class Change { remove, rename, add, folder, movedOver };
enum class Opening { deleteKey, f6, typedName, drag };

struct ChangeCase {
    const char* what;
    std::vector<std::string> selected;
    Opening opening;
    Change change;
    std::string changed;   // the file removed or renamed, or the one that arrives
    std::string question;  // the first message box, when the command asks
    std::vector<std::string> gone;     // named as no longer there
    std::vector<std::string> there;    // on disk afterwards
    std::vector<std::string> notThere; // not on disk afterwards
};

std::vector<std::string> DiskNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() != ".txt") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ListedFiles(const CExplorerView& view) {
    std::vector<std::string> names;
    const CExplorerListModel* model = view.List()->Model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (const CExplorerElement* e = model->Element(row); e && e->IsFile()) names.push_back(e->m_strName);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(ExplorerFixture, CommandsActOnWhatIsStillThereAfterTheListChangedUnderThem) {
    const ChangeCase cases[] = {
        {"Delete, the file removed", {"arrow.cur"}, Opening::deleteKey, Change::remove, "arrow.cur",
         "Move the selected item to the Trash?", {"arrow.cur"}, {"wide.png", "broken.jpg"}, {}},
        {"Delete of two, one renamed", {"arrow.cur", "wide.png"}, Opening::deleteKey, Change::rename, "arrow.cur",
         "Move the 2 selected items to the Trash?", {"arrow.cur"}, {"moved.cur", "broken.jpg"}, {"wide.png"}},
        {"Delete, a file arrives", {"wide.png"}, Opening::deleteKey, Change::add, "new.png",
         "Move the selected item to the Trash?", {}, {"new.png", "arrow.cur"}, {"wide.png"}},
        {"Rename Several Files, one removed", {"arrow.cur", "broken.jpg", "wide.png"}, Opening::f6, Change::remove,
         "wide.png", "", {"wide.png"}, {"Zed01.cur", "Zed02.jpg"}, {"arrow.cur", "broken.jpg", "Zed03.png"}},
        {"Rename Several Files, one renamed", {"arrow.cur", "wide.png"}, Opening::f6, Change::rename, "arrow.cur",
         "", {"arrow.cur"}, {"moved.cur", "Zed01.png", "broken.jpg"}, {"wide.png", "Zed02.png"}},
        {"Rename Several Files, a name of the series arrives", {"arrow.cur", "wide.png"}, Opening::f6, Change::add,
         "Zed01.cur", "", {}, {"Zed01.cur", "Zed02.cur", "Zed03.png"}, {"arrow.cur", "wide.png"}},
        {"A name typed, the file removed", {"wide.png"}, Opening::typedName, Change::remove, "wide.png", "",
         {"wide.png"}, {"arrow.cur"}, {"tall.png"}},
        {"Delete, the file replaced by a folder", {"wide.png"}, Opening::deleteKey, Change::folder, "wide.png",
         "Move the selected item to the Trash?", {"wide.png"}, {"wide.png/inside.cur", "arrow.cur"}, {}},
        {"Rename Several Files, one replaced by a folder", {"arrow.cur", "wide.png"}, Opening::f6, Change::folder,
         "wide.png", "", {"wide.png"}, {"Zed01.cur", "wide.png/inside.cur"}, {"arrow.cur", "Zed02", "Zed02.png"}},
        {"Delete, another file moved over it", {"wide.png"}, Opening::deleteKey, Change::movedOver, "wide.png",
         "Move the selected item to the Trash?", {"wide.png"}, {"wide.png", "arrow.cur"}, {}},
        {"A drag onto a folder, one file removed", {"arrow.cur", "wide.png"}, Opening::drag, Change::remove, "wide.png",
         "", {"wide.png"}, {"Sub/arrow.cur", "broken.jpg"}, {"arrow.cur", "Sub/wide.png"}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        orvtest::TempDir folder;
        fs::create_directory(folder / "Sub");
        WriteCursorFile(folder / "arrow.cur", 3);
        orvtest::WriteAll(folder / "wide.png", cursortest::EncodePng(19, 7, cursortest::PatternRgba(19, 7)));
        orvtest::WriteText(folder / "broken.jpg", "not a picture");
        g_settings.ActualPath = orv::ToQString(folder.path().string());
        g_settings.ExplorerThumbnailSize = 2;  // small rows: every item in sight
        orvtest::TempDir home;
        TestTrash trash(home.path());
        OpenView open(folder.path().string());
        CExplorerView& view = open.view;
        CExplorerListCtrl& list = *view.List();
        list.SelectionModel()->clearSelection();
        for (const std::string& name : c.selected)
            list.SelectionModel()->select(list.Model()->index(list.FindRowByName(name), 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list.CurrentView()->setFocus();
        view.OnListFocused();

        const auto change = [&] {
            const fs::path path = folder / c.changed;
            switch (c.change) {
                case Change::remove: fs::remove(path); break;
                case Change::rename: fs::rename(path, folder / "moved.cur"); break;
                case Change::add: orvtest::WriteText(path, "arrived"); break;
                case Change::folder:
                    fs::remove(path);
                    fs::create_directory(path);
                    orvtest::WriteText(path / "inside.cur", "kept");
                    break;
                case Change::movedOver:
                    orvtest::WriteText(folder / "other.tmp", "another program's");
                    fs::rename(folder / "other.tmp", path);
                    break;
            }
        };
        // The program knows of the change: its list shows it, or it holds it back.
        const auto heard = [&] {
            const int row = list.FindRowByName(c.changed);
            const bool listed = row >= 0;
            if (c.change == Change::folder)
                return view.FolderChangesHeld() || (listed && list.Model()->Element(row)->IsFolder());
            if (c.change == Change::movedOver) return true;  // the name stays listed
            return view.FolderChangesHeld() || (c.change == Change::add ? listed : !listed);
        };
        const auto heartbeat = [&] { view.IdleStep(); };
        QStringList texts;
        switch (c.opening) {
            case Opening::deleteKey:
            case Opening::f6: {
                ModalAnswers answers(heartbeat, change, heard, QStringLiteral("Zed"));
                QTest::keyClick(list.CurrentView(), c.opening == Opening::f6 ? Qt::Key_F6 : Qt::Key_Delete);
                texts = answers.texts;
                break;
            }
            case Opening::typedName: {
                QTest::keyClick(list.CurrentView(), Qt::Key_F6);
                QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                ASSERT_TRUE(edit);
                QTest::keyClicks(edit, "tall.png");
                ModalAnswers answers(heartbeat);
                change();
                ASSERT_TRUE(RunSteps(view, heard));
                ASSERT_TRUE(edit && edit->isVisible()) << "the name being typed stays";
                QTest::keyClick(edit, Qt::Key_Return);
                // The message comes once the name's commit is over.
                ASSERT_TRUE(RunSteps(view, [&] { return !answers.texts.isEmpty() && !QApplication::activeModalWidget(); }));
                texts = answers.texts;
                break;
            }
            case Opening::drag: {
                QWidget* port = list.CurrentView()->viewport();
                const auto center = [&](const std::string& name) {
                    return list.CurrentView()->visualRect(list.Model()->index(list.FindRowByName(name), 0)).center();
                };
                const QPoint start = center("arrow.cur"), over = center("Sub");
                QTest::mousePress(port, Qt::LeftButton, {}, start);
                QTest::mouseMove(port, start + QPoint(12, 12));
                ASSERT_TRUE(list.IsDragging());
                QTest::mouseMove(port, over);
                change();
                ASSERT_TRUE(RunSteps(view, heard));
                QTest::mouseMove(port, over);
                ModalAnswers answers(heartbeat);
                QTest::mouseRelease(port, Qt::LeftButton, {}, over);
                ASSERT_FALSE(list.IsDragging());
                texts = answers.texts;
                break;
            }
        }

        QStringList expected;
        if (!c.question.empty()) expected << QString::fromStdString(c.question);
        if (!c.gone.empty()) {
            QStringList lines;
            for (const std::string& name : c.gone) lines << GoneText(folder / name);
            expected << lines.join('\n');
        }
        EXPECT_EQ(texts, expected) << texts.join(" | ").toStdString();
        for (const std::string& name : c.there) EXPECT_TRUE(fs::exists(folder / name)) << name;
        for (const std::string& name : c.notThere) EXPECT_FALSE(fs::exists(folder / name)) << name;
        // The list follows the folder once the command is over.
        EXPECT_TRUE(RunSteps(view, [&] { return ListedFiles(view) == DiskNames(folder.path()); }))
            << ::testing::PrintToString(ListedFiles(view));
    }
}

// Found Items: the files chosen for Delete, one of them removed by another program while the
// question is open; Yes deletes the other and names the one that is gone. Both leave the list.
TEST(ListChangesUnderQuestion, FoundItemsDeleteNamesWhatWentMeanwhile) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    TestTrash trash(sandbox.dir / "data-home");
    const fs::path root = sandbox.dir / "found";
    fs::create_directories(root);
    for (const char* name : {"gone.cur", "kept.cur", "other.cur"}) orvtest::WriteText(root / name, "x");
    CSearchView* view =
        OpenFoundItems(sandbox, {(root / "gone.cur").string(), (root / "kept.cur").string(), (root / "other.cur").string()});
    ASSERT_NE(view, nullptr);
    CExplorerListCtrl& list = *view->List();
    ASSERT_EQ(list.Model()->rowCount(), 3);
    list.SelectRow(list.FindRowByName("gone.cur"), true);
    list.SelectionModel()->select(list.Model()->index(list.FindRowByName("kept.cur"), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ModalAnswers answers([view] { view->IdleStep(); }, [&] { fs::remove(root / "gone.cur"); }, {});
    QTest::keyClick(list.CurrentView(), Qt::Key_Delete);
    EXPECT_EQ(answers.texts, (QStringList{"Move the 2 selected items to the Trash?", GoneText(root / "gone.cur")}))
        << answers.texts.join(" | ").toStdString();
    EXPECT_FALSE(fs::exists(root / "kept.cur"));
    ASSERT_EQ(list.Model()->rowCount(), 1);
    EXPECT_EQ(list.Model()->Element(0)->m_strName, "other.cur");
}

// The tree's Delete of the shown folder, the folder removed by another program while the question
// is open: Yes names it as gone (no question about deleting it for good), and the tree moves on.
TEST_F(ExplorerFixture, DeleteOfTheShownFolderRemovedMeanwhileSaysItIsGone) {
    fs::create_directory(files / "Doomed");
    orvtest::TempDir home;
    TestTrash trash(home.path());
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    ASSERT_TRUE(view.Tree()->SelectPath(orv::ToQString((files / "Doomed").string())));
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "Doomed").string(); }));
    view.Tree()->setFocus();
    ModalAnswers answers([&] { view.IdleStep(); }, [&] { fs::remove(files / "Doomed"); });
    QTest::keyClick(view.Tree(), Qt::Key_Delete);
    EXPECT_EQ(answers.texts,
              (QStringList{QString::fromStdString("Move the folder '" + (files / "Doomed").string() +
                                                  "' and everything in it to the Trash?"),
                           GoneText(files / "Doomed")}))
        << answers.texts.join(" | ").toStdString();
    EXPECT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() != (files / "Doomed").string(); }));
}

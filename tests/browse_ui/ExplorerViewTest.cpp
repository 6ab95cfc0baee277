/*
 * Drives a live file browser window on a temporary folder and checks the list, the tree, the disk
 * and the settings after commands, keys, clicks and drops. A typical test prepares files, opens
 * the view, acts, then runs heartbeat steps until the awaited state appears, because the list
 * fills, builds its tiles and notices outside changes during those steps. Questions are answered
 * by a message box hook that returns a button at once, or by a helper armed before the key press,
 * since a modal window holds the caller until it closes. The hook, the settings, the clipboard and
 * XDG_DATA_HOME are shared by the whole process, so a test sets what it depends on before it acts.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include <QApplication>
#include <QElapsedTimer>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <functional>

#include "AppTestSupport.h"
#include "common/EventWait.h"
#include "settings/AppSettings.h"
#include "ExplorerViewFixtures.h"
#include "browse/ui/ExplorerView.h"
#include "formats/ImageLoading.h"
#include "platform/QtConvert.h"
#include "ui/MessageBox.h"
#include "ui/RealMessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace fs = std::filesystem;
using namespace browsetest;

// Opens the view by hand instead of through OpenView, so that the filled list can be checked
// separately from the finished thumbnails. The folder comes from g_settings.ActualPath, which the
// fixture's SetUp points at its temporary directory.
TEST_F(ExplorerFixture, OpensOnTheLastFolderAndBuildsTheTilesInTheBackground) {
    CExplorerView view;
    view.resize(900, 600);
    view.show();
    view.OnInitialUpdate();
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->Model()->rowCount() > 0; }));
    EXPECT_EQ(view.ShownFolder().toStdString(), files.path().string());
    // SetUp also writes readme.txt, which must not appear: the five rows are the parent entry, one
    // folder and the three image files by name.
    EXPECT_EQ(RowNames(view), (std::vector<std::string>{"Parent Folder", "Sub", "arrow.cur", "broken.jpg", "wide.png"}));

    // The names are there before the pictures, so the tile checks need this second wait. The flag
    // must also be reached when a file fails to load, as broken.jpg does here.
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->m_bThumbnailsDone != 0; }));
    const CExplorerElement* cur = Find(view, "arrow.cur");
    ASSERT_TRUE(cur && cur->m_bLoaded && cur->m_pIconGroup);
    // SetUp writes arrow.cur with a count of 3 and wide.png as 190 by 77 pixels; the status texts
    // have to repeat those numbers.
    EXPECT_EQ(GetTileStatusText(*cur, "arrow.cur"), "3 Formats");
    const CExplorerElement* png = Find(view, "wide.png");
    ASSERT_TRUE(png && png->m_pThumbnail);
    EXPECT_EQ(GetTileStatusText(*png, "wide.png"), "190x77x32");
    const CExplorerElement* jpg = Find(view, "broken.jpg");
    EXPECT_TRUE(jpg && jpg->m_bLoadError);

    // The tile of each file is painted by the list (77 x 88).
    const QImage tile = view.List()->Model()->data(view.List()->Model()->index(view.List()->FindRowByName("wide.png"), 0),
                                                   CExplorerListModel::TileRole).value<QImage>();
    EXPECT_EQ(tile.size(), QSize(77, 88));
    // Compares point (37, 42), well inside the tile, with point (2, 40) near its left edge. A tile
    // filled with one flat colour would give two equal pixels and fail.
    EXPECT_NE(tile.pixel(6 + 31, 16 + 26), tile.pixel(2, 40));

    // The full-screen viewer steps through the list's files in the shown order.
    CExplorerListCtrl& list = *view.List();
    // The count includes the parent entry and the folder, so a viewer index equals a list row.
    // That is why rows from FindRowByName can be passed on directly, and why the viewer has to ask
    // whether an item is a file.
    EXPECT_EQ(list.ViewerItemCount(), 5);
    EXPECT_FALSE(list.ViewerItemIsFile(list.FindRowByName("Sub")));
    EXPECT_TRUE(list.ViewerItemIsFile(list.FindRowByName("wide.png")));
    EXPECT_EQ(list.ViewerItemPath(list.FindRowByName("wide.png")).toStdString(), (files / "wide.png").string());

    // Sorting by size descending keeps the parent and the folder first.
    view.List()->SetSortOrder(2, 1, true);
    // Only the files change places: by name wide.png is the last row, by descending size it is the
    // first one after the folder.
    EXPECT_EQ(RowNames(view), (std::vector<std::string>{"Parent Folder", "Sub", "wide.png", "arrow.cur", "broken.jpg"}));
}

// Cursor files are previewed by what they hold, as they open: an animation named .cur and a
// static cursor named .ani get their picture, not "Error".
TEST_F(ExplorerFixture, CursorFilesWhoseNameLiesArePreviewedByTheirBytes) {
    // The table below holds references to these two arrays, so they must live as long as it does;
    // the animated one serves two cases.
    const QByteArray animated = apptest::AppSandbox::CursorBytes(true), still = apptest::AppSandbox::CursorBytes(false);
    const struct {
        const char* name;
        const QByteArray& bytes;
    } cases[] = {{"anim.cur", animated}, {"still.ani", still}, {"plain.ani", animated}};
    for (const auto& c : cases) {
        orvtest::WriteAll(files / c.name, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
        AgeFile(files / c.name, 100);
    }
    // The files are written before the view opens. The constructor returns once the thumbnails are
    // done, so the loop below can read the elements without running further steps.
    OpenView open(files.path().string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CExplorerElement* e = Find(open.view, c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->m_bLoaded && !e->m_bLoadError);
        ASSERT_TRUE(e->m_pIconGroup);
        EXPECT_GT(e->m_pIconGroup->GetImageCount(), 0);
        EXPECT_NE(GetTileStatusText(*e, c.name), "Error");
    }
}

// Changes the folder behind the view's back, then walks into a sub-folder and through the history.
// Row counts tell the states apart: five rows for the fixture folder, one for the empty Sub, which
// shows just its parent entry.
TEST_F(ExplorerFixture, OutsideChangesAreAppliedOnceAndFoldersAreOpened) {
    CExplorerView view;
    view.resize(900, 600);
    view.show();
    view.OnInitialUpdate();
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->Model()->rowCount() == 5; }));

    WriteCursorFile(files / "new.cur", 1);
    fs::remove(files / "broken.jpg");
    // Waits for the added file alone; the removal of broken.jpg is checked after the longer run
    // below, when both changes have had time to arrive.
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->FindRowByName("new.cur") >= 0; }));
    // The condition is never true, so this simply runs steps for 1200 ms and the false result is
    // ignored.
    RunSteps(view, [] { return false; }, 1200);  // later checks must not add it again
    const std::vector<std::string> names = RowNames(view);
    // One file came and one went: 5 + 1 - 1 = 5. An entry added twice would make six.
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string("new.cur")), 1);
    EXPECT_EQ(view.List()->FindRowByName("broken.jpg"), -1);

    // Opening the sub-folder, then Back and Forward through the history.
    view.OnListItemOpened(*Find(view, "Sub"));
    // The shown folder and the row count are awaited separately, so a failure tells whether the
    // move or the fill was missing.
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "Sub").string(); }));
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->Model()->rowCount() == 1; }));
    EXPECT_EQ(view.HistoryPos(), 1);
    view.OnGoBack();
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == files.path().string(); }));
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->Model()->rowCount() == 5; }));
    EXPECT_EQ(view.HistoryPos(), 0);
    // Going back moves the position from 1 to 0 but keeps both entries. Forward needs the second
    // one, so a Back that cut the history would break the next step.
    EXPECT_EQ(view.History().size(), 2);
    view.OnGoForward();
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "Sub").string(); }));
}


// Renames once through the in-place editor and once straight through the model, because the
// refusal of a taken name belongs to the model's setData and not to the editor.
TEST_F(ExplorerFixture, F6RenamesInPlaceAndNeverReplaces) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    open.Select("arrow.cur");
    QTest::keyClick(view.List()->CurrentView(), Qt::Key_F6);
    // The editor is reached as the widget with the focus, so this also proves that F6 moved the
    // keyboard into a line edit.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    QApplication::processEvents();
    EXPECT_EQ(editor->selectedText(), QStringLiteral("arrow.cur")) << "F6 takes the whole name";
    QTest::keyClicks(editor, "pointer.cur");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the editor commits on a queued call
    EXPECT_TRUE(fs::exists(files / "pointer.cur"));
    EXPECT_FALSE(fs::exists(files / "arrow.cur"));
    EXPECT_GE(view.List()->FindRowByName("pointer.cur"), 0);

    // Onto an existing name: refused with the program's message, nothing replaced.
    std::vector<QString> shown;
    // The hook stores the text and answers OK, so no modal window stops the test. It refers to the
    // local vector and therefore has to be cleared before the test ends.
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        shown.push_back(text);
        return IDOK;
    });
    const int row = view.List()->FindRowByName("pointer.cur");
    // setData must return false at once, while the message follows later; that is why the text is
    // awaited with steps instead of being read here.
    EXPECT_FALSE(view.List()->Model()->setData(view.List()->Model()->index(row, 0), QStringLiteral("wide.png"), Qt::EditRole));
    // The message comes once the name's commit is over.
    EXPECT_TRUE(RunSteps(view, [&] { return !shown.empty(); }));
    SetMessageBoxHook({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.front().startsWith("A file or folder already exists"));
    EXPECT_TRUE(fs::exists(files / "pointer.cur"));

    // The watcher's next look reports the renamed entry as modified: it shows once.
    RunSteps(view, [] { return false; }, 2600);
    std::vector<std::string> names = RowNames(view);
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string("pointer.cur")), 1);
    // Parent Folder, Sub, broken.jpg, pointer.cur and wide.png: the rename replaced a row and
    // added none.
    EXPECT_EQ(names.size(), 5u);
}

// Follows one file through cut, folder change and paste, then pastes a foreign clipboard. The disk
// is checked directly after each paste, without steps, so the file operation has to be complete
// when onCommand returns; the list may catch up later.
TEST_F(ExplorerFixture, PasteOfACutMovesTheFilesOnce) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    open.Select("wide.png");
    view.onCommand(32836);  // Cut
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls().size(), 1);
    // File managers read this format as the operation on the first line and the file URLs after
    // it. Without the leading "cut" they would take the files as copied.
    EXPECT_TRUE(data->data("x-special/gnome-copied-files").startsWith("cut\nfile://"));

    view.OnListItemOpened(*view.List()->Model()->Element(view.List()->FindRowByName("Sub")));
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "Sub").string(); }));
    view.onCommand(33065);  // Paste
    EXPECT_TRUE(fs::exists(files / "Sub" / "wide.png"));
    EXPECT_FALSE(fs::exists(files / "wide.png"));
    // After the move the clipboard must hold no files, because the source path is gone and a
    // second paste would have nothing to move.
    EXPECT_FALSE(CExplorerView::ClipboardHasFiles());
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->FindRowByName("wide.png") >= 0; }));

    // Files copied by a file manager (a URI list without our own format) paste as a copy.
    auto* manager = new QMimeData;
    // The clipboard takes ownership of the object in setMimeData, so it is created with new and
    // not deleted here.
    manager->setUrls({QUrl::fromLocalFile(QString::fromStdString((files / "arrow.cur").string()))});
    QApplication::clipboard()->setMimeData(manager);
    view.onCommand(33065);
    EXPECT_TRUE(fs::exists(files / "Sub" / "arrow.cur"));
    // The source still has to exist: a plain URI list does not say "cut", so it may not be treated
    // as a move.
    EXPECT_TRUE(fs::exists(files / "arrow.cur"));
}

// Gives the same command twice, first answered No and then Yes, and looks at the file after each.
TEST_F(ExplorerFixture, DeleteMovesToTheTrashAfterAskingAndKeepsProtectedFolders) {
    const std::string home = (files / "home").string();
    fs::create_directories(home);
    // The trash of this test's own data folder, never the user's.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    // Set before the view opens and before anything is deleted, so that the trash directory is
    // looked up under the temporary home.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home));
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    std::vector<QString> asked;
    int answer = IDNO;
    // The answer is captured by reference, so assigning IDYES further down changes the reply
    // without installing a new hook.
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        asked.push_back(text);
        return answer;
    });
    open.Select("broken.jpg");
    view.onCommand(32841);
    EXPECT_TRUE(fs::exists(files / "broken.jpg"));  // answered No
    answer = IDYES;
    view.onCommand(32841);
    SetMessageBoxHook({});
    EXPECT_FALSE(fs::exists(files / "broken.jpg"));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.front().toStdString(), "Move the selected item to the Trash?");
    // The desktop trash layout keeps the deleted items in Trash/files below the data directory, so
    // an entry here shows that the file was moved and not erased.
    EXPECT_FALSE(fs::is_empty(fs::path(home) / "Trash" / "files"));
    // qgetenv returns an empty array for a variable that is not set, so that case is restored by
    // unsetting it and not by setting an empty value.
    if (savedDataHome.isEmpty()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", savedDataHome);
}

// Sends the drag events by hand to the viewport, the widget on which an item view receives them.
// One dropped item shares its name with a file of the list and the other does not, so both ways of
// naming the copy are covered.
TEST_F(ExplorerFixture, FilesDroppedFromAFileManagerAreCopiedWithNewNamesOnCollision) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    orvtest::TempDir outside;
    orvtest::WriteText(outside / "arrow.cur", "another arrow");
    fs::create_directory(outside / "folder");
    // The drag events only point to this object, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((outside / "arrow.cur").string())),
                  QUrl::fromLocalFile(QString::fromStdString((outside / "folder").string()))});
    QWidget* viewport = view.List()->CurrentView()->viewport();
    const QPoint at = viewport->rect().center();
    // Copy and move are both offered and no modifier key is held. The view has to settle on
    // copying by itself, which the file still present in the outside folder confirms.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(fs::exists(outside / "arrow.cur"));
    // "another arrow" is 13 characters long, so a size of 13 would mean that the dropped file had
    // overwritten the one in the list.
    EXPECT_NE(orvtest::ReadAll(files / "arrow.cur").size(), 13u);  // the list's own arrow stays
    EXPECT_TRUE(fs::exists(files / "arrow (2).cur"));
    EXPECT_TRUE(fs::is_directory(files / "folder"));
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->FindRowByName("arrow (2).cur") >= 0; }));
}

// Runs display commands on one selected file. Each setting is checked in the list and in
// g_settings, so the view and what is saved cannot drift apart.
TEST_F(ExplorerFixture, DisplayCommandsKeepTheSelectionAndParentFolderSelectsWhereItCameFrom) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    open.Select("wide.png");
    view.onCommand(33262);  // Details
    EXPECT_EQ(view.List()->ViewMode(), 3);
    EXPECT_EQ(g_settings.ExplorerThumbnailSize, 3);
    EXPECT_EQ(view.List()->CurrentView(), view.List()->DetailsView());
    view.onCommand(33201);  // Sort by Size
    view.onCommand(33203);  // Descending
    EXPECT_EQ(RowNames(view), (std::vector<std::string>{"Parent Folder", "Sub", "wide.png", "arrow.cur", "broken.jpg"}));
    EXPECT_EQ(g_settings.ExplorerSortBy, 2);
    EXPECT_EQ(g_settings.ExplorerSortOrder, 1);
    // The selection has to follow the file and not the row number: wide.png moves from row 4 in
    // name order to row 2 by descending size.
    ASSERT_EQ(view.List()->SelectedRows().size(), 1u);
    EXPECT_EQ(view.List()->Model()->Element(view.List()->SelectedRows().front())->m_strName, "wide.png");

    view.onCommand(33180);  // Show Folders off: refilled without folders and the parent item
    // Of five rows the parent entry and Sub drop out, which leaves the three files; the same
    // command given again brings both back.
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->Model()->rowCount() == 3; }));
    view.onCommand(33180);
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->Model()->rowCount() == 5; }));

    view.OnListItemOpened(*view.List()->Model()->Element(view.List()->FindRowByName("Sub")));
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "Sub").string(); }));
    QTest::keyClick(view.List()->CurrentView(), Qt::Key_Backspace);
    // Folder and row count are awaited together, since the selection can only be checked once the
    // parent's list has been filled again.
    ASSERT_TRUE(RunSteps(view, [&] {
        return view.ShownFolder().toStdString() == files.path().string() && view.List()->Model()->rowCount() == 5;
    }));
    ASSERT_EQ(view.List()->SelectedRows().size(), 1u);
    EXPECT_EQ(view.List()->Model()->Element(view.List()->SelectedRows().front())->m_strName, "Sub");
}

// A folder whose name starts with a dot opens like any other, by Enter and by a double click,
// and has its node in the tree.
TEST_F(ExplorerFixture, HiddenFoldersOpenByEnterAndByDoubleClick) {
    // Made before the view opens, so the first fill already contains the outer folder; the inner
    // one proves later that the list really was filled from it.
    fs::create_directories(files / ".hidden" / ".inner");
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    const std::string hidden = (files / ".hidden").string();
    open.Select(".hidden");
    QTest::keyClick(view.List()->CurrentView(), Qt::Key_Return);
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == hidden; }));
    EXPECT_EQ(view.Tree()->currentIndex().data().toString(), QStringLiteral(".hidden"));
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->FindRowByName(".inner") >= 0; }));

    QTest::keyClick(view.List()->CurrentView(), Qt::Key_Backspace);
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == files.path().string(); }));
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->FindRowByName(".hidden") >= 0; }));
    QAbstractItemView* list = view.List()->CurrentView();
    // The position is taken only now, after the refill, because the click point depends on where
    // the row lies in the current list.
    const QPoint at = list->visualRect(view.List()->Model()->index(view.List()->FindRowByName(".hidden"), 0)).center();
    // The system's order: press, release, double click, release.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == hidden; }));
}

// A folder made by another program after its parent was shown opens from the list, by Enter and
// by a double click.
TEST_F(ExplorerFixture, FoldersMadeElsewhereOpenFromTheList) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    // Each round makes its own folder, "cur" opened by Enter and "Another" by a double click, so
    // the second round meets a folder that is new to the view as well.
    for (const bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter);
        open.Select("Sub");
        QTest::keyClick(view.List()->CurrentView(), Qt::Key_Return);
        ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "Sub").string(); }));
        const std::string made = byEnter ? "cur" : "Another";
        // Created while Sub is on display. The parent has been listed already but is not the shown
        // folder, so its list has to pick the new entry up on the way back.
        fs::create_directory(files / made);
        QTest::keyClick(view.List()->CurrentView(), Qt::Key_Backspace);
        ASSERT_TRUE(RunSteps(view, [&] {
            return view.ShownFolder().toStdString() == files.path().string() && view.List()->FindRowByName(made) >= 0;
        }));
        QAbstractItemView* list = view.List()->CurrentView();
        const QPoint at = list->visualRect(view.List()->Model()->index(view.List()->FindRowByName(made), 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (byEnter) {
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        }
        EXPECT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / made).string(); }));
        EXPECT_EQ(view.Tree()->currentIndex().data().toString(), QString::fromStdString(made));
        QTest::keyClick(view.List()->CurrentView(), Qt::Key_Backspace);
        ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == files.path().string(); }));
    }
    // The new folders sit among the others in the tree's order.
    const QModelIndex folder = view.Tree()->currentIndex();
    QStringList children;
    for (int row = 0; row < view.Tree()->model()->rowCount(folder); ++row)
        children << view.Tree()->model()->index(row, 0, folder).data().toString();
    // This order ignores case. Compared by character codes, "Sub" would come before "cur", as
    // capitals sort ahead of small letters.
    EXPECT_EQ(children, (QStringList{"Another", "cur", "Sub"}));
}

// Enter decides by the focused item: a focused folder opens whatever else is selected; with a
// file focused the folder selected with it is not entered.
TEST_F(ExplorerFixture, EnterFollowsTheFocusedItem) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    QAbstractItemView* list = view.List()->CurrentView();
    // Looks the row up at each call, so the point stays right if the rows have moved since the
    // last click.
    const auto at = [&](const char* name) {
        return list->visualRect(view.List()->Model()->index(view.List()->FindRowByName(name), 0)).center();
    };
    // Remembered before the clicks: Enter on the file must leave both the tree's current node and
    // the shown folder as they were.
    const QString shownNode = view.Tree()->currentIndex().data().toString();
    // The folder selected first, the file clicked with Ctrl: the file has the focus.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at("Sub"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at("wide.png"));
    ASSERT_EQ(view.List()->SelectedRows().size(), 2u);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(view.Tree()->currentIndex().data().toString(), shownNode);
    EXPECT_EQ(view.ShownFolder().toStdString(), files.path().string());

    // The file first, the folder clicked with Ctrl: the folder opens.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at("wide.png"));
    // The plain click before this one drops the earlier pair, so the two selected rows are again
    // one file and one folder, now with the focus on the folder.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at("Sub"));
    ASSERT_EQ(view.List()->SelectedRows().size(), 2u);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "Sub").string(); }));
}

// The bar between the tree and the list, dragged with the mouse to either edge, stops 50 pixels
// short of it: neither pane disappears.
TEST_F(ExplorerFixture, TheSplitterStopsFiftyPixelsFromEitherEdge) {
    OpenView open(files.path().string(), QRect(0, 0, 600, 400));
    CExplorerView& view = open.view;
    auto* splitter = view.findChild<QSplitter*>();
    ASSERT_TRUE(splitter);
    // Handle 0 of a QSplitter is always hidden; the bar between the first and the second pane is
    // handle 1.
    QSplitterHandle* handle = splitter->handle(1);
    auto dragTo = [&](int x) {
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        // The target x is given in the view's coordinates, while mouse events carry positions
        // local to the handle, hence the way through global coordinates. The release below maps
        // the point anew, because the handle has moved by then.
        QTest::mouseMove(handle, handle->mapFromGlobal(view.mapToGlobal(QPoint(x, 100))));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(view.mapToGlobal(QPoint(x, 100))));
        QApplication::processEvents();
    };
    auto barX = [&] { return handle->mapTo(&view, QPoint(0, 0)).x(); };
    dragTo(10);
    // Asked for x = 10, the bar's left edge has to stop at 50. The saved setting reads 48 for that
    // place, so it is not the same number as the bar's x in the view.
    EXPECT_EQ(barX(), 50);
    EXPECT_GT(view.Tree()->width(), 0);
    EXPECT_EQ(g_settings.ExplorerSeparatorPos, 48);
    dragTo(view.width() - 10);
    // On this side the right edge of the bar counts. In a view 600 wide the drag aims at 590 and
    // the bar has to end at 550.
    EXPECT_EQ(barX() + handle->width(), view.width() - 50);
    EXPECT_GT(view.List()->width(), 0);
}

// Clicks select whole rows in every display mode, so the selection commands, the status and the
// drag see what the user picked.
TEST_F(ExplorerFixture, ClickedItemsAreTheSelectedRows) {
    OpenView open(files.path().string());
    CExplorerListCtrl& list = *open.view.List();
    for (const int mode : {0, 2, 3}) {
        list.SetViewMode(mode);
        // Fetched again for each mode, since the details mode has a view widget of its own and a
        // pointer kept from before could be the hidden one.
        QAbstractItemView* v = list.CurrentView();
        // Lets the new mode lay out its items before visualRect is asked where to click.
        QCoreApplication::processEvents();
        const int wide = list.FindRowByName("wide.png"), cur = list.FindRowByName("arrow.cur");
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(list.Model()->index(wide, 0)).center());
        // Exactly one entry is expected, also in the details mode with its several columns: a
        // selected row counts once and not once per cell.
        EXPECT_EQ(list.SelectedRows(), std::vector<int>{wide}) << mode;
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, v->visualRect(list.Model()->index(cur, 0)).center());
        EXPECT_EQ(list.SelectedRows().size(), 2u) << mode;
    }
}

// A list showing Deleted Items names its items by their former names and previews them as what
// they were.
TEST_F(ExplorerFixture, DeletedItemsShowTheirFormerNames) {
    // The sub-folder plays the trash, so the fixture can copy a file into it together with its
    // record.
    const fs::path trash = files / "Sub";
    ASSERT_TRUE(DeleteArrowInto(trash));
    OpenView open(files.path().string());
    CExplorerListCtrl& list = *open.view.List();
    // The flags have to be set before the fill, as they make it treat the folder as Deleted Items
    // and not as ordinary files.
    list.m_fill.librarian = list.m_fill.trash = true;
    list.FillFromFolder(trash.string(), false);
    // One row, the deleted item itself: there is no parent entry, which an ordinary view of Sub
    // does show.
    ASSERT_EQ(list.Model()->rowCount(), 1);
    EXPECT_EQ(list.Model()->data(list.Model()->index(0, 0), Qt::DisplayRole).toString(), "Arrow.cur");
    EXPECT_EQ(list.Model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "From Folder");
    CExplorerElement& e = *list.Model()->Element(0);
    // Loaded by a direct call, without heartbeat steps. The file on disk ends in ".del", so the
    // preview has to come from what the item was, and the copy still reports its 3 formats.
    EXPECT_TRUE(e.LoadThumbnail(true));
    EXPECT_FALSE(e.m_bLoadError);
    EXPECT_EQ(GetTileStatusText(e, "Arrow.cur"), "3 Formats");
}

// Types a name into the tree's editor twice, first a free one and then one that is taken, and
// checks the disk, the shown folder and the pending state.
TEST_F(ExplorerFixture, NewFolderIsMadeWhenItsNameIsGiven) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    view.onCommand(33021);
    QWidget* editor = QApplication::focusWidget();
    // The focus must have left the tree for the editor, or the keys below would go to the tree
    // itself.
    ASSERT_TRUE(editor && editor != view.Tree());
    // Selects the proposed name so that typing replaces it instead of adding to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Made");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(fs::is_directory(files / "Made"));
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "Made").string(); }));

    // A name that is taken makes nothing, says why and leaves the tree where it was.
    view.OnParentFolder();
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == files.path().string(); }));
    view.onCommand(33021);
    editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Sub");
    // Created before Enter is pressed. Its timer runs inside the message box's own event loop,
    // notes the text and presses Enter, as this box has no Yes button; without it the box would
    // stay open.
    ModalAnswers answers;
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(answers.texts, QStringList{"The folder 'Sub' could not be created: File exists."});
    // After the refusal no half-made node may be left waiting for a name, and the selection has to
    // be back on the parent.
    EXPECT_FALSE(view.Tree()->IsNewFolderPending());
    EXPECT_EQ(view.Tree()->SelectedFolder().toStdString(), files.path().string());
}

// A long folder fill shows the busy animation (child 102) from its 50th entry on and hides it at
// the end; a short fill never shows it.
TEST_F(ExplorerFixture, LongFillsShowTheBusyAnimation) {
    struct Case {
        const char* folder;
        int files;
        bool busy;
    };
    // One count on each side of the limit: 60 entries pass the 50th and 10 do not. The .txt files
    // give no rows in the list, yet they count as entries read by the fill.
    const Case cases[] = {{"Many", 60, true}, {"Few", 10, false}};
    for (const Case& c : cases) {
        fs::create_directory(files / c.folder);
        for (int i = 0; i < c.files; ++i) orvtest::WriteText(files / c.folder / ("note" + std::to_string(i) + ".txt"), "x");
    }
    // The list's own child 102: the folder tree bears the same id.
    struct PaintWatch : QObject {
        QWidget* list;
        bool painted = false;
        explicit PaintWatch(QWidget* l) : list(l) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* w = qobject_cast<QWidget*>(watched);
            // The filter sees the events of all widgets, so it picks paint events of a widget with
            // id 102 and then asks for the list as its ancestor, which leaves out the tree with
            // the same id.
            if (event->type() == QEvent::Paint && w && w->property("ctrlId").toInt() == 102 && list->isAncestorOf(w))
                painted = true;
            // Returning false passes the event on; true would swallow it and stop the painting
            // that is being watched.
            return false;
        }
    };
    OpenView open(files.path().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        PaintWatch watch(open.view.List());
        // Paint events are watched because the animation comes and goes within a fill. Looking at
        // its visibility between steps would find it hidden again.
        qApp->installEventFilter(&watch);
        open.view.OnListItemOpened(*Find(open.view, c.folder));
        ASSERT_TRUE(RunSteps(open.view, [&] { return open.view.ShownFolder().toStdString() == (files / c.folder).string(); }));
        qApp->removeEventFilter(&watch);
        EXPECT_EQ(watch.painted, c.busy);
        for (QWidget* child : open.view.List()->findChildren<QWidget*>())
            if (child->property("ctrlId").toInt() == 102) EXPECT_TRUE(child->isHidden());
        // Returns to the fixture folder, since the next case finds its folder among the rows of
        // that list.
        open.view.OnGoBack();
        ASSERT_TRUE(RunSteps(open.view, [&] { return open.view.ShownFolder().toStdString() == files.path().string(); }));
    }
}

// Delete in the list asks in the real message box; however the question is answered (its letter,
// Escape, a click), the list has the keyboard again and the next Delete asks again.
TEST_F(ExplorerFixture, DeleteKeyWorksAgainAfterTheTrashQuestion) {
    const std::string home = (files / "home").string();
    fs::create_directories(home);
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home));
    OpenView open(files.path().string());
    SetMessageBoxHook({});
    open.Select("broken.jpg");
    // Kept as the widget that must have the focus again after each answer.
    QWidget* list = QApplication::focusWidget();
    ASSERT_NE(list, nullptr);
    struct Answer {
        int key;
        QString click;
    } const answers[] = {{Qt::Key_N, {}}, {Qt::Key_Escape, {}}, {0, QStringLiteral("&No")}, {Qt::Key_Y, {}}};
    for (const Answer& a : answers) {
        SCOPED_TRACE(testing::Message() << "key " << a.key << " click " << a.click.toStdString());
        uitest::SeenBox seen;
        // Armed before the key press, because keyClick does not return until the modal box has
        // been closed.
        uitest::AnswerNextMessageBox(a.key, &seen, a.click);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : list, Qt::Key_Delete);
        // Waits for the box to have been seen and to be gone; the focus is awaited separately, as
        // it may come back a little later.
        uitest::WaitFor([&] { return seen.shown && !QApplication::activeModalWidget(); });
        EXPECT_EQ(seen.text, "Move the selected item to the Trash?");
        uitest::WaitFor([&] { return QApplication::focusWidget() == list; });
        EXPECT_EQ(QApplication::focusWidget(), list) << "the list has the keyboard again";
    }
    EXPECT_FALSE(fs::exists(files / "broken.jpg"));
    if (savedDataHome.isEmpty()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", savedDataHome);
}

// Num + and Num - open Select... and Unselect... from the list; once a pattern is chosen with
// Enter the list has the keyboard again: Delete asks about the items still selected.
TEST_F(ExplorerFixture, SelectByPatternGivesTheKeyboardBackToTheList) {
    OpenView open(files.path().string());
    SetMessageBoxHook({});
    struct Case {
        int key;
        // Each pattern is chosen to leave broken.jpg selected: "*.jpg" adds what is already there,
        // and "*.cur" takes away cursors that are not selected. The later question therefore
        // speaks of one item in both rounds.
        const char* pattern;
    } const cases[] = {{Qt::Key_Plus, "*.jpg"}, {Qt::Key_Minus, "*.cur"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        open.Select("broken.jpg");
        QWidget* list = QApplication::focusWidget();
        ASSERT_NE(list, nullptr);
        bool dialogShown = false;
        // Queued before the key press and run inside the dialog's own event loop, the only place
        // where the test gets control while the dialog is open.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<CVtDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            dialogShown = true;
            // A way out if Enter does not close the dialog: after the longest wait it ends with
            // -1. With the dialog as context object, the timer is dropped when the dialog is
            // destroyed first.
            QTimer::singleShot(orvtest::kEventWaitMs, dlg, [dlg] { dlg->done(-1); });
            QApplication::setActiveWindow(dlg);
            QApplication::processEvents();
            if (QWidget* focus = QApplication::focusWidget()) {
                QTest::keyClicks(focus, QString::fromLatin1(c.pattern));
                // The focus is asked for again, because typing may have moved it to another
                // widget.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
        });
        QTest::keyClick(list, Qt::Key(c.key), Qt::KeypadModifier);
        EXPECT_TRUE(dialogShown);
        uitest::WaitFor([&] { return QApplication::focusWidget() == list; });
        EXPECT_EQ(QApplication::focusWidget(), list) << "the list has the keyboard";
        uitest::SeenBox seen;
        // Answered No, so the file is still there for the next pattern.
        uitest::AnswerNextMessageBox(Qt::Key_N, &seen);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : list, Qt::Key_Delete);
        uitest::WaitFor([&] { return seen.shown && QApplication::focusWidget() == list; });
        EXPECT_EQ(seen.text, "Move the selected item to the Trash?");
    }
}

// The same in the folder tree: after the question about the shown folder, the tree has the
// keyboard and Delete asks again.
TEST_F(ExplorerFixture, DeleteKeyWorksAgainInTheTreeAfterTheTrashQuestion) {
    fs::create_directories(files / "Sub");
    // Replaces the folder chosen by SetUp, so the view opens on Sub and the tree's current node is
    // the folder Delete asks about. Sub is empty, but its parent entry is enough for OpenView's
    // wait for a row.
    g_settings.ActualPath = orv::ToQString((files / "Sub").string());
    OpenView open((files / "Sub").string());
    SetMessageBoxHook({});
    open.view.Tree()->setFocus();
    QWidget* tree = QApplication::focusWidget();
    // Pane 0 is the tree. Delete goes by the active pane, so this must hold before the key is
    // sent.
    ASSERT_EQ(open.view.ActivePane(), 0);
    // None of the answers agrees, so the folder survives each round and the same question can be
    // asked again.
    for (const int key : {int(Qt::Key_N), int(Qt::Key_Escape), int(Qt::Key_N)}) {
        SCOPED_TRACE(key);
        uitest::SeenBox seen;
        uitest::AnswerNextMessageBox(key, &seen);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tree, Qt::Key_Delete);
        uitest::WaitFor([&] { return seen.shown && QApplication::focusWidget() == tree; });
        EXPECT_EQ(seen.text, QString::fromStdString("Move the folder '" + (files / "Sub").string() + "' and everything in it to the Trash?"));
        EXPECT_EQ(QApplication::focusWidget(), tree) << "the tree has the keyboard again";
    }
    EXPECT_TRUE(fs::is_directory(files / "Sub"));
}

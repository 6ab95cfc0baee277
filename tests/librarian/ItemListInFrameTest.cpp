// The librarian's item list in the program's frame, used as a user does: Enter on an item, the
// in-place rename, drags of items with the mouse onto folders, Deleted Items and a File Browser.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QMenuBar>
#include "common/EventWait.h"
#include "bars/MenuBar.h"
#include <QWindow>
#include <QTimer>

#include "settings/AppSettings.h"
#include "app/DocTemplates.h"
#include "browse/ExplorerElement.h"
#include "browse/FileSearch.h"
#include "browse/ui/ExplorerView.h"
#include "librarian/ItemListFixture.h"
#include "cursor/CursorFixtures.h"
#include "cursor/CursorObject.h"
#include "library/AnyFileCursors.h"
#include "ui/VtDialog.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "app/WindowArrangement.h"
#include "librarian/ItemPropertySheet.h"
#include "librarian/LibrarianTestSupport.h"
#include "platform/MDIChildWnd.h"
#include "bars/StatusLayouts.h"
#include "settings/AppTexts.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "platform/QtConvert.h"
#include "util/FileUtils.h"

namespace itemlisttest {

bool WriteCursor(const QString& path, uint32_t seed = 1) {
    const std::unique_ptr<CIconImage> image = cursortest::MakeImage(32, 32, 32, seed, 3, 4);
    const CIconImage* images[] = {image.get()};
    return SaveCurFile(orv::QStringToPath(path), images);
}

bool WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

using libtest::AuthorOf;
using libtest::WriteAuthor;

// The program with its librarian docked beside the documents, showing the folder "Mine" of the
// librarian's root: two cursors (one with an ".ii" file), a library and a sub-folder.
struct FrameWithItems : ::testing::Test {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = nullptr;
    QString folder;

    void SetUp() override {
        // Cursor windows and File Browser windows open in the frame.
        RegisterCursorEditorKinds();
        RegisterExplorerKind();
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 500, 580));
        ASSERT_TRUE(bar);
        folder = g_strLibrarianRoot + "Mine";
        ASSERT_TRUE(QDir().mkpath(folder + "/Sub"));
        ASSERT_TRUE(WriteCursor(folder + "/a.cur", 1));
        ASSERT_TRUE(WriteCursor(folder + "/b.cur", 2));
        ASSERT_TRUE(WriteAuthor(folder + "/a.cur", "Ann"));
        ASSERT_TRUE(libuitest::WriteLibrary(folder + "/set.cul", libuitest::Named({"x", "y"})));
        Show(folder);
        bar->FileList()->SetViewMode(2);  // small rows: every item in sight
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        g_settings.LibrarianAutoFullScreen = 0;
        box.Stop();
        RegisterLibrarianBar({});
    }
    void Show(const QString& path) { libtest::ShowPathInFrame(box, *bar, path); }
    QAbstractItemView* Items() const { return bar->FileList()->CurrentView(); }
    // The in-place editor the view opened (found in the view: under a real X server the focus
    // widget is empty while the test's window is not the active one).
    QLineEdit* RenameEditor() const {
        for (QLineEdit* edit : Items()->findChildren<QLineEdit*>())
            if (edit->isVisible()) return edit;
        return nullptr;
    }
    void Select(const char* name) {
        const int row = bar->FileList()->FindRowByName(name);
        ASSERT_GE(row, 0) << name;
        Items()->setFocus();
        bar->FileList()->SelectRow(row, true);
    }
    // F6 on the item, the new name typed over the whole label and Enter.
    void RenameInPlace(const char* from, const char* to) {
        Select(from);
        QTest::keyClick(Items(), Qt::Key_F6);
        QLineEdit* editor = RenameEditor();
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, to);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // Ctrl+A, then F6 opens Rename Several Files: `base` typed as the name, and Enter.
    void RenameAllAsSeries(const char* base) {
        Select("a.cur");
        QTest::keyClick(Items(), Qt::Key_A, Qt::ControlModifier);  // the files of the folder
        SetModalDialogHook([base](CVtDialog& d) {
            QWidget* name = d.GetDlgItem(5304);
            ASSERT_TRUE(name);
            name->setFocus();
            static_cast<QLineEdit*>(name)->selectAll();
            QTest::keyClicks(name, base);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::keyClick(Items(), Qt::Key_F6);
        SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
    }
    QPoint ItemCenter(const char* name) const {
        const int row = bar->FileList()->FindRowByName(name);
        EXPECT_GE(row, 0) << name;
        return Items()->visualRect(bar->FileList()->Model()->index(row, 0)).center();
    }
    // Presses on the item, moves past the drag distance, over `to` (a point of `target`) and
    // releases there.
    void DragItem(const char* name, QWidget* target, QPoint to) {
        Select(name);
        libtest::DragListItem(*bar->FileList(), name, target, to);
    }
    // A File Browser window beside the frame, on a folder outside the librarian.
    std::unique_ptr<CExplorerView> OpenBrowser(const QString& outside) {
        EXPECT_TRUE(QDir().mkpath(outside));
        EXPECT_TRUE(WriteText(outside + "/keep.txt", "x"));
        return libtest::OpenFileBrowser(outside, QRect(510, 0, 280, 400));
    }
};

}  // namespace itemlisttest

using itemlisttest::FrameWithItems;

// With Auto Full Screen on, Enter on a file that holds cursors opens it once as a document.
TEST_F(FrameWithItems, AutoFullScreenEnterOnACursorFileOpensItOnce) {
    g_settings.LibrarianAutoFullScreen = 1;
    QMdiArea* area = box.Frame().MdiArea();
    const qsizetype before = area->subWindowList().size();
    Select("set.cul");
    QTest::keyClick(Items(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(area->subWindowList().size(), before + 1);
    auto* frame = dynamic_cast<CMDIChildWnd*>(area->subWindowList().back());
    ASSERT_TRUE(frame && frame->GetActiveView() && frame->GetActiveView()->GetDocument());
    EXPECT_EQ(frame->GetActiveView()->GetDocument()->GetPathName(), folder + "/set.cul");
}

// F6 edits the name in place; the new name is on disk with the item's texts, and a name that is
// taken, or one without a base name, is refused with the old file left alone. F6 in the tree
// renames the folder.
TEST_F(FrameWithItems, InPlaceRenameCommitsWithTheTextsAndF6InTheTreeRenamesTheFolder) {
    Select("a.cur");
    QTest::keyClick(Items(), Qt::Key_F6);
    QLineEdit* editor = RenameEditor();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "arrow.cur");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(folder + "/arrow.cur"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/a.cur"));
    EXPECT_EQ(itemlisttest::AuthorOf(folder + "/arrow.cur"), "Ann");
    EXPECT_GE(bar->FileList()->FindRowByName("arrow.cur"), 0);

    box.prompts.messages.clear();
    Select("b.cur");
    QTest::keyClick(Items(), Qt::Key_F6);
    editor = RenameEditor();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "arrow.cur");
    QTest::keyClick(editor, Qt::Key_Return);
    // The refusal comes once the name's commit is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box.prompts.messages.isEmpty(); }, orvtest::kEventWaitMs));
    EXPECT_TRUE(QFileInfo::exists(folder + "/b.cur"));

    // A name made of the extension alone would hide the file: refused.
    Select("b.cur");
    QTest::keyClick(Items(), Qt::Key_F6);
    editor = RenameEditor();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, ".cur");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(folder + "/b.cur"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/.cur"));

    // The tree has the focus as after a click in it: the window is the active one then.
    bar->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar->window()));
    bar->Tree()->setFocus();
    QTest::keyClick(bar->Tree(), Qt::Key_F6);
    EXPECT_TRUE(bar->Tree()->IsEditing());
}

// F6 selects the whole label. A name that is taken is refused with the real message, closed
// with Enter: the name stays and nothing opens (the Enter that ended the edit is the editor's).
TEST_F(FrameWithItems, ARefusedRenameClosedWithEnterKeepsTheNameAndOpensNothing) {
    QMdiArea* area = box.Frame().MdiArea();
    const qsizetype windows = area->subWindowList().size();
    SetMessageBoxHook({});
    QString shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!message) return;
        answer.stop();
        shown = message->text();
        QTest::keyClick(message, Qt::Key_Return);
    });
    answer.start(10);
    Select("b.cur");
    QTest::keyClick(Items(), Qt::Key_F6);
    QLineEdit* editor = RenameEditor();
    ASSERT_TRUE(editor);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->selectedText(), QStringLiteral("b.cur"));
    QTest::keyClicks(editor, "a.cur");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, orvtest::kEventWaitMs));
    QTest::qWait(50);
    answer.stop();
    EXPECT_TRUE(shown.startsWith("A file or folder already exists")) << shown.toStdString();
    EXPECT_EQ(area->subWindowList().size(), windows);
    EXPECT_TRUE(QFileInfo::exists(folder + "/b.cur"));
    EXPECT_GE(bar->FileList()->FindRowByName("b.cur"), 0);
    EXPECT_EQ(RenameEditor(), nullptr);
}

// After the refusal of a taken name, answered by Enter or by a click on OK, the keyboard is the
// item list's again: the next keys move through the items.
TEST_F(FrameWithItems, ARefusedRenameGivesTheKeyboardBackToTheItemList) {
    SetMessageBoxHook({});
    box.Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    for (const bool byMouse : {false, true}) {
        bool answered = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!message) return;
            answer.stop();
            answered = true;
            if (byMouse) QTest::mouseClick(message->button(QMessageBox::Ok), Qt::LeftButton);
            else QTest::keyClick(message, Qt::Key_Return);
        });
        answer.start(10);
        Select("b.cur");
        QTest::keyClick(Items(), Qt::Key_F6);
        QLineEdit* editor = RenameEditor();
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, "a.cur");
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 3000));
        answer.stop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Items(); }, 3000))
            << byMouse << " " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        EXPECT_TRUE(QFileInfo::exists(folder + "/b.cur"));
    }
}

// Items dragged out of the list land where they are dropped: a sub-folder item of the list (with
// their ".ii" files), Deleted Items, and a File Browser window's list (without them).
TEST_F(FrameWithItems, DraggedItemsLandInAFolderInDeletedItemsAndInAFileBrowser) {
    DragItem("a.cur", Items()->viewport(), ItemCenter("Sub"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Sub/a.cur"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/a.cur"));
    EXPECT_EQ(itemlisttest::AuthorOf(folder + "/Sub/a.cur"), "Ann");

    CLibTreeCtrl* tree = bar->Tree();
    QTreeWidgetItem* trash = tree->TrashItem();
    ASSERT_TRUE(trash);
    tree->scrollToItem(trash);
    const QString trashFolder = tree->GetItemPath(trash);
    DragItem("b.cur", tree->viewport(), tree->visualItemRect(trash).center());
    EXPECT_FALSE(QFileInfo::exists(folder + "/b.cur"));
    EXPECT_FALSE(QDir(trashFolder).entryList({QStringLiteral("*.del")}, QDir::Files).isEmpty());

    const QString outside = apptest::Q(box.dir / "outside");
    const std::unique_ptr<CExplorerView> browser = OpenBrowser(outside);
    QWidget* port = browser->List()->CurrentView()->viewport();
    DragItem("set.cul", port, QPoint(port->width() - 8, port->height() - 8));
    EXPECT_TRUE(QFileInfo::exists(outside + "/set.cul"));
}

// Alt+Enter on three files with different texts: the texts they do not share show empty, and a
// changed description leaves each file's own author and keywords as they were.
TEST_F(FrameWithItems, PropertiesOfSeveralFilesKeepEachFilesOwnTexts) {
    ASSERT_TRUE(itemlisttest::WriteCursor(folder + "/c.cur", 3));
    struct Texts {
        const char* name;
        const char* author;
        const char* keywords;
    };
    const Texts texts[] = {{"a.cur", "Ann", "arrow"}, {"b.cur", "Bob", "beam"}, {"c.cur", "Cy", "arrow"}};
    for (const Texts& t : texts) {
        CExplorerElement e;
        SetElementPath(e, orv::ToStdString(folder + "/" + t.name));
        e.m_strAuthor = t.author;
        e.m_strKeywords = t.keywords;
        ASSERT_TRUE(e.WriteInfoFile());
    }
    g_settings.LibrarianItemInformation = 1;
    g_nItemPropLastPage = 0;
    Show(folder);
    Items()->setFocus();
    bar->FileList()->SelectionModel()->clearSelection();
    for (const Texts& t : texts)
        bar->FileList()->SelectionModel()->select(bar->FileList()->Model()->index(bar->FileList()->FindRowByName(t.name), 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QString shownAuthor = "unset";
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<CItemPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        sheet->SetActivePage(1);
        shownAuthor = sheet->m_pageIdentite.GetDlgItemText(5385);
        sheet->SetActivePage(2);
        QWidget* description = sheet->m_pageCommentaire.GetDlgItem(5167);
        ASSERT_TRUE(description);
        description->setFocus();
        QTest::keyClicks(description, QStringLiteral("pointers"));
        sheet->OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    QTest::keyClick(Items(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(shownAuthor, QString());
    for (const Texts& t : texts) {
        CExplorerElement e;
        SetElementPath(e, orv::ToStdString(folder + "/" + t.name));
        ASSERT_TRUE(e.ReadInfoFile()) << t.name;
        EXPECT_EQ(e.m_strAuthor, t.author) << t.name;
        EXPECT_EQ(e.m_strKeywords, t.keywords) << t.name;
        EXPECT_EQ(e.m_strDescription, "pointers") << t.name;
    }
    g_nItemPropLastPage = 0;
}

// A cursor put into a librarian folder by another program has no ".ii" file: the search by name
// finds it before the librarian has shown the folder (with empty texts) as well as after.
TEST_F(FrameWithItems, AFileCopiedInIsFoundByNameBeforeAndAfterTheListShowedIt) {
    const QString copied = folder + "/Sub/copied.cur";
    ASSERT_TRUE(itemlisttest::WriteCursor(copied, 4));
    const auto search = [] {
        LibrarianSearchCriteria c;
        c.name = "copied";
        c.folder = orv::ToStdString(g_strLibrarianRoot);
        c.librarianRoot = c.folder;
        CSearchState state;
        RunLibrarianSearch(c, state);
        return state.TakeFound();
    };
    EXPECT_EQ(search(), std::vector<std::string>{orv::ToStdString(copied)});
    Show(folder + "/Sub");
    EXPECT_EQ(search(), std::vector<std::string>{orv::ToStdString(copied)});
}

namespace itemlisttest {

using libtest::DragCursor;

QPoint LowerRight(QWidget* w) { return w->mapToGlobal(QPoint(w->width() - 8, w->height() - 8)); }

}  // namespace itemlisttest

// Drags of a library window's cursors as the window system delivers them (press, moves and
// release reach the program's window, and the list's mouse grab picks the receiver): onto the
// librarian's item list, to a lower place of the same list, and one given up with Escape. After
// each the mouse is free: a click on the menu bar opens its menu.
TEST_F(FrameWithItems, ListDragsThroughTheWindowDropAndLeaveTheMouseFree) {
    const QString other = box.Library("other.cul", libuitest::Named({"p", "q", "r"}));
    CFileCulView* view = box.Open(other);
    ASSERT_TRUE(view);
    view->GetParentFrame()->showNormal();
    view->GetParentFrame()->setGeometry(0, 0, 200, 260);
    QCoreApplication::processEvents();
    QWindow* window = box.Frame().windowHandle();
    ASSERT_TRUE(window);
    CIconListBox& list = view->List();
    QWidget* port = list.viewport();
    auto at = [window](QWidget* w, const QPoint& local) { return window->mapFromGlobal(w->mapToGlobal(local)); };
    auto cell = [&list](int row) { return list.visualRect(list.model()->index(row, 0)).center(); };
    struct Case {
        const char* what;
        QWidget* target;
        QPoint local;
        bool escape;
        std::vector<std::string> names;
        bool written;
    };
    const Case cases[] = {
        {"onto the item list", Items()->viewport(), QPoint(Items()->viewport()->width() - 8, Items()->viewport()->height() - 8),
         false, {"p", "q", "r"}, true},
        {"to a lower place", port, cell(2), false, {"q", "p", "r"}, false},
        {"given up", Items()->viewport(), QPoint(8, 8), true, {"q", "p", "r"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(folder + "/p.cur");
        box.libPrompts.destinations = {{QString(), 0}};
        list.DeselectAll();
        list.SetSel(0, true);
        QTest::mousePress(window, Qt::LeftButton, {}, at(port, cell(0)));
        QTest::mouseMove(window, at(port, cell(0) + QPoint(3, 3)));
        QTest::mouseMove(window, at(port, cell(0) + QPoint(8, 0)));
        QTest::mouseMove(window, at(c.target, c.local - QPoint(2, 2)));
        QTest::mouseMove(window, at(c.target, c.local));
        ASSERT_EQ(list.PressState(), 2);
        if (c.escape) QTest::keyClick(window, Qt::Key_Escape);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(c.target, c.local));
        EXPECT_EQ(libtest::CursorNames(list), c.names);
        EXPECT_EQ(QFileInfo::exists(folder + "/p.cur"), c.written);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        QMenuBar* menus = box.Frame().MenuBar();
        ASSERT_TRUE(menus && !menus->actions().isEmpty());
        QTest::mouseClick(window, Qt::LeftButton, {}, at(menus, menus->actionGeometry(menus->actions().front()).center()));
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_TRUE(popup) << "a click on the menu bar opens its menu";
        if (popup) popup->close();
    }
    view->GetDocument()->SetModifiedFlag(false);
}

// Cursors dragged from a library window onto the librarian's item list are written into its
// folder; cursors dragged from the librarian's library onto a File Browser are written there.
TEST_F(FrameWithItems, CursorsDraggedOntoFileListsAreWrittenThereAsFiles) {
    const QString other = box.Library("other.cul", libuitest::Named({"p", "q"}));
    CFileCulView* view = box.Open(other);
    ASSERT_TRUE(view);
    view->GetParentFrame()->showNormal();
    view->GetParentFrame()->setGeometry(0, 0, 200, 260);
    QCoreApplication::processEvents();
    box.libPrompts.destinations = {{QString(), 0}};
    itemlisttest::DragCursor(view->List(), 0, itemlisttest::LowerRight(Items()->viewport()));
    EXPECT_TRUE(QFileInfo::exists(folder + "/p.cur"));
    EXPECT_EQ(libtest::CursorNames(view->List()), (std::vector<std::string>{"p", "q"})) << "a copy";
    view->GetParentFrame()->close();
    apptest::FlushDeletes();

    const QString outside = apptest::Q(box.dir / "outside");
    const std::unique_ptr<CExplorerView> browser = OpenBrowser(outside);
    Show(folder + "/set.cul");
    ASSERT_EQ(bar->LibraryShownState(), 1);
    box.libPrompts.destinations = {{QString(), 0}};
    itemlisttest::DragCursor(*bar->Cursors(), 1, itemlisttest::LowerRight(browser->List()->CurrentView()->viewport()));
    EXPECT_TRUE(QFileInfo::exists(outside + "/y.cur"));
}

// Two cursor files of a File Browser, clicked and Ctrl-clicked, dragged onto a library node of
// the tree: their cursors go in front of the library's own.
TEST_F(FrameWithItems, FilesDraggedOntoALibraryNodeAreImportedIntoIt) {
    const QString outside = apptest::Q(box.dir / "outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(itemlisttest::WriteCursor(outside + "/one.cur", 5));
    ASSERT_TRUE(itemlisttest::WriteCursor(outside + "/two.cur", 6));
    const std::unique_ptr<CExplorerView> browser = OpenBrowser(outside);
    CLibTreeCtrl* tree = bar->Tree();
    QTreeWidgetItem* node = libtest::ShownChildOfSelected(*tree, QStringLiteral("set.cul"));
    ASSERT_TRUE(node);

    CExplorerListCtrl& list = *browser->List();
    QWidget* from = list.CurrentView()->viewport();
    auto center = [&](const char* name) {
        return list.CurrentView()->visualRect(list.Model()->index(list.FindRowByName(name), 0)).center();
    };
    QTest::mouseClick(from, Qt::LeftButton, {}, center("one.cur"));
    QTest::mouseClick(from, Qt::LeftButton, Qt::ControlModifier, center("two.cur"));
    ASSERT_EQ(list.SelectedPaths().size(), 2u);
    const QPoint start = center("two.cur");
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    QTest::mouseMove(from, start + QPoint(12, 12));
    ASSERT_TRUE(list.IsDragging());
    const QPoint over = from->mapFromGlobal(tree->viewport()->mapToGlobal(tree->visualItemRect(node).center()));
    QTest::mouseMove(from, over);
    EXPECT_EQ(tree->DropHighlight(), node);
    QTest::mouseRelease(from, Qt::LeftButton, {}, over);
    EXPECT_FALSE(list.IsDragging());
    EXPECT_EQ(libuitest::LibraryNames(folder + "/set.cul"), (std::vector<std::string>{"one", "two", "x", "y"}));
    EXPECT_TRUE(QFileInfo::exists(outside + "/one.cur"));
}

// Ctrl+E in the librarian opens a new File Browser window.
TEST_F(FrameWithItems, CtrlEOpensAFileBrowser) {
    QMdiArea* area = box.Frame().MdiArea();
    const qsizetype before = area->subWindowList().size();
    Items()->setFocus();
    QTest::keyClick(Items(), Qt::Key_E, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(area->subWindowList().size(), before + 1);
    auto* frame = dynamic_cast<CMDIChildWnd*>(area->activeSubWindow());
    ASSERT_TRUE(frame && frame->GetActiveView());
    EXPECT_EQ(box.PositionOf(frame->GetActiveView()->GetDocument()), kTplExplorer);
}

// A cursor file dragged from a File Browser onto the librarian's library: the edited cursor
// windows of the library are asked about first, then the file's cursors go in where it was
// dropped. Add to the Librarian from a library window puts its cursors at the caret.
TEST_F(FrameWithItems, CursorsComingIntoTheShownLibrary) {
    const QString outside = apptest::Q(box.dir / "outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(itemlisttest::WriteCursor(outside + "/extra.cur", 7));
    const std::unique_ptr<CExplorerView> browser = OpenBrowser(outside);
    Show(folder + "/set.cul");
    ASSERT_EQ(libtest::CursorNames(*bar->Cursors()), (std::vector<std::string>{"x", "y"}));
    bar->Cursors()->DeselectAll();
    bar->Cursors()->SetSel(0, true);
    bar->Cursors()->m_fnOpen(false);
    QCoreApplication::processEvents();
    QMdiArea* area = box.Frame().MdiArea();
    ASSERT_EQ(CountModifiedLinkedWindows(area, bar), 0);
    auto* cursor = dynamic_cast<CCursorView*>(ChildFramesInOrder(area).front()->GetActiveView());
    ASSERT_TRUE(cursor);
    cursor->GetDoc()->SetModifiedFlag(true);
    box.libPrompts.saveDocsAnswer = kIdNo;
    libtest::DragListItem(*browser->List(), "extra.cur", bar->Cursors()->viewport(), QPoint(bar->Cursors()->viewport()->width() - 4,
                                                                                 bar->Cursors()->viewport()->height() - 4));
    apptest::FlushDeletes();
    EXPECT_TRUE(box.libPrompts.asked.contains("savedocs:" + folder + "/set.cul"));
    EXPECT_TRUE(ChildFramesInOrder(area).empty());
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), (std::vector<std::string>{"x", "y", "extra"}));

    const QString other = box.Library("other.cul", libuitest::Named({"p"}));
    CFileCulView* view = box.Open(other);
    ASSERT_TRUE(view);
    bar->Cursors()->SetCaretIndex(1);
    view->List().DeselectAll();
    view->List().SetSel(0, true);
    ASSERT_TRUE(view->onCommand(32770));
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), (std::vector<std::string>{"x", "p", "y", "extra"}));
    EXPECT_TRUE(QFileInfo::exists(other));
}

// A cursor dragged over a library of the librarian's tree highlights that node; the highlight
// goes with the drag.
TEST_F(FrameWithItems, CursorDragsHighlightTheLibraryNodeUnderTheMouse) {
    const QString other = box.Library("other.cul", libuitest::Named({"p"}));
    CFileCulView* view = box.Open(other);
    ASSERT_TRUE(view);
    view->GetParentFrame()->showNormal();
    view->GetParentFrame()->setGeometry(0, 0, 200, 260);
    Show(folder + "/set.cul");
    CLibTreeCtrl* tree = bar->Tree();
    QTreeWidgetItem* node = tree->SelectedItem();
    ASSERT_TRUE(node);
    tree->scrollToItem(node);
    QCoreApplication::processEvents();
    CIconListBox& list = view->List();
    QWidget* port = list.viewport();
    list.DeselectAll();
    list.SetSel(0, true);
    const QPoint start = list.visualRect(list.model()->index(0, 0)).center();
    QTest::mousePress(port, Qt::LeftButton, {}, start);
    QTest::mouseMove(port, start + QPoint(3, 3));
    QTest::mouseMove(port, start + QPoint(6, 0));
    QTest::mouseMove(port, port->mapFromGlobal(tree->viewport()->mapToGlobal(tree->visualItemRect(node).center())));
    EXPECT_EQ(tree->DropHighlight(), node);
    const QPoint away = port->mapFromGlobal(box.Frame().mapToGlobal(QPoint(2, 2)));
    QTest::mouseMove(port, away);
    EXPECT_EQ(tree->DropHighlight(), nullptr);
    QTest::mouseRelease(port, Qt::LeftButton, {}, away);
    EXPECT_EQ(libtest::CursorNames(list), std::vector<std::string>{"p"});
}

// Alt+Enter shows the properties and nothing else: in the list the item's sheet, in the tree the
// folder's information; no window opens once they are closed.
TEST_F(FrameWithItems, AltEnterShowsThePropertiesAndOpensNothing) {
    QMdiArea* area = box.Frame().MdiArea();
    const qsizetype before = area->subWindowList().size();
    Select("a.cur");
    bool sheetShown = false;
    QTimer::singleShot(0, [&] {
        QWidget* sheet = qobject_cast<CItemPropertySheet*>(QApplication::activeModalWidget());
        sheetShown = sheet != nullptr;
        if (sheet) QTest::keyClick(sheet, Qt::Key_Escape);
    });
    QTest::keyClick(Items(), Qt::Key_Return, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheetShown);
    EXPECT_EQ(area->subWindowList().size(), before);

    bar->Tree()->setFocus();
    const qsizetype told = box.prompts.messages.size();
    QTest::keyClick(bar->Tree(), Qt::Key_Return, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.prompts.messages.size(), told + 1);
    EXPECT_EQ(area->subWindowList().size(), before);
    EXPECT_EQ(bar->Tree()->GetSelectedPath(), folder);
}

// Ctrl+A in a plain folder selects every file, never the folders.
TEST_F(FrameWithItems, CtrlASelectsEveryFileOfAFolder) {
    Select("a.cur");
    QTest::keyClick(Items(), Qt::Key_A, Qt::ControlModifier);
    std::vector<std::string> selected;
    for (int row : bar->FileList()->SelectedRows())
        selected.push_back(bar->FileList()->Model()->Element(row)->m_strName);
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"a.cur", "b.cur", "set.cul"}));
    EXPECT_TRUE(Items()->hasFocus() || QApplication::focusWidget() == Items());
}

// A cursor open in a window follows the renames and moves of its file: after Rename Several
// Files, an in-place rename and a cut and paste, the window's title is the new name and Ctrl+S
// writes the edit into the file where it now is; the old name is not written again.
TEST_F(FrameWithItems, AnOpenCursorWindowFollowsRenamesAndMovesOfItsFile) {
    enum How { Series, InPlace, CutPaste };
    struct Case {
        How how;
        const char* moved;  // where a.cur is afterwards, under the shown folder
    } const cases[] = {{Series, "Arrow1.cur"}, {InPlace, "arrow.cur"}, {CutPaste, "Sub/a.cur"}};
    g_settings.RenameAddZeros = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        ASSERT_TRUE(itemlisttest::WriteCursor(folder + "/a.cur", 1));
        ASSERT_TRUE(itemlisttest::WriteCursor(folder + "/b.cur", 2));
        Show(folder);
        auto* doc = dynamic_cast<CCursorDoc*>(box.app->OpenDocumentFile(folder + "/a.cur"));
        ASSERT_TRUE(doc);
        auto* view = dynamic_cast<CCursorView*>(doc->GetFirstView());
        ASSERT_TRUE(view);

        if (c.how == Series) {
            RenameAllAsSeries("Arrow");  // a.cur, b.cur and set.cul
        } else if (c.how == InPlace) {
            RenameInPlace("a.cur", "arrow.cur");
        } else {
            Select("a.cur");
            QTest::keyClick(Items(), Qt::Key_X, Qt::ControlModifier);
            Show(folder + "/Sub");
            Items()->setFocus();
            QTest::keyClick(Items(), Qt::Key_V, Qt::ControlModifier);
        }
        QCoreApplication::processEvents();
        const QString moved = folder + "/" + c.moved;
        ASSERT_TRUE(QFileInfo::exists(moved));
        ASSERT_FALSE(QFileInfo::exists(folder + "/a.cur"));
        EXPECT_EQ(doc->GetPathName(), moved);
        EXPECT_EQ(doc->GetTitle(), QFileInfo(moved).fileName());

        doc->m_arrImages.push_back(std::make_unique<CCursorObject>(32, 48, 48, false, true));
        doc->SetModifiedFlag(true);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_FALSE(doc->IsModified());
        EXPECT_FALSE(QFileInfo::exists(folder + "/a.cur"));
        IconGroupArray groups;
        LoadCursorsFromFile(groups, orv::QStringToPath(moved));
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups.front()->GetImageCount(), 2);

        doc->OnCloseDocument();
        apptest::FlushDeletes();
        for (const QString& left : {moved, folder + "/b.cur", folder + "/Arrow2.cur", folder + "/Arrow3.cul"})
            QFile::remove(left);
        if (c.how == Series) ASSERT_TRUE(libuitest::WriteLibrary(folder + "/set.cul", libuitest::Named({"x", "y"})));
    }
}

// Esc with the focus in the librarian hides it; the active document window stays the active
// one and takes the focus, whichever window is behind it.
TEST_F(FrameWithItems, EscInTheLibrarianKeepsTheActiveWindow) {
    QMdiArea* area = box.Frame().MdiArea();
    ASSERT_TRUE(box.app->OpenDocumentFile(folder + "/b.cur"));
    Items()->setFocus();
    QTest::keyClick(Items(), Qt::Key_E, Qt::ControlModifier);  // a File Browser, the active window
    QCoreApplication::processEvents();
    QMdiSubWindow* browser = area->activeSubWindow();
    ASSERT_TRUE(browser);
    ASSERT_EQ(area->subWindowList().size(), 2);
    Select("a.cur");
    ASSERT_TRUE(Items()->hasFocus());
    ASSERT_EQ(area->activeSubWindow(), browser);
    QTest::keyClick(Items(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isVisibleTo(&box.Frame()));
    EXPECT_EQ(area->activeSubWindow(), browser);
    EXPECT_TRUE(browser->isAncestorOf(QApplication::focusWidget()));
}

// The cursors of another library imported with the main menu's Import into the library the
// librarian shows: once they are in, the status bar's first pane gives "Importing ..." up again
// for good.
TEST_F(FrameWithItems, AnImportIntoTheShownLibraryLeavesNoProgressText) {
    const QString outside = apptest::Q(box.dir / "outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(libuitest::WriteLibrary(outside + "/more.cul", libuitest::Named({"extra"})));
    Show(folder + "/set.cul");
    QApplication::setActiveWindow(&box.Frame());
    bar->Cursors()->setFocus();
    box.Frame().OnTimer();
    ASSERT_TRUE(box.Frame().StatusLayout() == kStatusLibrarian || box.Frame().StatusLayout() == kStatusLibrarianPreview);
    const QString before = box.Frame().StatusPaneText(0);
    apptest::AnswerSaveDialog(outside + "/more.cul");
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32975));
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), (std::vector<std::string>{"x", "y", "extra"}));
    const QString importing = AppText(55481);
    EXPECT_EQ(box.Frame().StatusPaneText(0), before);
    for (int tick = 0; tick < 10; ++tick) box.Frame().OnTimer();
    EXPECT_NE(box.Frame().StatusPaneText(0), importing);
}

// A library is a node of the tree as well as an item of the list: renamed in place, renamed in
// a series or brought in by another program, the tree shows it under its name at once, and its
// old name is gone from the tree (it opened as an empty library there).
TEST_F(FrameWithItems, TheTreeFollowsLibrariesRenamedOrAddedInTheList) {
    // The shown folder's node opened, as a click on its arrow opens it.
    const auto inTree = [this](const char* name) {
        const auto mine = bar->Tree()->findItems("Mine", Qt::MatchExactly | Qt::MatchRecursive);
        if (mine.size() != 1) return false;
        mine.front()->setExpanded(true);
        for (int i = 0; i < mine.front()->childCount(); ++i)
            if (mine.front()->child(i)->text(0) == QString::fromUtf8(name)) return true;
        return false;
    };
    ASSERT_TRUE(inTree("set.cul"));

    RenameInPlace("set.cul", "kit.cul");
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFileInfo::exists(folder + "/kit.cul"));
    EXPECT_TRUE(inTree("kit.cul"));
    EXPECT_FALSE(inTree("set.cul"));

    g_settings.RenameAddZeros = 0;
    RenameAllAsSeries("Part");  // a.cur, b.cur and kit.cul
    QCoreApplication::processEvents();
    ASSERT_FALSE(QFileInfo::exists(folder + "/kit.cul"));
    QString renamed;
    for (const QString& name : QDir(folder).entryList({"Part*.cul"}, QDir::Files)) renamed = name;
    ASSERT_FALSE(renamed.isEmpty());
    EXPECT_TRUE(inTree(renamed.toUtf8().constData()));
    EXPECT_FALSE(inTree("kit.cul"));

    // Another program's copy: the folder watch brings it into the tree as into the list.
    ASSERT_TRUE(QFile::copy(folder + "/" + renamed, folder + "/other.cul"));
    // The program's idle steps go on meanwhile, as its idle timer drives them.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            bar->IdleStep();
            return inTree("other.cul");
        },
        20000));
    EXPECT_GE(bar->FileList()->FindRowByName("other.cul"), 0);

    // Dragged onto a sub-folder, and deleted with Del: gone from the shown folder's node.
    DragItem("other.cul", Items()->viewport(), ItemCenter("Sub"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFileInfo::exists(folder + "/Sub/other.cul"));
    EXPECT_FALSE(inTree("other.cul"));
    Select(renamed.toUtf8().constData());
    QTest::keyClick(Items(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    ASSERT_FALSE(QFileInfo::exists(folder + "/" + renamed));
    EXPECT_FALSE(inTree(renamed.toUtf8().constData()));
}

// What the librarian does with the user's work: cursors moved out of a library with an edited
// window open, files dropped in from other programs, a drop of the list on itself, a library that
// cannot be written, and the properties sheet's remembered page.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMimeData>
#include <QTabWidget>
#include <QUrl>

#include <optional>

#include "app/WindowArrangement.h"
#include "cursor/CursorObject.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "librarian/ItemPropertySheet.h"
#include "librarian/LibrarianTestSupport.h"
#include "ui/DragRecord.h"
#include "library/CursorLibrary.h"
#include "library/ModuleCursors.h"
#include "platform/MDIChildWnd.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

using libtest::DragCursor;

QPoint RowCenter(CIconListBox& list, int row) {
    return list.viewport()->mapToGlobal(list.visualRect(list.model()->index(row, 0)).center());
}

// The program shown with its librarian on "Own.cul" (a, b, c); null when that failed.
CLibraryBar* ShowOwnLibrary(libuitest::LibrarySandbox& box) {
    RegisterLibrarianBar(NewLibraryBar);
    if (!box.StartQuiet()) return nullptr;
    CLibraryBar* bar = libtest::ShowLibraryInFrame(box, g_strLibrarianRoot + "Cursors/Own.cul", {"a", "b", "c"});
    if (!bar) return nullptr;
    box.Frame().setGeometry(0, 0, 780, 580);
    box.Frame().show();
    return bar;
}

int ImagesOf(const QString& library, const std::string& name) {
    IconGroupArray groups;
    LoadCursorsFromFile(groups, orv::QStringToPath(library));
    for (const auto& group : groups)
        if (group->m_strName == name) return group->GetImageCount();
    return -1;
}

// Files from another program dropped on a widget, at its middle or at `point`.
void DropUrls(QWidget* on, const QStringList& paths, std::optional<QPoint> point = std::nullopt) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPointF at = point ? QPointF(*point) : QRectF(on->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &drop);
}

}  // namespace

// A cursor with unsaved edits in its window, moved out of the shown library onto another library
// of the tree or into a library window: the user is asked first; Yes moves the edited cursor, No
// the stored one, Cancel nothing. No window stays behind on a cursor that left.
TEST(LibrarianMoves, AMovedCursorWithAnEditedWindowIsAskedAbout) {
    struct Case {
        bool intoWindow;
        int answer;
        std::vector<std::string> shown;  // the librarian's library afterwards
        int images;                      // of the moved cursor at its target; -1: it did not go
    } const cases[] = {{false, kIdYes, {"a"}, 2}, {false, kIdNo, {"a"}, 1}, {false, kIdCancel, {"a", "b"}, -1},
                       {true, kIdYes, {"a"}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.intoWindow << ", answer " << c.answer);
        libuitest::LibrarySandbox box;
        RegisterCursorEditorKinds();
        ASSERT_TRUE(libtest::StartWithLibrarianAlone(box, QRect(0, 0, 780, 580)));
        g_settings.LibrarianConfirmSave = 1;
        const QString target = g_strLibrarianRoot + "Cursors/Target.cul";
        ASSERT_TRUE(libuitest::WriteLibrary(target, libuitest::Named({"x"})));
        const QString shown = g_strLibrarianRoot + "Cursors/Shown.cul";
        CLibraryBar* bar = libtest::ShowLibraryInFrame(box, shown, {"a", "b"});
        ASSERT_TRUE(bar);
        CFileCulView* window = c.intoWindow ? box.Open(target) : nullptr;
        if (window) {
            window->GetParentFrame()->showNormal();
            window->GetParentFrame()->setGeometry(0, 0, 300, 300);
        }

        CIconListBox& cursors = *bar->Cursors();
        cursors.DeselectAll();
        cursors.SetSel(1, true);
        cursors.m_fnOpen(false);
        QCoreApplication::processEvents();
        QMdiArea* area = box.Frame().MdiArea();
        ASSERT_EQ(CountModifiedLinkedWindows(area, bar), 0);
        CCursorView* edited = nullptr;
        for (CMDIChildWnd* frame : ChildFramesInOrder(area))
            if (auto* v = dynamic_cast<CCursorView*>(frame->GetActiveView())) edited = v;
        ASSERT_TRUE(edited);
        edited->GetDoc()->m_arrImages.push_back(std::make_unique<CCursorObject>(32, 48, 48, false, true));
        edited->GetDoc()->SetModifiedFlag(true);
        if (window) window->GetParentFrame()->raise();
        QCoreApplication::processEvents();

        box.libPrompts.saveDocsAnswer = c.answer;
        cursors.DeselectAll();
        cursors.SetSel(1, true);
        QPoint to;
        if (window) {
            to = window->List().viewport()->mapToGlobal(window->List().viewport()->rect().bottomRight() - QPoint(4, 4));
        } else {
            QTreeWidgetItem* node = nullptr;
            QTreeWidgetItem* folder = bar->Tree()->SelectedItem()->parent();
            for (int i = 0; i < folder->childCount(); ++i)
                if (folder->child(i)->text(0) == "Target.cul") node = folder->child(i);
            ASSERT_TRUE(node);
            bar->Tree()->scrollToItem(node);
            to = bar->Tree()->viewport()->mapToGlobal(bar->Tree()->visualItemRect(node).center());
        }
        DragCursor(cursors, 1, to);
        apptest::FlushDeletes();

        EXPECT_TRUE(box.libPrompts.asked.contains("savedocs:" + shown));
        EXPECT_EQ(libtest::CursorNames(cursors), c.shown);
        if (window) {
            const int row = static_cast<int>(window->List().GetCount()) - 1;
            ASSERT_GE(row, 0);
            EXPECT_EQ(window->List().GetGroup(row)->m_strName, "b");
            EXPECT_EQ(window->List().GetGroup(row)->GetImageCount(), c.images);
            window->GetDocument()->SetModifiedFlag(false);
        } else {
            EXPECT_EQ(ImagesOf(target, "b"), c.images);
        }
        const std::vector<CMDIChildWnd*> left = ChildFramesInOrder(area);
        const bool editorOpen = std::any_of(left.begin(), left.end(), [](CMDIChildWnd* f) {
            return dynamic_cast<CCursorView*>(f->GetActiveView()) != nullptr;
        });
        EXPECT_EQ(editorOpen, c.answer == kIdCancel);
        if (editorOpen) edited->GetDoc()->SetModifiedFlag(false);
        bar->SetLibraryModified(false);
        box.Stop();
        RegisterLibrarianBar({});
    }
}

// Dropping a cursor of the librarian's list on its own caret entry is no drop; on another entry
// it moves there.
TEST(LibrarianMoves, ADropOnTheCaretEntryChangesNothing) {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = ShowOwnLibrary(box);
    ASSERT_TRUE(bar);
    CIconListBox& cursors = *bar->Cursors();
    cursors.DeselectAll();
    cursors.SetSel(1, true);
    cursors.SetCaretIndex(1);
    QCoreApplication::processEvents();
    DragCursor(cursors, 1, RowCenter(cursors, 1));
    EXPECT_EQ(libtest::CursorNames(cursors), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(bar->IsLibraryModified());

    cursors.DeselectAll();
    cursors.SetSel(0, true);
    cursors.SetCaretIndex(0);
    DragCursor(cursors, 0, RowCenter(cursors, 2));
    EXPECT_NE(libtest::CursorNames(cursors), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(bar->IsLibraryModified());
    bar->SetLibraryModified(false);
    box.Stop();
    RegisterLibrarianBar({});
}

// A drag in the librarian's list shows the "no" cursor while the mouse is over the dragged
// cursor's own entry, and the move cursor over another one.
TEST(LibrarianMoves, TheDraggedCursorsOwnEntryShowsTheNoCursor) {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = ShowOwnLibrary(box);
    ASSERT_TRUE(bar);
    CIconListBox& cursors = *bar->Cursors();
    cursors.DeselectAll();
    QCoreApplication::processEvents();
    QWidget* port = cursors.viewport();
    const QPoint own = cursors.visualRect(cursors.model()->index(1, 0)).center();
    const QPoint other = cursors.visualRect(cursors.model()->index(2, 0)).center();
    const auto shape = [] { return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor; };
    QTest::mousePress(port, Qt::LeftButton, {}, own);
    QTest::mouseMove(port, own + QPoint(6, 0));  // past the drag square, still on its entry
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(shape(), Qt::ForbiddenCursor);
    QTest::mouseMove(port, other);
    EXPECT_NE(shape(), Qt::ForbiddenCursor);
    QTest::mouseMove(port, own);
    EXPECT_EQ(shape(), Qt::ForbiddenCursor);
    QTest::mouseRelease(port, Qt::LeftButton, {}, own);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(libtest::CursorNames(cursors), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(bar->IsLibraryModified());
    box.Stop();
    RegisterLibrarianBar({});
}

// Files from another program dropped on the item list: only files of a known kind come in,
// sorted in with the others; none in Deleted Items; 55607 when nothing is left.
TEST(LibrarianDrops, FilesFromOtherProgramsFollowTheLibrariansRules) {
    libtest::BarSandbox box;
    libtest::RecordingBar& bar = box.Open();
    const QString outside = apptest::Q(box.dir / "outside");
    QDir().mkpath(outside + "/folder");
    ASSERT_TRUE(libtest::WriteCursorFile(outside + "/m.cur"));
    ASSERT_TRUE(libtest::WriteCursorFile(outside + "/b.cur"));
    QFile text(outside + "/notes.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("x");
    text.close();
    box.CursorFile("Cursors/a.cur");
    box.CursorFile("Cursors/z.cur");
    g_settings.LibrarianSortOrder = 0;
    box.Show("Cursors");
    const QStringList all = {outside + "/folder", outside + "/m.cur", outside + "/notes.txt"};

    struct Case {
        const char* shown;
        QStringList dropped;
        bool onTree;
        QStringList arrived;  // the files the shown folder lists afterwards, in list order
        bool warned;          // 55607
    } const cases[] = {
        {"Cursors", all, false, {"a.cur", "m.cur", "z.cur"}, false},
        {"Deleted Items", all, false, {}, false},
        {"Cursors", {outside + "/notes.txt", outside + "/folder", outside + "/b.cur"}, true, {"a.cur", "b.cur", "m.cur", "z.cur"}, false},
        {"Cursors", {outside + "/notes.txt", outside + "/folder"}, true, {"a.cur", "b.cur", "m.cur", "z.cur"}, true},
    };
    const auto listed = [&] {
        QStringList names;
        const CExplorerListModel* model = bar.FileList()->Model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->Element(row)->IsFile()) names << QString::fromStdString(model->Element(row)->m_strName);
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        box.Show(c.shown);
        box.prompts.messages.clear();
        // On the tree: on the shown folder's node.
        QWidget* target = c.onTree ? bar.Tree()->viewport() : bar.FileList()->CurrentView()->viewport();
        DropUrls(target, c.dropped,
                 c.onTree ? std::optional(bar.Tree()->visualItemRect(bar.Tree()->SelectedItem()).center()) : std::nullopt);
        // The copies come in through the folder watch.
        for (int i = 0; i < 500 && listed() != c.arrived; ++i) {
            box.Tick();
            QTest::qWait(10);
        }
        EXPECT_EQ(listed(), c.arrived);
        EXPECT_EQ(box.prompts.messages.join('|').contains("No file compatible"), c.warned);
        EXPECT_FALSE(QFileInfo::exists(box.Path(QString(c.shown) + "/folder")));
        EXPECT_FALSE(QFileInfo::exists(box.Path(QString(c.shown) + "/notes.txt")));
    }
    // Refresh (the tree's menu, the frame's F5) keeps the list's order.
    bar.onCommand(32993);
    EXPECT_EQ(listed(), (QStringList{"a.cur", "b.cur", "m.cur", "z.cur"}));
}

// A two-cursor library cut to the greatest length at which it still reads in part.
QByteArray CutLibraryBytes(const QString& scratch) {
    std::vector<std::unique_ptr<CIconGroup>> groups;
    groups.push_back(libuitest::StaticGroup("Arrow"));
    groups.push_back(libuitest::StaticGroup("Hand"));
    EXPECT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(scratch), orv::GroupPointers(groups)).ok());
    QFile whole(scratch);
    EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    for (qsizetype size = bytes.size() - 1; size > 64; --size) {
        IconGroupArray read;
        if (ReadModuleCursors(read, std::vector<uint8_t>(bytes.begin(), bytes.begin() + size)) ==
            ModuleReadResult::Partial)
            return bytes.left(size);
    }
    ADD_FAILURE() << "no cut of the library reads in part";
    return bytes;
}

// With the save question off, a library that cannot be written whole (no library at all, or one
// cut short) asks when the user leaves it: No stays (the changes kept), Yes leaves it as it is on
// disk. Files dropped on its node leave it as it was.
TEST(LibrarianLibrary, AnUnwritableLibraryCanBeLeftWhenTheUserSaysSo) {
    libtest::BarSandbox box;
    libtest::RecordingBar& bar = box.Open();
    g_settings.LibrarianConfirmSave = 0;
    const QByteArray cut = CutLibraryBytes(box.Path("whole.cul"));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"broken.cul", QByteArray("not a library at all")}, {"cut.cul", cut}};
    for (const auto& c : cases) {
        QFile file(box.Path(QStringLiteral("Cursors/") + c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
    }
    box.CursorFile("Cursors/a.cur");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString broken = box.Path(QStringLiteral("Cursors/") + c.name);
        box.Show(QStringLiteral("Cursors/") + c.name);
        box.Tick(20);
        ASSERT_EQ(bar.LibraryShownState(), 1);
        bar.Cursors()->InsertGroup(0, libuitest::StaticGroup("new"));
        ASSERT_TRUE(bar.IsLibraryModified());

        for (const int answer : {IDNO, IDYES}) {
            QStringList asked;
            SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
                asked << text;
                return (style & 0x0F) == MB_YESNO ? answer : IDOK;
            });
            box.Show("Cursors");
            SetMessageBoxHook({});
            ASSERT_FALSE(asked.isEmpty());
            EXPECT_TRUE(asked.last().contains(c.name)) << asked.last().toStdString();
            EXPECT_EQ(bar.LibraryShownState(), answer == IDNO ? 1 : 0) << answer;
            EXPECT_EQ(bar.Tree()->GetSelectedPath(), answer == IDNO ? broken : box.Path("Cursors"));
        }

        CDragRecord& r = g_dragRecord;
        r.bFromCursorList = false;
        r.nTransferSource = kTransferFilesToLibraryNode;
        r.strDropLibraryPath = broken;
        r.dragFiles = {box.Path("Cursors/a.cur")};
        QStringList said;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
            said << text;
            return IDOK;
        });
        bar.AddToLibrarian();
        SetMessageBoxHook({});
        // Not a bare beep: the library and why it was left alone.
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].contains(broken) && said[0].contains("could not be read whole")) << said[0].toStdString();

        QFile check(broken);
        ASSERT_TRUE(check.open(QIODevice::ReadOnly));
        EXPECT_EQ(check.readAll(), c.bytes);
    }
    g_settings.LibrarianConfirmSave = 1;
}

// The item sheet opened with Alt+Enter comes back on the page it was closed on with OK.
TEST(LibrarianProperties, TheSheetReopensOnThePageClosedWithOk) {
    libtest::BarSandbox box;
    libtest::RecordingBar& bar = box.Open();
    g_settings.LibrarianItemInformation = 1;
    g_nItemPropLastPage = 0;
    box.CursorFile("Cursors/a.cur");
    box.Show("Cursors");
    const int row = bar.FileList()->FindRowByName("a.cur");
    ASSERT_GE(row, 0);
    QAbstractItemView* view = bar.FileList()->CurrentView();
    view->setFocus();
    bar.FileList()->SelectRow(row, true);

    std::vector<int> opened;
    const auto sheet = [&](int goTo) {
        libtest::PollWhile([&] { QTest::keyClick(view, Qt::Key_Return, Qt::AltModifier); }, [&] {
            auto* s = qobject_cast<CItemPropertySheet*>(QApplication::activeModalWidget());
            if (!s) return false;
            auto* tabs = s->findChild<QTabWidget*>();
            opened.push_back(tabs ? tabs->currentIndex() : -1);
            if (tabs) QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(goTo).center());
            QTest::mouseClick(s->GetDlgItem(IDOK), Qt::LeftButton);
            return true;
        });
    };
    sheet(2);
    sheet(0);
    EXPECT_EQ(opened, (std::vector<int>{0, 2}));
    g_nItemPropLastPage = 0;
}

// The librarian's unsaved library is asked about at File > Exit as a document is, and written by
// Save All after the cursor windows that edit it; the cursor windows follow names given in its
// list.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>

#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "librarian/LibrarianTestSupport.h"

namespace {

using Names = std::vector<std::string>;

// File operations of this thread are checked as the user "nobody" while it lives (root passes
// every permission; a changed file-system user drops root's file capabilities too).
struct FilesAsNobody {
    FilesAsNobody() {
        const passwd* pw = ::getpwnam("nobody");
        ::setfsgid(pw ? pw->pw_gid : 65534);
        ::setfsuid(pw ? pw->pw_uid : 65534);
    }
    ~FilesAsNobody() {
        ::setfsuid(0);
        ::setfsgid(0);
    }
};

struct ShownLibraryAtClose : ::testing::Test {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = nullptr;
    QString library;

    void SetUp() override {
        RegisterCursorEditorKinds();
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 780, 580));
        ASSERT_TRUE(bar);
        g_settings.LibrarianConfirmSave = 1;
        ASSERT_TRUE(QDir().mkpath(g_strLibrarianRoot + "Cursors"));
        library = g_strLibrarianRoot + "Cursors/Lib2.cul";
        ASSERT_TRUE(libuitest::WriteLibrary(library, libuitest::Named({"Arrow", "Busy"})));
        libtest::ShowPathInFrame(box, *bar, library);
        ASSERT_EQ(libtest::CursorNames(*bar->Cursors()), (Names{"Arrow", "Busy"}));
    }
    void TearDown() override {
        box.Stop();
        RegisterLibrarianBar({});
    }
    void Type(int key, Qt::KeyboardModifiers modifiers = {}) { libtest::TypeInFrame(box.Frame(), key, modifiers); }
    // Busy renamed "Wait" with F6 in the librarian's cursor list.
    void RenameBusy() {
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
        bar->Cursors()->DeselectAll();
        bar->Cursors()->SetSel(1, true);
        bar->Cursors()->setFocus();
        box.libPrompts.renameTo = "Wait";
        Type(Qt::Key_F6);
        ASSERT_EQ(libtest::CursorNames(*bar->Cursors()), (Names{"Arrow", "Wait"}));
        ASSERT_TRUE(bar->IsLibraryModified());
    }
};

}  // namespace

// File > Exit with the library changed: "Save Changes?" names it. Yes where it cannot be written
// says why and keeps the program; Cancel keeps it; No ends it without writing.
TEST_F(ShownLibraryAtClose, ExitAsksAboutTheLibrary) {
    const QByteArray before = libuitest::FileBytes(library);
    // The librarian's folders are the user's to read; the library is root's.
    for (QString folder = g_strLibrarianRoot + "Cursors"; folder.startsWith(apptest::Q(box.dir.path()));
         folder = QFileInfo(folder).path())
        ASSERT_EQ(::chmod(folder.toLocal8Bit().constData(), 0755), 0);
    // The program's private temporary folder is the user's own.
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(::chown((box.dir / "tmp").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    RenameBusy();
    struct Case {
        int answer;
        bool asNobody;
        bool exits;
        const char* message;  // the end of the one message shown, or none
    } const cases[] = {
        {kIdYes, true, false, "Permission denied."},
        {kIdCancel, false, false, nullptr},
        {kIdNo, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        box.prompts.asked.clear();
        box.prompts.messages.clear();
        box.prompts.saveAnswer = c.answer;
        if (c.asNobody) {
            FilesAsNobody nobody;
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665));  // File > Exit
        } else {
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(box.prompts.asked, QStringList{"save:" + library + " (in the Librarian)"});
        EXPECT_EQ(box.Frame().isVisible(), !c.exits);
        if (c.message) {
            ASSERT_EQ(box.prompts.messages.size(), 1);
            EXPECT_TRUE(box.prompts.messages.front().endsWith(c.message)) << box.prompts.messages.front().toStdString();
        } else {
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
        }
        if (!c.exits) EXPECT_TRUE(bar->IsLibraryModified()) << "the change is still there";
        EXPECT_EQ(libuitest::FileBytes(library), before);
    }
    box.Stop();
    EXPECT_EQ(libuitest::FileBytes(library), before) << "No: the end of the program writes nothing";
}

// Enter on a cursor, an edit in its window, Ctrl+Shift+S: the cursor goes into the librarian's
// list, and the library is written.
TEST_F(ShownLibraryAtClose, SaveAllWritesTheLibraryAfterItsCursorWindow) {
    bar->Cursors()->DeselectAll();
    bar->Cursors()->SetSel(1, true);
    bar->Cursors()->setFocus();
    Type(Qt::Key_Return);
    auto* cursor = dynamic_cast<CCursorView*>(box.app->DocManager().GetActiveFrame()->GetActiveView());
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Image > Invert Colors
    ASSERT_TRUE(cursor->IsModified());
    const QByteArray before = libuitest::FileBytes(library);
    Type(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(cursor->IsModified());
    EXPECT_FALSE(bar->IsLibraryModified());
    EXPECT_NE(libuitest::FileBytes(library), before);
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
}

// File > Close All with the library changed asks about it as about a document: Cancel keeps the
// change, No reads the library again from its file, Yes writes it; the librarian stays.
TEST_F(ShownLibraryAtClose, CloseAllAsksAboutTheLibrary) {
    uint32_t clock = 1000;
    bar->m_fnClock = [&clock] { return clock; };
    const QByteArray before = libuitest::FileBytes(library);
    const auto closeAll = [&](int answer) {
        box.prompts.asked.clear();
        box.prompts.saveAnswer = answer;
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33371));  // File > Close All
        for (int i = 0; i < 6; ++i) {
            clock += 50;
            bar->IdleStep();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(box.prompts.asked, QStringList{"save:" + library + " (in the Librarian)"});
    };
    RenameBusy();
    closeAll(kIdCancel);
    EXPECT_TRUE(bar->IsLibraryModified());
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), (Names{"Arrow", "Wait"}));
    closeAll(kIdNo);
    EXPECT_FALSE(bar->IsLibraryModified());
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), (Names{"Arrow", "Busy"})) << "read again from the file";
    EXPECT_EQ(libuitest::FileBytes(library), before);
    RenameBusy();
    closeAll(kIdYes);
    EXPECT_FALSE(bar->IsLibraryModified());
    EXPECT_EQ(libuitest::LibraryNames(library), (Names{"Arrow", "Wait"}));
    EXPECT_TRUE(box.Frame().isVisible());
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
}

// Cursors renamed in the list while a cursor's window stays the active one: the window takes the
// new name at once, and its Ctrl+S keeps it.
TEST_F(ShownLibraryAtClose, ACursorWindowFollowsARenameInTheList) {
    const auto select = [&](std::initializer_list<int> rows) {
        bar->Cursors()->DeselectAll();
        for (int row : rows) bar->Cursors()->SetSel(row, true);
        bar->Cursors()->setFocus();
    };
    select({1});
    Type(Qt::Key_Return);  // Open cursor: Busy in a window of its own, the active one
    CMDIChildWnd* frame = box.app->DocManager().GetActiveFrame();
    auto* busy = dynamic_cast<CCursorView*>(frame->GetActiveView());
    ASSERT_NE(busy, nullptr);
    const auto title = [&] { return frame->windowTitle(); };
    ASSERT_TRUE(title().startsWith(QStringLiteral("Busy - "))) << title().toStdString();

    struct Case {
        std::initializer_list<int> rows;
        QString typed;
        Names names;
        QString title;
    };
    const Case cases[] = {
        {{1}, QStringLiteral("Wait"), {"Arrow", "Wait"}, QStringLiteral("Wait - ")},
        {{0}, QStringLiteral("Pointer"), {"Pointer", "Wait"}, QStringLiteral("Wait - ")},  // another cursor
        {{0, 1}, QStringLiteral("Link"), {"Link01", "Link02"}, QStringLiteral("Link02 - ")},  // a series
    };
    for (const Case& c : cases) {
        select(c.rows);
        box.libPrompts.renameTo = c.typed;
        Type(Qt::Key_F6);
        ASSERT_EQ(libtest::CursorNames(*bar->Cursors()), c.names) << c.typed.toStdString();
        ASSERT_EQ(box.app->DocManager().GetActiveFrame(), frame) << "the cursor window is no longer the active one";
        EXPECT_TRUE(title().startsWith(c.title)) << c.typed.toStdString() << ": " << title().toStdString();
    }

    busy->setFocus();
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Image > Invert Colors
    ASSERT_TRUE(busy->IsModified());
    Type(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(busy->IsModified());
    EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), (Names{"Link01", "Link02"}));
    EXPECT_TRUE(title().startsWith(QStringLiteral("Link02 - "))) << title().toStdString();
}

// Del in the tree on the shown library with a cursor renamed and unsaved asks "Save Changes?"
// first, as leaving it does: Cancel keeps the library with its edit; Yes puts the library into
// Deleted Items with the edit, No as the file was.
TEST_F(ShownLibraryAtClose, DeleteAsksAboutTheLibrarysEditsFirst) {
    g_settings.LibrarianAskDeletion = 0;
    const QString trash = g_strLibrarianRoot + "Deleted Items";
    QStringList trashedBefore;
    struct Case {
        const char* file;
        int answer;
        Names trashed;  // the library in Deleted Items ({} : it stays where it is)
    } const cases[] = {
        {"Kept.cul", kIdCancel, {}},
        {"Saved.cul", kIdYes, {"Arrow", "Wait"}},
        {"Dropped.cul", kIdNo, {"Arrow", "Busy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        library = g_strLibrarianRoot + "Cursors/" + c.file;
        ASSERT_TRUE(libuitest::WriteLibrary(library, libuitest::Named({"Arrow", "Busy"})));
        libtest::ShowPathInFrame(box, *bar, library);
        ASSERT_EQ(bar->ShownLibraryPath(), library);
        RenameBusy();
        // Back to the tree with a click on the library's node, then Del.
        CLibTreeCtrl* tree = bar->Tree();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->SelectedItem()).center());
        ASSERT_EQ(QApplication::focusWidget(), tree);
        box.prompts.asked.clear();
        box.prompts.saveAnswer = c.answer;
        Type(Qt::Key_Delete);
        EXPECT_EQ(box.prompts.asked, QStringList{QStringLiteral("save:%1").arg(c.file)});
        // Deleted Items keeps each item under a number of its own.
        QStringList inTrash = QDir(trash).entryList({"*.del"}, QDir::Files);
        for (const QString& seen : trashedBefore) inTrash.removeAll(seen);
        trashedBefore += inTrash;
        if (c.trashed.empty()) {
            EXPECT_TRUE(QFileInfo::exists(library));
            EXPECT_TRUE(inTrash.isEmpty()) << inTrash.join(" ").toStdString();
            EXPECT_TRUE(bar->IsLibraryModified());
            EXPECT_EQ(libtest::CursorNames(*bar->Cursors()), (Names{"Arrow", "Wait"}));
            EXPECT_EQ(libuitest::LibraryNames(library), (Names{"Arrow", "Busy"}));
            // Its edit written as it is left, for the next case.
            box.prompts.saveAnswer = kIdNo;
            continue;
        }
        EXPECT_FALSE(QFileInfo::exists(library));
        ASSERT_EQ(inTrash.size(), 1) << QDir(trash).entryList().join(" ").toStdString();
        // Read back under the name it had.
        const QString readBack = apptest::Q(box.dir.path()) + "/" + c.file;
        ASSERT_TRUE(QFile::copy(trash + "/" + inTrash.front(), readBack));
        EXPECT_EQ(libuitest::LibraryNames(readBack), c.trashed);
        EXPECT_FALSE(bar->IsLibraryModified());
    }
}

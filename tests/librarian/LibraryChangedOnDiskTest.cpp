// The library the librarian shows, written by another program while the librarian holds unsaved
// changes of it: leaving it with Yes to "Save Changes?" asks before writing over the other
// program's file; No keeps that file and the library shown, Yes writes. Its own write is no
// change: the next save asks nothing.
#include <gtest/gtest.h>

#include "editor/CursorEditorKinds.h"
#include "librarian/LibrarianTestSupport.h"

namespace {

using Names = std::vector<std::string>;

struct LibraryChangedOnDisk : ::testing::Test {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = nullptr;
    QString library;
    uint32_t clock = 1000;

    void SetUp() override {
        RegisterCursorEditorKinds();
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 780, 580));
        ASSERT_TRUE(bar);
        bar->m_fnClock = [this] { return clock; };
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
    // A cursor of the shown library renamed with F6.
    void Rename(int row, const QString& name) {
        CIconListBox& list = *bar->Cursors();
        box.Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
        list.scrollTo(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(row, 0)).center());
        QCoreApplication::processEvents();
        box.libPrompts.renameTo = name;
        libtest::TypeInFrame(box.Frame(), Qt::Key_F6);
    }
    // Another node of the tree clicked, and the delayed fill.
    void LeaveLibrary() {
        CLibTreeCtrl* tree = bar->Tree();
        QTreeWidgetItem* folder = tree->SelectedItem()->parent();
        ASSERT_TRUE(folder);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(folder).center());
        for (int i = 0; i < 6; ++i) {
            clock += 50;
            bar->IdleStep();
        }
        QCoreApplication::processEvents();
    }
    QStringList ChangedQuestions() const { return box.prompts.messages.filter("changed by another program"); }
};

}  // namespace

TEST_F(LibraryChangedOnDisk, LeavingAsksBeforeWritingOverIt) {
    Rename(1, "Wait");
    ASSERT_TRUE(libuitest::WriteLibrary(library, libuitest::Named({"Other"})));
    box.prompts.saveAnswer = kIdYes;
    box.prompts.messages.clear();
    LeaveLibrary();
    ASSERT_EQ(ChangedQuestions().size(), 1);
    EXPECT_TRUE(ChangedQuestions().front().contains(library));
    EXPECT_EQ(libuitest::LibraryNames(library), Names{"Other"}) << "No keeps the other program's file";
    EXPECT_EQ(bar->ShownLibraryPath(), library) << "and the library shown, its changes kept";

    box.AnswerYesToChangedFiles();
    box.prompts.messages.clear();
    LeaveLibrary();
    EXPECT_EQ(ChangedQuestions().size(), 1);
    EXPECT_EQ(libuitest::LibraryNames(library), (Names{"Arrow", "Wait"}));

    // Shown again, changed and saved here: nothing to ask.
    libtest::ShowPathInFrame(box, *bar, library);
    Rename(0, "Point");
    box.prompts.messages.clear();
    LeaveLibrary();
    EXPECT_TRUE(ChangedQuestions().isEmpty());
    EXPECT_EQ(libuitest::LibraryNames(library), (Names{"Point", "Wait"}));
}

// Delete of items that are gone or cannot be deleted, through the Delete key and the real
// questions: a file removed by another program is said to be gone (not "no trash here"), a
// delete that fails says why and its item stays listed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ExplorerViewFixtures.h"
#include "FoundItemsFixtures.h"
#include "ImmutableFile.h"
#include "platform/FilesAsNobody.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/SearchView.h"
#include "common/EventWait.h"
#include "settings/AppGlobals.h"
#include "ui/MessageBox.h"

using namespace browsetest;

namespace {

std::vector<std::string> Listed(const CExplorerListCtrl& list) {
    std::vector<std::string> paths;
    for (int row = 0; row < list.Model()->rowCount(); ++row) paths.push_back(list.Model()->Element(row)->m_strPath);
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace

// Found Items: one file removed outside the program, one the system will not let go (a file of
// this process in /proc). Delete, Yes: the first is said to be gone and leaves the list; the
// second is refused with its reason (after the question about deleting it for good, where the
// folder itself does not refuse) and stays.
TEST(FailedDelete, FoundItemsSayWhatHappened) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    TestTrash trash(sandbox.dir / "data-home");
    const fs::path root = sandbox.dir / "found";
    fs::create_directories(root);
    for (const char* name : {"gone.cur", "kept.cur"}) orvtest::WriteText(root / name, "x");
    const std::string stuck = "/proc/" + std::to_string(::getpid()) + "/comm";
    CSearchView* view = OpenFoundItems(sandbox, {(root / "gone.cur").string(), (root / "kept.cur").string(), stuck});
    ASSERT_NE(view, nullptr);
    CExplorerListCtrl& list = *view->List();
    ASSERT_EQ(list.Model()->rowCount(), 3);

    fs::remove(root / "gone.cur");
    {
        list.SelectRow(list.FindRowByName("gone.cur"), true);
        ModalAnswers answers;
        QTest::keyClick(list.CurrentView(), Qt::Key_Delete);
        ASSERT_EQ(answers.texts.size(), 2) << answers.texts.join(" | ").toStdString();
        EXPECT_EQ(answers.texts[0], "Move the selected item to the Trash?");
        EXPECT_EQ(answers.texts[1], QString::fromStdString("'" + (root / "gone.cur").string() +
                                                           "' is no longer there: it was moved or deleted meanwhile."));
        EXPECT_EQ(Listed(list), (std::vector<std::string>{stuck, (root / "kept.cur").string()}));
    }
    {
        list.SelectRow(list.FindRowByName("comm"), true);
        ModalAnswers answers;
        QTest::keyClick(list.CurrentView(), Qt::Key_Delete);
        ASSERT_GE(answers.texts.size(), 2) << answers.texts.join(" | ").toStdString();
        EXPECT_EQ(answers.texts[0], "Move the selected item to the Trash?");
        // Refused at once when the folder refuses, else after the question about the trash.
        const QString last = answers.texts.back();
        EXPECT_TRUE(last.startsWith(QString::fromStdString("'" + stuck + "' could not be deleted: "))) << last.toStdString();
        EXPECT_GT(last.size(), QString::fromStdString("'" + stuck + "' could not be deleted: .").size()) << "a reason";
        if (answers.texts.size() == 3)
            EXPECT_EQ(answers.texts[1], QString::fromStdString("The Trash is not available for '" + stuck + "'. Delete it for good?"));
        EXPECT_TRUE(fs::exists(stuck));
        EXPECT_EQ(Listed(list), (std::vector<std::string>{stuck, (root / "kept.cur").string()})) << "still listed";
    }
}

// The File Browser: a file removed outside the program before the list heard of it is said to be
// gone, without the question about deleting it for good.
TEST_F(ExplorerFixture, DeleteOfAFileRemovedMeanwhileSaysItIsGone) {
    TestTrash trash(files / "home");
    OpenView open(files.path().string());
    open.Select("broken.jpg");
    fs::remove(files / "broken.jpg");
    ModalAnswers answers;
    QTest::keyClick(open.view.List()->CurrentView(), Qt::Key_Delete);
    ASSERT_EQ(answers.texts.size(), 2) << answers.texts.join(" | ").toStdString();
    EXPECT_EQ(answers.texts[0], "Move the selected item to the Trash?");
    EXPECT_EQ(answers.texts[1], QString::fromStdString("'" + (files / "broken.jpg").string() +
                                                       "' is no longer there: it was moved or deleted meanwhile."));
    EXPECT_TRUE(RunSteps(open.view, [&] { return !Find(open.view, "broken.jpg"); })) << "the list follows";
}

// A name the trash cannot hold (its information file would pass 255 bytes) is named at once with
// the choice to delete it for good, as on a volume without a trash; Yes deletes it.
TEST_F(ExplorerFixture, DeleteOfANameTooLongForTheTrashAsksBeforeDeletingForGood) {
    TestTrash trash(files / "home");
    const std::string name = std::string(246, 'M') + ".png";
    orvtest::WriteText(files / name, "x");
    OpenView open(files.path().string());
    open.Select(name);
    ModalAnswers answers;
    QTest::keyClick(open.view.List()->CurrentView(), Qt::Key_Delete);
    ASSERT_EQ(answers.texts.size(), 2) << answers.texts.join(" | ").toStdString();
    EXPECT_EQ(answers.texts[0], "Move the selected item to the Trash?");
    EXPECT_EQ(answers.texts[1], QString::fromStdString("The name of '" + (files / name).string() +
                                                       "' is too long for the Trash. Delete it for good?"));
    EXPECT_FALSE(fs::exists(files / name));
    EXPECT_TRUE(!fs::exists(files / "home" / "Trash" / "info") || fs::is_empty(files / "home" / "Trash" / "info"));
}

// A delete for good of a folder of a long name (too long for the Trash) that stops at a file that
// cannot be removed: while the failure is told, the progress window behind it says that it
// deletes for good, and its path is shortened in the middle, so that the window and its Cancel
// stay on the screen.
TEST_F(ExplorerFixture, TheProgressOfADeleteForGoodSaysSoAndFitsTheScreen) {
    TestTrash trash(files / "home");
    const std::string name(246, 'F');
    fs::create_directories(files / name);
    orvtest::WriteText(files / name / "top.png", "t");
    orvtest::WriteText(files / name / "stuck.png", "s");
    const ImmutableFile stuck(files / name / "stuck.png");
    if (!stuck.ok()) GTEST_SKIP() << "a file cannot be made immutable here (needs root and a file system that has the flag)";
    OpenView open(files.path().string());
    open.Select(name);
    ModalAnswers answers;
    QString label;
    QRect window, cancel;
    answers.whileOpen = [&](const QString& shown) {
        if (!shown.contains("could not be deleted")) return;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(top)) {
                label = progress->labelText();
                window = QRect(progress->pos(), progress->size());
                if (auto* button = progress->findChild<QPushButton*>())
                    cancel = QRect(button->mapTo(progress, QPoint(0, 0)) + progress->pos(), button->size());
            }
    };
    QTest::keyClick(open.view.List()->CurrentView(), Qt::Key_Delete);
    ASSERT_EQ(answers.texts.size(), 3) << answers.texts.join(" | ").toStdString();
    EXPECT_TRUE(answers.texts[2].startsWith(QString::fromStdString("'" + (files / name).string() + "' could not be deleted: ")))
        << answers.texts[2].toStdString();
    EXPECT_FALSE(fs::exists(files / name / "top.png"));
    const QStringList lines = label.split('\n');
    ASSERT_EQ(lines.size(), 2) << label.toStdString();
    EXPECT_EQ(lines[0], "Deleting for good...");
    EXPECT_TRUE(lines[1].contains("...")) << "the path is shortened: " << lines[1].toStdString();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(window.width(), screen.width()) << "the progress window is wider than the screen";
    EXPECT_FALSE(cancel.isEmpty());
    EXPECT_LE(cancel.width(), screen.width());
    EXPECT_LE(cancel.x() - window.x() + cancel.width(), screen.width()) << "Cancel is out of sight";
}

// A folder of a long name (too long for the Trash) holding top.png and a sub-folder its user cannot
// read (000, or 0300: entered and written, never listed): Delete, Yes, Yes deletes top.png and
// leaves the sub-folder as it is, its mode too, named with the cause, never as changed meanwhile.
// Root reads every folder: the delete is made as the user nobody.
TEST_F(ExplorerFixture, ADeleteForGoodLeavesAFolderItsUserCannotReadAsItIs) {
    const passwd* nobody = FilesAsNobody::Nobody();
    if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root to act as the user nobody";
    TestTrash trash(files / "home");
    for (const mode_t mode : {mode_t{0000}, mode_t{0300}}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const fs::path mine = files / ("mine" + std::to_string(mode));
        const fs::path folder = mine / std::string(246, 'F');
        fs::create_directories(folder / "locked");
        orvtest::WriteText(folder / "top.png", "t");
        orvtest::WriteText(folder / "locked" / "secret.txt", "s");
        for (const fs::path& entry : {mine, folder, folder / "top.png", folder / "locked", folder / "locked" / "secret.txt"})
            ASSERT_EQ(::chown(entry.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << entry;
        ::chmod((folder / "locked").c_str(), mode);
        g_settings.ActualPath = orv::ToQString(mine.string());
        g_settings.ActualDir.clear();
        OpenView open(mine.string());
        open.Select(folder.filename().string());
        ModalAnswers answers;
        {
            const FilesAsNobody asNobody;
            QTest::keyClick(open.view.List()->CurrentView(), Qt::Key_Delete);
        }
        ASSERT_EQ(answers.texts.size(), 3) << answers.texts.join(" | ").toStdString();
        EXPECT_EQ(answers.texts[2], QString::fromStdString("'" + folder.string() + "' could not be deleted: " +
                                                           (folder / "locked").string() + ": Permission denied."));
        EXPECT_FALSE(fs::exists(folder / "top.png"));
        EXPECT_TRUE(fs::exists(folder / "locked" / "secret.txt"));
        struct stat st {};
        ASSERT_EQ(::stat((folder / "locked").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << "the folder's mode was changed";
    }
}

// Found Items has no rename: F6 leaves the keys in its list. Properties (Alt+Enter) of a file
// removed since the search says it is gone, not "0 bytes".
TEST(FoundItemsKeys, F6DoesNothingAndPropertiesOfARemovedFileSaySo) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    const fs::path root = sandbox.dir / "found";
    fs::create_directories(root);
    for (const char* name : {"link.cur", "kept.cur"}) orvtest::WriteText(root / name, "x");
    CSearchView* view = OpenFoundItems(sandbox, {(root / "link.cur").string(), (root / "kept.cur").string()});
    ASSERT_NE(view, nullptr);
    CExplorerListCtrl& list = *view->List();
    list.SelectRow(list.FindRowByName("link.cur"), true);
    list.CurrentView()->setFocus();
    QTest::keyClick(list.CurrentView(), Qt::Key_F6);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), list.CurrentView());
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "nothing is being renamed";

    fs::remove(root / "link.cur");
    sandbox.prompts.messages.clear();
    QTest::keyClick(list.CurrentView(), Qt::Key_Return, Qt::AltModifier);
    ASSERT_EQ(sandbox.prompts.messages.size(), 1);
    EXPECT_EQ(sandbox.prompts.messages[0], QString::fromStdString("'" + (root / "link.cur").string() +
                                                                  "' is no longer there: it was moved or deleted meanwhile."));
}

// No to deleting one item for good ends the delete: the user reads that it stopped and which
// items were left, that one and those after it; the items before it are in the trash.
TEST_F(ExplorerFixture, NoToDeletingForGoodSaysTheDeleteStoppedAndWhatWasLeft) {
    TestTrash trash(files / "home");
    const std::string name = std::string(246, 'm') + ".png";
    orvtest::WriteText(files / name, "x");
    orvtest::WriteText(files / "zz.png", "x");
    OpenView open(files.path().string());
    ASSERT_TRUE(RunSteps(open.view, [&] { return Find(open.view, "zz.png") && Find(open.view, name); }));
    CExplorerListCtrl& list = *open.view.List();
    list.SelectionModel()->clearSelection();
    for (const std::string& selected : {std::string("broken.jpg"), name, std::string("zz.png")})
        list.SelectionModel()->select(list.Model()->index(list.FindRowByName(selected), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.CurrentView()->setFocus();
    open.view.OnListFocused();
    ModalAnswers answers;
    answers.noTo << QStringLiteral("The name of");
    QTest::keyClick(list.CurrentView(), Qt::Key_Delete);
    ASSERT_EQ(answers.texts.size(), 3) << answers.texts.join(" | ").toStdString();
    EXPECT_EQ(answers.texts[0], "Move the 3 selected items to the Trash?");
    EXPECT_EQ(answers.texts[2], QString::fromStdString("The delete stopped. These items were left where they are:\n" +
                                                       (files / name).string() + "\n" + (files / "zz.png").string()));
    EXPECT_FALSE(fs::exists(files / "broken.jpg"));
    EXPECT_TRUE(fs::exists(files / name));
    EXPECT_TRUE(fs::exists(files / "zz.png"));
}

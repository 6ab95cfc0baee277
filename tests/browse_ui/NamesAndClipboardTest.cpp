// Names the user types or other programs wrote, and file lists on the clipboard: a name never
// reaches into another folder, a name that is not UTF-8 keeps its bytes on every way back to the
// file system, and a pasted list names the files that went since the copy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ExplorerViewFixtures.h"
#include "common/EventWait.h"
#include "settings/AppGlobals.h"

using namespace browsetest;

namespace {

QString GoneText(const fs::path& path) {
    return QString::fromStdString("'" + path.string() + "' is no longer there: it was moved or deleted meanwhile.");
}

QString RefusedText(const std::string& name) {
    return QString::fromStdString("'" + name + "' cannot be used as a name: a name cannot hold \"/\".");
}

void SelectNames(CExplorerView& view, const std::vector<std::string>& names) {
    CExplorerListCtrl& list = *view.List();
    list.SelectionModel()->clearSelection();
    for (const std::string& name : names)
        list.SelectionModel()->select(list.Model()->index(list.FindRowByName(name), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.CurrentView()->setFocus();
    view.OnListFocused();
}

}  // namespace

// Rename Several Files with a base holding "/": said why, and every file stays where it was.
TEST_F(ExplorerFixture, RenameSeveralFilesKeepsTheFilesInTheirFolder) {
    for (const std::string base : {"../esc", "Sub/x", "   "}) {
        SCOPED_TRACE(base);
        OpenView open(files.path().string());
        SelectNames(open.view, {"arrow.cur", "wide.png", "broken.jpg"});
        ModalAnswers answers({}, {}, {}, QString::fromStdString(base));
        QTest::keyClick(open.view.List()->CurrentView(), Qt::Key_F6);
        EXPECT_EQ(answers.texts, QStringList{base.find('/') != std::string::npos ? RefusedText(base) : QStringLiteral("A name cannot be empty.")});
        for (const char* name : {"arrow.cur", "wide.png", "broken.jpg"}) EXPECT_TRUE(fs::exists(files / name)) << name;
        EXPECT_FALSE(fs::exists(files.path().parent_path() / "esc01.cur"));
        EXPECT_TRUE(fs::is_empty(files / "Sub"));
    }
}

// The rename of one file to a name holding "/" says why, and the file keeps its name.
TEST_F(ExplorerFixture, RenameToANameHoldingASlashSaysWhy) {
    OpenView open(files.path().string());
    open.Select("wide.png");
    QTest::keyClick(open.view.List()->CurrentView(), Qt::Key_F6);
    QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(edit);
    edit->selectAll();
    QTest::keyClicks(edit, "Sub/x.png");
    ModalAnswers answers;
    QTest::keyClick(edit, Qt::Key_Return);
    // The message comes once the name's commit is over.
    ASSERT_TRUE(RunSteps(open.view, [&] { return !answers.texts.isEmpty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(answers.texts, QStringList{RefusedText("Sub/x.png")});
    EXPECT_TRUE(fs::exists(files / "wide.png"));
    EXPECT_FALSE(fs::exists(files / "Sub" / "x.png"));
}

// A name other programs write (not UTF-8): Copy Pathname, Copy and Delete reach that file.
TEST_F(ExplorerFixture, NamesThatAreNotUtf8KeepTheirBytes) {
    const std::string name = "bad\xff\xfeutf.cur";
    const fs::path path = files / name;
    WriteCursorFile(path, 1);
    TestTrash trash(files / "home");
    OpenView open(files.path().string());
    ASSERT_GE(open.view.List()->FindRowByName(name), 0);
    open.Select(name);

    open.view.onCommand(33387);  // Copy Pathname
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data("text/plain").toStdString(), path.string());
    open.view.onCommand(32833);  // Copy
    std::vector<std::string> pasted;
    bool cut = true;
    ASSERT_TRUE(ReadExplorerFilesFromClipboard(pasted, cut));
    EXPECT_EQ(pasted, std::vector<std::string>{path.string()});
    ASSERT_EQ(QApplication::clipboard()->mimeData()->urls().size(), 1);
    EXPECT_EQ(orv::LocalFilePath(QApplication::clipboard()->mimeData()->urls().front()), path.string());

    ModalAnswers answers;
    QTest::keyClick(open.view.List()->CurrentView(), Qt::Key_Delete);
    EXPECT_EQ(answers.texts, QStringList{"Move the selected item to the Trash?"});
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(files / "home" / "Trash" / "files" / name));
}

// Copy offers the paths as text; a paste names the files removed since the copy, also when no
// file is left, and a folder pasted into itself is named as not copied.
TEST_F(ExplorerFixture, PastedListsNameWhatIsNoLongerThere) {
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    SelectNames(view, {"arrow.cur", "wide.png"});
    view.onCommand(32833);  // Copy
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              (files / "arrow.cur").string() + "\r\n" + (files / "wide.png").string() + "\r\n");
    fs::remove(files / "arrow.cur");
    {
        ModalAnswers answers;
        view.onCommand(33065);  // Paste into the same folder: a copy under a new name
        EXPECT_EQ(answers.texts, QStringList{GoneText(files / "arrow.cur")});
        EXPECT_TRUE(fs::exists(files / "wide (2).png"));
    }
    SelectNames(view, {"broken.jpg"});
    view.onCommand(32833);
    fs::remove(files / "broken.jpg");
    {
        CCmdUI ui(33065);
        view.onUpdateCommand(33065, ui);
        EXPECT_TRUE(ui.m_bEnabled);
        ModalAnswers answers;
        view.onCommand(33065);
        EXPECT_EQ(answers.texts, QStringList{GoneText(files / "broken.jpg")});
    }

    // A file manager's copy of the shown folder itself.
    auto* data = new QMimeData;
    data->setUrls({orv::LocalFileUrl(files.path().string())});
    QApplication::clipboard()->setMimeData(data);
    ModalAnswers answers;
    view.onCommand(33065);
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].startsWith(QString::fromStdString("These items could not be copied:\n" + files.path().string() + ": ")))
        << answers.texts[0].toStdString();
}

// In a folder that refuses changes, the tree's New Folder and Rename and the list's rename say why
// (with the system's reason) instead of only beeping or naming an unknown error.
TEST_F(ExplorerFixture, RefusedFolderChangesSayWhy) {
    fs::create_directory(files / "Sub" / "inner");
    orvtest::ReadOnlyFolder locked(files / "Sub");
    ASSERT_TRUE(locked.ok()) << std::strerror(errno);
    OpenView open(files.path().string());
    CExplorerView& view = open.view;
    const auto typeInEditor = [&](const char* text) {
        QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!edit) return false;
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        return true;
    };
    const auto startsWith = [](const QStringList& texts, const std::string& start) {
        return texts.size() == 1 && texts[0].startsWith(QString::fromStdString(start)) &&
               texts[0].size() > static_cast<qsizetype>(start.size() + 1);
    };

    ASSERT_TRUE(view.Tree()->SelectPath(orv::ToQString((files / "Sub").string())));
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "Sub").string(); }));
    view.Tree()->setFocus();
    {
        ModalAnswers answers;
        QTest::keyClick(view.Tree(), Qt::Key_Insert);
        ASSERT_TRUE(typeInEditor("made"));
        EXPECT_TRUE(startsWith(answers.texts, "The folder 'made' could not be created: ")) << answers.texts.join(" | ").toStdString();
        EXPECT_FALSE(fs::exists(files / "Sub" / "made"));
    }
    ASSERT_TRUE(view.Tree()->SelectPath(orv::ToQString((files / "Sub" / "inner").string())));
    QApplication::setActiveWindow(&view);  // the message box had it
    view.Tree()->setFocus();
    {
        ModalAnswers answers;
        QTest::keyClick(view.Tree(), Qt::Key_F6);
        ASSERT_TRUE(typeInEditor("outer"));
        EXPECT_TRUE(startsWith(answers.texts, "Unable to rename '" + (files / "Sub" / "inner").string() + "' to 'outer': "))
            << answers.texts.join(" | ").toStdString();
        EXPECT_TRUE(fs::exists(files / "Sub" / "inner"));
    }
    ASSERT_TRUE(view.Tree()->SelectPath(orv::ToQString((files / "Sub").string())));
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "Sub").string() && Find(view, "inner"); }));
    QApplication::setActiveWindow(&view);
    open.Select("inner");
    {
        QTest::keyClick(view.List()->CurrentView(), Qt::Key_F6);
        ModalAnswers answers;
        ASSERT_TRUE(typeInEditor("outer"));
        // The list's message comes once the name's commit is over.
        ASSERT_TRUE(RunSteps(view, [&] { return !answers.texts.isEmpty() && !QApplication::activeModalWidget(); }));
        EXPECT_TRUE(startsWith(answers.texts, "Unable to rename '" + (files / "Sub" / "inner").string() + "' to 'outer': "))
            << answers.texts.join(" | ").toStdString();
    }
}

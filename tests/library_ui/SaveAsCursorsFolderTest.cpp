// Save as Cursors of several cursors writes only into the folder the user chose in the folder
// chooser: a folder that does not exist is refused with the typing back in the folder field, and
// a folder typed by its name is found in the folder the chooser shows, never in the program's
// working folder. Of one cursor, its save dialog starts where every Save As starts.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <optional>

#include "LibraryUiTestSupport.h"
#include "common/SmallDisk.h"
#include "platform/FilesAsNobody.h"
#include "app/MainFrame.h"
#include "platform/ProfileStore.h"
#include "settings/AppTexts.h"

using namespace libuitest;

namespace {

constexpr int kCmdSaveAsCursors = 33136;

// The real folder chooser, as the program shows it.
struct RealFolderChooser : ScriptedLibraryPrompts {
    QString ChooseFolder(const QString& text, const QString& start) override {
        return CLibraryPrompts::ChooseFolder(text, start);
    }
};

// The real save dialog, as the program shows it.
struct RealSaveDialog : ScriptedLibraryPrompts {
    bool SaveFileName(QString& path, const QString& caption, const QString& filter, const QString& ext) override {
        return CLibraryPrompts::SaveFileName(path, caption, filter, ext);
    }
};

// The working folder of the program, set to a folder of the test for its lifetime.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& folder) : m_old(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~WorkingFolder() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

}  // namespace

TEST(SaveAsCursorsFolder, OnlyTheChosenFolderIsWritten) {
    LibrarySandbox box;
    RealFolderChooser prompts;
    SetLibraryPrompts(&prompts);
    ASSERT_TRUE(box.StartQuiet());
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    const QString shown = apptest::Q(box.dir / "shown");
    const QString working = apptest::Q(box.dir / "working");
    for (const QString& f : {shown + "/out", working + "/out"}) QDir().mkpath(f);
    WorkingFolder cwd(working);
    CFileCulView* view = box.Open(box.Library("three.cul", Named({"a", "b", "c"})));
    ASSERT_NE(view, nullptr);

    struct Case {
        const char* what;
        QString start;  // the folder last used
        QStringList typed;
        int refusals;
    };
    // The chooser opens in the last folder, or in the nearest one still there when it is gone.
    const Case cases[] = {
        {"missing, then a folder by name", shown, {"missing", "out"}, 1},
        {"last folder gone", shown + "/gone/deeper", {"out"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : {shown + "/out", working + "/out", working, shown})
            for (const QString& file : QDir(f).entryList(QDir::Files)) QFile::remove(f + "/" + file);
        box.prompts.messages.clear();
        g_settings.CurrentOpenDirectory = c.start;
        view->List().setFocus();
        QTest::keyClick(&view->List(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(view->List().GetSelectedIndices().size(), 3u);

        // The user types into whatever has the focus, and Enter; a message is answered.
        QStringList typed = c.typed;
        QString title, label, focusAfterRefusal;
        bool labelAboveFolders = false;
        QTimer poll;
        int ticks = 0;
        bool typing = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (++ticks > 200 && modal) {  // a chooser that never ends fails the test, not the run
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
                return;
            }
            if (auto* message = qobject_cast<QMessageBox*>(modal)) {  // a message of the chooser itself
                message->accept();
                return;
            }
            auto* chooser = dynamic_cast<QFileDialog*>(modal);
            if (!chooser || typed.isEmpty() || typing) return;
            // The keys go in from the event loop, as the user's do: a message they bring up is
            // answered by the next tick.
            typing = true;
            QTimer::singleShot(0, chooser, [&, chooser] {
                QApplication::setActiveWindow(chooser);
                if (title.isEmpty()) {
                    title = chooser->windowTitle();
                    auto* l = chooser->findChild<QLabel*>(QStringLiteral("purposeLabel"));
                    auto* folders = chooser->findChild<QAbstractItemView*>(QStringLiteral("listView"));
                    if (l && folders) {
                        label = l->text();
                        labelAboveFolders = l->isVisible() && l->mapTo(chooser, QPoint(0, l->height())).y() <=
                                                                  folders->mapTo(chooser, QPoint(0, 0)).y();
                    }
                    if (auto* edit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setFocus();
                } else if (focusAfterRefusal.isEmpty()) {
                    QWidget* focus = QApplication::focusWidget();
                    focusAfterRefusal = focus ? focus->objectName() : QStringLiteral("<none>");
                }
                if (QWidget* focus = QApplication::focusWidget()) {
                    if (auto* edit = qobject_cast<QLineEdit*>(focus)) edit->selectAll();
                    QTest::keyClicks(focus, typed.takeFirst());
                    QTest::keyClick(focus, Qt::Key_Return);
                }
                typing = false;
            });
        });
        poll.start(20);
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAsCursors));
        poll.stop();

        EXPECT_EQ(title, QStringLiteral("Browse for Folder")) << "a short title";
        EXPECT_EQ(label, AppText(55252)) << "the chooser says what the folder is for";
        EXPECT_TRUE(labelAboveFolders) << "above its folders";
        EXPECT_EQ(box.prompts.messages.size(), c.refusals) << "a missing folder is refused";
        if (c.refusals) EXPECT_EQ(focusAfterRefusal, QStringLiteral("fileNameEdit"));
        EXPECT_EQ(QDir(shown + "/out").entryList(QDir::Files, QDir::Name), (QStringList{"a.cur", "b.cur", "c.cur"}));
        EXPECT_TRUE(QDir(working).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(working + "/out").entryList(QDir::Files).isEmpty()) << "nothing beside the working folder";
        EXPECT_TRUE(QDir(shown).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(g_settings.CurrentOpenDirectory, shown + "/out");
    }
    SetLibraryPrompts(&box.libPrompts);
}

// Save as Cursors of one cursor starts where every Save As starts: in the last folder, or with
// "Remember folder during Save As" in the remembered one; it proposes the cursor's name.
TEST(SaveAsCursorsFolder, OneCursorStartsWhereEverySaveAsStarts) {
    for (const bool remember : {false, true}) {
        SCOPED_TRACE(remember ? "remembered folder" : "last folder");
        LibrarySandbox box;
        RealSaveDialog prompts;
        SetLibraryPrompts(&prompts);
        const QString last = apptest::Q(box.dir / "last"), remembered = apptest::Q(box.dir / "remembered");
        for (const QString& f : {last, remembered, apptest::Q(box.dir / "own")}) QDir().mkpath(f);
        {
            CProfileStore store(box.AppIni());
            store.WriteProfileInt("prefs", "UseGlobalSaveDir", remember ? 1 : 0);
            store.WriteProfileString("folders", "CurrentSaveDirectory", remembered);
            store.WriteProfileString("folders", "CurrentOpenDirectory", last);
        }
        ASSERT_TRUE(box.StartQuiet());
        box.Frame().show();
        CFileCulView* view = box.Open(box.Library("own/lib.cul", Named({"arrow"})));
        ASSERT_NE(view, nullptr);
        view->List().setFocus();
        QTest::keyClick(&view->List(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(view->List().GetSelectedIndices().size(), 1u);
        QString folder, proposed;
        apptest::AnswerSaveDialog(QStringLiteral("arrow.cur"), 0, nullptr, &folder, &proposed);
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAsCursors));
        EXPECT_EQ(folder, remember ? remembered : last);
        EXPECT_EQ(proposed, QStringLiteral("arrow.cur"));
        EXPECT_TRUE(QFileInfo::exists((remember ? remembered : last) + "/arrow.cur"));
        SetLibraryPrompts(&box.libPrompts);
    }
}


// Save as Cursors into a folder that refuses every write (a full disk, a folder the user may not
// write): what was written stays, and the refusal is said once, with the cursors left unwritten,
// instead of one box per cursor.
TEST(SaveAsCursorsFolder, AFolderThatRefusesEveryWriteSaysItOnce) {
    LibrarySandbox box;
    SetLibraryPrompts(&box.libPrompts);
    ASSERT_TRUE(box.StartQuiet());
    const std::filesystem::path full = box.dir / "full";
    testdisk::SmallDisk disk(full, 16);
    ASSERT_TRUE(disk.mounted) << "needs root for its small disk";
    const std::filesystem::path closed = box.dir / "closed";
    std::filesystem::create_directory(closed);
    ASSERT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
    std::vector<std::unique_ptr<CIconGroup>> groups;
    for (int i = 1; i <= 13; ++i) groups.push_back(StaticGroup(QStringLiteral("P%1").arg(100 + i).toStdString(), i, 64));
    CFileCulView* view = box.Open(box.Library("thirteen.cul", groups));
    ASSERT_NE(view, nullptr);

    struct Case {
        const char* what;
        std::filesystem::path folder;
        const char* cause;
        bool asNobody;
    } const cases[] = {
        {"full disk", full, "No space left on device.", false},
        {"folder the user may not write", closed, "Permission denied.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.prompts.messages.clear();
        box.libPrompts.folder = apptest::Q(c.folder);
        view->List().setFocus();
        QTest::keyClick(&view->List(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(view->List().GetSelectedIndices().size(), 13u);
        {
            std::optional<FilesAsNobody> nobody;
            if (c.asNobody) nobody.emplace();
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdSaveAsCursors));
        }
        const QStringList written = QDir(apptest::Q(c.folder)).entryList(QDir::Files);
        EXPECT_LT(written.size(), 13);
        ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join("|").toStdString();
        const QString& message = box.prompts.messages.front();
        EXPECT_TRUE(message.contains("\n\n" + QString::fromLatin1(c.cause))) << message.toStdString();
        // Every cursor is either in the folder or named as not saved.
        for (int i = 1; i <= 13; ++i) {
            const QString file = QStringLiteral("P%1.cur").arg(100 + i);
            EXPECT_NE(written.contains(file), message.contains(file)) << file.toStdString();
        }
    }
    ASSERT_EQ(::chmod(closed.c_str(), 0755), 0);
}

// Cursor names longer than a file system takes (255 "é", 510 bytes of UTF-8): Save as Cursors
// writes every cursor, its name cut at a character to the length the installer's files take.
TEST(SaveAsCursorsFolder, NamesTooLongForAFileAreShortened) {
    LibrarySandbox box;
    SetLibraryPrompts(&box.libPrompts);
    ASSERT_TRUE(box.StartQuiet());
    std::vector<std::unique_ptr<CIconGroup>> groups;
    groups.push_back(StaticGroup(orv::ToStdString(QString(255, QChar(0xe9))), 1));
    groups.push_back(StaticGroup(orv::ToStdString(QString(255, QChar(0xe9))), 2));
    CFileCulView* view = box.Open(box.Library("long.cul", groups));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->List().GetGroup(0)->m_strName.size(), 510u);
    const QString out = apptest::Q(box.dir / "out");
    QDir().mkpath(out);
    box.libPrompts.folder = out;
    box.prompts.messages.clear();
    view->List().setFocus();
    QTest::keyClick(&view->List(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdSaveAsCursors));
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
    QStringList written = QDir(out).entryList(QDir::Files);
    written.sort();
    const QString cut(100, QChar(0xe9));  // 200 bytes of UTF-8
    EXPECT_EQ(written, (QStringList{cut + " (2).cur", cut + ".cur"}));
}

// Export as Cursor Library into a folder that refuses the file: the words of an export, naming
// the new library and the cause, not those of saving changes in a library.
TEST(SaveAsCursorsFolder, ExportThatCannotBeWrittenSaysItIsAnExport) {
    LibrarySandbox box;
    SetLibraryPrompts(&box.libPrompts);
    ASSERT_TRUE(box.StartQuiet());
    const std::filesystem::path closed = box.dir / "closed";
    std::filesystem::create_directory(closed);
    ASSERT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
    // The temporary folder is the user's own, as it is at a desktop: the write fails at the target.
    const std::filesystem::path temporary = box.dir / "tmp";
    if (std::filesystem::is_directory(temporary)) ASSERT_EQ(::chmod(temporary.c_str(), 01777), 0);
    CFileCulView* view = box.Open(box.Library("two.cul", Named({"a", "b"})));
    ASSERT_NE(view, nullptr);
    const QString target = apptest::Q(closed / "grp.cul");
    box.libPrompts.saveNames = {target};
    box.prompts.messages.clear();
    view->List().setFocus();
    QTest::keyClick(&view->List(), Qt::Key_A, Qt::ControlModifier);
    {
        const FilesAsNobody nobody;
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32886));  // Export as Cursor Library or DLL...
    }
    ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join('|').toStdString();
    const QString& said = box.prompts.messages.front();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Unable to export the selected cursors to the library \"%1\".").arg(target)))
        << said.toStdString();
    EXPECT_TRUE(said.contains("Permission denied")) << said.toStdString();
    EXPECT_FALSE(said.contains("save changes")) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    ASSERT_EQ(::chmod(closed.c_str(), 0755), 0);
}

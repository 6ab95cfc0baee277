// The librarian's commands that write beside its items, each made to fail as the disk makes them
// fail (a folder that takes no change, a full volume, a file replaced by a folder), driven as the
// user drives them: the words the user sees name what failed and why, and nothing is shown as kept
// that was not written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/CommandRouter.h"
#include "common/SmallDisk.h"
#include "common/TestSupport.h"
#include "librarian/ItemListFixture.h"
#include "librarian/core/DesktopIni.h"
#include "platform/QtConvert.h"
#include "ui/WinStyles.h"

namespace {

// What a folder that takes no change says: the read-only bind of a test run as root, the missing
// write right of an ordinary user.
QString NoChangeWords() { return ::geteuid() == 0 ? "Read-only file system" : "Permission denied"; }

// Fills the small disk mounted at `folder` up to its last byte.
void Fill(const QString& folder) {
    QFile filler(folder + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(64 * 1024, 'x');
    while (filler.write(block) > 0 && filler.flush()) {
    }
}

struct LibrarianFailures : libtest::ItemListFixture {
    // Texts of an item written as Item Properties would.
    void GiveTexts(const char* name, const std::string& author) {
        CExplorerElement e;
        SetElementPath(e, orv::ToStdString(folder + '/' + name));
        e.m_strAuthor = author;
        ASSERT_TRUE(e.WriteInfoFile());
    }
    static CExplorerElement TextsOf(const QString& path) {
        CExplorerElement e;
        SetElementPath(e, orv::ToStdString(path));
        e.ReadInfoFile();
        return e;
    }
    static std::string AuthorOf(const QString& path) { return TextsOf(path).m_strAuthor; }
    static std::string DescriptionOf(const QString& path) { return TextsOf(path).m_strDescription; }
    // F6 on the selected items, the base typed into "Rename Several Files", OK.
    void RenameSeveral(const QString& base) {
        onDialog = [base](CVtDialog& d) {
            auto* name = qobject_cast<QLineEdit*>(d.GetDlgItem(5304));
            ASSERT_TRUE(name) << d.windowTitle().toStdString();
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, base);
            QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        };
        Type(Qt::Key_F6);
        onDialog = {};
    }
    // Alt+Enter on the selected items, a description typed on the Description page, OK.
    void TypeDescription(const QString& text) {
        QTimer::singleShot(0, [text] {
            auto* sheet = qobject_cast<CItemPropertySheet*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            sheet->SetActivePage(sheet->GetPageCount() - 1);
            QWidget* description = sheet->m_pageCommentaire.GetDlgItem(5167);
            ASSERT_TRUE(description);
            description->setFocus();
            QTest::keyClicks(description, text);
            QTest::mouseClick(sheet->GetDlgItem(IDOK), Qt::LeftButton);
        });
        QTest::keyClick(Items(), Qt::Key_Return, Qt::AltModifier);
    }
    // Change Icon from the tree's right-click menu on `item`; the icon file typed, OK (for Deleted
    // Items the empty-trash icon is chosen first).
    void ChangeIcon(QTreeWidgetItem* item, const QString& iconFile) {
        onDialog = [iconFile](CVtDialog& d) {
            if (d.GetTemplateId() == 1247) {
                QTest::mouseClick(static_cast<QAbstractButton*>(d.GetDlgItem(5320)), Qt::LeftButton);
                return;
            }
            ASSERT_EQ(d.GetTemplateId(), 1246);
            auto* file = qobject_cast<QLineEdit*>(d.GetDlgItem(5267));
            ASSERT_TRUE(file);
            file->setFocus();
            file->selectAll();
            QTest::keyClicks(file, iconFile);
            QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        };
        CLibTreeCtrl* tree = bar->Tree();
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        bool triggered = false;
        libtest::PollWhile([&] { libtest::RightClick(tree->viewport(), at); },
                           [&] {
                               auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                               if (!menu) return false;
                               for (QAction* a : menu->actions())
                                   if (a->property(CCommandRouter::kCommandIdProperty).toInt() == 32819) {
                                       menu->close();
                                       a->trigger();
                                       triggered = true;
                                   }
                               return true;
                           });
        onDialog = {};
        ASSERT_TRUE(triggered);
    }
    QTreeWidgetItem* Node(const QString& path) {
        bar->Tree()->SelectPath(path, false);
        return bar->Tree()->SelectedItem();
    }
};

}  // namespace

// Each command, each failure: what the user is told (all of `said`), and what is on disk after.
TEST_F(LibrarianFailures, EachFailureSaysWhatAndWhy) {
    const QString icon = g_strLibrarianRoot + "icons.ico";
    ASSERT_TRUE(libtest::WriteCursorFile(icon));
    std::unique_ptr<testdisk::SmallDisk> disk;
    std::unique_ptr<orvtest::ReadOnlyFolder> locked;
    // The shown folder's desktop.ini with an icon and an info tip; its inode, mode and text as
    // stat and cat see them.
    const auto Ini = [&] { return orv::QStringToPath(folder + "/desktop.ini"); };
    const auto GiveRecord = [&] {
        orvtest::WriteText(Ini(), "[.ShellClassInfo]\r\nIconFile=" + orv::ToStdString(icon) + "\r\nIconIndex=0\r\nInfoTip=mine\r\n");
    };
    const auto RecordNow = [&] {
        std::string seen;
        orvtest::RunCommand("stat -c '%i %a' '" + Ini().string() + "' && cat '" + Ini().string() + "'", &seen);
        return seen;
    };
    std::string record;
    int held = -1;
    const struct Case {
        const char* command;
        const char* failure;
        std::function<void()> make;  // the folder shown and the failure made
        std::function<void()> run;   // the command as the user gives it
        std::function<QStringList()> said;
        std::function<void()> after;  // what must be on disk
    } cases[] = {
        {"Rename Several", "folder that takes no change",
         [&] {
             ShowFolder("RenameLocked", {"a.cur", "b.cur"});
             locked = std::make_unique<orvtest::ReadOnlyFolder>(orv::QStringToPath(folder));
         },
         [&] {
             Select({"a.cur", "b.cur"});
             RenameSeveral("Pic");
         },
         [] { return QStringList{"Unable to rename to 'Pic01.cur': " + NoChangeWords()}; },
         [&] { EXPECT_EQ(Files("*.cur"), (QStringList{"a.cur", "b.cur"})); }},
        {"Item Properties, one item", "full volume",
         [&] {
             ShowFolder("PropsFull", {"a.cur"});
             disk = std::make_unique<testdisk::SmallDisk>(orv::QStringToPath(folder + "/Disk"), 200);
             ASSERT_TRUE(disk->mounted);
             ASSERT_TRUE(libtest::WriteCursorFile(folder + "/Disk/a.cur"));
             Fill(folder + "/Disk");
             folder += "/Disk";
             Show(folder);
             ASSERT_GE(bar->FileList()->FindRowByName("a.cur"), 0);
         },
         [&] {
             Select({"a.cur"});
             TypeDescription("pointers");
         },
         [] { return QStringList{"a.cur (No space left on device)", "were not kept"}; },
         [&] {
             EXPECT_FALSE(QFileInfo::exists(folder + "/a_cur.ii"));
             const CExplorerElement* shown = bar->FileList()->Model()->Element(bar->FileList()->FindRowByName("a.cur"));
             ASSERT_TRUE(shown);
             EXPECT_EQ(shown->m_strDescription, "");
         }},
        {"Item Properties, two items", "folder that takes no change",
         [&] {
             ShowFolder("PropsLocked", {"a.cur", "b.cur"});
             locked = std::make_unique<orvtest::ReadOnlyFolder>(orv::QStringToPath(folder));
         },
         [&] {
             Select({"a.cur", "b.cur"});
             TypeDescription("pointers");
         },
         [] {
             return QStringList{"a.cur (" + NoChangeWords() + ")", "b.cur (" + NoChangeWords() + ")", "were not kept"};
         },
         [&] {
             for (const char* name : {"a.cur", "b.cur"}) EXPECT_EQ(DescriptionOf(folder + '/' + name), "") << name;
         }},
        {"Item Properties, one item", "read-only texts file",
         [&] {
             ShowFolder("PropsReadOnly", {"a.cur"});
             GiveTexts("a.cur", "Ann");
             ASSERT_TRUE(QFile::setPermissions(folder + "/a_cur.ii", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
         },
         [&] {
             Select({"a.cur"});
             TypeDescription("pointers");
         },
         [] { return QStringList{"a.cur (Permission denied)", "were not kept"}; },
         [&] {
             EXPECT_EQ(DescriptionOf(folder + "/a.cur"), "");
             EXPECT_EQ(AuthorOf(folder + "/a.cur"), "Ann");
             EXPECT_EQ(QFileInfo(folder + "/a_cur.ii").permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                       QFile::Permissions());
         }},
        {"Item Properties, one item", "texts file replaced by a folder",
         [&] {
             ShowFolder("PropsFolder", {"a.cur"});
             QFile::remove(folder + "/a_cur.ii");
             ASSERT_TRUE(QDir().mkpath(folder + "/a_cur.ii"));
         },
         [&] {
             Select({"a.cur"});
             TypeDescription("pointers");
         },
         // Said as the sheet opens, and not again at its OK.
         [] { return QStringList{"a.cur (a_cur.ii: Is a directory)", "could not be read", "left as they are"}; },
         [&] { EXPECT_TRUE(QFileInfo(folder + "/a_cur.ii").isDir()); }},
        {"Change Icon", "desktop.ini replaced by a folder",
         [&] {
             ShowFolder("IconFolder", {});
             ASSERT_TRUE(QDir().mkpath(folder + "/desktop.ini"));
         },
         [&] { ChangeIcon(Node(folder), icon); },
         [] { return QStringList{"The icon of the folder", "IconFolder", "(it is a folder, not a file)"}; },
         [&] { EXPECT_TRUE(QFileInfo(folder + "/desktop.ini").isDir()); }},
        {"Change Icon", "full volume",
         [&] {
             ShowFolder("IconFull", {});
             disk = std::make_unique<testdisk::SmallDisk>(orv::QStringToPath(folder), 200);
             ASSERT_TRUE(disk->mounted);
             Fill(folder);
             box.Frame().onCommand(32993);
         },
         [&] { ChangeIcon(Node(folder), icon); },
         [] { return QStringList{"The icon of the folder", "IconFull", "No space left on device"}; },
         [&] { EXPECT_FALSE(QFileInfo::exists(folder + "/desktop.ini")); }},
        {"Change Icon", "desktop.ini made read-only",
         [&] {
             ShowFolder("IconReadOnly", {});
             GiveRecord();
             std::filesystem::permissions(Ini(), std::filesystem::perms(0444));
             record = RecordNow();
         },
         [&] { ChangeIcon(Node(folder), icon); },
         [] { return QStringList{"The icon of the folder", "IconReadOnly", "(it is read-only: it was not written over)"}; },
         [&] { EXPECT_EQ(RecordNow(), record); }},
        {"Change Icon", "desktop.ini held by another instance",
         [&] {
             ShowFolder("IconHeld", {});
             GiveRecord();
             record = RecordNow();
             held = ::open((Ini().parent_path() / ".desktop.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
             ASSERT_EQ(::flock(held, LOCK_EX), 0);
         },
         [&] { ChangeIcon(Node(folder), icon); },
         [] { return QStringList{"The icon of the folder", "IconHeld", "(another instance of the program held it for"}; },
         [&] {
             ::close(held);
             EXPECT_EQ(RecordNow(), record);
         }},
        {"Change Icon of Deleted Items", "folder that takes no change",
         [&] {
             ShowFolder("Any", {});
             folder = bar->Tree()->TrashFolderPath();
             QFile::remove(folder + "/desktop.ini");
             locked = std::make_unique<orvtest::ReadOnlyFolder>(orv::QStringToPath(folder));
         },
         [&] { ChangeIcon(bar->Tree()->TrashItem(), icon); },
         [] { return QStringList{"The icon of the folder", "Deleted Items", NoChangeWords()}; },
         [&] { EXPECT_FALSE(QFileInfo::exists(folder + "/desktop.ini")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + ", " + c.failure);
        c.make();
        if (locked) ASSERT_TRUE(locked->ok());
        box.prompts.messages.clear();
        c.run();
        const QString told = Told();
        for (const QString& words : c.said()) EXPECT_TRUE(told.contains(words)) << told.toStdString() << "\nlacks: " << words.toStdString();
        EXPECT_EQ(box.prompts.messages.size(), 1) << told.toStdString();
        c.after();
        locked.reset();
        disk.reset();
    }
}

// Rename Several Files of two items with texts, beside a texts file another program left without
// its item under the first new name: that name is not free; each item keeps its own texts under
// its new name, and nothing is left behind.
TEST_F(LibrarianFailures, RenameSeveralTakesEachItemsTextsAlong) {
    ShowFolder("Series", {"a.cur", "b.cur"});
    GiveTexts("a.cur", "Ann");
    GiveTexts("b.cur", "Bob");
    {
        CExplorerElement stray;
        SetElementPath(stray, orv::ToStdString(folder + "/Pic01.cur"));
        stray.m_strAuthor = "STALEpic";
        ASSERT_TRUE(stray.WriteInfoFile());
    }
    Select({"a.cur", "b.cur"});
    RenameSeveral("Pic");
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << Told().toStdString();
    EXPECT_EQ(Files("*.cur"), (QStringList{"Pic02.cur", "Pic03.cur"}));
    EXPECT_EQ(Files("*.ii"), (QStringList{"Pic01_cur.ii", "Pic02_cur.ii", "Pic03_cur.ii"}));
    EXPECT_EQ(AuthorOf(folder + "/Pic02.cur"), "Ann");
    EXPECT_EQ(AuthorOf(folder + "/Pic03.cur"), "Bob");
    EXPECT_EQ(AuthorOf(folder + "/Pic01.cur"), "STALEpic");
}

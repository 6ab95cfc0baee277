/*
 * Checks a recent files list from the first entry to what the settings keep: its order and size,
 * which names count as one file, the menu it fills and the entries it drops. Files go in through
 * the manager, are read back from the list that AddList returned, and reach the settings at
 * WriteAll. Each test builds its own Mru.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSettings>

#include "AppTestSupport.h"
#include "bars/MruFileManager.h"

namespace {

struct Mru {
    // Members are built in this order and each needs the one above: the path, the store on it, the
    // manager on the store, then its list.
    apptest::SettingsSandbox box;
    CProfileStore store{box.AppIni()};
    CMruFileManager manager{&store};
    CMruFileList* list = manager.AddList(33900, "Vantrel Recent Files", "File%d", [](const QString&) { return true; },
                                         20, false, 0);
};

}  // namespace

TEST(RecentFilesTest, OrderSizeAndExactNames) {
    Mru m;
    for (int k = 1; k <= 21; ++k) m.manager.AddFile(QStringLiteral("/f/%1.cur").arg(k));
    ASSERT_EQ(m.list->Entries().size(), 20);
    EXPECT_EQ(m.list->Entries().front(), "/f/21.cur");
    EXPECT_FALSE(m.list->Entries().contains("/f/1.cur")) << "the first opened dropped off";
    // Still listed (2 to 21 remain), so it moves to the front instead of being added twice.
    m.manager.AddFile("/f/5.cur");
    EXPECT_EQ(m.list->Entries().front(), "/f/5.cur");
    EXPECT_EQ(m.list->Entries().count("/f/5.cur"), 1);
    m.manager.AddFile("/f/5.CUR");  // another file here
    EXPECT_EQ(m.list->Entries().count("/f/5.cur"), 1);
    EXPECT_EQ(m.list->Entries().front(), "/f/5.CUR");
    m.manager.AddFile("/f/./sub/../x.cur");
    EXPECT_EQ(m.list->Entries().front(), "/f/x.cur") << "made full";
}

TEST(RecentFilesTest, MenuAndProfile) {
    Mru m;
    QMenu menu;
    QObject owner;  // the actions are shared: the menu does not own them
    std::map<int, QAction*> actions;
    auto actionFor = [&](int id) {
        QAction*& a = actions[id];
        // The reference is to the map's own slot, so a later UpdateMenu gets the same action for
        // that id.
        if (!a) a = new QAction(&owner);
        return a;
    };
    m.list->UpdateMenu(&menu, actionFor, "(None)");
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), "(None)");
    EXPECT_FALSE(menu.actions()[0]->isEnabled());

    m.manager.AddFile("/f/Tom & Jerry.cur");
    m.manager.AddFile("/a/very/long/folder/name/that/goes/on/arrow.cur");
    m.manager.WriteAll();
    m.list->UpdateMenu(&menu, actionFor, "(None)");
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), "&1 /a/very/long/.../arrow.cur");
    EXPECT_EQ(menu.actions()[1]->text(), "&2 /f/Tom && Jerry.cur");
    EXPECT_LE(AbbreviatePath("/a/very/long/folder/name/that/goes/on/arrow.cur", 30).size(), 30);

    // An entry that cannot be opened leaves the list; the others move up.
    m.manager.SetOpener([](const QString&) { return false; });
    // 33900 is the first entry, arrow.cur, added last. The result is true although the opener
    // failed: it tells that the id belongs to the list.
    EXPECT_TRUE(m.manager.OnOpenRecentFile(33900));
    EXPECT_EQ(m.list->Entries(), QStringList{"/f/Tom & Jerry.cur"});
    EXPECT_FALSE(m.manager.OnOpenRecentFile(34000)) << "not an id of the list";

    // The earlier WriteAll had two entries, so File2 must now be removed, not just left unwritten.
    m.manager.WriteAll();
    QSettings file(m.box.AppIni(), QSettings::IniFormat);
    EXPECT_EQ(file.value("Vantrel Recent Files/File1").toString(), "/f/Tom & Jerry.cur");
    // The entry that left the list and the unused slots write nothing.
    file.beginGroup("Vantrel Recent Files");
    EXPECT_EQ(file.childKeys(), QStringList{"File1"});
    file.endGroup();

    CMruFileManager again(&m.store);
    CMruFileList* read = again.AddList(33900, "Vantrel Recent Files", "File%d", [](const QString&) { return true; }, 20,
                                       false, 0);
    EXPECT_EQ(read->Entries(), QStringList{"/f/Tom & Jerry.cur"});
}

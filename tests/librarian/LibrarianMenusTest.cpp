// The librarian's right-click menus opened as a user opens them, and every command of the bar
// reachable from a menu, a toolbar button or a key.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QContextMenuEvent>
#include <QAbstractButton>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <set>

#include "app/AppPrompts.h"
#include "app/FrameRouting.h"
#include "bars/MenuResource.h"
#include "bars/PopupMenus.h"
#include "cursor/AniFile.h"
#include "cursor/CursorFixtures.h"
#include "desktop/ExternalEditors.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "librarian/ChangeIconDialogs.h"
#include "library/BlankDll.h"
#include "library/ResourceUpdate.h"
#include "librarian/core/DesktopIni.h"
#include "settings/AppSettings.h"
#include "librarian/LibrarianTestSupport.h"
#include "platform/CommandRouter.h"
#include "platform/FilesAsNobody.h"
#include "platform/ResourceStoreQt.h"
#include "ui/MessageBox.h"
#include "ui/ToolBarEx.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

struct MenuItem {
    int id;
    bool enabled;
};

// Opens a pop-up with `open` and reads its items (separators left out) once it shows; `use`
// may trigger one of them before it closes. Empty when no pop-up opened.
std::vector<MenuItem> ReadPopup(const std::function<void()>& open, const std::function<void(QMenu&)>& use = {}) {
    // A pop-up shown: on a busy machine the activation of a window, left over from dialogs that
    // have gone, can close it before it is read; it is then opened again, as the user would.
    struct Shown : QObject {
        bool menu = false;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && qobject_cast<QMenu*>(watched)) menu = true;
            return false;
        }
    } shown;
    qApp->installEventFilter(&shown);
    std::vector<MenuItem> items;
    bool read = false;
    for (int attempt = 0; attempt < 5 && !read; ++attempt) {
        shown.menu = false;
        libtest::PollWhile(open, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return false;
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    items.push_back({a->property(CCommandRouter::kCommandIdProperty).toInt(), a->isEnabled()});
            if (use) use(*menu);
            menu->close();
            return read = true;
        });
        if (!shown.menu) break;
    }
    qApp->removeEventFilter(&shown);
    return items;
}

std::vector<int> Ids(const std::vector<MenuItem>& items) {
    std::vector<int> ids;
    for (const MenuItem& item : items) ids.push_back(item.id);
    return ids;
}

bool Enabled(const std::vector<MenuItem>& items, int id) {
    for (const MenuItem& item : items)
        if (item.id == id) return item.enabled;
    return false;
}

void Trigger(QMenu& menu, int id) {
    for (QAction* a : menu.actions())
        if (a->property(CCommandRouter::kCommandIdProperty).toInt() == id) return a->trigger();
}

using libtest::RightClick;

// The program with its librarian beside the documents, showing the folder "Mine" of its root.
struct LibrarianMenus : ::testing::Test {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = nullptr;
    QString folder;

    void SetUp() override {
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 500, 580));
        ASSERT_TRUE(bar);
        folder = g_strLibrarianRoot + "Mine";
        ASSERT_TRUE(QDir().mkpath(folder + "/Sub"));
        ASSERT_TRUE(libuitest::WriteLibrary(folder + "/set.cul", libuitest::Named({"x"})));
        ASSERT_TRUE(libtest::WriteCursorFile(folder + "/a.cur"));
        box.Frame().onCommand(32993);
        Show(folder);
    }
    void TearDown() override {
        box.Stop();
        RegisterLibrarianBar({});
    }
    void Show(const QString& path) {
        if (path == g_strLibrarianRoot + "Deleted Items") bar->Tree()->setCurrentItem(bar->Tree()->TrashItem());
        else bar->Tree()->SelectPath(path, false);
        bar->m_reload.RequestNow();
        bar->IdleStep();
        QCoreApplication::processEvents();
    }
    // a.cur deleted through the list's menu, then Deleted Items shown with it as its one item. Its
    // folder then holds the deleted file and its record (its desktop.ini is not an item).
    void DeleteIntoTrashAndShow() {
        ListMenu("a.cur", [](QMenu& menu) { Trigger(menu, 32842); });
        ASSERT_FALSE(QFileInfo::exists(folder + "/a.cur"));
        Show(g_strLibrarianRoot + "Deleted Items");
        ASSERT_EQ(bar->FileList()->Model()->rowCount(), 1);
    }
    std::vector<MenuItem> TreeMenu(QTreeWidgetItem* item, const std::function<void(QMenu&)>& use = {}) {
        CLibTreeCtrl* tree = bar->Tree();
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        return ReadPopup([&] { RightClick(tree->viewport(), at); }, use);
    }
    std::vector<MenuItem> ListMenu(const char* name, const std::function<void(QMenu&)>& use = {}) {
        QAbstractItemView* view = bar->FileList()->CurrentView();
        int row = bar->FileList()->FindRowByName(name);
        if (row < 0 && bar->FileList()->Model()->rowCount() > 0) row = 0;  // Deleted Items' own names
        const QPoint at = row >= 0 ? view->visualRect(bar->FileList()->Model()->index(row, 0)).center() : QPoint(2, 2);
        return ReadPopup([&] { RightClick(view->viewport(), at); }, use);
    }
};

// A DLL with `count` icons, each one 32 x 32 PNG image of its own pattern.
bool WriteIconModule(const QString& path, int count) {
    const std::vector<uint8_t> blank = orv::MakeBlankDll();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(blank.data()), qint64(blank.size())) != qint64(blank.size()))
        return false;
    file.close();
    ResourceUpdateHandle update = CallBeginUpdateResource(orv::QStringToPath(path), true);
    if (!update) return false;
    for (int i = 1; i <= count; ++i) {
        const std::vector<uint8_t> png = cursortest::EncodePng(32, 32, cursortest::PatternRgba(32, 32, uint32_t(i)));
        const uint32_t size = uint32_t(png.size());
        const uint8_t group[] = {0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 1, 0, 32, 0, uint8_t(size), uint8_t(size >> 8),
                                 uint8_t(size >> 16), uint8_t(size >> 24), uint8_t(i), 0};
        if (!CallUpdateResource(update, orv::ResourceId(3), orv::ResourceId(i), 0, png.data(), size) ||
            !CallUpdateResource(update, orv::ResourceId(14), orv::ResourceId(i), 0, group, sizeof group))
            return false;
    }
    return CallEndUpdateResource(update, false);
}

}  // namespace

// Change Icon starts on the icon the folder or the trash wears: OK without touching anything
// keeps it, for a folder (desktop.ini) and for both trash icons (settings).
TEST_F(LibrarianMenus, ChangeIconStartsOnTheCurrentIconAndOkKeepsIt) {
    const QString module = g_strLibrarianRoot + "icons.dll";
    ASSERT_TRUE(WriteIconModule(module, 16));
    ASSERT_EQ(ReadIconsOfFile(module).size(), 16u);
    ASSERT_EQ(orv::librarian::SetFolderIcon(orv::ToStdString(folder + "/Sub"), orv::ToStdString(module), 14), "");
    g_settings.EmptyTrashDirIconFileName = g_settings.FullTrashDirIconFileName = module;
    g_settings.EmptyTrashDirIconIndex = 9;
    g_settings.FullTrashDirIconIndex = 11;

    // The trash asks which icon first: the button of the case, then OK as it opened.
    int trashButton = 0;
    std::vector<int> shownRows;
    SetModalDialogHook([&](CVtDialog& d) {
        if (d.GetTemplateId() == 1247) {
            QTest::mouseClick(static_cast<QAbstractButton*>(d.GetDlgItem(trashButton)), Qt::LeftButton);
            return;
        }
        ASSERT_EQ(d.GetTemplateId(), 1246);
        auto* list = qobject_cast<QListWidget*>(d.GetDlgItem(5382));
        ASSERT_TRUE(list);
        shownRows.push_back(list->currentRow());
        QTest::mouseClick(static_cast<QAbstractButton*>(d.GetDlgItem(IDOK)), Qt::LeftButton);
    });
    Show(folder + "/Sub");
    TreeMenu(bar->Tree()->SelectedItem(), [](QMenu& menu) { Trigger(menu, 32819); });
    const orv::librarian::FolderIcon icon = orv::librarian::GetFolderIcon(orv::ToStdString(folder + "/Sub"));
    EXPECT_EQ(icon.file, orv::ToStdString(module));
    EXPECT_EQ(icon.index, 14);
    for (const int button : {5320, 5339}) {
        trashButton = button;
        TreeMenu(bar->Tree()->TrashItem(), [](QMenu& menu) { Trigger(menu, 32819); });
    }
    SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
    EXPECT_EQ(shownRows, (std::vector<int>{14, 9, 11}));
    EXPECT_EQ(g_settings.EmptyTrashDirIconIndex, 9);
    EXPECT_EQ(g_settings.FullTrashDirIconIndex, 11);
    EXPECT_EQ(g_settings.EmptyTrashDirIconFileName, module);
}

// Change Icon lists every cursor or icon a cursor file holds: the pathname typed into the dialog
// fills the list, OK sets the folder's icon to the first and the tree shows it. A file with
// nothing to list leaves the choice at -1 and OK keeps the folder's desktop.ini as it was.
TEST_F(LibrarianMenus, ChangeIconListsTheCursorsOfCursorFiles) {
    const QString files = g_strLibrarianRoot + "Pointers/";
    ASSERT_TRUE(QDir().mkpath(files));
    ASSERT_TRUE(libtest::WriteCursorFile(files + "arrow.cur", 5));
    ASSERT_TRUE(libuitest::WriteLibrary(files + "three.cul", libuitest::Named({"one", "two", "three"})));
    const std::unique_ptr<CIconImage> frame = cursortest::MakeImage(32, 32, 32, 9);
    const CIconImage* frames[] = {frame.get(), frame.get()};
    ASSERT_TRUE(SaveAniFile(orv::QStringToPath(files + "busy.ani"), frames, "", ""));
    QFile junk(files + "broken.cur");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly) && junk.write("not a cursor") > 0);
    junk.close();

    const QString sub = folder + "/Sub";
    const QString ini = sub + "/desktop.ini";
    QString typed;
    int listed = -1;
    SetModalDialogHook([&](CVtDialog& d) {
        ASSERT_EQ(d.GetTemplateId(), 1246);
        auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(5267));
        auto* list = qobject_cast<QListWidget*>(d.GetDlgItem(5382));
        ASSERT_TRUE(edit && list);
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        listed = list->count();
        QTest::mouseClick(static_cast<QAbstractButton*>(d.GetDlgItem(IDOK)), Qt::LeftButton);
    });
    const struct {
        const char* name;
        int images;
    } cases[] = {{"arrow.cur", 1}, {"three.cul", 3}, {"busy.ani", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        typed = files + c.name;
        Show(sub);
        TreeMenu(bar->Tree()->SelectedItem(), [](QMenu& menu) { Trigger(menu, 32819); });
        EXPECT_EQ(listed, c.images);
        const orv::librarian::FolderIcon icon = orv::librarian::GetFolderIcon(orv::ToStdString(sub));
        EXPECT_EQ(icon.file, orv::ToStdString(typed));
        EXPECT_EQ(icon.index, 0);
        Show(sub);
        const QImage shown = bar->Tree()->SelectedItem()->icon(0).pixmap(32).toImage();
        const QImage cursor = IconOfFile(typed, 0).pixmap(32).toImage();
        EXPECT_FALSE(cursor.isNull());
        EXPECT_TRUE(shown == cursor) << "the tree shows the chosen cursor";
    }

    QFile before(ini);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray kept = before.readAll();
    before.close();
    for (const char* name : {"broken.cur", "missing.cur"}) {
        SCOPED_TRACE(name);
        typed = files + name;
        Show(sub);
        TreeMenu(bar->Tree()->SelectedItem(), [](QMenu& menu) { Trigger(menu, 32819); });
        EXPECT_EQ(listed, 0);
        QFile after(ini);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll().toStdString(), kept.toStdString());
    }
    SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
}

// Each of the four pop-ups, opened by a right click, holds the librarian's own commands for what
// was clicked; their entries do what they say.
TEST_F(LibrarianMenus, EachRightClickShowsTheLibrariansOwnCommands) {
    CLibTreeCtrl* tree = bar->Tree();
    // A right click on another node while a library is shown moves there before the menu opens.
    Show(folder + "/set.cul");
    ASSERT_EQ(bar->LibraryShownState(), 1);
    QTreeWidgetItem* mine = tree->SelectedItem()->parent();
    const std::vector<MenuItem> onFolder = TreeMenu(mine);
    EXPECT_EQ(Ids(onFolder), (std::vector<int>{33022, 33023, 33345, 33292, 32924, 32819, 33123, 32975, 32839, 32993}));
    EXPECT_EQ(bar->LibraryShownState(), 0);
    for (int id : {33022, 33345, 32819, 33123, 32839, 32993}) EXPECT_TRUE(Enabled(onFolder, id)) << id;
    EXPECT_FALSE(Enabled(onFolder, 33292)) << "Open Cursor Library is for libraries";

    const std::vector<MenuItem> onTrash = TreeMenu(tree->TrashItem());
    EXPECT_EQ(Ids(onTrash), (std::vector<int>{33022, 32924, 32819, 33123, 32975, 33247, 32993}));
    EXPECT_TRUE(Enabled(onTrash, 32819)) << "the trash icons";

    Show(folder);
    const std::vector<MenuItem> onItem = ListMenu("a.cur", [](QMenu& menu) {
        EXPECT_EQ(menu.defaultAction(), menu.actions().front());
        Trigger(menu, 33388);
    });
    EXPECT_EQ(Ids(onItem), (std::vector<int>{33038, 33037, 32806, 32837, 32834, 33066, 33388, 33125, 32842, 33338,
                                             33341, 33340, 33309, 33306, 33187, 32980}));
    for (int id : {33038, 32834, 32837, 33388, 33125, 32842, 33309, 33306, 32980})
        EXPECT_TRUE(Enabled(onItem, id)) << id;
    EXPECT_EQ(QApplication::clipboard()->text(), folder + "/a.cur") << "Copy Pathname";
    // Create Cursor Snapshot... of the one selected cursor file asks for the options of a static
    // cursor's snapshot.
    int asked = 0;
    SetModalDialogHook([&](CVtDialog& d) {
        asked = d.GetTemplateId();
        static_cast<QDialog&>(d).reject();
    });
    ListMenu("a.cur", [](QMenu& menu) { Trigger(menu, 33306); });
    SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
    EXPECT_EQ(asked, 1415);

    // Delete... of the folder menu sends the folder itself into Deleted Items.
    Show(folder + "/Sub");
    TreeMenu(tree->SelectedItem(), [](QMenu& menu) { Trigger(menu, 32839); });
    EXPECT_FALSE(QFileInfo::exists(folder + "/Sub"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/a.cur"));
    // Delete... of the item menu sends the item there.
    Show(folder);
    ListMenu("a.cur", [](QMenu& menu) { Trigger(menu, 32842); });
    EXPECT_FALSE(QFileInfo::exists(folder + "/a.cur"));

    Show(g_strLibrarianRoot + "Deleted Items");
    ASSERT_GT(bar->FileList()->Model()->rowCount(), 0);
    const std::vector<MenuItem> inTrash = ListMenu("a.cur");
    EXPECT_EQ(Ids(inTrash), (std::vector<int>{33114, 33248, 33247, 33187, 32980}));
    for (int id : {33114, 33248, 33247}) EXPECT_TRUE(Enabled(inTrash, id)) << id;
}

// A folder deleted through the tree's menu is an item of Deleted Items under its own name, which
// Empty Trash counts and Restore puts back with its content.
TEST_F(LibrarianMenus, ADeletedFolderIsListedInDeletedItemsAndRestoredFromThere) {
    ASSERT_TRUE(libtest::WriteCursorFile(folder + "/Sub/in.cur"));
    std::vector<int> asked;
    SetModalDialogHook([&](CVtDialog& d) {
        asked.push_back(d.GetTemplateId());
        d.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    CLibTreeCtrl* tree = bar->Tree();
    Show(folder + "/Sub");
    TreeMenu(tree->SelectedItem(), [](QMenu& menu) { Trigger(menu, 32839); });
    ASSERT_FALSE(QFileInfo::exists(folder + "/Sub"));

    Show(g_strLibrarianRoot + "Deleted Items");
    const CExplorerListModel* model = bar->FileList()->Model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Sub"));
    EXPECT_TRUE(Enabled(TreeMenu(tree->TrashItem()), 33247)) << "Empty Trash";

    // Names in Deleted Items are not edited: a click on the selected item's name starts nothing.
    bar->FileList()->SetViewMode(2);
    bar->FileList()->SelectRow(0, true);
    QAbstractItemView* items = bar->FileList()->CurrentView();
    const QRect item = items->visualRect(model->index(0, 0));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, QPoint(item.right() - 4, item.center().y()));
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    EXPECT_EQ(items->viewport()->findChild<QLineEdit*>(), nullptr);

    asked.clear();
    ListMenu("Sub", [](QMenu& menu) { Trigger(menu, 33114); });
    EXPECT_EQ(asked, std::vector<int>{1241});
    EXPECT_TRUE(QFileInfo::exists(folder + "/Sub/in.cur"));
    SetModalDialogHook({});
}

// Empty Trash from the right-click on Deleted Items: No deletes nothing and leaves Deleted Items
// selected and shown; Yes empties it, and the refresh after it, like F5, stays on Deleted Items.
TEST_F(LibrarianMenus, EmptyTrashAndRefreshStayOnDeletedItems) {
    CLibTreeCtrl* tree = bar->Tree();
    const QString trash = g_strLibrarianRoot + "Deleted Items";
    ASSERT_NO_FATAL_FAILURE(DeleteIntoTrashAndShow());
    const auto items = [&] { return QDir(trash).entryList({QStringLiteral("file*")}, QDir::Files).size(); };
    ASSERT_EQ(items(), 2);
    const auto deletedItemsShown = [&](int rows) {
        EXPECT_EQ(tree->SelectedItem(), tree->TrashItem());
        for (int i = 0; i < 6; ++i) bar->IdleStep();
        EXPECT_TRUE(bar->FileList()->m_fill.trash);
        EXPECT_EQ(bar->FileList()->Model()->rowCount(), rows);
    };
    {
        SCOPED_TRACE("F5");
        box.Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
        tree->scrollToItem(tree->TrashItem());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->TrashItem()).center());
        ASSERT_EQ(QApplication::focusWidget(), tree);
        libtest::TypeInFrame(box.Frame(), Qt::Key_F5);
        deletedItemsShown(1);
    }
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        std::vector<int> asked;
        SetModalDialogHook([&](CVtDialog& d) {
            asked.push_back(d.GetTemplateId());
            if (yes) d.OnCommand(IDOK, BN_CLICKED, nullptr);
            else static_cast<QDialog&>(d).reject();
        });
        TreeMenu(tree->TrashItem(), [](QMenu& menu) { Trigger(menu, 33247); });
        EXPECT_EQ(asked, std::vector<int>{1238});
        EXPECT_EQ(items(), yes ? 0 : 2);
        deletedItemsShown(yes ? 0 : 1);
    }
    SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
}

// Empty Trash that cannot delete (Deleted Items read-only, for an ordinary user): Yes says that
// nothing could be deleted and why, and the deleted item and its record stay, listed.
TEST_F(LibrarianMenus, EmptyTrashThatCannotDeleteSaysWhy) {
    CLibTreeCtrl* tree = bar->Tree();
    const QString trash = g_strLibrarianRoot + "Deleted Items";
    ASSERT_NO_FATAL_FAILURE(DeleteIntoTrashAndShow());
    const auto items = [&] { return QDir(trash).entryList({QStringLiteral("file*")}, QDir::Files).size(); };
    ASSERT_EQ(items(), 2);
    // The trash's own icon settings, as Change Icon writes them: no item, never listed as one.
    {
        QFile ini(trash + "/desktop.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[.ShellClassInfo]\r\nIconResource=x.ico,0\r\n");
    }
    // The user may go down to Deleted Items, and change nothing in it.
    for (QString f = trash; f.startsWith(apptest::Q(box.dir.path())); f = QFileInfo(f).path())
        ASSERT_EQ(::chmod(f.toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(::chmod(trash.toLocal8Bit().constData(), 0555), 0);
    QStringList messages;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        messages << text;
        return IDOK;
    });
    std::vector<int> asked;
    SetModalDialogHook([&](CVtDialog& d) {
        asked.push_back(d.GetTemplateId());
        d.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    {
        FilesAsNobody nobody;
        TreeMenu(tree->TrashItem(), [](QMenu& menu) { Trigger(menu, 33247); });
    }
    SetMessageBoxHook({});
    SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
    ::chmod(trash.toLocal8Bit().constData(), 0755);
    EXPECT_EQ(asked, std::vector<int>{1238});
    ASSERT_EQ(messages.size(), 1);
    // Nothing was selected, and nothing could go: said so, with the item by its own name.
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("The items in \"Deleted Items\" could not be deleted.")))
        << messages.front().toStdString();
    EXPECT_FALSE(messages.front().contains(QStringLiteral("selected"))) << messages.front().toStdString();
    EXPECT_TRUE(messages.front().endsWith(QStringLiteral("\na.cur: Permission denied"))) << messages.front().toStdString();
    EXPECT_FALSE(messages.front().contains(QStringLiteral("desktop.ini"))) << messages.front().toStdString();
    EXPECT_EQ(items(), 2);
    for (int i = 0; i < 6; ++i) bar->IdleStep();
    EXPECT_EQ(tree->SelectedItem(), tree->TrashItem());
    EXPECT_EQ(bar->FileList()->Model()->rowCount(), 1);
}

// Every command the bar handles is in one of its menus, on one of its buttons or behind one of its
// keys, but for the few listed here with the reason.
TEST(LibrarianReach, EveryCommandOfTheBarIsInAMenuAButtonOrAKey) {
    const std::map<int, const char*> leftOut = {
        {32812, "Back: the main toolbar's Back button and the mouse's back button, routed to the bar while it has the focus"},
        {32926, "Forward: the main toolbar's Forward button and the mouse's forward button, as Back"},
    };
    std::set<int> reachable;
    const std::function<void(const std::vector<MenuEntry>&)> collect = [&](const std::vector<MenuEntry>& entries) {
        for (const MenuEntry& e : entries) {
            if (e.IsPopup()) collect(e.children);
            else if (!e.separator) reachable.insert(e.id);
        }
    };
    orv::InstallProgramResources();  // as the program does at its start
    libtest::BarSandbox box;
    libtest::RecordingBar& bar = box.Open();
    // The main menu's Librarian menu and the bar's own pop-ups (its drop-downs and the cursor list's).
    collect(LoadMenuResource(1));
    for (int popup : {11, 13, 14, 15, 16, 23, 26, 27}) {
        const std::vector<MenuEntry> entries = LoadPopupEntries(popup);
        ASSERT_FALSE(entries.empty()) << "pop-up " << popup;
        collect(entries);
    }
    box.Library("Cursors/set.cul", {"x"});
    const auto buttons = [&] {
        for (QToolBar* toolbar : bar.findChildren<QToolBar*>())
            for (QAction* a : toolbar->actions())
                if (!a->isSeparator()) reachable.insert(a->property(CCommandRouter::kCommandIdProperty).toInt());
    };
    box.Show("Cursors");
    buttons();
    // The keys of both panes, as the bar's key table has them.
    bar.record = true;
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
    } const keys[] = {{Qt::Key_Insert, {}},         {Qt::Key_Insert, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier},
                      {Qt::Key_Delete, {}},         {Qt::Key_Delete, Qt::ShiftModifier},   {Qt::Key_A, Qt::ControlModifier},
                      {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier},  {Qt::Key_X, Qt::ControlModifier},
                      {Qt::Key_E, Qt::ControlModifier}, {Qt::Key_O, Qt::ControlModifier},  {Qt::Key_W, Qt::ControlModifier},
                      {Qt::Key_Asterisk, Qt::KeypadModifier}, {Qt::Key_Plus, Qt::KeypadModifier},
                      {Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier}, {Qt::Key_Minus, Qt::KeypadModifier},
                      {Qt::Key_Minus, Qt::KeypadModifier | Qt::ControlModifier}, {Qt::Key_F6, {}},
                      {Qt::Key_F11, Qt::ControlModifier}, {Qt::Key_Return, Qt::ControlModifier},
                      {Qt::Key_Return, Qt::AltModifier}, {Qt::Key_Escape, {}}};
    for (QWidget* pane : {static_cast<QWidget*>(bar.Tree()), static_cast<QWidget*>(bar.FileList()->CurrentView())})
        for (const Key& k : keys) QTest::keyClick(pane, static_cast<Qt::Key>(k.key), k.modifiers);
    reachable.insert(bar.commands.begin(), bar.commands.end());
    bar.record = false;
    box.Show("Cursors/set.cul");
    ASSERT_EQ(bar.LibraryShownState(), 1);
    buttons();

    for (int id = 32768; id < 65536; ++id) {
        if (!bar.hasCommandHandler(id)) continue;
        if (id >= 50550 && id <= 50599) continue;  // Open Item With: the frame lists the editors found
        EXPECT_TRUE(reachable.count(id) || leftOut.count(id)) << id << " is handled but out of the user's reach";
    }
    for (const auto& [id, reason] : leftOut) EXPECT_TRUE(bar.hasCommandHandler(id)) << id << ": " << reason;
}

// The toolbar buttons of the bar tell what they do, in folder mode and in library mode.
TEST_F(LibrarianMenus, ToolbarTipsAreTexts) {
    const auto check = [&] {
        for (QToolBar* toolbar : bar->findChildren<QToolBar*>())
            for (QAction* a : toolbar->actions()) {
                if (a->isSeparator()) continue;
                const QString tip = a->toolTip();
                EXPECT_FALSE(tip.isEmpty() || tip.startsWith('#')) << a->property(CCommandRouter::kCommandIdProperty).toInt();
            }
    };
    check();
    Show(folder + "/set.cul");
    ASSERT_EQ(bar->LibraryShownState(), 1);
    check();
}

// With no document open, Ctrl+O typed in the librarian asks for the files to open as File >
// Open does; Librarian > Open Item With on a hidden librarian shows it first.
TEST_F(LibrarianMenus, OpenKeysAndOpenItemWithFromTheMainWindow) {
    struct OpenAsked : apptest::ScriptedPrompts {
        QStringList titles;
        QStringList OpenDocuments(const QString& title, const QString&, const QString&, int&) override {
            titles << title;
            return {};
        }
    } prompts;
    SetPrompts(&prompts);
    QApplication::setActiveWindow(&box.Frame());
    bar->FileList()->CurrentView()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    SetPrompts(&box.prompts);
    EXPECT_EQ(prompts.titles.size(), 1);

    const QStringList names = g_astrEditorNames;
    g_astrEditorNames = {QStringLiteral("Painter")};
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdViewLibrarian));
    ASSERT_FALSE(box.Frame().IsLibrarianVisible());
    EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 50550));
    EXPECT_TRUE(box.Frame().IsLibrarianVisible());
    g_astrEditorNames = names;
}

// Librarian > Open Item With names the external editors and starts the one named; Ctrl+Enter
// starts the first; with none the menu says "(empty)" and Ctrl+Enter starts nothing. A desktop
// application that opens pictures is no editor of these lists.
TEST_F(LibrarianMenus, OpenItemWithStartsTheEditorItNames) {
    apptest::RecordedEditors editors;
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString picture = folder + "/red.png";
    ASSERT_TRUE(red.save(picture, "PNG"));
    Show(folder);
    QApplication::setActiveWindow(&box.Frame());
    QAbstractItemView* view = bar->FileList()->CurrentView();
    const int row = bar->FileList()->FindRowByName("red.png");
    ASSERT_GE(row, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(bar->FileList()->Model()->index(row, 0)).center());
    view->setFocus();

    using Item = std::pair<QString, bool>;
    EXPECT_EQ(apptest::MenuItemState(box.Frame(), 50550), Item(QStringLiteral("The GIMP...\tCtrl+Enter"), true));
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 50550));
    EXPECT_EQ(editors.gimp.Next(), QStringList{picture});
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(editors.gimp.Next(), QStringList{picture});

    editors.List(false);
    EXPECT_EQ(apptest::MenuItemState(box.Frame(), 50550), Item(QStringLiteral("(empty)"), false));
    EXPECT_TRUE(editors.NothingStartsWithoutEditors([&] { QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier); }, picture));
}

// The librarian's Rename (F6) and Open Item Full Screen (F11) belong to its tree and list: pressed
// in a document window that has no use for them, they act on nothing of the librarian's.
TEST_F(LibrarianMenus, ItsKeysPressedInADocumentWindowLeaveTheLibrarianAlone) {
    CDocument* cursor = box.app->OpenDocumentFile(folder + "/a.cur");
    ASSERT_NE(cursor, nullptr);
    QWidget* canvas = cursor->GetFirstView();
    // The user's last clicks in the librarian: the tree's folder, then a file of the list.
    bar->Tree()->setFocus();
    const int row = bar->FileList()->FindRowByName("a.cur");
    ASSERT_GE(row, 0);
    QAbstractItemView* list = bar->FileList()->CurrentView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(bar->FileList()->Model()->index(row, 0)).center());
    QApplication::setActiveWindow(&box.Frame());
    QWidget* clicked = canvas->childAt(canvas->rect().center());
    if (!clicked) clicked = canvas;
    QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->mapFrom(canvas, canvas->rect().center()));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    ASSERT_FALSE(bar->isAncestorOf(QApplication::focusWidget())) << "the focus stayed in the librarian";
    for (const auto& [key, id] : {std::pair{Qt::Key_F11, 33037}, std::pair{Qt::Key_F6, 33125}}) {
        SCOPED_TRACE(id);
        const int documents = box.OpenCount();
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
        for (QWidget* librarian : {static_cast<QWidget*>(bar->Tree()), static_cast<QWidget*>(list)})
            for (QLineEdit* edit : librarian->findChildren<QLineEdit*>()) EXPECT_FALSE(edit->isVisible()) << "a rename began";
        EXPECT_EQ(box.Frame().FullScreenViewer(), nullptr);
        EXPECT_EQ(box.OpenCount(), documents) << "the librarian's file opened";
    }
}

// With a cursor window active and then a click in the librarian's tree, the Edit menu acts on the
// librarian alone: Select All selects the librarian's files, not the cursor's pixels, and the
// cursor's own commands (Undo, Erase, Copy Alpha Channel as Mask) are grey until the user is back
// in the cursor.
struct LibrarianMenusBesideACursor : LibrarianMenus {
    void SetUp() override {
        RegisterCursorEditorKinds();  // before the start, as the program registers them
        LibrarianMenus::SetUp();
    }
};

TEST_F(LibrarianMenusBesideACursor, EditActsOnTheLibrarianWhenTheFocusIsThere) {
    CDocument* cursor = box.app->OpenDocumentFile(folder + "/a.cur");
    ASSERT_NE(cursor, nullptr);
    auto* view = dynamic_cast<CCursorView*>(cursor->GetFirstView());
    ASSERT_NE(view, nullptr);
    QApplication::setActiveWindow(&box.Frame());
    CLibTreeCtrl* tree = bar->Tree();
    QTreeWidgetItem* mine = tree->currentItem();
    ASSERT_NE(mine, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(mine).center());
    ASSERT_EQ(QApplication::focusWidget(), tree);

    for (int id : {57643, 57632, 33364})
        EXPECT_FALSE(apptest::MenuItemState(box.Frame(), id).second) << id << " acts on the cursor behind the librarian";
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57642));
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->GetCurrentObject()->m_bSelectionActive) << "Select All selected the cursor";
    const int row = bar->FileList()->FindRowByName("a.cur");
    ASSERT_GE(row, 0);
    EXPECT_TRUE(bar->FileList()->CurrentView()->selectionModel()->isRowSelected(row, {})) << "the librarian's files";

    // Back in the cursor, Edit is the cursor's again.
    QWidget* canvas = view->childAt(view->rect().center());
    if (!canvas) canvas = view;
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->mapFrom(view, view->rect().center()));
    ASSERT_FALSE(bar->isAncestorOf(QApplication::focusWidget()));
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57642));
    EXPECT_TRUE(view->GetCurrentObject()->m_bSelectionActive);
    EXPECT_TRUE(apptest::MenuItemState(box.Frame(), 57632).second);
}

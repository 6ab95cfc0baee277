// The main window with each kind of window active in turn: the frame's keys, pressed as a user
// presses them, reach their commands (or the window's own keys take them); each window's menu
// bar holds the main menu; every menu opens and closes again, by click and by its underlined
// letter; the menus show what each window's own resource gives; and switching windows leaves the
// File Browser's and the search results' View commands as they were.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenu>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "LibraryUiTestSupport.h"
#include "app/DocTemplates.h"
#include "app/FrameKeys.h"
#include "app/MainFrame.h"
#include "app/VantrelMDI.h"
#include "app/MenuWalkSupport.h"
#include "bars/MenuBar.h"
#include "bars/MenuResource.h"
#include "browse/FileSearch.h"
#include "browse/ui/BatchCommands.h"
#include "browse/ui/ExplorerView.h"
#include "editor/CursorEditorKinds.h"
#include "platform/CmdTarget.h"
#include "platform/CmdUI.h"
#include "platform/DocManager.h"
#include "platform/QtConvert.h"
#include "tools/ui/ColorBar.h"
#include "ui/WinStyles.h"

using namespace libuitest;

namespace {

enum Kind { kNone, kStatic, kAnimated, kLibrary, kProgram, kImage, kProject, kFileBrowser, kSearch };
const char* const kKindNames[] = {"no document", "static cursor", "animated cursor", "library", "program file",
                                  "image", "image project", "File Browser", "search results"};

class FrameKeysAndMenus : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCursorEditorKinds();
        ASSERT_TRUE(box.StartQuiet());
    }
    // Opens one window of each kind (the last one opened is active).
    void OpenAll() {
        docs[kStatic] = box.app->OpenDocumentFile(box.CursorFile("keys.cur"));
        docs[kAnimated] = box.app->OpenDocumentFile(box.CursorFile("keys.ani"));
        docs[kLibrary] = box.app->OpenDocumentFile(box.Library("keys.cul", Named({"a", "b"})));
        const QString dll = apptest::Q(box.dir / "keys.dll");
        const auto groups = Named({"c"});
        ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(dll), orv::GroupPointers(groups)).ok());
        docs[kProgram] = box.app->OpenDocumentFile(dll);
        docs[kImage] = box.app->OpenDocumentFile(Picture("keys.png"));
        SetModalDialogHook([](CVtDialog& dlg) { dlg.OnCommand(IDOK, BN_CLICKED, nullptr); });
        ASSERT_TRUE(box.Frame().RouteCommand(33346));
        SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
        docs[kProject] = box.DocsAt(kTplImageProject).back();
        ASSERT_TRUE(box.Frame().RouteCommand(32908));
        docs[kFileBrowser] = box.DocsAt(kTplExplorer).back();
        CSearchState state;
        ComputerSearchCriteria criteria;
        criteria.folder = box.dir.path().string();
        RunComputerSearch(criteria, state);
        g_astrFoundFiles = state.TakeFound();
        docs[kSearch] = box.app->OpenComputerSearchResults();
        QCoreApplication::processEvents();
        for (int k = kStatic; k <= kSearch; ++k) ASSERT_NE(docs[k], nullptr) << kKindNames[k];
    }
    void TearDown() override { Spy(false); }

    QString Picture(const std::string& name) {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(qRgba(10, 20, 30, 255));
        const QString path = apptest::Q(box.dir / name);
        picture.save(path);
        return path;
    }
    // Makes the window of a kind the active one; no document: before OpenAll.
    void Activate(Kind kind) {
        if (kind == kNone) {
            box.Frame().setFocus();
            return;
        }
        box.Frame().activateWindow();
        if (!docs[kind]) {
            const bool spying = m_bSpying;
            Spy(false);
            OpenAll();
            Spy(spying);
        }
        apptest::MenuWalker::Activate(docs[kind]);
        QCoreApplication::processEvents();
    }
    void Spy(bool on) {
        m_bSpying = on;
        apptest::SpyOnRoute(box.Frame(), *box.app, on ? &spy : nullptr);
    }
    // The command a key press reaches, 0 for none: the key goes where the keyboard focus is in
    // the main window, as a typed key does.
    int Press(const char* key) {
        spy.seen.clear();
        const QKeyCombination k = QKeySequence(QString::fromLatin1(key))[0];
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != &box.Frame()) focus = &box.Frame();
        QTest::keyClick(focus, k.key(), k.keyboardModifiers());
        QCoreApplication::processEvents();
        return spy.seen.empty() ? 0 : spy.seen.front();
    }
    static void Ids(const QList<QAction*>& actions, std::set<int>& ids) {
        for (QAction* a : actions) {
            if (a->menu()) Ids(a->menu()->actions(), ids);
            else if (const int id = a->property("commandId").toInt()) ids.insert(id);
        }
    }

    LibrarySandbox box;
    apptest::CommandSpy spy;
    CDocument* docs[kSearch + 1] = {};
    bool m_bSpying = false;
};

bool Drawing(Kind k) { return k == kStatic || k == kAnimated || k == kImage || k == kProject; }
bool Browsing(Kind k) { return k == kFileBrowser || k == kSearch; }

}  // namespace

TEST_F(FrameKeysAndMenus, EveryFrameKeyReachesItsCommandInEveryWindow) {
    // Key, command, and the windows whose own keys give it to another command (0: the key
    // stays the window's own and reaches no command of the frame).
    struct Row {
        const char* key;
        int id;
        std::function<int(Kind)> in = {};
    };
    const Row rows[] = {
        {"Alt+F3", 59393},       {"Alt+F12", 33249},       {"Alt+F11", 33252},      {"Alt+F10", 33255},
        {"Ctrl+Shift+V", 32896}, {"Ctrl+F4", 32822},       {"Ctrl+F7", 33032},      {"Ctrl+F8", 33033},
        {"F7", 33251},           {"Ctrl+Shift+K", 32892},  {"Ctrl+G", 32922},       {"Ctrl+H", 32923},
        {"F2", 33046},
        // The image project's Edit menu has the view's own Cut, Copy and Paste.
        {"Ctrl+X", 32838, [](Kind k) { return k == kProject ? 57635 : 32838; }},
        {"Ctrl+C", 32835, [](Kind k) { return k == kProject ? 57634 : 32835; }},
        {"Ctrl+V", 33067, [](Kind k) { return k == kProject ? 57637 : 33067; }},
        {"F5", 33116},           {"Ctrl+F12", 33126},      {"Ctrl+F6", 33026},      {"Ctrl+F9", 33250},
        {"Alt+F1", 32938},       {"F1", 57667},            {"Ctrl+O", 57601},       {"Ctrl+N", 57600},
        // Ctrl+W closes the window, unless the window's keys make it New Swatch or Preview.
        {"Ctrl+W", 32822, [](Kind k) { return Drawing(k) ? 33019 : Browsing(k) ? 33096 : 32822; }},
        {"Ctrl+R", 32832, [](Kind k) { return Drawing(k) ? 32832 : 0; }},
        {"Alt+Left", 32813, [](Kind k) { return k == kFileBrowser ? 32813 : 0; }},
        {"Alt+Right", 32927, [](Kind k) { return k == kFileBrowser ? 32927 : 0; }},
    };
    Spy(true);
    for (int k = kNone; k <= kSearch; ++k) {
        const Kind kind = static_cast<Kind>(k);
        Activate(kind);
        for (const Row& row : rows) {
            const int expected = row.in ? row.in(kind) : row.id;
            EXPECT_EQ(Press(row.key), expected) << row.key << " in the " << kKindNames[k] << " window";
        }
    }
}

TEST_F(FrameKeysAndMenus, EveryWindowsMenuBarHoldsTheMainMenu) {
    std::map<int, QString> main;  // id, text without '&'
    std::vector<MenuEntry> entries = LoadMenuResource(1);
    std::vector<std::pair<QString, int>> keys = MenuShortcuts(entries);
    std::function<void(const std::vector<MenuEntry>&)> collect = [&](const std::vector<MenuEntry>& list) {
        for (const MenuEntry& e : list) {
            if (e.IsPopup()) collect(e.children);
            else if (!e.separator && e.id != 33900) main.emplace(e.id, QString(e.text).remove('&'));
        }
    };
    collect(entries);
    std::function<void(const QList<QAction*>&, std::set<QString>&)> texts = [&](const QList<QAction*>& actions,
                                                                              std::set<QString>& out) {
        for (QAction* a : actions) {
            if (a->menu()) texts(a->menu()->actions(), out);
            else out.insert(a->text().section('\t', 0, 0).remove('&'));
        }
    };
    for (int k = kNone; k <= kSearch; ++k) {
        Activate(static_cast<Kind>(k));
        std::set<int> shown;
        Ids(box.Frame().MenuBar()->actions(), shown);
        // A window whose menu has its own command of the same name shows that one instead.
        std::set<QString> shownTexts;
        texts(box.Frame().MenuBar()->actions(), shownTexts);
        for (const auto& [id, text] : main)
            EXPECT_TRUE(shown.count(id) || shownTexts.count(text)) << id << " missing in the " << kKindNames[k] << " window";
    }
    // The image window's Image menu has the two cursors from the selection as well.
    Activate(kImage);
    QMenu* image = nullptr;
    for (QAction* top : box.Frame().MenuBar()->actions())
        if (top->text() == QStringLiteral("&Image")) image = top->menu();
    ASSERT_NE(image, nullptr);
    std::set<int> inImage;
    Ids(image->actions(), inImage);
    EXPECT_TRUE(inImage.count(32862) && inImage.count(33325));
}

TEST_F(FrameKeysAndMenus, NoKeyIsBoundTwiceInOneWindowsMenus) {
    for (const int menu : {1, 102, 103, 104, 106, 110, 111, 112, 113, 115}) {
        std::map<QString, int> bound;
        for (const auto& [text, id] : MenuShortcuts(LoadMenuResource(menu))) {
            const QString key = QKeySequence(text).toString();
            const auto [it, added] = bound.emplace(key, id);
            EXPECT_TRUE(added || it->second == id) << "menu " << menu << ": " << key.toStdString() << " on " << it->second
                                                   << " and " << id;
        }
    }
}

TEST_F(FrameKeysAndMenus, EveryMenuOpensTwiceInEveryWindow) {
    CMenuBar* bar = box.Frame().MenuBar();
    for (int k = kNone; k <= kSearch; ++k) {
        Activate(static_cast<Kind>(k));
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < bar->ButtonCount(); ++i) {
                bar->TrackPopup(i);
                QCoreApplication::processEvents();
                QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr) << kKindNames[k] << " menu " << i;
                for (QMenu* sub : menu->findChildren<QMenu*>()) {
                    sub->popup(menu->geometry().topRight());
                    QCoreApplication::processEvents();
                    sub->hide();
                }
                menu->hide();
                QCoreApplication::processEvents();
            }
        }
    }
}

TEST_F(FrameKeysAndMenus, ViewCommandsStayAsTheyWereAfterAnotherWindow) {
    const std::vector<int> view = {33264, 33268, 33266, 33262, 32807, 33199, 33197, 33201, 33195,
                                   33205, 33203, 33180, 33186, 32805};
    for (const Kind kind : {kFileBrowser, kSearch}) {
        Activate(kind);
        box.Frame().Router().updateActions();
        std::map<int, std::pair<bool, bool>> before;
        for (const int id : view)
            if (QAction* a = apptest::MenuAction(box.Frame(), id)) before[id] = {a->isEnabled(), a->isChecked()};
        ASSERT_FALSE(before.empty()) << kKindNames[kind];
        // A picture opened from here, the idle pass run over it, and the window closed by its key.
        box.app->OpenDocumentFile(Picture("between.png"));
        QCoreApplication::processEvents();
        box.Frame().Router().updateActions();
        QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
        apptest::FlushDeletes();
        QCoreApplication::processEvents();
        Activate(kind);
        box.Frame().Router().updateActions();
        for (const auto& [id, state] : before) {
            QAction* a = apptest::MenuAction(box.Frame(), id);
            ASSERT_NE(a, nullptr) << id;
            EXPECT_TRUE(a->isEnabled()) << kKindNames[kind] << " " << id;
            EXPECT_EQ(a->isEnabled(), state.first) << kKindNames[kind] << " " << id;
            EXPECT_EQ(a->isChecked(), state.second) << kKindNames[kind] << " " << id;
        }
    }
}

// A window's own keys come before the menu bar's mnemonics, so none of them may be Alt and a
// letter the menu bar shows in that window.
TEST_F(FrameKeysAndMenus, NoWindowKeyIsATopLevelMnemonicOfThatWindow) {
    CMenuBar* bar = box.Frame().MenuBar();
    for (int k = kNone; k <= kSearch; ++k) {
        Activate(static_cast<Kind>(k));
        std::vector<QKeyCombination> keys;
        for (const CFrameKeys::Binding& b : box.Frame().findChild<CFrameKeys*>()->Bindings()) keys.push_back(b.key);
        if (k != kNone) {
            QWidget* window = docs[k]->GetFirstView()->GetParentFrame();
            for (QShortcut* s : window->findChildren<QShortcut*>())
                for (const QKeySequence& seq : s->keys()) keys.push_back(seq[0]);
            for (QAction* a : window->findChildren<QAction*>())
                for (const QKeySequence& seq : a->shortcuts()) keys.push_back(seq[0]);
        }
        for (const QKeyCombination key : keys) {
            const int code = key.key();
            const bool letter = (code >= Qt::Key_A && code <= Qt::Key_Z) || (code >= Qt::Key_0 && code <= Qt::Key_9);
            if (!letter || (key.keyboardModifiers() & ~Qt::ShiftModifier) != Qt::AltModifier) continue;
            EXPECT_LT(bar->MapAccelerator(QChar(code)), 0)
                << QKeySequence(key).toString().toStdString() << " in the " << kKindNames[k] << " window";
        }
    }
}

// Alt+A in a File Browser window archives the selected icons; Favorites opens with its own key.
TEST_F(FrameKeysAndMenus, AltAArchivesInTheFileBrowserAndFavoritesKeepsAKey) {
    const QString folder = apptest::Q(box.dir / "icons");
    QDir().mkpath(folder);
    orvtest::WriteAll(box.dir / "icons" / "one.ico",
                         cursortest::BuildCurIco(1, {{cursortest::EncodePng(16, 16, cursortest::PatternRgba(16, 16)), 1, 16, 16, 32, 0}}));
    CDocument* doc = box.app->OpenDocumentFile(folder);
    ASSERT_NE(doc, nullptr);
    apptest::MenuWalker::Activate(doc);
    auto* view = dynamic_cast<CExplorerView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    // The view's idle steps (the heartbeat's, stopped in these tests) fill its list.
    for (int i = 0; i < 200 && view->List()->FindRowByName("one.ico") < 0; ++i) {
        view->IdleStep();
        QTest::qWait(20);
    }
    const int row = view->List()->FindRowByName("one.ico");
    ASSERT_GE(row, 0);
    view->List()->CurrentView()->setFocus();
    view->List()->SelectRow(row, true);
    view->OnListFocused();
    view->CountSelection();
    const QString archive = apptest::Q(box.dir / "icons.sit");
    SetBatchArchiveChooser([&](const QString&) { return archive; });
    Press("Alt+A");
    SetBatchArchiveChooser({});
    EXPECT_TRUE(QFile::exists(archive));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    Press("Alt+T");
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().value(0)->property("commandId").toInt(), 32892);
    menu->hide();
    QCoreApplication::processEvents();
}

// In every window a drop-down opened from the keyboard has its first item selected, and Left
// and Right move to the neighbouring drop-downs (wrapping).
TEST_F(FrameKeysAndMenus, KeyboardDropDownsSelectTheirFirstItemAndMoveWithLeftAndRight) {
    CMenuBar* bar = box.Frame().MenuBar();
    const auto open = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    for (int k = kNone; k <= kSearch; ++k) {
        Activate(static_cast<Kind>(k));
        QApplication::setActiveWindow(&box.Frame());
        std::vector<QMenu*> menus;
        for (QAction* a : bar->actions())
            if (a->menu() && a->isVisible() && !a->text().isEmpty()) menus.push_back(a->menu());
        Press("Alt+F");
        QMenu* file = open();
        ASSERT_NE(file, nullptr) << kKindNames[k];
        EXPECT_EQ(file, menus.front()) << kKindNames[k];
        EXPECT_EQ(file->activeAction(), file->actions().value(0)) << kKindNames[k];
        // File's first item opens a sub-menu, so Left first: to Help, then Right back to File.
        QTest::keyClick(file, Qt::Key_Left);
        QCoreApplication::processEvents();
        ASSERT_NE(open(), nullptr) << kKindNames[k];
        EXPECT_EQ(open(), menus.back()) << kKindNames[k];
        QTest::keyClick(open(), Qt::Key_Right);
        QCoreApplication::processEvents();
        EXPECT_EQ(open(), file) << kKindNames[k];
        while (QMenu* menu = open()) {
            menu->hide();
            QCoreApplication::processEvents();
        }
    }
}

// The menus show the keys that reach their commands: the library's Remove Cursors and Rename,
// the browsing windows' new library from the selection, and with no document Edit's Create
// Snapshot, which Ctrl+Shift+P reaches.
TEST_F(FrameKeysAndMenus, MenusShowTheKeysTheirCommandsTake) {
    struct Row {
        Kind kind;
        int id;
        const char* key;
        int reached;  // the command the key reaches (0: the window's list takes it itself)
    } const rows[] = {
        {kNone, 33307, "Ctrl+Shift+P", 33307},        {kLibrary, 33374, "Del", 0},
        {kLibrary, 33124, "F6", 0},                   {kFileBrowser, 33308, "Ctrl+Shift+L", 33308},
        {kSearch, 33308, "Ctrl+Shift+L", 33308},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << kKindNames[row.kind] << " " << row.key);
        Spy(false);
        Activate(row.kind);
        QAction* shown = apptest::MenuAction(box.Frame(), row.id);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->shortcut(), QKeySequence(QString::fromLatin1(row.key)));
        if (!row.reached) continue;
        Spy(true);
        EXPECT_EQ(Press(row.key), row.reached);
    }
    Spy(false);
    // No document: the librarian's own item leaves the key to Edit's.
    Activate(kNone);
    QAction* librarian = apptest::MenuAction(box.Frame(), 33306);
    ASSERT_NE(librarian, nullptr);
    EXPECT_TRUE(librarian->shortcut().isEmpty());
}

namespace {

using apptest::ShownText;

QString DrawnKey(const QAction* a) { return apptest::DrawnKey(a).toString(); }

QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

void CloseMenus() {
    while (QMenu* menu = OpenMenu()) {
        menu->hide();
        QCoreApplication::processEvents();
    }
}

// A key typed into the open drop-down.
void TypeInMenu(Qt::Key key) {
    if (QMenu* menu = OpenMenu()) QTest::keyClick(menu, key);
    QCoreApplication::processEvents();
}

// The entry of a resource level that an item of a menu as built shows, null for one the main
// menu brought in.
const MenuEntry* OwnEntry(const std::vector<MenuEntry>* level, const QAction* a) {
    if (!level) return nullptr;
    for (const MenuEntry& e : *level) {
        if (e.separator) continue;
        if (a->menu() ? e.IsPopup() && ShownText(e.text) == ShownText(a->menu()->title())
                      : !e.IsPopup() && e.id == a->property("commandId").toInt())
            return &e;
    }
    return nullptr;
}

// Every two items of one menu that share an underlined letter are both the window's own, or both
// the main menu's: the merge never makes a clash.
void ExpectNoMergedClash(const QList<QAction*>& items, const std::vector<MenuEntry>* own, const std::string& where) {
    std::map<QChar, std::vector<QAction*>> byLetter;
    for (QAction* a : items) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QString text = a->menu() ? a->menu()->title() : a->text();
        if (const QChar c = MenuMnemonic(text); !c.isNull()) byLetter[c].push_back(a);
        if (a->menu()) {
            const MenuEntry* e = OwnEntry(own, a);
            ExpectNoMergedClash(a->menu()->actions(), e ? &e->children : nullptr, where + " > " + ShownText(text).toStdString());
        }
    }
    for (const auto& [letter, shared] : byLetter)
        for (QAction* a : shared)
            for (QAction* b : shared)
                if (a != b && (OwnEntry(own, a) != nullptr) != (OwnEntry(own, b) != nullptr))
                    ADD_FAILURE() << where << ": '" << QString(letter).toStdString() << "' on \""
                                  << ShownText(a->menu() ? a->menu()->title() : a->text()).toStdString() << "\" and \""
                                  << ShownText(b->menu() ? b->menu()->title() : b->text()).toStdString() << '"';
}

QMenu* BarMenu(CMenuBar* bar, const QString& title) {
    for (QAction* a : bar->actions())
        if (a->menu() && ShownText(a->text()) == title) return a->menu();
    return nullptr;
}

// What a menu shows, in order: "-" for separators, a sub-menu's title, an item's command id.
QStringList Shown(const QMenu* menu) {
    QStringList shown;
    for (const QAction* a : menu->actions()) {
        if (!a->isVisible()) continue;
        if (a->isSeparator()) shown << QStringLiteral("-");
        else if (a->menu()) shown << ShownText(a->menu()->title()) + QLatin1Char('>');
        else shown << QString::number(a->property("commandId").toInt());
    }
    return shown;
}

}  // namespace

// Each menu of the bar opens with Alt and its underlined letter in every window, and an entry the
// main menu brings into a window's menus never takes a letter the window's own entries use there.
TEST_F(FrameKeysAndMenus, EachMenuOpensByItsLetterAndTheMergeMakesNoClash) {
    CMenuBar* bar = box.Frame().MenuBar();
    for (int k = kNone; k <= kSearch; ++k) {
        Activate(static_cast<Kind>(k));
        QApplication::setActiveWindow(&box.Frame());
        const int resource = k == kNone ? 1 : docs[k]->GetDocTemplate()->GetResourceId();
        const std::vector<MenuEntry> own = LoadMenuResource(resource);
        ExpectNoMergedClash(bar->actions(), &own, kKindNames[k]);
        for (QAction* title : bar->actions()) {
            if (!title->menu()) continue;
            const QChar letter = MenuMnemonic(title->text());
            ASSERT_FALSE(letter.isNull()) << kKindNames[k] << ": " << ShownText(title->text()).toStdString();
            const QString key = QStringLiteral("Alt+") + letter;
            Press(key.toLatin1().constData());
            EXPECT_EQ(OpenMenu(), title->menu()) << kKindNames[k] << ": " << key.toStdString();
            CloseMenus();
        }
    }
}

// Letters typed in an open drop-down reach the item they underline: Alt+F then N opens New in the
// image window, and in its Image menu S chooses Selection Mode, not the S drawn for Resize.
TEST_F(FrameKeysAndMenus, LettersInAnOpenMenuReachTheItemTheyUnderline) {
    Activate(kImage);
    QApplication::setActiveWindow(&box.Frame());
    Press("Alt+F");
    ASSERT_NE(OpenMenu(), nullptr);
    TypeInMenu(Qt::Key_N);
    ASSERT_NE(OpenMenu(), nullptr);
    EXPECT_EQ(ShownText(OpenMenu()->title()), QStringLiteral("New"));
    CloseMenus();

    Spy(true);
    Press("Alt+I");
    ASSERT_NE(OpenMenu(), nullptr);
    spy.seen.clear();
    TypeInMenu(Qt::Key_S);
    EXPECT_EQ(spy.seen, std::vector<int>{32868});
    CloseMenus();
}

// The image window's Image and View menus draw the view's keys after the items, and they stay
// the view's: typed with the focus on the view they work, typed elsewhere in the main window they
// reach no command.
TEST_F(FrameKeysAndMenus, ImageMenuShowsTheViewsKeys) {
    Activate(kImage);
    QApplication::setActiveWindow(&box.Frame());
    const std::map<int, QString> keys = {
        {32862, "I"}, {33325, "M"}, {32868, "Z"}, {32867, "X"}, {33368, "T"}, {32863, "C"}, {32864, "S"},
        {33400, "R"}, {32967, "F"}, {32952, "B"}, {32966, "U"}, {32968, "O"},
    };
    Press("Alt+I");
    QMenu* image = OpenMenu();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ShownText(image->title()), QStringLiteral("Image"));
    std::map<int, QString> drawn;
    std::vector<QMenu*> menus{image};
    while (!menus.empty()) {
        QMenu* menu = menus.back();
        menus.pop_back();
        for (QAction* a : menu->actions()) {
            if (a->menu()) menus.push_back(a->menu());
            else if (const int id = a->property("commandId").toInt(); keys.count(id)) drawn[id] = DrawnKey(a);
        }
    }
    CloseMenus();
    EXPECT_EQ(drawn, keys);
    // View's zoom keys, drawn the same way.
    for (const auto& [id, key] : {std::pair{32971, "+"}, std::pair{32972, "-"}}) {
        QAction* zoom = apptest::MenuAction(box.Frame(), id);
        ASSERT_NE(zoom, nullptr) << id;
        EXPECT_EQ(DrawnKey(zoom), QString::fromLatin1(key)) << id;
        EXPECT_TRUE(zoom->shortcut().isEmpty()) << id;
    }

    Spy(true);
    box.Frame().setFocus();
    for (const char* key : {"S", "Z", "C", "B", "+"}) EXPECT_EQ(Press(key), 0) << key << " typed outside the view";
    Spy(false);
    QWidget* view = docs[kImage]->GetFirstView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_X);
    QCoreApplication::processEvents();
    QAction* move = apptest::MenuAction(box.Frame(), 32867);
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(move->isChecked()) << "X typed in the view: Move Mode";
}

// The File Browser has its own menu with the browsing, opening, snapshot, library, batch and
// new-project commands, which its Edit and View no longer hold (Back and Forward stay in View).
TEST_F(FrameKeysAndMenus, FileBrowserMenuHoldsTheBrowsersCommands) {
    Activate(kFileBrowser);
    QApplication::setActiveWindow(&box.Frame());
    CMenuBar* bar = box.Frame().MenuBar();
    QMenu* menu = BarMenu(bar, QStringLiteral("File Browser"));
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    const QStringList expected = {"Go To>", "-",     "33035", "33036", "Open With>", "32805", "33096", "-",
                                  "33303",  "-",     "33308", "33312", "33310",      "33335", "-",     "33337",
                                  "33342"};
    EXPECT_EQ(Shown(menu), expected);
    QMenu* goTo = nullptr;
    for (QAction* a : menu->actions())
        if (a->menu() && ShownText(a->menu()->title()) == QStringLiteral("Go To")) goTo = a->menu();
    ASSERT_NE(goTo, nullptr);
    EXPECT_EQ(Shown(goTo), (QStringList{"32813", "32927"}));
    for (const QString& title : {QStringLiteral("Edit"), QStringLiteral("View")}) {
        QMenu* other = BarMenu(bar, title);
        ASSERT_NE(other, nullptr);
        const QStringList shown = Shown(other);
        for (const QString& moved : expected)
            if (moved != QStringLiteral("-")) EXPECT_FALSE(shown.contains(moved)) << moved.toStdString() << " in " << title.toStdString();
    }
    EXPECT_TRUE(Shown(BarMenu(bar, QStringLiteral("View"))).contains(QStringLiteral("32813")));
}

// The library window: Edit keeps the clipboard group whole with Select all after it, and the
// Cursor Library menu has Customize Windows® Cursors (Edit has it too, under its own text), drawn
// with F7, which the click reaches.
TEST_F(FrameKeysAndMenus, LibraryMenusKeepTheClipboardGroupAndCustomizeCursors) {
    Activate(kLibrary);
    QApplication::setActiveWindow(&box.Frame());
    CMenuBar* bar = box.Frame().MenuBar();
    QMenu* edit = BarMenu(bar, QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    const QStringList shown = Shown(edit);
    const qsizetype cut = shown.indexOf(QStringLiteral("32838"));
    ASSERT_GE(cut, 0) << shown.join(' ').toStdString();
    EXPECT_EQ(shown.mid(cut, 3), (QStringList{"32838", "32835", "33067"})) << shown.join(' ').toStdString();
    EXPECT_GT(shown.indexOf(QStringLiteral("33149")), cut + 2) << shown.join(' ').toStdString();
    // Edit names the same command as the library window's resource has it there.
    for (QAction* a : edit->actions())
        if (a->property("commandId").toInt() == 33251) EXPECT_EQ(ShownText(a->text()), QStringLiteral("Customize Windows® Icons..."));
    EXPECT_TRUE(shown.contains(QStringLiteral("33251"))) << shown.join(' ').toStdString();

    QMenu* library = BarMenu(bar, QStringLiteral("Cursor Library"));
    ASSERT_NE(library, nullptr);
    QAction* customize = nullptr;
    for (QAction* a : library->actions())
        if (a->property("commandId").toInt() == 33251) customize = a;
    ASSERT_NE(customize, nullptr);
    EXPECT_EQ(ShownText(customize->text()), QStringLiteral("Customize Windows® Cursors..."));
    EXPECT_EQ(DrawnKey(customize), QStringLiteral("F7"));
    Spy(true);
    spy.seen.clear();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(library->menuAction()).center());
    ASSERT_EQ(OpenMenu(), library);
    QTest::mouseClick(library, Qt::LeftButton, {}, library->actionGeometry(customize).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.seen, std::vector<int>{33251});
    CloseMenus();
}

// A right click on a window's local toolbar shows Hide unticked, while View > Local Toolbar is
// ticked for the shown bar.
TEST_F(FrameKeysAndMenus, ToolbarHideIsNeverTicked) {
    for (int k = kStatic; k <= kSearch; ++k) {
        Activate(static_cast<Kind>(k));
        auto* frame = dynamic_cast<CVantrelMDI*>(docs[k]->GetFirstView()->GetParentFrame());
        ASSERT_NE(frame, nullptr) << kKindNames[k];
        QToolBar* toolBar = frame->GetToolBar();
        if (!toolBar) continue;
        toolBar->show();
        QCoreApplication::processEvents();
        std::map<int, bool> ticked;
        QTimer::singleShot(0, [&] {
            if (QMenu* menu = OpenMenu()) {
                for (QAction* a : menu->actions()) ticked[a->property("commandId").toInt()] = a->isChecked();
                menu->close();
            }
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4), toolBar->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(toolBar, &click);
        ASSERT_TRUE(ticked.count(33008)) << kKindNames[k];
        EXPECT_FALSE(ticked[33008]) << kKindNames[k];
        QAction* local = apptest::MenuAction(box.Frame(), 33259);
        ASSERT_NE(local, nullptr) << kKindNames[k];
        EXPECT_TRUE(local->isChecked()) << kKindNames[k];
    }
}

namespace {

// The key column of a menu item as drawn: what its text carries after a tab, else its shortcut.
QString KeyColumn(const QAction* a) {
    const qsizetype tab = a->text().indexOf(QLatin1Char('\t'));
    return tab >= 0 ? a->text().mid(tab + 1).trimmed() : a->shortcut().toString(QKeySequence::NativeText);
}

// An item the program fills in as the menu opens: the recent files, the Open With lists (their
// placeholder too), the list of windows.
bool FilledAtRunTime(const QAction* a) {
    if (a->property("mdiChild").toBool()) return true;
    const int id = a->property("commandId").toInt();
    return (id >= 33900 && id < 34000) || (id >= 50500 && id < 50700);
}

// Every item of the menus, sub-menus included, each menu opened first as it is when it drops down.
void ForEachDrawnItem(const QList<QAction*>& items, const std::string& where,
                      const std::function<void(QAction*, const std::string&)>& visit) {
    for (QAction* a : items) {
        if (a->isSeparator() || !a->isVisible()) continue;
        visit(a, where);
        if (QMenu* sub = a->menu()) {
            emit sub->aboutToShow();
            ForEachDrawnItem(sub->actions(), where + " > " + ShownText(sub->title()).toStdString(), visit);
        }
    }
}

// The drawn key of each item of an open pop-up and its sub-menus that draws one, by its text.
std::map<QString, QString> DrawnKeys(const QMenu* menu) {
    std::map<QString, QString> keys;
    ForEachDrawnItem(menu->actions(), "", [&](QAction* a, const std::string&) {
        if (!a->menu() && !KeyColumn(a).isEmpty()) keys[ShownText(a->text())] = KeyColumn(a);
    });
    return keys;
}

}  // namespace

// Every item of every menu of each window's menu bar underlines a letter that no other item of
// its menu underlines, so that typing it chooses that item; a letter the program's texts give
// stays. Only where a menu has more items than letters between their texts does one share.
TEST_F(FrameKeysAndMenus, EveryMenuItemUnderlinesALetterNoOtherItemOfItsMenuUses) {
    const std::map<int, QChar> given = {{33033, QLatin1Char('F')}, {33391, QLatin1Char('R')}};
    // The cursor windows' File menus: 24 items with 23 letters between them, 25 with 24 of which
    // 23 can be given.
    const std::set<std::pair<int, QString>> sharing = {{kStatic, "Install Illustrator® Plug-in..."},
                                                       {kAnimated, "Install Illustrator® Plug-in..."},
                                                       {kAnimated, "Open Application Data Folder"}};
    CMenuBar* bar = box.Frame().MenuBar();
    for (int k = kNone; k <= kSearch; ++k) {
        Activate(static_cast<Kind>(k));
        // The items of each menu by the letter they underline.
        std::map<std::string, std::map<QChar, QStringList>> menus;
        ForEachDrawnItem(bar->actions(), kKindNames[k], [&](QAction* a, const std::string& where) {
            if (FilledAtRunTime(a)) return;
            const QString text = a->menu() ? a->menu()->title() : a->text();
            const QChar letter = MenuMnemonic(text);
            EXPECT_FALSE(letter.isNull()) << where << ": \"" << ShownText(text).toStdString() << "\" underlines no letter";
            if (!letter.isNull()) menus[where][letter] << ShownText(text);
            if (const auto g = given.find(a->property("commandId").toInt()); g != given.end())
                EXPECT_EQ(letter, g->second) << where << ": " << ShownText(text).toStdString();
        });
        for (const auto& [where, letters] : menus)
            for (const auto& [letter, texts] : letters) {
                const auto listed = std::count_if(texts.begin(), texts.end(), [&](const QString& t) { return sharing.count({k, t}) > 0; });
                EXPECT_LE(texts.size() - listed, 1) << where << ": '" << QString(letter).toStdString() << "' on \""
                                                    << texts.join(QStringLiteral("\", \"")).toStdString() << '"';
            }
    }
}

// The keys the windows' views take themselves are drawn after the items that they reach, and
// only drawn: no such item carries a shortcut of the main window.
TEST_F(FrameKeysAndMenus, MenusDrawTheViewsOwnKeys) {
    struct Row {
        Kind kind;
        int id;
        const char* text;
        const char* key;
    };
    const Row rows[] = {
        {kProject, 32971, "Zoom In", "+"},
        {kProject, 32972, "Zoom Out", "-"},
        {kProject, 32868, "Selection Mode", "Z"},
        {kProject, 32867, "Move Mode", "X"},
        {kProject, 32863, "Crop Image", "C"},
        {kProject, 32862, "Create Static Cursor from Selection...", "I"},
        {kProject, 33325, "Create Animated Cursor from Selection...", "M"},
        {kFileBrowser, 33035, "Open Item", "Enter"},
        {kFileBrowser, 33243, "Parent Folder", "Backspace"},
        {kFileBrowser, 33337, "New Static Cursor Project from this Image...", "I"},
        {kFileBrowser, 33342, "New Animated Cursor Project from this Image...", "M"},
        {kFileBrowser, 33337, "Static Cursor Project from this Image...", "I"},
        {kFileBrowser, 33342, "Macintosh® Cursor Project from this Image...", "M"},
        {kSearch, 33035, "Open Item", "Enter"},
        {kSearch, 33149, "Select All", "Ctrl+A"},
        {kSearch, 32979, "Properties...", "Alt+Enter"},
        {kSearch, 33146, "Select...", "Num +"},
        {kSearch, 33237, "Unselect...", "Num -"},
        {kSearch, 33154, "Invert Selection", "Num *"},
        {kSearch, 33240, "Unselect All", "Ctrl Num -"},
        {kSearch, 33337, "New Static Cursor Project from this Image...", "I"},
        {kSearch, 33342, "New Animated Cursor Project from this Image...", "M"},
        {kLibrary, 33010, "Open cursor", "Enter"},
        {kLibrary, 33011, "Open as a new cursor", "Ctrl+Enter"},
        {kProgram, 33010, "Open cursor", "Enter"},
        {kProgram, 33011, "Open as a new cursor", "Ctrl+Enter"},
    };
    for (const Row& row : rows) {
        Activate(row.kind);
        std::vector<QAction*> found;
        ForEachDrawnItem(box.Frame().MenuBar()->actions(), kKindNames[row.kind], [&](QAction* a, const std::string&) {
            if (!a->menu() && a->property("commandId").toInt() == row.id && ShownText(a->text()) == QString::fromUtf8(row.text))
                found.push_back(a);
        });
        EXPECT_EQ(found.size(), 1u) << kKindNames[row.kind] << ": " << row.text;
        if (found.empty()) continue;
        EXPECT_EQ(KeyColumn(found[0]), QString::fromUtf8(row.key)) << kKindNames[row.kind] << ": " << row.text;
        EXPECT_TRUE(found[0]->shortcut().isEmpty()) << kKindNames[row.kind] << ": " << row.text;
    }
}

// The cursor view's right-click menu draws the adjustments' keys, and the colour bar's the keys of
// the bar toggles with those of its own commands.
TEST_F(FrameKeysAndMenus, PopupsDrawTheirKeys) {
    Activate(kStatic);
    std::map<QString, QString> drawn;
    bool shortcutless = false;
    QTimer::singleShot(0, [&] {
        QMenu* menu = OpenMenu();
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->menu() && ShownText(a->menu()->title()) == QStringLiteral("Adjustments / Effects")) {
                drawn = DrawnKeys(a->menu());
                const QList<QAction*> items = a->menu()->actions();
                shortcutless = std::all_of(items.begin(), items.end(), [](const QAction* item) { return item->shortcut().isEmpty(); });
            }
        menu->close();
    });
    QWidget* view = docs[kStatic]->GetFirstView();
    QTest::mouseClick(view, Qt::RightButton, Qt::ControlModifier, QPoint(2, 2));
    QCoreApplication::processEvents();
    const std::map<QString, QString> adjustments = {{"Brightness/Contrast...", "B"}, {"Hue/Saturation...", "U"},
                                                    {"Opacity...", "O"},             {"Invert colors", "I"},
                                                    {"Drop Shadow (XP Style)", "D"}};
    EXPECT_EQ(drawn, adjustments);
    EXPECT_TRUE(shortcutless) << "the view's letters are drawn only";

    drawn.clear();
    QTimer::singleShot(0, [&] {
        if (QMenu* menu = OpenMenu()) {
            drawn = DrawnKeys(menu);
            menu->close();
        }
    });
    QTest::mouseClick(box.Frame().ColorBar(), Qt::RightButton, {}, QPoint(70, 178));  // between grid and sliders
    QCoreApplication::processEvents();
    const std::map<QString, QString> colorBar = {{"New Swatch...", "Ctrl+W"},       {"Delete Swatch...", "Ctrl+D"},
                                                 {"Copy Color as HTML", "Ctrl+R"}, {"Preview 1:1", "Alt+F10"},
                                                 {"Drawing Tools", "Alt+F11"},     {"Colors", "Alt+F12"}};
    EXPECT_EQ(drawn, colorBar);
}

// A check or radio mark is the mark of the window whose update gives it. With a File Browser
// open (its sort choice drawn with a dot), each other kind of window draws a mark only on the
// items its own updates mark: the library's "Sort by Name..." draws none. Back in the File
// Browser, its choice shows again.
TEST_F(FrameKeysAndMenus, CheckMarksAreEachWindowsOwn) {
    Activate(kFileBrowser);
    box.Frame().Router().updateActions();
    QAction* sort = apptest::MenuAction(box.Frame(), 33199);
    ASSERT_NE(sort, nullptr);
    ASSERT_TRUE(sort->isChecked()) << "the File Browser sorts by name";
    for (int k = kNone; k <= kSearch; ++k) {
        if (k == kFileBrowser) continue;
        Activate(static_cast<Kind>(k));
        box.Frame().Router().updateActions();
        for (QAction* top : box.Frame().MenuBar()->actions()) {
            QMenu* menu = top->menu();
            if (!menu) continue;
            emit menu->aboutToShow();
            ForEachDrawnItem(menu->actions(), ShownText(menu->title()).toStdString(),
                             [&](QAction* a, const std::string& where) {
                                 bool ok = false;
                                 const int id = a->property("commandId").toInt(&ok);
                                 if (!ok || a->menu() || FilledAtRunTime(a)) return;
                                 CCmdUI asked(id);
                                 box.Frame().Router().updateCommand(asked);
                                 if (asked.m_nCheck < 0)
                                     EXPECT_FALSE(a->isChecked()) << where << " > " << ShownText(a->text()).toStdString()
                                                                  << " in the " << kKindNames[k] << " window";
                             });
        }
    }
    Activate(kLibrary);
    QAction* librarySort = apptest::MenuAction(box.Frame(), 33199);
    ASSERT_NE(librarySort, nullptr);
    EXPECT_FALSE(librarySort->isCheckable()) << "drawn without a mark";
    Activate(kFileBrowser);
    QAction* again = apptest::MenuAction(box.Frame(), 33199);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isChecked());
}

// Keys typed in the librarian's panes inside the program's frame: the librarian's own keys come
// before the menu keys of whatever window is active, those with other modifiers go on to the
// frame, the Enter that ends a rename in the tree ends only the rename, and the item list has the
// keyboard again after the item sheet.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <typeinfo>

#include "app/ControlClicks.h"
#include "app/DocTemplates.h"
#include "common/EventWait.h"
#include "bars/MenuResource.h"
#include "browse/ExplorerElement.h"
#include "bars/PopupMenus.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerView.h"
#include "browse/ui/SearchView.h"
#include "devices/PrintOptionsDialogs.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorFrames.h"
#include "editor/CursorView.h"
#include "editor/FormatListBars.h"
#include "imagedoc/DibView.h"
#include "fullscreen/FullScreenWnd.h"
#include "library/CursorLibrary.h"
#include "librarian/ItemPropertySheet.h"
#include "librarian/LibrarianTestSupport.h"
#include "platform/CommandRouter.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"
#include "preferences/PrefsSheet.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

struct LibrarianKeys : ::testing::Test {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = nullptr;
    QString folder;
    QStringList dialogs;  // the modal dialogs that opened, by class

    void SetUp() override {
        RegisterCursorEditorKinds();
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 780, 580));
        ASSERT_TRUE(bar);
        folder = g_strLibrarianRoot + "Mine";
        ASSERT_TRUE(QDir().mkpath(folder));
        SetModalDialogHook([this](CVtDialog& d) {
            dialogs << (dynamic_cast<CDialPrintOptionsLibrary*>(&d) ? "library print"
                        : dynamic_cast<CDialPrintOptionsList*>(&d) ? "item print"
                                                                    : typeid(d).name());
            static_cast<QDialog&>(d).reject();
        });
        box.Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    }
    void TearDown() override {
        box.Stop();
        RegisterLibrarianBar({});
    }
    void Show(const QString& path) { libtest::ShowPathInFrame(box, *bar, path); }
    QAbstractItemView* Items() const { return bar->FileList()->CurrentView(); }
    void Select(const QString& name) {
        const int row = bar->FileList()->FindRowByName(name.toStdString());
        ASSERT_GE(row, 0) << name.toStdString();
        Items()->setFocus();
        bar->FileList()->SelectRow(row, true);
    }
    // A key typed where the focus is, in the active frame.
    void Type(int key, Qt::KeyboardModifiers modifiers = {}) { libtest::TypeInFrame(box.Frame(), key, modifiers); }
    // A click on an item of the list, or on a node of the tree: it alone is selected and has the
    // focus.
    void ClickItem(const QString& name) {
        const int row = bar->FileList()->FindRowByName(name.toStdString());
        ASSERT_GE(row, 0) << name.toStdString();
        const QModelIndex index = bar->FileList()->Model()->index(row, 0);
        Items()->scrollTo(index);
        QTest::mouseClick(Items()->viewport(), Qt::LeftButton, {}, Items()->visualRect(index).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), Items());
    }
    void ClickNode(QTreeWidgetItem* item) {
        CLibTreeCtrl* tree = bar->Tree();
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), tree);
    }
    std::vector<std::string> Selected() const {
        std::vector<std::string> names;
        for (int row : bar->FileList()->SelectedRows()) names.push_back(bar->FileList()->Model()->Element(row)->m_strName);
        return names;
    }
    QLineEdit* Editor(QWidget* in) const {
        for (QLineEdit* edit : in->findChildren<QLineEdit*>())
            if (edit->isVisible()) return edit;
        return nullptr;
    }
    qsizetype Windows() { return box.Frame().MdiArea()->subWindowList().size(); }
    // The folder bar's Rename on a node of the tree, a new name typed and Enter.
    void RenameInTree(const QString& path, const QString& text) {
        CLibTreeCtrl* tree = bar->Tree();
        QToolButton* rename = nullptr;
        for (QToolBar* toolbar : bar->findChildren<QToolBar*>())
            for (QAction* a : toolbar->actions())
                if (a->property(CCommandRouter::kCommandIdProperty).toInt() == 33123)
                    rename = qobject_cast<QToolButton*>(toolbar->widgetForAction(a));
        ASSERT_TRUE(rename);
        if (tree->GetSelectedPath() != path) Show(path);
        tree->setFocus();
        QTest::mouseClick(rename, Qt::LeftButton);
        QLineEdit* editor = Editor(tree);
        ASSERT_TRUE(editor) << path.toStdString();
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        bar->IdleStep();
    }
};

}  // namespace

// Del, F6 and Ctrl+P in the item list act on the librarian whatever document window is active:
// the file goes to Deleted Items, its name is edited in place, the item list's print options
// open; the active window's own commands on these keys (a library window's Remove Cursors,
// Rename and Print) never run.
TEST_F(LibrarianKeys, TheItemListsKeysActOnTheLibrarianWhateverWindowIsActive) {
    const QString outside = apptest::Q(box.dir / "outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString library = box.Library("outside/other.cul", libuitest::Named({"x", "y"}));
    ASSERT_TRUE(libtest::WriteCursorFile(outside + "/pointer.cur"));
    enum Active { None, LibraryWindow, CursorWindow };
    for (Active active : {None, LibraryWindow, CursorWindow}) {
        SCOPED_TRACE(active);
        CFileCulView* libraryWindow = nullptr;
        if (active == LibraryWindow) ASSERT_TRUE(libraryWindow = box.Open(library));
        if (active == CursorWindow) ASSERT_TRUE(box.app->OpenDocumentFile(outside + "/pointer.cur"));
        const QString gone = QStringLiteral("gone%1.cur").arg(active), kept = QStringLiteral("kept%1.cur").arg(active);
        ASSERT_TRUE(libtest::WriteCursorFile(folder + '/' + gone));
        ASSERT_TRUE(libtest::WriteCursorFile(folder + '/' + kept));
        Show(folder);
        box.libPrompts.asked.clear();
        dialogs.clear();

        const auto trashCount = [] { return QDir(g_strLibrarianRoot + "Deleted Items").entryList(QDir::Files).size(); };
        const qsizetype trashed = trashCount();
        Select(gone);
        Type(Qt::Key_Delete);
        EXPECT_FALSE(QFileInfo::exists(folder + '/' + gone));
        EXPECT_GT(trashCount(), trashed);
        EXPECT_TRUE(dialogs.size() == 1 && dialogs.front().contains("DialDeletedItems")) << dialogs.join(' ').toStdString();
        dialogs.clear();

        Select(kept);
        Type(Qt::Key_F6);
        QLineEdit* editor = Editor(Items());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->text(), kept);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();

        Select(kept);
        Type(Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(dialogs, QStringList{"item print"});
        EXPECT_TRUE(box.libPrompts.asked.isEmpty()) << box.libPrompts.asked.join(' ').toStdString();
        if (libraryWindow) EXPECT_EQ(libraryWindow->List().GetCount(), 2);
        box.Frame().MdiArea()->closeAllSubWindows();
        apptest::FlushDeletes();
    }
}

// Ctrl+P is the librarian's Print in each of its panes: the tree and the item list print the
// folder, the cursor list the library.
TEST_F(LibrarianKeys, CtrlPPrintsWhereverTheLibrarianHasTheFocus) {
    ASSERT_TRUE(libtest::WriteCursorFile(folder + "/a.cur"));
    ASSERT_TRUE(libuitest::WriteLibrary(folder + "/set.cul", libuitest::Named({"x", "y"})));
    Show(folder);
    bar->Tree()->setFocus();
    Type(Qt::Key_P, Qt::ControlModifier);
    Select("a.cur");
    Type(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs, (QStringList{"item print", "item print"}));

    dialogs.clear();
    Show(folder + "/set.cul");
    ASSERT_EQ(bar->LibraryShownState(), 1);
    bar->Cursors()->setFocus();
    Type(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs, QStringList{"library print"});
}

// Esc in the tree hides the librarian (once: it does not come back at once).
TEST_F(LibrarianKeys, EscInTheTreeHidesTheLibrarian) {
    Show(folder);
    bar->Tree()->setFocus();
    Type(Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisibleTo(&box.Frame()));
}

// The folder bar's Rename on a library of the tree, ended with Enter: the file is renamed and
// nothing opens; with a taken name the question comes and No leaves both files. A collapsed folder
// renamed with Enter stays collapsed.
TEST_F(LibrarianKeys, TheEnterThatEndsARenameInTheTreeDoesNothingElse) {
    ASSERT_TRUE(libuitest::WriteLibrary(folder + "/LibA.cul", libuitest::Named({"a"})));
    ASSERT_TRUE(libuitest::WriteLibrary(folder + "/Taken.cul", libuitest::Named({"t"})));
    ASSERT_TRUE(QDir().mkpath(folder + "/Shut/Inner"));
    Show(folder);
    CLibTreeCtrl* tree = bar->Tree();
    const qsizetype windows = Windows();
    RenameInTree(folder + "/LibA.cul", "LibB.cul");
    EXPECT_TRUE(QFileInfo::exists(folder + "/LibB.cul"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/LibA.cul"));
    EXPECT_EQ(tree->GetSelectedText(), "LibB.cul");
    EXPECT_EQ(Windows(), windows);

    box.libPrompts.overwriteAnswer = 7;  // No
    RenameInTree(folder + "/LibB.cul", "Taken.cul");
    EXPECT_EQ(box.libPrompts.asked, QStringList{"overwrite:" + folder + "/Taken.cul"});
    EXPECT_TRUE(QFileInfo::exists(folder + "/LibB.cul"));
    EXPECT_EQ(libuitest::LibraryNames(folder + "/Taken.cul"), std::vector<std::string>{"t"});
    EXPECT_EQ(Windows(), windows);

    RenameInTree(folder + "/Shut", "Closed");
    EXPECT_TRUE(QFileInfo::exists(folder + "/Closed/Inner"));
    ASSERT_EQ(tree->GetSelectedText(), "Closed");
    EXPECT_FALSE(tree->SelectedItem()->isExpanded());
    EXPECT_EQ(Windows(), windows);
}

// A library with a cursor removed in the list (not saved) renamed in the tree, No to "Save
// Changes?": the list shows the file's cursors again and holds no unsaved change, so a later save
// cannot write the dropped removal; the library's texts (".ii") go along with the new name.
TEST_F(LibrarianKeys, NoToSaveChangesAtALibraryRenameShowsTheFileAgain) {
    const QString library = folder + "/lib.cul";
    ASSERT_TRUE(libuitest::WriteLibrary(library, libuitest::Named({"Arrow", "Help", "Wait"})));
    CExplorerElement texts;
    SetElementPath(texts, orv::ToStdString(library));
    texts.m_strAuthor = "Ann";
    ASSERT_TRUE(texts.WriteInfoFile());
    Show(library);
    ASSERT_EQ(bar->LibraryShownState(), 1);
    CIconListBox& list = *bar->Cursors();
    list.setFocus();
    list.DeselectAll();
    list.SetSel(1, true);
    box.libPrompts.removeAnswer = true;
    Type(Qt::Key_Delete);
    ASSERT_EQ(libtest::CursorNames(list), (std::vector<std::string>{"Arrow", "Wait"}));
    ASSERT_TRUE(bar->IsLibraryModified());

    box.prompts.saveAnswer = kIdNo;
    box.prompts.asked.clear();
    RenameInTree(library, "Renamed.cul");
    const QString renamed = folder + "/Renamed.cul";
    EXPECT_EQ(box.prompts.asked, QStringList{"save:lib.cul"});
    ASSERT_TRUE(QFileInfo::exists(renamed));
    EXPECT_EQ(libuitest::LibraryNames(renamed), (std::vector<std::string>{"Arrow", "Help", "Wait"}));
    EXPECT_EQ(libtest::CursorNames(list), (std::vector<std::string>{"Arrow", "Help", "Wait"}));
    EXPECT_FALSE(bar->IsLibraryModified());
    // Quitting saves the shown library without a question: the file keeps Help.
    box.Stop();
    EXPECT_EQ(libuitest::LibraryNames(renamed), (std::vector<std::string>{"Arrow", "Help", "Wait"}));

    EXPECT_FALSE(QFileInfo::exists(orv::ToQString(GetItemInfoFileName(orv::ToStdString(library)))));
    CExplorerElement moved;
    SetElementPath(moved, orv::ToStdString(renamed));
    ASSERT_TRUE(moved.ReadInfoFile());
    EXPECT_EQ(moved.m_strAuthor, "Ann");
}

namespace {

// The keys the librarian's menus draw for its panes (the Librarian menu and the pop-ups of its
// tree, item list, Deleted Items and cursor list).
std::vector<std::pair<QKeySequence, int>> LibrarianMenuKeys() {
    std::vector<std::pair<QKeySequence, int>> keys;
    const auto add = [&keys](const MenuEntry& e) {
        if (e.shortcut.isEmpty()) return;
        const QKeySequence key(e.shortcut);
        for (const auto& k : keys)
            if (k.first == key) return;
        keys.emplace_back(key, e.id);
    };
    for (const MenuEntry& top : LoadMenuResource(1))
        if (top.IsPopup() && QString(top.text).remove('&') == "Librarian") ForEachMenuItem(top.children, add);
    for (int popup : {11, 13, 14, 23, 26}) ForEachMenuItem(LoadPopupEntries(popup), add);
    return keys;
}

// True when a window of menu resource `resource` gives the key a command of its own, as a menu
// shortcut or as a key its view takes.
bool WindowTakes(int resource, const QKeySequence& key) {
    if (resource == 1) return false;
    bool takes = false;
    ForEachMenuItem(LoadMenuResource(resource), [&](const MenuEntry& e) {
        if ((!e.shortcut.isEmpty() && QKeySequence(e.shortcut) == key) || (!e.viewKey.isEmpty() && QKeySequence(e.viewKey) == key))
            takes = true;
    });
    return takes;
}

}  // namespace

// Every key of the librarian's menus, with each kind of window active: typed in the item list it
// acts on the librarian's item (F11 shows the picture full screen, Ctrl+F11 turns Auto Full
// Screen, F6 edits the name, Ctrl+Shift+P opens the librarian's snapshot); typed in the window
// that gives the key a command of its own, the librarian is left alone.
TEST_F(LibrarianKeys, EveryKeyOfTheLibrariansMenusActsWhereTheFocusIs) {
    const auto keys = LibrarianMenuKeys();
    std::set<QString> names;
    for (const auto& [key, id] : keys) names.insert(key.toString());
    for (const char* expected : {"F11", "Ctrl+F11", "F6", "Ctrl+Shift+P"}) EXPECT_TRUE(names.count(expected)) << expected;

    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString item = folder + "/item.png";
    ASSERT_TRUE(picture.save(item));
    const QString outside = apptest::Q(box.dir / "outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString image = outside + "/window.png";
    ASSERT_TRUE(picture.save(image));
    const QString library = box.Library("outside/other.cul", libuitest::Named({"x", "y"}));
    const auto groups = libuitest::Named({"p"});
    const QString program = outside + "/tools.dll";
    ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(program), orv::GroupPointers(groups)).ok());
    const QString page = box.File("outside/page.htm", "<html></html>");

    struct Kind {
        const char* name;
        int menu;  // the window's menu bar
        std::function<CDocument*()> open;
    };
    const Kind kinds[] = {
        {"none", 1, [] { return nullptr; }},
        {"static cursor", 102, [&] { return box.app->OpenDocumentFile(box.CursorFile("outside/a.cur")); }},
        {"animated cursor", 103, [&] { return box.app->OpenDocumentFile(box.CursorFile("outside/b.ani")); }},
        {"image", 110, [&] { return box.app->OpenDocumentFile(image); }},
        {"image project", 115,
         [&]() -> CDocument* {
             SetModalDialogHook([](CVtDialog& d) { d.OnCommand(IDOK, BN_CLICKED, nullptr); });
             box.Frame().RouteCommand(33346);
             SetModalDialogHook([this](CVtDialog& d) {
                 dialogs << typeid(d).name();
                 static_cast<QDialog&>(d).reject();
             });
             const auto docs = box.DocsAt(kTplImageProject);
             return docs.empty() ? nullptr : docs.back();
         }},
        {"library", 104, [&] { return box.app->OpenDocumentFile(library); }},
        {"program file", 106, [&] { return box.app->OpenDocumentFile(program); }},
        {"File Browser", 111, [&]() -> CDocument* {
             box.Frame().RouteCommand(32908);
             const auto docs = box.DocsAt(kTplExplorer);
             return docs.empty() ? nullptr : docs.back();
         }},
        {"Found Items", 112, [&] {
             g_astrFoundFiles = {image.toStdString()};
             return box.app->OpenComputerSearchResults();
         }},
        {"browser", 113, [&] { return box.app->OpenTemplate(kTplBrowser, page); }},
    };

    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        box.Frame().MdiArea()->closeAllSubWindows();
        apptest::FlushDeletes();
        CDocument* doc = kind.open();
        CView* view = nullptr;
        int resource = 1;
        if (std::string_view(kind.name) != "none") {
            ASSERT_TRUE(doc);
            ASSERT_TRUE(doc->GetDocTemplate());
            resource = doc->GetDocTemplate()->GetResourceId();
            ASSERT_EQ(resource, kind.menu);
            view = doc->GetFirstView();
            ASSERT_TRUE(view);
            box.Frame().MdiArea()->setActiveSubWindow(doc->GetFirstView()->GetParentFrame());
        }
        for (int i = 0; i < 3; ++i) box.Frame().OnTimer();
        Show(folder);

        for (const auto& entry : keys) {
            const QKeySequence key = entry.first;
            const int id = entry.second;
            SCOPED_TRACE(key.toString().toStdString());
            const QKeyCombination combination = key[0];
            // What the key did to the librarian, by its command.
            const int autoFullScreen = g_settings.LibrarianAutoFullScreen;
            dialogs.clear();
            box.prompts.messages.clear();
            const auto actedOnLibrarian = [&]() -> bool {
                switch (id) {
                    case 33037: {
                        CFullScreenWnd* viewer = box.Frame().FullScreenViewer();
                        return viewer && viewer->Path() == item;
                    }
                    case 32806: return g_settings.LibrarianAutoFullScreen != autoFullScreen;
                    case 33125: {
                        QLineEdit* editor = Editor(Items());
                        if (editor) QTest::keyClick(editor, Qt::Key_Escape);
                        QCoreApplication::processEvents();
                        return editor != nullptr;
                    }
                    // The item is a picture: the librarian's snapshot finds no cursor in it.
                    case 33306: return box.prompts.messages.contains("No Static or Animated Cursor found in selection.");
                    default: ADD_FAILURE() << "no check for command " << id; return false;
                }
            };

            // Back to the frame: a viewer the key opened is closed with Escape.
            const auto settle = [&] {
                g_settings.LibrarianAutoFullScreen = autoFullScreen;
                if (CFullScreenWnd* viewer = box.Frame().FullScreenViewer()) QTest::keyClick(viewer, Qt::Key_Escape);
                for (int i = 0; i < 5 && box.Frame().FullScreenViewer(); ++i) QCoreApplication::processEvents();
                ASSERT_FALSE(box.Frame().FullScreenViewer());
                apptest::FlushDeletes();
                box.Frame().activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
            };

            Select("item.png");
            Type(combination.key(), combination.keyboardModifiers());
            EXPECT_TRUE(actedOnLibrarian()) << "typed in the item list; dialogs: " << dialogs.join(' ').toStdString();
            settle();

            if (view && WindowTakes(resource, key)) {
                dialogs.clear();
                box.prompts.messages.clear();
                view->setFocus();
                ASSERT_TRUE(view->GetParentFrame()->isAncestorOf(QApplication::focusWidget()));
                Type(combination.key(), combination.keyboardModifiers());
                EXPECT_FALSE(actedOnLibrarian()) << "typed in the window (menu " << resource << ")";
                settle();
            }
        }
    }
}

// Ctrl+Shift+V with a picture on the clipboard is the frame's Paste as a New Image wherever the
// librarian has the focus; Ctrl+Shift+C and Ctrl+Shift+X copy and cut no librarian item, and
// Ctrl+F6 goes to the next document window.
TEST_F(LibrarianKeys, KeysWithOtherModifiersGoToTheFrame) {
    ASSERT_TRUE(libtest::WriteCursorFile(folder + "/a.cur"));
    const QString outside = apptest::Q(box.dir / "pointer.cur");
    ASSERT_TRUE(libtest::WriteCursorFile(outside));
    ASSERT_TRUE(box.app->OpenDocumentFile(outside));
    Show(folder);
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "tree" : "item list");
        const auto click = [&] { tree ? ClickNode(bar->Tree()->SelectedItem()) : ClickItem("a.cur"); };
        QApplication::clipboard()->setImage(picture);
        click();
        const qsizetype before = Windows();
        Type(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(Windows(), before + 1) << "a new image from the clipboard";
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.cur")}, QDir::Files), QStringList{"a.cur"});

        click();
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        Type(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        Type(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
        EXPECT_TRUE(QFileInfo::exists(folder + "/a.cur"));

        QMdiSubWindow* active = box.Frame().MdiArea()->activeSubWindow();
        Type(Qt::Key_F6, Qt::ControlModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
        EXPECT_NE(box.Frame().MdiArea()->activeSubWindow(), active) << "Ctrl+F6: the next window";
    }
}

// After the item sheet closes, with Esc or with Ctrl+Enter in its description, the item list
// has the keyboard again, also with a document window open: Up moves the selection there.
TEST_F(LibrarianKeys, TheItemListHasTheKeyboardAfterTheItemSheet) {
    ASSERT_TRUE(libtest::WriteCursorFile(folder + "/a.cur", 1));
    ASSERT_TRUE(libtest::WriteCursorFile(folder + "/b.cur", 2));
    const QString outside = apptest::Q(box.dir / "pointer.cur");
    ASSERT_TRUE(libtest::WriteCursorFile(outside, 3));
    ASSERT_TRUE(box.app->OpenDocumentFile(outside));
    Show(folder);
    bar->FileList()->SetViewMode(3);  // rows, one under the other
    g_settings.LibrarianItemInformation = 1;
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "Ctrl+Enter" : "Esc");
        g_nItemPropLastPage = ok ? 2 : 0;
        ClickItem("a.cur");
        Type(Qt::Key_Down);
        ASSERT_EQ(Selected(), std::vector<std::string>{"b.cur"});
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* sheet = qobject_cast<CItemPropertySheet*>(QApplication::activeModalWidget());
            shown = sheet != nullptr;
            if (!sheet) return;
            if (ok) {
                QWidget* description = sheet->m_pageCommentaire.GetDlgItem(5167);
                ASSERT_TRUE(description && description->isVisible());
                QTest::mouseClick(description, Qt::LeftButton);
                QTest::keyClick(description, Qt::Key_Return, Qt::ControlModifier);
            } else {
                QTest::keyClick(sheet, Qt::Key_Escape);
            }
        });
        // A sheet the keys did not close fails the test instead of holding it.
        QTimer::singleShot(orvtest::kEventWaitMs, [] {
            if (auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget())) sheet->reject();
        });
        Type(Qt::Key_Return, Qt::AltModifier);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, orvtest::kEventWaitMs));
        QTest::qWait(50);  // the window system's activation comes back
        EXPECT_EQ(QApplication::focusWidget(), Items());
        Type(Qt::Key_Up);
        EXPECT_EQ(Selected(), std::vector<std::string>{"a.cur"});
    }
    g_nItemPropLastPage = 0;
}

namespace {

// The Menu key as the window system hands it over: a keyboard context menu at the mouse pointer,
// to the main window, which passes it to the widget with the keyboard.
void PressMenuKey(QWidget& frame) {
    QWindow* window = frame.windowHandle();
    const QPoint pointer = QCursor::pos();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, window->mapFromGlobal(pointer), pointer);
    QGuiApplication::sendEvent(window, &event);
}

struct OpenedMenu {
    QRect place;
    QStringList texts;
};

// The pop-up menu `keys` open, taken as the active pop-up and closed with Esc; none when no menu
// opens.
std::optional<OpenedMenu> MenuOpenedBy(const std::function<void()>& keys) {
    std::optional<OpenedMenu> opened;
    libtest::PollWhile(keys, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return false;
        opened = OpenedMenu{menu->geometry(), {}};
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) opened->texts << a->text();
        QTest::keyClick(menu, Qt::Key_Escape);
        return true;
    });
    return opened;
}

// The text of pop-up N's last item, which tells that pop-up from the others.
QString LastItemOfPopup(int popup) {
    const std::vector<MenuEntry> entries = LoadPopupEntries(popup);
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
        if (!e->separator) return e->IsPopup() ? e->text : DrawnItemText(*e);
    return {};
}

QRect GlobalRect(const QWidget* widget, const QRect& rect) { return {widget->mapToGlobal(rect.topLeft()), rect.size()}; }

}  // namespace

// Shift+F10 and the Menu key open the pop-up menu of the widget that has the keyboard, in every
// window: at its current item or its selection, never at the mouse pointer (which rests in a
// corner of the main window). F2 in the item lists is the frame's Preferences, F6 their rename.
TEST_F(LibrarianKeys, ShiftF10AndTheMenuKeyOpenTheMenuOfTheWidgetWithTheKeyboard) {
    ASSERT_TRUE(libtest::WriteCursorFile(folder + "/a.cur", 1));
    ASSERT_TRUE(libtest::WriteCursorFile(folder + "/b.cur", 2));
    const QString outside = apptest::Q(box.dir / "outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(libtest::WriteCursorFile(outside + "/pointer.cur", 3));
    const QString animated = box.CursorFile("outside/moving.ani");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(outside + "/picture.png"));
    Show(folder);
    // File > New > Static Cursor Project takes its dialog's proposal.
    SetModalDialogHook([this](CVtDialog& d) {
        dialogs << typeid(d).name();
        if (d.GetTemplateId() == 1489) apptest::ClickControl(d.GetDlgItem(IDOK));
        else static_cast<QDialog&>(d).reject();
    });
    int preferences = 0;
    SetPrefsSheetRunner([&](CPrefsPropertySheet&) {
        ++preferences;
        return 0;
    });

    // F2 is the frame's Preferences in the item lists, F6 edits the selected item's name there.
    const auto F2AndF6 = [&](QAbstractItemView* view, const QString& name) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }));
        const int before = preferences;
        Type(Qt::Key_F2);
        EXPECT_EQ(preferences, before + 1) << "F2: Preferences";
        EXPECT_FALSE(Editor(view)) << "F2 renames nothing";
        if (QLineEdit* stray = Editor(view)) QTest::keyClick(stray, Qt::Key_Escape);
        Type(Qt::Key_F6);
        QLineEdit* editor = Editor(view);
        ASSERT_TRUE(editor) << "F6: Rename";
        EXPECT_EQ(editor->text(), name);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
    };
    {
        SCOPED_TRACE("the librarian's item list, no document window open");
        ClickItem("b.cur");
        F2AndF6(Items(), "b.cur");
    }

    CExplorerView* browser = nullptr;
    const auto activeFrame = [&] { return box.app->DocManager().GetActiveFrame(); };
    const auto cursorView = [&] { return dynamic_cast<CCursorView*>(activeFrame()->GetActiveView()); };
    // The user clicks into the widget: a list on an item, a cursor view in its margin.
    int clickedRow = -1;
    const auto clickRow = [&](QAbstractItemView* view, int row) {
        clickedRow = row;
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        return view;
    };
    const auto clickCursorView = [&]() -> QWidget* {
        QTest::mouseClick(cursorView(), Qt::LeftButton, {}, QPoint(2, 2));
        return cursorView();
    };
    const auto openCursor = [&](const QString& path) { return box.app->OpenDocumentFile(path) ? clickCursorView() : nullptr; };
    const auto clickedItem = [&](QWidget* w) {
        auto* view = static_cast<QAbstractItemView*>(w);
        const QRect item = view->visualRect(view->model()->index(clickedRow, 0));
        return GlobalRect(view->viewport(), item & view->viewport()->rect());
    };
    const auto wholeWidget = [](QWidget* w) { return GlobalRect(w, w->rect()); };
    struct Case {
        const char* what;
        std::function<QWidget*()> open;  // opens the window and gives the widget the keyboard
        int popup;
        std::function<QRect(QWidget*)> target;  // where the menu opens, on the screen
    } const cases[] = {
        {"the librarian's item list", [&] { return clickRow(Items(), bar->FileList()->FindRowByName("b.cur")); }, 13,
         clickedItem},
        {"the File Browser's list",
         [&]() -> QWidget* {
             CDocument* doc = box.app->OpenDocumentFile(outside);
             browser = doc ? dynamic_cast<CExplorerView*>(doc->GetFirstView()) : nullptr;
             if (!browser) return nullptr;
             const auto row = [&] { return browser->List()->FindRowByName("pointer.cur"); };
             if (!QTest::qWaitFor([&] {
                     browser->IdleStep();
                     return row() >= 0;
                 }, orvtest::kEventWaitMs)) return nullptr;
             return clickRow(browser->List()->CurrentView(), row());
         },
         0, clickedItem},
        {"an image window, its selection made with Ctrl+A",
         [&]() -> QWidget* {
             if (!box.app->OpenDocumentFile(outside + "/picture.png")) return nullptr;
             auto* view = dynamic_cast<CDibView*>(activeFrame()->GetActiveView());
             if (!view) return nullptr;
             QTest::mouseClick(view, Qt::LeftButton, {}, view->Geometry().ImageRect().center());
             Type(Qt::Key_A, Qt::ControlModifier);
             return view->HasSelection() ? view : nullptr;
         },
         1,
         [](QWidget* w) {
             auto* view = static_cast<CDibView*>(w);
             return GlobalRect(view, view->Geometry().ImageToClient(view->Selection()) & view->rect());
         }},
        {"a static cursor's view", [&] { return openCursor(outside + "/pointer.cur"); }, 30, wholeWidget},
        {"a static cursor's format list",
         [&]() -> QWidget* {
             auto* frame = dynamic_cast<CCursorDocMDI*>(activeFrame());
             return frame ? clickRow(frame->FormatList(), 0) : nullptr;
         },
         31, clickedItem},
        {"an animated cursor's view", [&] { return openCursor(animated); }, 30, wholeWidget},
        {"an animated cursor's frame strip",
         [&]() -> QWidget* {
             auto* frame = dynamic_cast<CAniDocMDI*>(activeFrame());
             return frame ? clickRow(frame->FrameList(), 0) : nullptr;
         },
         38, clickedItem},
        {"a new cursor project's view",
         [&]() -> QWidget* {
             // File > New > Static Cursor Project
             return apptest::ChooseMenuCommand(box.Frame(), 33322) ? clickCursorView() : nullptr;
         },
         30, wholeWidget},
    };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* widget = c.open();
        ASSERT_TRUE(widget);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; }))
            << "the click gave it the keyboard";
        QCursor::setPos(box.Frame().mapToGlobal(QPoint(box.Frame().width() - 3, box.Frame().height() - 3)));
        const QRect target = c.target(widget).adjusted(-2, -2, 2, 2);
        for (const bool menuKey : {false, true}) {
            SCOPED_TRACE(menuKey ? "the Menu key" : "Shift+F10");
            const std::optional<OpenedMenu> menu = MenuOpenedBy([&] {
                if (menuKey) PressMenuKey(box.Frame());
                else Type(Qt::Key_F10, Qt::ShiftModifier);
            });
            if (!menu) {
                ADD_FAILURE() << "no menu opened";
                continue;
            }
            EXPECT_TRUE(menu->texts.contains(LastItemOfPopup(c.popup))) << menu->texts.join(" | ").toStdString();
            // A corner of the menu at the item: a left or a right one, a top one or, where the
            // screen has no room below, a bottom one; or the menu pushed up against the screen's
            // bottom edge.
            const bool xAt = target.contains(menu->place.left(), target.center().y()) ||
                             target.contains(menu->place.right() + 1, target.center().y());
            const bool yAt = target.contains(target.center().x(), menu->place.top()) ||
                             target.contains(target.center().x(), menu->place.bottom() + 1) ||
                             (menu->place.bottom() >= screen.bottom() - 2 && menu->place.top() <= target.bottom());
            EXPECT_TRUE(xAt && yAt) << "menu at " << menu->place.x() << "," << menu->place.y() << " "
                                    << menu->place.width() << "x" << menu->place.height() << ", item at "
                                    << target.x() << "," << target.y() << " " << target.width() << "x" << target.height();
            // The menu is gone and the window active again (as the window system makes it).
            ASSERT_TRUE(QTest::qWaitFor([&] {
                if (QApplication::activePopupWidget()) return false;
                if (!QApplication::activeWindow()) QApplication::setActiveWindow(&box.Frame());
                return QApplication::focusWidget() == widget;
            })) << "Esc gave the keyboard back";
        }
    }

    SCOPED_TRACE("the File Browser's list");
    ASSERT_TRUE(browser);
    box.Frame().MdiArea()->setActiveSubWindow(browser->GetParentFrame());
    F2AndF6(clickRow(browser->List()->CurrentView(), browser->List()->FindRowByName("pointer.cur")), "pointer.cur");
    SetPrefsSheetRunner({});
}

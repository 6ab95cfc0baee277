// Keys typed in the librarian's panes inside the program's frame: the librarian's own keys come
// before the menu keys of whatever window is active, those with other modifiers go on to the
// frame, the Enter that ends a rename in the tree ends only the rename, and the item list has the
// keyboard again after the item sheet.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <set>
#include <string_view>
#include <typeinfo>

#include "app/DocTemplates.h"
#include "common/EventWait.h"
#include "bars/MenuResource.h"
#include "browse/ExplorerElement.h"
#include "bars/PopupMenus.h"
#include "browse/ui/SearchView.h"
#include "devices/PrintOptionsDialogs.h"
#include "editor/CursorEditorKinds.h"
#include "fullscreen/FullScreenWnd.h"
#include "library/CursorLibrary.h"
#include "librarian/ItemPropertySheet.h"
#include "librarian/LibrarianTestSupport.h"
#include "platform/CommandRouter.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"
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

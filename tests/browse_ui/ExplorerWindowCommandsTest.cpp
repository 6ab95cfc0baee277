// The File Browser window's commands in the real main frame: the local toolbar from the View
// menu and from its own pop-up, and the folder tree's Search... starting in the folder shown.

#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QRegularExpression>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <filesystem>

#include "AppTestSupport.h"
#include "ExplorerViewFixtures.h"
#include "FoundItemsFixtures.h"
#include "app/DocTemplates.h"
#include "bars/Favorites.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"
#include "settings/AppGlobals.h"
#include "app/VantrelMDI.h"
#include "browse/ui/SearchDialogs.h"
#include "cursor/CursorFixtures.h"
#include "desktop/ExternalEditors.h"
#include "fullscreen/FullScreenWnd.h"
#include "platform/CommandRouter.h"
#include "ui/DialogTemplate.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

// Chooses the item of the next pop-up menu whose command is `id`; `enabled` tells whether it
// could be chosen.
void ChooseInNextPopup(int id, bool* enabled) {
    // A zero timer fires from the event loop that the pop-up runs, so this function has to be
    // called before the menu is opened. The result arrives later through `enabled`, which must
    // still exist then; it is left untouched if no menu is up.
    QTimer::singleShot(0, [id, enabled] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* found = nullptr;
        for (QAction* a : menu->actions())
            if (a->property(CCommandRouter::kCommandIdProperty).toInt() == id) found = a;
        *enabled = found && found->isEnabled();
        // Closed before the command runs, so that a dialog opened by the command does not come up
        // beneath a pop-up that still holds the input.
        menu->close();
        if (*enabled) found->trigger();
    });
}

// Each test starts with the main frame running and one File Browser window that already lists
// `shown`, an existing folder in the sandbox. `view` and `frame` are borrowed from the open
// document and its window; the fixture does not delete them.
struct FileBrowserWindow : ::testing::Test {
    apptest::AppSandbox box;
    CExplorerView* view = nullptr;
    CVantrelMDI* frame = nullptr;
    std::filesystem::path shown;

    // A failed ASSERT here ends SetUp and keeps the test body from running, so the tests use
    // `view`, `frame` and its toolbar without checking them again.
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        shown = box.dir / "Shown Folder";
        std::filesystem::create_directories(shown / "Inner");
        // Both settings are in place before command 32908 opens the window, because the window
        // takes its starting folder from them.
        g_settings.ActualDir.clear();
        g_settings.ActualPath = apptest::Q(shown);
        ASSERT_TRUE(box.Frame().RouteCommand(32908));
        QCoreApplication::processEvents();
        for (CDocument* doc : box.DocsAt(kTplExplorer)) view = dynamic_cast<CExplorerView*>(doc->GetFirstView());
        ASSERT_NE(view, nullptr);
        frame = dynamic_cast<CVantrelMDI*>(view->GetParentFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->GetToolBar(), nullptr);
        // The window reaches its folder in steps and not within the command, so the steps are run
        // until the folder is the expected one.
        ASSERT_TRUE(browsetest::RunSteps(*view, [&] { return view->ShownFolder() == apptest::Q(shown); }));
    }
};

}  // namespace

// The hidden state of the bar and the saved setting have to change together, whichever of the two
// menus is used. Command 33259 toggles: the first call hides the bar and stores 0, the second
// shows it and stores 1.
TEST_F(FileBrowserWindow, LocalToolbarFromTheViewMenuAndItsOwnHide) {
    QToolBar* bar = frame->GetToolBar();
    ASSERT_FALSE(bar->isHidden());
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33259));
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(g_settings.ShowExplorerToolBar, 0);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33259));
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(g_settings.ShowExplorerToolBar, 1);

    bool enabled = false;
    // Armed before the event below, since the pop-up is already over when sendEvent returns and
    // `enabled` is read.
    ChooseInNextPopup(33008, &enabled);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4), bar->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(bar, &click);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(g_settings.ShowExplorerToolBar, 0);
}

TEST_F(FileBrowserWindow, TreeSearchStartsInTheShownFolder) {
    QString folder;
    // The hook answers the dialog in place of a user: it notes the folder and cancels, so no
    // search runs. Another kind of dialog would leave `folder` empty and fail the comparison
    // below. The lambda refers to locals, so the hook is taken out again before the test ends.
    SetModalDialogHook([&](CVtDialog& dlg) {
        if (auto* find = dynamic_cast<CDialFindOnComputer*>(&dlg)) folder = find->m_strFolder;
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    bool enabled = false;
    ChooseInNextPopup(32922, &enabled);
    CExplorerTreeCtrl* tree = view->Tree();
    // The current node of the tree is the folder shown, so the menu is opened at the middle of
    // that node, in screen coordinates.
    const QRect node = tree->visualRect(tree->currentIndex());
    view->ShowTreeMenu(tree->viewport()->mapToGlobal(node.center()));
    SetModalDialogHook({});
    EXPECT_TRUE(enabled) << "Search... in the tree's menu";
    EXPECT_EQ(folder, apptest::Q(shown));
    // The folder handed to the dialog is good for one search. If it stayed set, a later search
    // begun elsewhere would start here too.
    EXPECT_TRUE(g_strSearchFolderOnce.isEmpty()) << "only that search";
}

// Search... from the pop-up of a folder other than the one shown starts in the folder
// right-clicked, although the list follows the new selection only a moment later.
TEST_F(FileBrowserWindow, TreeSearchStartsInTheFolderRightClicked) {
    CExplorerTreeCtrl* tree = view->Tree();
    // `shown` lies directly in the sandbox folder, so the parent node is the sandbox folder
    // itself, the path expected in the dialog below.
    const QModelIndex above = tree->currentIndex().parent();
    ASSERT_TRUE(above.isValid());
    QString lookIn;
    SetModalDialogHook([&](CVtDialog& dlg) {
        // Reads the text of the control and not the member, so the check covers what the user
        // would see in the dialog.
        if (dynamic_cast<CDialFindOnComputer*>(&dlg)) lookIn = dlg.GetDlgItemText(5276);
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    bool clicked = false;
    browsetest::ClickInNextPopup(32922, &clicked);
    QWidget* viewport = tree->viewport();
    const QPoint at = tree->visualRect(above).center();
    // The press comes first because it moves the selection to the parent node; the menu event
    // follows at once, before the list has had time to catch up. QTest's mouse events bring no
    // context menu event with them, so it is sent by hand.
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &click);
    SetModalDialogHook({});
    EXPECT_TRUE(clicked) << "Search... in the tree's menu";
    EXPECT_EQ(lookIn.toStdString(), apptest::Q(box.dir.path()).toStdString());
    EXPECT_TRUE(g_strSearchFolderOnce.isEmpty()) << "only that search";
}

// A double click on a picture is Enter: with Auto Full Screen the full-screen viewer, else the
// picture opens in an image window.
TEST_F(FileBrowserWindow, DoubleClickIsEnterWithAutoFullScreen) {
    orvtest::WriteAll(shown / "wide.png", cursortest::EncodePng(40, 20, cursortest::PatternRgba(40, 20)));
    view->RequestRefill();
    ASSERT_TRUE(browsetest::RunSteps(*view, [&] { return view->List()->FindRowByName("wide.png") >= 0; }));
    // The order matters: the pass with `true` expects no image document, and the pass with `false`
    // opens one that stays open. Run the other way round, the first pass would leave a document
    // that fails the second.
    for (const bool autoFullScreen : {true, false}) {
        SCOPED_TRACE(autoFullScreen);
        // The command toggles the flag, so it is sent only when the flag differs from the wanted
        // value; the test thus works from either starting state.
        if (view->m_bAutoFullScreen != autoFullScreen) ASSERT_TRUE(box.Frame().RouteCommand(32805));
        ASSERT_EQ(view->m_bAutoFullScreen, autoFullScreen);
        const int row = view->List()->FindRowByName("wide.png");
        browsetest::DoubleClickRow(*view->List(), row);
        EXPECT_EQ(box.Frame().IsFullScreenViewerOpen(), autoFullScreen);
        EXPECT_EQ(box.DocsAt(kTplImage).empty(), autoFullScreen);
        // There is a viewer in the first pass only. Escape and the event round close it, so that
        // the second pass can expect none to be open.
        if (CFullScreenWnd* viewer = box.Frame().FullScreenViewer()) {
            EXPECT_EQ(viewer->Path(), apptest::Q(shown / "wide.png"));
            QTest::keyClick(viewer, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
    }
}

// Add to Favorites on File Browser windows of folders named with "&", "|", Cyrillic and CJK:
// the dialog and the question that follows for the same folder show the window's name as typed.
TEST_F(FileBrowserWindow, AddToFavoritesShowsTheNameAsTyped) {
    // The list is global, so it is emptied before and after the test: an entry left over could
    // bring the question up too early here or disturb another test.
    g_astrFavorites.clear();
    for (const char* typed : {"R&D x", "a|b", "Привет Мир", "漢字 フォルダ"}) {
        const QString name = QString::fromUtf8(typed);
        SCOPED_TRACE(name.toStdString());
        const std::filesystem::path folder = box.dir / orv::QStringToPath(name);
        std::filesystem::create_directories(folder);
        g_settings.ActualDir.clear();
        g_settings.ActualPath = apptest::Q(folder);
        ASSERT_TRUE(box.Frame().RouteCommand(32908));
        QCoreApplication::processEvents();
        ASSERT_FALSE(box.DocsAt(kTplExplorer).empty());
        // The windows of earlier passes stay open, so the last document is taken for the new one;
        // the wait for its title then confirms the choice.
        auto* browser = dynamic_cast<CExplorerView*>(box.DocsAt(kTplExplorer).back()->GetFirstView());
        ASSERT_NE(browser, nullptr);
        // The window is named after the folder once it lists it.
        ASSERT_TRUE(browsetest::RunSteps(*browser, [&] { return browser->GetDocument()->GetTitle().contains(name); }));
        const QString title = browser->GetDocument()->GetTitle();

        // The text as the label shows it: as it stands once the label takes no mnemonic,
        // otherwise "&&" is one "&" and a single "&" marks the next letter.
        QString shown;
        SetModalDialogHook([&](CVtDialog& d) {
            ASSERT_EQ(d.GetTemplateId(), 1201);
            shown = d.GetDlgItemText(5696);
            // With mnemonics on, "R&&D x" reads as "R&D x", which matches the title, while an
            // unescaped "R&D x" reads as "RD x" and fails the check.
            if (!(orv::ui::CtrlStyle(d.GetDlgItem(5696)) & SS_NOPREFIX))
                shown.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
            // OK stores the favorite, which is what makes the second command below ask its
            // question about the same folder.
            QTest::mouseClick(static_cast<QAbstractButton*>(d.GetDlgItem(IDOK)), Qt::LeftButton);
        });
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 32892));
        EXPECT_TRUE(shown.contains('"' + title + '"')) << shown.toStdString();

        // Emptied so that the count of one below covers the second command alone.
        box.prompts.messages.clear();
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 32892));
        SetModalDialogHook({});
        ASSERT_EQ(box.prompts.messages.size(), 1);
        EXPECT_TRUE(box.prompts.messages.front().contains('\'' + title + '\'')) << box.prompts.messages.front().toStdString();
    }
    g_astrFavorites.clear();
}

// A picture open in a window follows its file renamed in the File Browser: the window takes the
// new name and saves into the renamed file.
TEST_F(FileBrowserWindow, AnOpenPictureFollowsItsFileRenamedHere) {
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const QString old = apptest::Q(shown / "pic.png"), renamed = apptest::Q(shown / "Blue Pic.png");
    ASSERT_TRUE(picture.save(old));
    ASSERT_TRUE(box.Frame().RouteCommand(33115));  // Refresh: the list shows the new file
    ASSERT_TRUE(browsetest::RunSteps(*view, [&] { return view->List()->FindRowByName("pic.png") >= 0; }));
    CDocument* doc = box.app->OpenDocumentFile(old);
    ASSERT_NE(doc, nullptr);

    // Opening the picture brought up its own window, so the File Browser is made active again for
    // the rename command to reach its list.
    box.Frame().MdiArea()->setActiveSubWindow(frame);
    view->List()->SelectRow(view->List()->FindRowByName("pic.png"), true);
    view->FocusList();
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33124));
    QLineEdit* editor = nullptr;
    // The name is edited in place, in a line edit that is a child of the item view. Only a visible
    // one counts as the open editor.
    for (QLineEdit* edit : view->List()->CurrentView()->findChildren<QLineEdit*>())
        if (edit->isVisible()) editor = edit;
    ASSERT_NE(editor, nullptr);
    // Everything is selected so that the typed text replaces the whole name, extension included,
    // whatever part the editor had selected on opening.
    editor->selectAll();
    QTest::keyClicks(editor, "Blue Pic.png");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFileInfo::exists(renamed));
    ASSERT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(doc->GetPathName(), renamed);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("Blue Pic.png"));
    // Ctrl+S in the picture's window.
    CView* pictureView = doc->GetFirstView();
    ASSERT_NE(pictureView, nullptr);
    box.Frame().MdiArea()->setActiveSubWindow(pictureView->GetParentFrame());
    pictureView->setFocus();
    // The picture itself is unchanged, so the flag is set by hand; that it is cleared afterwards
    // shows that the save ran.
    doc->SetModifiedFlag(true);
    QTest::keyClick(pictureView, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(doc->IsModified());
    // A save to the path from before the rename would bring "pic.png" back, so its absence shows
    // that the new path was used.
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(QImage(renamed).size(), QSize(8, 8));
    doc->OnCloseDocument();
}

// F11 on a picture only QuickTime reads, with no QuickTime here: its notice alone, and neither a
// viewer nor a document.
TEST_F(FileBrowserWindow, FullScreenRefusesQuickTimePicturesWithItsNotice) {
    for (const char* name : {"old.pct", "scan.fpx", "movie.qti"}) {
        SCOPED_TRACE(name);
        // The three files have the same content, 600 zero bytes, so only their names can tell the
        // program what they are.
        orvtest::WriteAll(shown / name, std::vector<uint8_t>(600, 0));
        view->RequestRefill();
        ASSERT_TRUE(browsetest::RunSteps(*view, [&] { return view->List()->FindRowByName(name) >= 0; }));
        // The key goes to the focus widget, and there is one only while a window of the
        // application is shown and active.
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        QAbstractItemView* list = view->List()->CurrentView();
        const QModelIndex item = list->model()->index(view->List()->FindRowByName(name), 0);
        // Scrolled into view first, as a click on a row outside the viewport would miss it.
        list->scrollTo(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        std::vector<int> shownDialogs;
        SetModalDialogHook([&](CVtDialog& dlg) { shownDialogs.push_back(dlg.GetTemplateId()); });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        SetModalDialogHook({});
        // Comparing the whole list demands exactly one dialog: a second message after the notice
        // would fail as well.
        EXPECT_EQ(shownDialogs, std::vector<int>{1348});
        EXPECT_FALSE(box.Frame().IsFullScreenViewerOpen());
        EXPECT_TRUE(box.DocsAt(kTplImage).empty());
    }
}

// Open With names the external editors and starts the one named, from the right-click menu, the
// menu bar and Ctrl+Enter alike; with none both menus say "(empty)" and Ctrl+Enter starts nothing.
// A desktop application that opens pictures is no editor of these lists.
TEST_F(FileBrowserWindow, OpenWithStartsTheEditorItNames) {
    // Catches the starts of external editors: each Next() below gives the arguments of a start,
    // here the path of the picture alone.
    apptest::RecordedEditors editors;
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString picture = apptest::Q(shown / "red.png");
    ASSERT_TRUE(red.save(picture, "PNG"));
    view->RequestRefill();
    ASSERT_TRUE(browsetest::RunSteps(*view, [&] { return view->List()->FindRowByName("red.png") >= 0; }));

    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    QAbstractItemView* list = view->List()->CurrentView();
    const QModelIndex item = list->model()->index(view->List()->FindRowByName("red.png"), 0);
    const QPoint at = list->visualRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    view->FocusList();
    // The Open With items of the right-click menu (text, enabled); the first is chosen.
    const auto rightClickOpenWith = [&] {
        std::vector<std::pair<QString, bool>> items;
        // Armed before the click, and run while the menu is open, so `items` is filled by the time
        // the lambda returns it.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            QAction* first = nullptr;
            for (QAction* a : menu->actions())
                if (a->menu() && QString(a->text()).remove('&') == QStringLiteral("Open With"))
                    for (QAction* editor : a->menu()->actions()) {
                        items.emplace_back(editor->text(), editor->isEnabled());
                        if (!first) first = editor;
                    }
            menu->close();
            // A disabled entry such as "(empty)" is recorded but not triggered.
            if (first && first->isEnabled()) first->trigger();
        });
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &click);
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
        return items;
    };
    using Items = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(rightClickOpenWith(), (Items{{QStringLiteral("The GIMP...\tCtrl+Enter"), true}}));
    EXPECT_EQ(editors.gimp.Next(), QStringList{picture});

    using Item = std::pair<QString, bool>;
    // The menu bar must offer the same text and state as the right-click menu; command 50500 is
    // its first Open With entry.
    EXPECT_EQ(apptest::MenuItemState(box.Frame(), 50500), Item(QStringLiteral("The GIMP...\tCtrl+Enter"), true));
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 50500));
    EXPECT_EQ(editors.gimp.Next(), QStringList{picture});
    QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(editors.gimp.Next(), QStringList{picture});

    // From here on no editor is listed, and the same three ways are tried again.
    editors.List(false);
    EXPECT_EQ(rightClickOpenWith(), (Items{{QStringLiteral("(empty)"), false}}));
    EXPECT_EQ(apptest::MenuItemState(box.Frame(), 50500), Item(QStringLiteral("(empty)"), false));
    EXPECT_TRUE(editors.NothingStartsWithoutEditors([&] { QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier); }, picture));
}

// Cursor files have no full-screen viewer: F11 opens them as documents without a word, and
// Page Down in the viewer of a picture passes over them to the next picture.
TEST_F(FileBrowserWindow, FullScreenOpensCursorsAsDocumentsAndPagingSkipsThem) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(apptest::Q(shown / "a.png")));
    ASSERT_TRUE(picture.save(apptest::Q(shown / "d.png")));
    // The names put both cursors between the two pictures: a.png, b.cur, c.ani, d.png. Paging from
    // one picture to the other therefore has to pass over them.
    box.File("Shown Folder/b.cur", apptest::AppSandbox::CursorBytes(false));
    box.File("Shown Folder/c.ani", apptest::AppSandbox::CursorBytes(true));
    view->RequestRefill();
    ASSERT_TRUE(browsetest::RunSteps(*view, [&] { return view->List()->FindRowByName("d.png") >= 0; }));
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    g_settings.FullScreenAnimation = 0;
    std::vector<int> shownDialogs;
    // Notes and cancels whatever dialog appears, so an unexpected one shows up in the checks below
    // and does not hold up the test.
    SetModalDialogHook([&](CVtDialog& dlg) {
        shownDialogs.push_back(dlg.GetTemplateId());
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    const auto pressF11On = [&](const char* name) {
        // A cursor opened by the previous call has its own active window, so the File Browser is
        // brought back before each key press.
        box.Frame().MdiArea()->setActiveSubWindow(frame);
        QAbstractItemView* list = view->List()->CurrentView();
        const QModelIndex item = list->model()->index(view->List()->FindRowByName(name), 0);
        list->scrollTo(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        QCoreApplication::processEvents();
    };
    const struct {
        const char* name;
        int tpl;
    } cursors[] = {{"b.cur", kTplStaticCursor}, {"c.ani", kTplAnimatedCursor}};
    for (const auto& c : cursors) {
        SCOPED_TRACE(c.name);
        pressF11On(c.name);
        EXPECT_TRUE(shownDialogs.empty());
        EXPECT_FALSE(box.Frame().IsFullScreenViewerOpen());
        EXPECT_EQ(box.DocsAt(c.tpl).size(), 1u) << "opened as a document";
    }

    pressF11On("a.png");
    ASSERT_TRUE(box.Frame().IsFullScreenViewerOpen());
    // From a.png one Page Down must land on d.png, two files further than the next name, and one
    // Page Up must lead straight back.
    QTest::keyClick(box.Frame().FullScreenViewer(), Qt::Key_PageDown);
    QCoreApplication::processEvents();
    ASSERT_TRUE(box.Frame().IsFullScreenViewerOpen());
    EXPECT_EQ(box.Frame().FullScreenViewer()->Path(), apptest::Q(shown / "d.png"));
    QTest::keyClick(box.Frame().FullScreenViewer(), Qt::Key_PageUp);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.Frame().FullScreenViewer()->Path(), apptest::Q(shown / "a.png"));
    SetModalDialogHook({});
    EXPECT_TRUE(shownDialogs.empty()) << "no Load Error on the way";
    // The viewer is still open at this point. It is let go and the pending deletions are carried
    // out while the sandbox still exists.
    box.Frame().SetFullScreenViewer(nullptr);
    apptest::FlushDeletes();
}

// A window's own Create Cursor Snapshot and Compile, chosen from its menu while the librarian had
// the last click: they act on the window's selection, never on the librarian's, and stay enabled.
#include <gtest/gtest.h>

#include <QMenuBar>

#include "app/DocTemplates.h"
#include "browse/FileSearch.h"
#include "browse/ui/SearchView.h"
#include "editor/CursorEditorKinds.h"
#include "librarian/LibrarianTestSupport.h"
#include "platform/CommandRouter.h"
#include "ui/WinStyles.h"

using namespace libuitest;

namespace {

QString Plain(QString text) {
    text = text.section(QLatin1Char('\t'), 0, 0);
    return text.remove(QLatin1Char('&')).trimmed();
}

class OwnWindowCommands : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCursorEditorKinds();
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 900, 640));
        ASSERT_TRUE(bar);
        folder = g_strLibrarianRoot + "Mine";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_FALSE(box.CursorFile("unused.ani").isEmpty());
        ASSERT_TRUE(QFile::copy(apptest::Q(box.dir / "unused.ani"), folder + "/Librarians.ani"));
        box.Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    }
    void TearDown() override {
        SetModalDialogHook({});
        box.Stop();
        RegisterLibrarianBar({});
    }
    // A click on the librarian's item, as the user makes it: the item alone selected, the list has
    // the focus.
    void ClickLibrarianItem(const QString& name) {
        libtest::ShowPathInFrame(box, *bar, folder);
        const int row = bar->FileList()->FindRowByName(name.toStdString());
        ASSERT_GE(row, 0);
        QAbstractItemView* items = bar->FileList()->CurrentView();
        const QModelIndex index = bar->FileList()->Model()->index(row, 0);
        items->scrollTo(index);
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(index).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), items);
    }
    void ClickLibrarianTree() {
        // The window system gives the activation back to the frame after a dialog.
        box.Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
        CLibTreeCtrl* tree = bar->Tree();
        QTreeWidgetItem* node = tree->currentItem();
        ASSERT_TRUE(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), tree);
    }
    // The item of the menu bar's menu with that title, by the text the user reads; null if none.
    QAction* MenuItem(const QString& title, const QString& text) {
        for (QAction* top : box.Frame().MenuBar()->actions()) {
            if (!top->menu() || Plain(top->text()) != title) continue;
            emit top->menu()->aboutToShow();
            for (QAction* a : top->menu()->actions())
                if (!a->menu() && Plain(a->text()) == text) return a;
        }
        return nullptr;
    }
    // Chooses the item as the menu bar does (the menu brought up to date first); false when it is
    // not there or is greyed.
    bool ChooseMenuItem(const QString& title, const QString& text) {
        QAction* item = MenuItem(title, text);
        EXPECT_TRUE(item) << text.toStdString();
        if (!item || !item->isEnabled()) return false;
        item->trigger();
        return true;
    }
    // The title the snapshot dialog proposes after the menu command, empty when none came up.
    QString SnapshotTitle(const QString& menu) {
        QString title;
        SetModalDialogHook([&](CVtDialog& dlg) {
            if (title.isEmpty()) title = dlg.GetDlgItemText(5291);
            static_cast<QDialog&>(dlg).reject();
        });
        EXPECT_TRUE(ChooseMenuItem(menu, QStringLiteral("Create Cursor Snapshot...")));
        QCoreApplication::processEvents();
        SetModalDialogHook([](CVtDialog& d) { static_cast<QDialog&>(d).reject(); });
        return title;
    }

    LibrarySandbox box;
    CLibraryBar* bar = nullptr;
    QString folder;
};

}  // namespace

TEST_F(OwnWindowCommands, LibraryWindowSnapshotAndCompileTakeTheWindowsCursors) {
    CFileCulView* view = box.Open(box.Library("Arrows.cul", Named({"user32 001", "user32 002"})));
    ASSERT_NE(view, nullptr);
    CIconListBox& list = view->List();
    list.setFocus();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(0, 0)).center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(list.GetSel(0));

    ClickLibrarianItem(QStringLiteral("Librarians.ani"));
    EXPECT_EQ(SnapshotTitle(QStringLiteral("Cursor Library")), QStringLiteral("user32 001"));
    EXPECT_TRUE(box.DocsAt(kTplImage).empty());

    // After a click in the librarian's tree both stay enabled, and Compile opens the window's own
    // wizard: its title comes from the library file.
    ClickLibrarianTree();
    QAction* compile = MenuItem(QStringLiteral("Cursor Library"), QStringLiteral("Compile as Installable Package..."));
    ASSERT_TRUE(compile);
    EXPECT_TRUE(compile->isEnabled());
    QAction* snapshot = MenuItem(QStringLiteral("Cursor Library"), QStringLiteral("Create Cursor Snapshot..."));
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->isEnabled());
    QString title;
    SetModalDialogHook([&](CVtDialog& dlg) {
        if (dlg.GetTemplateId() == 1254 && title.isNull()) {
            title = QStringLiteral("");
            dlg.SetDlgItemText(5328, "Setup");
            dlg.SetDlgItemText(5447, apptest::Q(box.dir.path()));
            dlg.OnCommand(5494, BN_CLICKED, nullptr);
            return;
        }
        if (dlg.GetTemplateId() == 1255) title = dlg.GetDlgItemText(5757);
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    EXPECT_TRUE(ChooseMenuItem(QStringLiteral("Cursor Library"), QStringLiteral("Compile as Installable Package...")));
    QCoreApplication::processEvents();
    EXPECT_EQ(title, QStringLiteral("Arrows Cursor Library"));
}

TEST_F(OwnWindowCommands, FoundItemsSnapshotTakesTheFoundFile) {
    const QString found = apptest::Q(box.dir / "Found.ani");
    ASSERT_TRUE(QFile::copy(apptest::Q(box.dir / "unused.ani"), found));
    g_astrFoundFiles = {found.toStdString()};
    CDocument* doc = box.app->OpenComputerSearchResults();
    auto* view = doc ? dynamic_cast<CSearchView*>(doc->GetFirstView()) : nullptr;
    ASSERT_NE(view, nullptr);
    for (int tick = 0; tick < 12; ++tick) view->IdleStep();
    QAbstractItemView* items = view->List()->CurrentView();
    const int row = view->List()->FindRowByName("Found.ani");
    ASSERT_GE(row, 0);
    const QModelIndex index = view->List()->Model()->index(row, 0);
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(index).center());
    QCoreApplication::processEvents();

    ClickLibrarianItem(QStringLiteral("Librarians.ani"));
    EXPECT_EQ(SnapshotTitle(QStringLiteral("Found Items")), QStringLiteral("Found"));
}

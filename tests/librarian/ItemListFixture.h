#pragma once
// The program's librarian alone beside the documents, showing a folder of files in its item list
// (Details view), with the dialogs answered by the test. Keys go where the focus is, as the user
// types them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <sys/stat.h>

#include <functional>
#include <initializer_list>
#include <memory>

#include "browse/ExplorerElement.h"
#include "browse/ui/ExplorerView.h"
#include "common/EventWait.h"
#include "librarian/ItemPropertySheet.h"
#include "librarian/LibrarianTestSupport.h"
#include "settings/AppSettings.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace libtest {

inline bool WritePng(const QString& path, QColor colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

// The author kept in an item's ".ii" texts file; "(none)" when it has none.
inline bool WriteAuthor(const QString& item, const char* author) {
    CExplorerElement e;
    SetElementPath(e, orv::ToStdString(item));
    e.m_strAuthor = author;
    return e.WriteInfoFile();
}
inline std::string AuthorOf(const QString& item) {
    CExplorerElement e;
    SetElementPath(e, orv::ToStdString(item));
    return e.ReadInfoFile() ? e.m_strAuthor : std::string("(none)");
}

inline QString GoneText(const char* name) { return QStringLiteral("'%1' is no longer there").arg(name); }

// Selects the item, presses on it, moves past the drag distance, over `to` (a point of `target`)
// and releases there, with `keys` held over the target; `whileDragging` runs once the drag is on.
inline void DragListItem(CExplorerListCtrl& list, const char* name, QWidget* target, QPoint to,
                         Qt::KeyboardModifiers keys = {}, const std::function<void()>& whileDragging = {}) {
    const int row = list.FindRowByName(name);
    ASSERT_GE(row, 0) << name;
    list.SelectRow(row, true);
    QWidget* from = list.CurrentView()->viewport();
    const QPoint start = list.CurrentView()->visualRect(list.Model()->index(row, 0)).center();
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    QTest::mouseMove(from, start + QPoint(12, 12));
    ASSERT_TRUE(list.IsDragging());
    if (whileDragging) whileDragging();
    const QPoint over = from->mapFromGlobal(target->mapToGlobal(to));
    QTest::mouseEvent(QTest::MouseMove, from, Qt::NoButton, keys, over);
    QTest::mouseRelease(from, Qt::LeftButton, keys, over);
    EXPECT_FALSE(list.IsDragging());
}

// The child `name` of the tree's selected item, that item expanded and the child scrolled into
// view; null when it has none of that name.
inline QTreeWidgetItem* ShownChildOfSelected(CLibTreeCtrl& tree, const QString& name) {
    QTreeWidgetItem* selected = tree.SelectedItem();
    if (!selected) return nullptr;
    selected->setExpanded(true);
    for (int i = 0; i < selected->childCount(); ++i)
        if (QTreeWidgetItem* child = selected->child(i); child->text(0) == name) {
            tree.scrollToItem(child);
            QCoreApplication::processEvents();
            return child;
        }
    return nullptr;
}

// A File Browser window on `folder` (which holds something), beside the frame.
inline std::unique_ptr<CExplorerView> OpenFileBrowser(const QString& folder, QRect at) {
    g_settings.ActualPath = folder;
    g_settings.ActualDir.clear();
    auto browser = std::make_unique<CExplorerView>();
    browser->setGeometry(at);
    browser->show();
    browser->OnInitialUpdate();
    for (int i = 0; i < 100 && browser->List()->Model()->rowCount() == 0; ++i) {
        browser->IdleStep();
        QTest::qWait(20);
    }
    EXPECT_GT(browser->List()->Model()->rowCount(), 0);
    return browser;
}

struct ItemListFixture : ::testing::Test {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = nullptr;
    QString folder;
    std::function<void(CVtDialog&)> onDialog;

    void SetUp() override {
        RegisterExplorerKind();
        bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 780, 580));
        ASSERT_TRUE(bar);
        g_settings.LibrarianItemInformation = 1;
        g_settings.LibrarianAskDeletion = 0;
        g_nItemPropLastPage = 0;
        SetModalDialogHook([this](CVtDialog& d) {
            QApplication::setActiveWindow(&d);
            if (onDialog) onDialog(d);
            else static_cast<QDialog&>(d).reject();
        });
    }
    void TearDown() override {
        SetModalDialogHook({});
        box.Stop();
        RegisterLibrarianBar({});
    }
    // A fresh folder of the librarian with these files, shown in the list.
    void ShowFolder(const QString& name, std::initializer_list<const char*> files) {
        folder = g_strLibrarianRoot + name;
        ASSERT_TRUE(QDir().mkpath(folder));
        uint32_t seed = 1;
        for (const char* file : files) {
            const QString path = folder + '/' + file;
            if (path.endsWith(".png")) ASSERT_TRUE(WritePng(path, QColor::fromHsv(static_cast<int>(seed++) * 40, 200, 200)));
            else ASSERT_TRUE(libtest::WriteCursorFile(path, seed++));
        }
        Show(folder);
        bar->FileList()->SetViewMode(3);
        for (const char* file : files) ASSERT_GE(bar->FileList()->FindRowByName(file), 0) << file;
    }
    void Show(const QString& path) { libtest::ShowPathInFrame(box, *bar, path); }
    QAbstractItemView* Items() const { return bar->FileList()->CurrentView(); }
    void Select(std::initializer_list<const char*> names) {
        Items()->setFocus();
        bar->FileList()->SelectionModel()->clearSelection();
        for (const char* name : names) {
            const int row = bar->FileList()->FindRowByName(name);
            ASSERT_GE(row, 0) << name;
            bar->FileList()->SelectionModel()->select(bar->FileList()->Model()->index(row, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    void Type(int key, Qt::KeyboardModifiers modifiers = {}) { libtest::TypeInFrame(box.Frame(), key, modifiers); }
    // The folder watch has brought the list up to date with the disk (the heartbeat runs inside
    // the open dialog as it does in the program).
    bool ListFollows(const char* name, bool shown) {
        return QTest::qWaitFor(
            [&] {
                box.Frame().OnTimer();
                return (bar->FileList()->FindRowByName(name) >= 0) == shown;
            },
            orvtest::kEventWaitMs);
    }
    void Remove(const char* name) {
        ASSERT_TRUE(QFile::remove(folder + '/' + name)) << name;
        ASSERT_TRUE(ListFollows(name, false)) << name;
    }
    // A right click on the tree's selected node, and command `id` clicked in its menu; false when
    // the menu had no enabled item of that command.
    bool TreeMenuCommand(int id) {
        CLibTreeCtrl* tree = bar->Tree();
        const QPoint at = tree->visualItemRect(tree->SelectedItem()).center();
        bool clicked = false;
        libtest::PollWhile([&] { libtest::RightClick(tree->viewport(), at); },
                           [&] {
                               auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                               if (!menu) return false;
                               for (QAction* a : menu->actions())
                                   if (a->property(CCommandRouter::kCommandIdProperty).toInt() == id && a->isEnabled()) {
                                       QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                                       clicked = true;
                                   }
                               if (!clicked) menu->close();
                               return true;
                           });
        return clicked;
    }
    // A right click on the list's row `name`, and command `id` of its menu (or of a sub-menu)
    // triggered; false when it had no enabled item of that command.
    bool ListMenuCommand(const char* name, int id) {
        QAbstractItemView* view = Items();
        const int row = bar->FileList()->FindRowByName(name);
        if (row < 0) return false;
        const QPoint at = view->visualRect(bar->FileList()->Model()->index(row, 0)).center();
        bool chosen = false;
        const std::function<QAction*(QMenu*)> find = [&](QMenu* menu) -> QAction* {
            for (QAction* a : menu->actions()) {
                if (a->menu())
                    if (QAction* inner = find(a->menu())) return inner;
                if (a->property(CCommandRouter::kCommandIdProperty).toInt() == id && a->isEnabled()) return a;
            }
            return nullptr;
        };
        libtest::PollWhile([&] { libtest::RightClick(view->viewport(), at); },
                           [&] {
                               auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                               if (!menu) return false;
                               QAction* action = find(menu);
                               menu->close();
                               if (action) action->trigger();
                               chosen = action != nullptr;
                               return true;
                           });
        QCoreApplication::processEvents();
        return chosen;
    }
    // Rename Several Files' name field emptied, `typed` typed into it, OK.
    static void AnswerSeriesName(CVtDialog& d, const QString& typed) {
        auto* name = qobject_cast<QLineEdit*>(d.GetDlgItem(5304));
        ASSERT_TRUE(name);
        name->setFocus();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Delete);
        QTest::keyClicks(name, typed);
        QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
    }
    // An ordinary user may go down to the librarian's folders.
    void LetUsersIntoTheLibrarian() {
        for (QString f = g_strLibrarianRoot.chopped(1); f.startsWith(apptest::Q(box.dir.path())); f = QFileInfo(f).path())
            ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0755), 0);
    }
    QString Trash() const { return bar->Tree()->GetItemPath(bar->Tree()->TrashItem()); }
    QStringList Entries() const { return QDir(Trash()).entryList({QStringLiteral("file*")}, QDir::Files | QDir::Dirs, QDir::Name); }
    // Deleted Items shown and chosen in the tree, with the focus there.
    void ShowTrash() {
        CLibTreeCtrl* tree = bar->Tree();
        tree->setCurrentItem(tree->TrashItem());
        bar->m_reload.RequestNow();
        box.Frame().OnTimer();
        bar->IdleStep();
        QCoreApplication::processEvents();
        tree->setFocus();
    }
    // `name` of the shown folder deleted with Del (into Deleted Items); the new entry's name.
    QString DeleteIntoTrash(const char* name) {
        const QStringList before = Entries();
        Select({name});
        onDialog = {};
        Type(Qt::Key_Delete);
        EXPECT_FALSE(QFileInfo::exists(folder + '/' + name));
        for (const QString& entry : Entries())
            if (entry.endsWith(".del") && !before.contains(entry)) return entry;
        return {};
    }
    // Deleted Items shown, `entry` selected in its list with the focus there.
    void SelectEntry(const QString& entry) {
        ShowTrash();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                box.Frame().OnTimer();
                return bar->FileList()->FindRowByName(entry.toStdString()) >= 0;
            },
            orvtest::kEventWaitMs));
        Select({qPrintable(entry)});
    }
    QString Told() const { return box.prompts.messages.join('|'); }
    QStringList Files(const QString& pattern) const { return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name); }
};

}  // namespace libtest

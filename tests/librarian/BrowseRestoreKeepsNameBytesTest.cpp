// Deleted Items keeps the bytes of a name that is not UTF-8: an item deleted from the librarian's
// list and restored from Deleted Items comes back under its own name, in its own folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include <filesystem>
#include <string>

#include <QTest>

#include "common/TestSupport.h"
#include "cursor/CursorFixtures.h"
#include "librarian/LibrarianTestSupport.h"
#include "platform/CommandRouter.h"
#include "settings/AppSettings.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace fs = std::filesystem;

namespace {

// A right click on the row of the bar's list, choosing the item `id` of the menu that opens.
bool ChooseInRowMenu(CLibraryBar& bar, int row, int id) {
    QAbstractItemView* view = bar.FileList()->CurrentView();
    const QPoint at = view->visualRect(bar.FileList()->Model()->index(row, 0)).center();
    // Stays false when no enabled item carries `id`, so callers can tell a menu without the
    // command from one where it was chosen.
    bool chosen = false;
    // The first callback makes the click. The second looks for the pop-up and returns false while
    // none is open, true once it has dealt with one, whether or not the item was in it.
    libtest::PollWhile(
        [&] {
            // `at` is in viewport coordinates, as visualRect() gives them, so press, context event
            // and release all go to the viewport; only the event's global position is mapped.
            QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &event);
            QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
        },
        [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return false;
            QAction* found = nullptr;
            for (QAction* a : menu->actions())
                if (a->property(CCommandRouter::kCommandIdProperty).toInt() == id && a->isEnabled()) found = a;
            // Closed before the action is triggered, so the command does not run under an open
            // pop-up that a dialog of its own would have to compete with.
            menu->close();
            if (found) {
                found->trigger();
                chosen = true;
            }
            return true;
        });
    return chosen;
}

}  // namespace

TEST(BrowseRestoreKeepsNameBytes, DeletedAndRestoredItemsKeepTheirNames) {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 500, 580));
    ASSERT_TRUE(bar);
    const std::string root = orv::ToStdString(g_strLibrarianRoot);
    // Brings the list up to date with a folder before rows are looked up. Deleted Items is reached
    // through its own tree item, other folders by path; the reload is then requested and run by
    // hand with IdleStep(), as the test does not wait for idle time.
    const auto show = [&](const std::string& path) {
        if (path == root + "Deleted Items") bar->Tree()->setCurrentItem(bar->Tree()->TrashItem());
        else bar->Tree()->SelectPath(orv::ToQString(path), false);
        bar->m_reload.RequestNow();
        bar->IdleStep();
        QCoreApplication::processEvents();
    };
    // Each modal dialog gets OK while this hook is set, so a question asked on the way does not
    // stop the test.
    SetModalDialogHook([](CVtDialog& d) { d.OnCommand(IDOK, BN_CLICKED, nullptr); });
    struct Case {
        std::string folder, name;
    };
    // The bytes FF, FE and FD occur nowhere in valid UTF-8. The third name is valid UTF-8 with
    // two- and three-byte characters, as a control, and the last puts a bad name into a folder
    // whose own name is valid but not ASCII.
    const Case cases[] = {{"Objects", "bad\xff.png"}, {"Objects", "zz\xfe\xfd.png"},
                          {"Objects", "caf\xc3\xa9 \xe2\x82\xac.png"},
                          {"\xe6\x96\x87\xe4\xbb\xb6", "in\xff.png"}};
    for (const Case& c : cases) fs::create_directories(root + c.folder);
    box.Frame().onCommand(32993);  // the librarian's tree reads the new folders
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + "/" + c.name);
        const std::string folder = root + c.folder;
        const fs::path file = fs::path(folder) / c.name;
        const std::vector<uint8_t> png = cursortest::EncodePng(16, 16, cursortest::PatternRgba(16, 16));
        orvtest::WriteAll(file, png);
        show(folder);
        const int row = bar->FileList()->FindRowByName(c.name);
        ASSERT_GE(row, 0);
        ASSERT_TRUE(ChooseInRowMenu(*bar, row, 32842)) << "Delete...";
        // Without this check a delete that did nothing would let the exists() test after Restore
        // pass.
        ASSERT_FALSE(fs::exists(file));

        show(root + "Deleted Items");
        // One row means that the restore of the previous case emptied Deleted Items, so row 0
        // below is this case's item.
        ASSERT_EQ(bar->FileList()->Model()->rowCount(), 1);
        ASSERT_TRUE(ChooseInRowMenu(*bar, 0, 33114)) << "Restore";
        EXPECT_TRUE(fs::exists(file)) << "back under its own name";
        EXPECT_EQ(orvtest::ReadAll(file), png);
        size_t entries = 0;
        // Adds 1 for each .png entry. A copy left under a converted spelling beside the right one
        // would give 2.
        for (const auto& entry : fs::directory_iterator(folder)) entries += entry.path().extension() == ".png";
        EXPECT_EQ(entries, 1u) << "no second name";
        // Three cases share "Objects"; a file left here would make the next case count 2 entries.
        fs::remove(file);
    }
    SetModalDialogHook({});
    box.Stop();
    RegisterLibrarianBar({});
}

// Restoring over a file of the same name that is not UTF-8: Confirm File Replace shows the size
// and date of both files.
TEST(BrowseRestoreKeepsNameBytes, ReplaceQuestionShowsSizesAndDatesOfANameNotInUtf8) {
    libuitest::LibrarySandbox box;
    CLibraryBar* bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 500, 580));
    ASSERT_TRUE(bar);
    const std::string root = orv::ToStdString(g_strLibrarianRoot);
    const std::string folder = root + "Objects";
    fs::create_directories(folder);
    box.Frame().onCommand(32993);
    const auto show = [&](bool trash) {
        if (trash) bar->Tree()->setCurrentItem(bar->Tree()->TrashItem());
        else bar->Tree()->SelectPath(orv::ToQString(folder), false);
        bar->m_reload.RequestNow();
        bar->IdleStep();
        QCoreApplication::processEvents();
    };
    const fs::path file = fs::path(folder) / "bad\xff.png";
    orvtest::WriteAll(file, cursortest::EncodePng(16, 16, cursortest::PatternRgba(16, 16)));
    QStringList lines;
    // The question's two texts are read before it is answered. Other dialogs, such as one asked by
    // the delete, get OK.
    SetModalDialogHook([&](CVtDialog& d) {
        if (d.GetTemplateId() == 1360) {
            lines << d.GetDlgItemText(5707) << d.GetDlgItemText(5715);
            d.OnCommand(7, BN_CLICKED, nullptr);  // No: both stay
            return;
        }
        d.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    show(false);
    const int row = bar->FileList()->FindRowByName("bad\xff.png");
    ASSERT_GE(row, 0);
    ASSERT_TRUE(ChooseInRowMenu(*bar, row, 32842)) << "Delete...";
    // A new picture of another size takes the name while the 16 x 16 one is in Deleted Items, so
    // Restore meets an existing file.
    orvtest::WriteAll(file, cursortest::EncodePng(24, 24, cursortest::PatternRgba(24, 24)));
    show(true);
    ASSERT_EQ(bar->FileList()->Model()->rowCount(), 1);
    ASSERT_TRUE(ChooseInRowMenu(*bar, 0, 33114)) << "Restore";
    SetModalDialogHook({});
    // Two texts mean that the question came exactly once: none would leave 0, a second one 4.
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines) {
        // Each text is expected to hold the size before its line break and the date after
        // "modified on". A file that could not be looked up would leave one of these places blank.
        EXPECT_FALSE(line.startsWith(QLatin1Char('\n'))) << "a size: " << line.toStdString();
        EXPECT_FALSE(line.trimmed().endsWith(QStringLiteral("modified on"))) << "a date: " << line.toStdString();
    }
    box.Stop();
    RegisterLibrarianBar({});
}

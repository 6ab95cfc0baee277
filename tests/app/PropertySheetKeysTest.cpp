// The property sheets of this program turn their pages from the keyboard, opened as the user
// opens them (Preferences, image properties; the cursor windows' sheets belong to the editor):
// Ctrl+PageDown, Ctrl+PageUp, Ctrl+Tab and Ctrl+Shift+Tab round the pages from the control that
// has the focus, Tab reaches the tabs and the arrows there turn the pages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "common/EventWait.h"
#include "cursor/CursorFixtures.h"
#include "ui/VtPropertySheet.h"

namespace fs = std::filesystem;

namespace {

// The keys of one sheet and the pages they lead to (from the page it opened on).
struct SheetWalk {
    QString title;
    int pages = 0;
    std::vector<std::pair<const char*, int>> seen;  // key, page reached (relative)
    bool tabsReached = false;
};

void Key(QWidget* sheet, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == sheet ? focus : sheet, key, mods);
}

void Walk(CVtPropertySheet& sheet, SheetWalk& walk) {
    QApplication::setActiveWindow(&sheet);
    walk.title = sheet.windowTitle();
    walk.pages = sheet.GetPageCount();
    const int start = sheet.GetActiveIndex();
    const auto note = [&](const char* what) {
        walk.seen.emplace_back(what, ((sheet.GetActiveIndex() - start) % walk.pages + walk.pages) % walk.pages);
    };
    Key(&sheet, Qt::Key_PageDown, Qt::ControlModifier);
    note("Ctrl+PageDown");
    Key(&sheet, Qt::Key_PageUp, Qt::ControlModifier);
    note("Ctrl+PageUp");
    Key(&sheet, Qt::Key_Tab, Qt::ControlModifier);
    note("Ctrl+Tab");
    Key(&sheet, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    note("Ctrl+Shift+Tab");
    QTabBar* tabs = sheet.GetTabControl()->tabBar();
    for (int i = 0; i < 80 && QApplication::focusWidget() != tabs; ++i) Key(&sheet, Qt::Key_Tab);
    walk.tabsReached = QApplication::focusWidget() == tabs;
    if (walk.tabsReached) {
        Key(&sheet, Qt::Key_Right);
        note("Right on the tabs");
    }
    QTest::keyClick(&sheet, Qt::Key_Escape);
    if (sheet.isVisible()) static_cast<QDialog&>(sheet).reject();
}

}  // namespace

TEST(PropertySheetKeys, EverySheetTurnsItsPagesFromTheKeyboard) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    const fs::path png = box.dir / "docs" / "seen.png";
    fs::create_directories(png.parent_path());
    orvtest::WriteAll(png, cursortest::EncodePng(8, 8, cursortest::PatternRgba(8, 8)));

    struct Row {
        const char* what;
        std::function<void()> open;
        int pages;  // the sheet's pages
    };
    // Alt+Enter, the key of the document menu's Properties..., in the document's view.
    const auto PressAltEnter = [&] {
        QApplication::setActiveWindow(&box.Frame());
        CMDIChildWnd* child = box.Frame().ActiveChildFrame();
        ASSERT_NE(child, nullptr);
        QWidget* view = child->GetActiveView();
        ASSERT_NE(view, nullptr);
        // The document's window as the user leaves it after opening it: its view has the focus.
        view->setFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_Return,
                        Qt::AltModifier);
    };
    const Row rows[] = {
        {"Preferences (F2)", [&] { QTest::keyClick(&box.Frame(), Qt::Key_F2); }, 0},
        {"image properties",
         [&] {
             ASSERT_NE(box.app->OpenDocumentFile(apptest::Q(png)), nullptr);
             PressAltEnter();
         },
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SheetWalk walk;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* sheet = qobject_cast<CVtPropertySheet*>(QApplication::activeModalWidget());
            if (!sheet || !walk.title.isNull()) return;
            Walk(*sheet, walk);
        });
        poll.start(10);
        row.open();
        // The key posts its command: the sheet comes with the next events.
        (void)QTest::qWaitFor([&] { return !walk.title.isNull(); }, orvtest::kEventWaitMs);
        poll.stop();
        ASSERT_FALSE(walk.title.isNull()) << "no sheet opened";
        if (row.pages) EXPECT_EQ(walk.pages, row.pages);
        const int next = walk.pages > 1 ? 1 : 0;
        const std::vector<std::pair<const char*, int>> expected = {
            {"Ctrl+PageDown", next}, {"Ctrl+PageUp", 0}, {"Ctrl+Tab", next}, {"Ctrl+Shift+Tab", 0}, {"Right on the tabs", next}};
        ASSERT_EQ(walk.seen.size(), expected.size()) << "Tab never reached the tabs";
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_STREQ(walk.seen[i].first, expected[i].first);
            EXPECT_EQ(walk.seen[i].second, expected[i].second) << expected[i].first;
        }
        EXPECT_TRUE(walk.tabsReached);
    }
}

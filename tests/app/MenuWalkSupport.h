#pragma once
// The walk of a document window's menus, shared by the test programs that can open each kind of
// window: with the window active, every command of its menu bar and of the pop-ups it shows
// reaches a handler on the active route, unless the test lists it as disabled there on purpose,
// with the reason (it must then show disabled).

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMdiArea>

#include <set>
#include <utility>
#include <vector>

#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "bars/MenuResource.h"
#include "bars/PopupMenus.h"
#include "platform/CommandRouter.h"
#include "platform/DocManager.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"

namespace apptest {

// A menu item's text as the menu draws it on the left, without its key: "&&" is one '&', a single
// '&' marks the underlined letter.
inline QString ShownText(QString text) {
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&')).trimmed();
}

// The key a menu item draws on its right: the one its text carries after a tab, else its shortcut.
inline QKeySequence DrawnKey(const QAction* a) {
    const qsizetype tab = a->text().lastIndexOf(QLatin1Char('\t'));
    return tab >= 0 ? QKeySequence(a->text().mid(tab + 1).trimmed()) : a->shortcut();
}

// Takes every command ahead of the active window's route, enabled, and notes it: what a key
// reaches, without running it.
class CommandSpy : public CCmdTarget {
public:
    bool onCommand(int id) override {
        seen.push_back(id);
        return true;
    }
    bool onUpdateCommand(int, CCmdUI& ui) override {
        ui.Enable(true);
        return true;
    }
    std::vector<int> seen;
};

// The frame's route with the spy first (null: the route as the frame has it).
inline void SpyOnRoute(CMainFrame& frame, COrvanetApp& app, CommandSpy* spy) {
    frame.Router().setRoute([&frame, &app, spy] {
        std::vector<CCmdTarget*> route;
        if (spy) route.push_back(spy);
        for (CCmdTarget* t : app.DocManager().ActiveCommandRoute()) route.push_back(t);
        route.push_back(&frame);
        route.push_back(&app);
        return route;
    });
}

// A command without a handler in a window, on purpose.
struct DeliberatelyDisabled {
    int window;  // menu resource of the window
    int id;
    const char* reason;
};

class MenuWalker {
public:
    MenuWalker(CMainFrame& frame, std::vector<DeliberatelyDisabled> deliberate)
        : m_frame(frame), m_deliberate(std::move(deliberate)) {}

    // Makes the document's first window the active one.
    static void Activate(CDocument* doc) {
        ASSERT_NE(doc, nullptr);
        CView* view = doc->GetFirstView();
        ASSERT_NE(view, nullptr);
        CMDIChildWnd* frame = view->GetParentFrame();
        ASSERT_NE(frame, nullptr);
        frame->mdiArea()->setActiveSubWindow(frame);
        QCoreApplication::processEvents();
    }

    // Walks the active window's menu bar (resource `window`) and the pop-ups it shows; failures
    // name the window and the command.
    void Walk(int window, const std::vector<int>& popups) {
        std::set<int> ids;
        CollectIds(LoadMenuResource(window), ids);
        ASSERT_FALSE(ids.empty()) << "menu " << window;
        // The menu bar shown is the window's own.
        EXPECT_NE(MenuAction(m_frame, *ids.begin()), nullptr) << "menu " << window << ": " << *ids.begin() << " not in the menu bar";
        for (const int popup : popups) {
            const std::vector<MenuEntry> entries = LoadPopupEntries(popup);
            EXPECT_FALSE(entries.empty()) << "pop-up " << popup;
            CollectIds(entries, ids);
        }
        std::set<int> deliberate;
        for (const DeliberatelyDisabled& d : m_deliberate)
            if (d.window == window) deliberate.insert(d.id);
        for (const int id : ids) {
            if (deliberate.count(id)) {
                EXPECT_FALSE(Enabled(id)) << "window " << window << ": " << id << " is listed as disabled";
                continue;
            }
            EXPECT_TRUE(Handled(id)) << "window " << window << ": command " << id << " has no handler";
        }
    }

private:
    static constexpr int kRecentFirst = 33900;  // the recent-file entries, filled at run time

    static void CollectIds(const std::vector<MenuEntry>& entries, std::set<int>& ids) {
        for (const MenuEntry& e : entries) {
            if (e.IsPopup()) CollectIds(e.children, ids);
            else if (e.id > 0 && (e.id < kRecentFirst || e.id >= kRecentFirst + 100)) ids.insert(e.id);
        }
    }
    // True when a target on the active window's route handles the command (or answers for it:
    // the main frame passes the librarian's commands on to its bar).
    bool Handled(int id) {
        CCmdUI ui(id);
        if (m_frame.Router().updateCommand(ui, false)) return true;
        for (CCmdTarget* target : m_frame.Router().currentRoute())
            if (target && target->hasCommandHandler(id)) return true;
        return false;
    }
    bool Enabled(int id) {
        CCmdUI ui(id);
        m_frame.Router().updateCommand(ui);
        return ui.m_bEnabled;
    }

    CMainFrame& m_frame;
    std::vector<DeliberatelyDisabled> m_deliberate;
};

}  // namespace apptest

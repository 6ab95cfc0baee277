/*
 * The tests register handlers on small command targets, give a CCommandRouter a function that
 * returns the targets in order, and check which target answers. A command goes in by id or by
 * triggering a QAction that carries the id as a property. State is asked with one CCmdUI, or for
 * all bound actions through updateActions. The route functions capture locals by reference, so the
 * targets are declared before the router and outlive it.
 */
#include <gtest/gtest.h>

#include <QAction>

#include <memory>
#include <vector>

#include "platform/CommandRouter.h"

namespace {

class Target : public CCmdTarget {
public:
    std::vector<int> received;
    // The handler captures `this`, so a Target has to stay where it is while its handlers can run.
    // It returns nothing, and the router counts the command as taken once it has run.
    void Handle(int id) {
        addCommand(id, [this, id] { received.push_back(id); });
    }
    using CCmdTarget::addCommandRange;
    using CCmdTarget::addUpdate;
};

TEST(CommandRouter, FirstTargetOnTheRouteThatHandlesTakesTheCommand) {
    Target view, frame;
    view.Handle(1);
    frame.Handle(1);
    frame.Handle(2);
    // A range handler that declines ids it does not own leaves them to the next target.
    view.addCommandRange(50500, 50549, [&](int id) {
        // Both targets register the same range. 50500 is even and stays with the view; 50501 is
        // odd, so the false returned here sends it on to the frame.
        if (id % 2) return false;
        view.received.push_back(id);
        return true;
    });
    frame.addCommandRange(50500, 50549, [&](int id) {
        frame.received.push_back(id);
        return true;
    });
    CCommandRouter router;
    // The null entry stands before the frame, so ids 2 and 50501 arrive there only if the router
    // skips nulls.
    router.setRoute([&] { return std::vector<CCmdTarget*>{&view, nullptr, &frame}; });

    EXPECT_TRUE(router.routeCommand(1));
    EXPECT_TRUE(router.routeCommand(2));
    EXPECT_FALSE(router.routeCommand(3));
    EXPECT_TRUE(router.routeCommand(50500));
    EXPECT_TRUE(router.routeCommand(50501));
    EXPECT_EQ(view.received, (std::vector<int>{1, 50500}));
    EXPECT_EQ(frame.received, (std::vector<int>{2, 50501}));

    // The route is asked afresh each time.
    router.setRoute([&] { return std::vector<CCmdTarget*>{&frame}; });
    // The view took id 1 before; with the view off the route, the same id reaches the frame.
    EXPECT_TRUE(router.routeCommand(1));
    EXPECT_EQ(frame.received.back(), 1);
}

TEST(CommandRouter, UpdateHandlersAndTheNoHandlerRule) {
    Target view, frame;
    // The first update handler on the route decides: 10 ends up disabled although the frame has a
    // command handler for it.
    view.addUpdate(10, [](CCmdUI& ui) { ui.Enable(false); });
    frame.Handle(10);
    frame.Handle(11);  // a command handler and no update handler: enabled
    // ContinueRouting passes the question on, so the frame's answer for 12 (enabled, check 1) is
    // the one that counts.
    view.addUpdate(12, [](CCmdUI& ui) { ui.ContinueRouting(); });
    frame.addUpdate(12, [](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(1);
    });
    CCommandRouter router;
    router.setRoute([&] { return std::vector<CCmdTarget*>{&view, &frame}; });

    struct Case {
        int id;
        // `answered` tells whether an update handler replied, not whether the command is enabled:
        // 11 is unanswered yet enabled, 13 is unanswered and disabled. A check of -1 means no
        // handler set one.
        bool answered, enabled;
        int check;
    };
    for (const Case& c : {Case{10, true, false, -1}, Case{11, false, true, -1}, Case{12, true, true, 1},
                          Case{13, false, false, -1}}) {
        CCmdUI ui(c.id);
        EXPECT_EQ(router.updateCommand(ui), c.answered) << c.id;
        EXPECT_TRUE(ui.m_bEnableChanged) << c.id;
        EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.id;
        EXPECT_EQ(ui.m_nCheck, c.check) << c.id;
    }
    CCmdUI untouched(13);
    // Passing false switches the no-handler rule off, so 13, disabled in the loop above, keeps its
    // state unset here.
    router.updateCommand(untouched, false);
    EXPECT_FALSE(untouched.m_bEnableChanged);
}

TEST(CommandRouter, BoundActionsTriggerAndUpdate) {
    Target target;
    target.Handle(57603);
    target.addUpdate(33254, [](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(1);
        ui.SetText("&Librarian\tEsc");
    });
    CCommandRouter router;
    router.setRoute([&] { return std::vector<CCmdTarget*>{&target}; });

    QAction save("Save"), librarian("Librarian"), unknown("Unknown"), plain("No id");
    save.setProperty(CCommandRouter::kCommandIdProperty, 57603);
    librarian.setProperty(CCommandRouter::kCommandIdProperty, 33254);
    unknown.setProperty(CCommandRouter::kCommandIdProperty, 40000);
    auto gone = std::make_unique<QAction>("Gone");
    gone->setProperty(CCommandRouter::kCommandIdProperty, 57603);
    router.bindActions({&save, &librarian, &unknown, &plain, gone.get()});
    // A second connection would make one trigger record 57603 twice, which the comparison with a
    // single entry would show.
    router.bindAction(&save);  // bound once only
    // The router still has this action bound when it is deleted, and updateActions below has to
    // pass over it.
    gone.reset();

    save.trigger();
    EXPECT_EQ(target.received, std::vector<int>{57603});
    // Without an id property the trigger routes nothing, so the count stays at 1.
    plain.trigger();
    EXPECT_EQ(target.received.size(), 1u);

    router.updateActions();
    EXPECT_TRUE(save.isEnabled());
    EXPECT_TRUE(librarian.isChecked());
    EXPECT_EQ(librarian.text(), "&Librarian\tEsc");
    EXPECT_FALSE(unknown.isEnabled());
    EXPECT_TRUE(plain.isEnabled());

    // No target on the route (no document open): every bound command without handler greys out.
    router.setRoute([] { return std::vector<CCmdTarget*>{}; });
    router.updateActions();
    EXPECT_FALSE(save.isEnabled());
}

// One action per command serves every window: a mark one window's update gives (a tick, or a
// radio dot) goes when another window's update gives none, and comes back with its window; a
// mark the action's owner gave stays.
TEST(CommandRouter, MarksAreTheUpdatingWindowsOwn) {
    Target browser, library;
    browser.addUpdate(33199, [](CCmdUI& ui) { ui.SetRadio(true); });
    browser.addUpdate(33178, [](CCmdUI& ui) { ui.SetCheck(1); });
    // The library gives no mark in two ways: here by an update handler that only enables, and for
    // 33178 by a command handler alone.
    library.addUpdate(33199, [](CCmdUI& ui) { ui.Enable(true); });
    library.Handle(33178);
    CCommandRouter router;
    // The route reads this pointer at each call, so assigning it switches windows without another
    // setRoute.
    Target* active = &browser;
    router.setRoute([&] { return std::vector<CCmdTarget*>{active}; });
    QAction sort("Sort by Name"), info("Cursor Information"), owned("Librarian");
    sort.setProperty(CCommandRouter::kCommandIdProperty, 33199);
    info.setProperty(CCommandRouter::kCommandIdProperty, 33178);
    // Neither window handles 33254, so updates may change whether it is enabled but must leave its
    // check alone.
    owned.setProperty(CCommandRouter::kCommandIdProperty, 33254);
    owned.setCheckable(true);
    owned.setChecked(true);
    router.bindActions({&sort, &info, &owned});

    router.updateActions();
    EXPECT_TRUE(sort.isChecked());
    ASSERT_NE(sort.actionGroup(), nullptr) << "drawn as a radio choice";
    EXPECT_TRUE(info.isChecked());

    active = &library;
    router.updateActions();
    for (QAction* a : {&sort, &info}) {
        SCOPED_TRACE(a->text().toStdString());
        EXPECT_TRUE(a->isEnabled());
        EXPECT_FALSE(a->isChecked());
        EXPECT_FALSE(a->isCheckable()) << "drawn without a mark";
    }
    EXPECT_EQ(sort.actionGroup(), nullptr);
    EXPECT_TRUE(owned.isCheckable() && owned.isChecked()) << "the owner's mark stays";

    active = &browser;
    router.updateActions();
    EXPECT_TRUE(sort.isChecked());
    EXPECT_NE(sort.actionGroup(), nullptr);
    EXPECT_TRUE(info.isChecked());
}

}  // namespace

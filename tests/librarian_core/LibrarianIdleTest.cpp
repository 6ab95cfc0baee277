#include <gtest/gtest.h>

#include "librarian/core/LibrarianIdle.h"

using orv::librarian::CLibrarianHistory;
using orv::librarian::CReloadRequest;

TEST(ReloadRequest, FollowsTheLastSelectionChangeBy200Ms) {
    CReloadRequest r;
    EXPECT_FALSE(r.IsDue(1000));
    r.Arm(1000);
    r.Arm(1150);  // a key held in the tree: the delay starts again
    EXPECT_FALSE(r.IsDue(1349));
    EXPECT_TRUE(r.IsDue(1350));
    r.Clear();
    EXPECT_FALSE(r.IsPending());

    // "At once" stays due at once after a selection change; a later change delays again.
    r.RequestNow();
    EXPECT_TRUE(r.IsDue(0));
    r.Arm(5000);
    EXPECT_TRUE(r.IsDue(5000));
    r.Arm(5010);
    EXPECT_FALSE(r.IsDue(5100));

    // Across the wrap of the 32-bit clock.
    r.Arm(0xFFFFFFF0u);
    EXPECT_FALSE(r.IsDue(0x00000010u));
    EXPECT_TRUE(r.IsDue(0x000000C0u));
}

TEST(LibrarianHistory, BackForwardAndDroppedForwardEntries) {
    CLibrarianHistory h;
    EXPECT_FALSE(h.CanGoBack());
    EXPECT_FALSE(h.Back());
    for (const char* p : {"/r/A", "/r/A", "/r/B", "/r/C", "/r/D"}) h.Record(p);
    ASSERT_EQ(h.Entries().size(), 4u);  // the same folder again adds nothing
    EXPECT_EQ(*h.Back(), "/r/C");
    h.Record("/r/C");  // the fill of Back adds no entry
    EXPECT_EQ(*h.Back(), "/r/B");
    h.Record("/r/B");
    EXPECT_TRUE(h.CanGoForward());
    h.Record("/r/E");  // a new folder drops C and D first
    EXPECT_EQ(h.Entries(), (std::vector<std::string>{"/r/A", "/r/B", "/r/E"}));
    EXPECT_EQ(h.Index(), 2);
    EXPECT_FALSE(h.Forward());
    EXPECT_EQ(*h.Back(), "/r/B");
    h.Record("/r/B");
    EXPECT_EQ(*h.Forward(), "/r/E");
}

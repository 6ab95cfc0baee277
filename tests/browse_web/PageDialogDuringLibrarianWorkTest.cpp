// A page's own dialog (alert, confirm, prompt) that its script opens while the librarian works on
// its items (a Delete of three of them): the engine waits for its answer, so it is answered there,
// with its keys and buttons; the page gets the answer, and the items go after it.
#include <gtest/gtest.h>

#include <QStringList>

#include <string>

#include "LocalHttpServer.h"
#include "PageDialogUser.h"
#include "WebTestSupport.h"
#include "librarian/ItemListFixture.h"
#include "platform/RunningJob.h"

namespace {

using namespace webtest;

struct PageDialogDuringLibrarianWork : libtest::ItemListFixture {
    CLocalHttpServer server;
    CBrowserView* page = nullptr;
    PageDialogUser user;

    void SetUp() override {
        RegisterBrowserKind();
        libtest::ItemListFixture::SetUp();
        ASSERT_TRUE(bar);
        page = OpenServedPage(box, server);
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override {
        user.Expect(nullptr);
        SetJobLoopHook({});
        libtest::ItemListFixture::TearDown();
    }
};

}  // namespace

// The librarian's list, three items selected, Delete: they go into Deleted Items.
TEST_F(PageDialogDuringLibrarianWork, DuringADelete) {
    int cell = 0;
    for (const DialogRow& r : kDialogs) {
        SCOPED_TRACE(r.caption);
        const std::string n = std::to_string(++cell);
        const std::string a = "a" + n + ".cur", b = "b" + n + ".cur", c = "c" + n + ".cur";
        ASSERT_NO_FATAL_FAILURE(ShowFolder(QString::fromStdString("Items" + n), {a.c_str(), b.c_str(), c.c_str()}));
        ASSERT_NO_FATAL_FAILURE(Select({a.c_str(), b.c_str(), c.c_str()}));
        bool came = false;
        OpenAsWorkBegins(user, *page->Browser(), r, came);
        ASSERT_NO_FATAL_FAILURE(Type(Qt::Key_Delete));
        EXPECT_TRUE(came) << "the page's dialog did not come while the items were deleted";
        EXPECT_TRUE(user.answered) << "its answer was dropped";
        EXPECT_TRUE(user.whileWorkRan) << "the work ended before it";
        EXPECT_TRUE(PageTitleBecomes(*page->Browser(), r.title))
            << "the page got " << page->Browser()->GetLocationTitle().toStdString();
        EXPECT_EQ(Files("*.cur"), QStringList()) << "the items were not deleted";
        EXPECT_FALSE(JobLoopRuns());
        EXPECT_TRUE(ResetPageTitle(*page->Browser()));
    }
}

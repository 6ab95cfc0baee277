// A second start of the program beside a running one: what it hands over opens as the user
// named it, and the running instance keeps its socket whatever an earlier instance does.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include "AppTestSupport.h"
#include "InstanceHandOver.h"
#include "app/CommandLine.h"
#include "common/EventWait.h"
#include "platform/DocTemplate.h"

using apptest::AppSandbox;

namespace {

void WaitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < orvtest::kEventWaitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The working folder of the process while it lives.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder) : m_saved(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(m_saved); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_saved;
};

}  // namespace

// A file named like a web address ("www.other.cur") in the folder the start was made from, and a
// file whose path is longer than a handed-over line: each opens as that file, at a first start
// and handed to the running instance; nothing is fetched, nothing reported missing.
TEST(SecondStartTest, FilesNamedAsTheyAreOpenAsThoseFiles) {
    AppSandbox box;
    const QString sub = apptest::Q(box.dir / "sub dir");
    const QString likeAddress = box.CursorFile("sub dir/www.other.cur");
    std::string deep;
    for (char c : {'d', 'e', 'f'}) deep += std::string(200, c) + "/";
    const QString longPath = box.CursorFile(deep + "long.cur");
    ASSERT_GT(longPath.size(), kInstanceLineMax);
    ASSERT_TRUE(QFileInfo::exists(longPath));

    struct Case {
        QString arg, opened;
    };
    const Case cases[] = {{"www.other.cur", likeAddress}, {longPath, longPath}};
    for (bool handedOver : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((handedOver ? "handed over: " : "first start: ") + c.arg.left(40).toStdString());
            if (handedOver) {
                ASSERT_TRUE(box.StartWithoutNewProject());
                ASSERT_TRUE(apptest::HandOver(box.Socket(), sub, {c.arg}));
                WaitFor([&] { return box.OpenCount() == 1; });
            } else {
                const CurrentFolder here(sub);
                ASSERT_TRUE(box.Start({c.arg}));
            }
            const std::vector<CDocument*> cursors = box.DocsAt(kTplStaticCursor);
            EXPECT_EQ(box.OpenCount(), 1);
            EXPECT_EQ(cursors.size(), 1u);
            if (!cursors.empty()) EXPECT_EQ(cursors[0]->GetPathName(), c.opened);
            EXPECT_TRUE(box.prompts.downloads.isEmpty()) << box.prompts.downloads.join(" / ").toStdString();
            EXPECT_TRUE(box.prompts.asked.isEmpty()) << box.prompts.asked.join(" / ").toStdString();
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" / ").toStdString();
            EXPECT_FALSE(g_astrRecentlyUsed.join('\n').contains("://")) << g_astrRecentlyUsed.join(" / ").toStdString();
            box.Stop();
            box.prompts.downloads.clear();
            box.prompts.asked.clear();
            box.prompts.messages.clear();
        }
    }
}

// The first instance stops answering (stopped, or busy) and a second start takes its socket and
// runs on its own; when the first one ends, the second keeps its socket: the next start hands
// its file to the second instead of coming up as a third instance on the same profile.
TEST(SecondStartTest, AnInstanceEndingAfterItWasReplacedLeavesTheNewSocket) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    // The program's thread runs no events while the second start waits for its answer.
    apptest::AnsweringInstance second(box.Socket());
    ASSERT_TRUE(second.listening);

    box.Frame().close();
    box.Stop();
    EXPECT_TRUE(QFileInfo::exists(box.Socket()));

    COrvanetApp::Options options = box.Options();
    {
        COrvanetApp third(options);
        EXPECT_FALSE(third.InitInstance({"x.cur"}));
        EXPECT_TRUE(third.HandedOver());
        EXPECT_EQ(third.MainFrame(), nullptr);
    }
    WaitFor([&] { return !second.Received().empty(); });
    EXPECT_EQ(second.Received(), std::vector<QStringList>{QStringList{"x.cur"}});
}

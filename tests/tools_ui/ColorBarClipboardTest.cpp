// Paste HTML Color offered by what the clipboard announced, never by a read of it on the window's
// thread: the menus' updates must not wait on the program that holds the clipboard.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <string>

#include "app/AppTestSupport.h"
#include "app/ClipboardOwnerX11.h"
#include "common/EventWait.h"
#include "tools/ColorBarModel.h"
#include "tools/ui/ColorBar.h"

using namespace apptest;

namespace {

constexpr int kCmdPasteHtmlColor = 33318;

bool PasteHtmlOffered(CMainFrame& frame) { return MenuItemState(frame, kCmdPasteHtmlColor).second; }

}  // namespace

// Under X11 (run by its own test entry under a real X server). Another program that takes the
// clipboard and never answers: the heartbeat's updates and the menu ask it nothing from the
// window's thread and Paste HTML Color stays off. A program that offers text turns it on once its
// offer is known, the paste takes the text, and the item goes off again when that program leaves;
// the program's own text turns it on at once.
TEST(ColorBarClipboardX11, PasteHtmlColorFollowsWhatTheClipboardAnnounced) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "run under X11 by its own test entry";
    AppSandbox sandbox;
    ASSERT_TRUE(sandbox.Start());
    CMainFrame& frame = sandbox.Frame();
    frame.show();
    ColorBarModel& model = *frame.ColorBar()->Model();
    const auto edited = static_cast<ColorBarModel::Which>(model.m_nEditedColor);
    QApplication::clipboard()->setText(QStringLiteral("#102030"));
    ASSERT_TRUE(QTest::qWaitFor([&frame] { return PasteHtmlOffered(frame); }, orvtest::kEventWaitMs))
        << "the program's own text";
    {
        SilentClipboardOwner silent;
        ASSERT_TRUE(silent.Ok());
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::clipboard()->ownsClipboard(); }, orvtest::kEventWaitMs));
        for (int tick = 0; tick < 20; ++tick) frame.OnTimer();
        EXPECT_TRUE(QTest::qWaitFor([&frame] { return !PasteHtmlOffered(frame); }, orvtest::kEventWaitMs))
            << "nothing is known to be offered";
        ASSERT_TRUE(QTest::qWaitFor([&silent] { return !silent.Requests().empty(); }, orvtest::kEventWaitMs));
        for (const std::string& property : silent.Requests()) EXPECT_EQ(property, "ORVANET_CLIPBOARD_TARGETS");
    }
    {
        SilentClipboardOwner text("UTF8_STRING", QByteArray("  00ff80 "));
        ASSERT_TRUE(text.Ok());
        ASSERT_TRUE(QTest::qWaitFor([&frame] { return PasteHtmlOffered(frame); }, orvtest::kEventWaitMs))
            << "offered once the text is known";
        for (int tick = 0; tick < 20; ++tick) frame.OnTimer();
        for (const std::string& property : text.Requests()) EXPECT_EQ(property, "ORVANET_CLIPBOARD_TARGETS");
        ASSERT_TRUE(ChooseMenuCommand(frame, kCmdPasteHtmlColor));
        EXPECT_EQ(model.Code(edited), RGB(0, 255, 128)) << "the paste reads the text it was asked for";
    }
    EXPECT_TRUE(QTest::qWaitFor([&frame] { return !PasteHtmlOffered(frame); }, orvtest::kEventWaitMs))
        << "the program that offered the text has left";
    sandbox.Stop();
}

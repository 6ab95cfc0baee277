// What the user asked of the network and did not get is said with its cause: Check for Updates
// (Ctrl+F8) and the news arrow's Update Now..., against a port of this machine where nothing
// listens, and the news with no temporary folder to put it in.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QMenu>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <optional>
#include <string>

#include "AppTestSupport.h"
#include "app/CoolBar.h"
#include "common/EventWait.h"
#include "common/TestSupport.h"
#include "network/UpdateDialogs.h"
#include "platform/core/StringTable.h"
#include "settings/AppSettings.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "util/TempFiles.h"

namespace {

// The maker's site is a port of this machine where nothing listens while it lives.
class SiteWhereNothingListens {
public:
    SiteWhereNothingListens() {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
        const std::string site = "http://127.0.0.1:" + std::to_string(probe.serverPort());
        probe.close();
        orv::SetStringOverride([site](uint32_t id) -> std::optional<std::string> {
            if (id == 1004) return site;
            return std::nullopt;
        });
    }
    ~SiteWhereNothingListens() { orv::SetStringOverride({}); }
    SiteWhereNothingListens(const SiteWhereNothingListens&) = delete;
    SiteWhereNothingListens& operator=(const SiteWhereNothingListens&) = delete;
};

// Chooses Update Now... in the news arrow's menu.
void UpdateNewsNow(CMainFrame& frame) {
    CNewsButton* button = frame.findChild<CNewsButton*>();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, orvtest::kEventWaitMs));
    QPoint arrow(-1, -1);
    for (int x = button->width() - 1; x >= 0 && arrow.x() < 0; --x)
        if (button->IsOnArrow(QPoint(x, button->height() / 2))) arrow = QPoint(x, button->height() / 2);
    ASSERT_GE(arrow.x(), 0);
    bool chosen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup || chosen) return;
        for (QAction* a : popup->actions())
            if (a->text().remove('&') == QStringLiteral("Update Now...")) {
                chosen = true;
                popup->close();
                a->trigger();
                return;
            }
    });
    poll.start(20);
    QTest::mouseClick(button, Qt::LeftButton, {}, arrow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chosen; }, orvtest::kEventWaitMs));
    poll.stop();
}

}  // namespace

TEST(NetworkCauses, CheckForUpdatesSaysWhyTheServerWasNotReached) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    SiteWhereNothingListens site;  // after the start, which sets the language's texts
    QApplication::setActiveWindow(&box.Frame());
    QString said;
    SetModalDialogHook([&](CVtDialog& dlg) {
        if (auto* check = dynamic_cast<CDialCheckForUpdates*>(&dlg)) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return check->m_bFinished; }, orvtest::kEventWaitMs));
            dlg.EndDialog(IDCANCEL);
            return;
        }
        if (auto* failed = dynamic_cast<CDialUpdateFailed*>(&dlg)) said = failed->m_strMessage;
        dlg.EndDialog(IDOK);
    });
    QTest::keyClick(&box.Frame(), Qt::Key_F8, Qt::ControlModifier);
    SetModalDialogHook({});
    EXPECT_EQ(said, QStringLiteral("Unable to communicate with the server\nThe server refused the connection."));
}

TEST(NetworkCauses, NewsUpdateNowSaysWhyItFailed) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    SiteWhereNothingListens site;  // after the start, which sets the language's texts
    box.Frame().resize(1000, 700);
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    g_settings.RssNewsConfigured = 1;
    const QString refused = QStringLiteral("The news could not be downloaded.\nThe server refused the connection.");
    ASSERT_NO_FATAL_FAILURE(UpdateNewsNow(box.Frame()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.prompts.messages.contains(refused); }, orvtest::kEventWaitMs))
        << box.prompts.messages.join(" / ").toStdString();

    // No temporary folder: a file stands where it would be.
    box.prompts.messages.clear();
    orvtest::WriteText(box.dir / "no-temp", "a file");
    orv::SetTempFolder((box.dir / "no-temp").string());
    ASSERT_NO_FATAL_FAILURE(UpdateNewsNow(box.Frame()));
    EXPECT_EQ(box.prompts.messages,
              QStringList{"The news could not be downloaded: the program has no temporary folder to put it in."});
    g_settings.RssNewsConfigured = 0;
    box.Stop();
}

// The news button's arrow always opens the news menu (only the button itself asks about the news
// first), and the save dialog refuses a file this user may not write, as it refuses one its owner
// made read-only, before any overwrite question.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppTestSupport.h"
#include "EditorKinds.h"
#include "app/CoolBar.h"
#include "common/EventWait.h"
#include "common/TestSupport.h"
#include "cursor/CursorFixtures.h"
#include "platform/FilesAsNobody.h"
#include "settings/AppTexts.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

// A click on the news button's arrow before the news question was ever answered: the news menu
// opens (its first item reads the latest news) and nothing is asked; a click on the button itself
// still asks the question first.
TEST(UiNewsArrow, TheArrowOpensTheMenuBeforeTheQuestionWasAnswered) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().resize(1000, 700);
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    g_settings.RssNewsConfigured = 0;
    CNewsButton* button = box.Frame().findChild<CNewsButton*>();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, orvtest::kEventWaitMs));
    QPoint arrow(-1, -1), face(-1, -1);
    for (int x = button->width() - 1; x >= 0; --x) {
        const QPoint at(x, button->height() / 2);
        if (button->IsOnArrow(at) && arrow.x() < 0) arrow = at;
        if (!button->IsOnArrow(at)) face = at;
    }
    ASSERT_GE(arrow.x(), 0) << "the button has no arrow";
    ASSERT_GE(face.x(), 0);

    std::vector<int> asked;
    SetModalDialogHook([&](CVtDialog& dlg) {
        asked.push_back(dlg.GetTemplateId());
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    QStringList menu;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup || !menu.isEmpty()) return;
        for (QAction* a : popup->actions())
            if (!a->isSeparator()) menu << a->text();
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    poll.start(20);
    QTest::mouseClick(button, Qt::LeftButton, {}, arrow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu.isEmpty() || !asked.empty(); }, orvtest::kEventWaitMs));
    poll.stop();
    EXPECT_TRUE(asked.empty()) << "the arrow asked dialog " << (asked.empty() ? 0 : asked[0]);
    ASSERT_FALSE(menu.isEmpty()) << "no news menu opened";
    EXPECT_TRUE(menu[0].contains(QStringLiteral("Read Latest Vantrel News Online"))) << menu.join(" / ").toStdString();
    EXPECT_EQ(g_settings.RssNewsConfigured, 0);

    QTest::mouseClick(button, Qt::LeftButton, {}, face);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, orvtest::kEventWaitMs));
    EXPECT_EQ(asked, std::vector<int>{1527}) << "the button asks about the news first";
    SetModalDialogHook({});
    box.Stop();
    g_settings.RssNewsConfigured = 0;
    g_settings.RssNewsEnabled = 1;
}

namespace {

// The user "nobody" and a folder of its own in a folder it can reach.
struct NobodysFolder {
    orvtest::TempDir dir;
    std::filesystem::path folder;
    uid_t uid = 65534;
    gid_t gid = 65534;
    NobodysFolder() {
        if (const passwd* pw = ::getpwnam("nobody")) uid = pw->pw_uid, gid = pw->pw_gid;
        ::chmod(dir.path().c_str(), 0755);
        folder = dir / "mine";
        std::filesystem::create_directory(folder);
        EXPECT_EQ(::chown(folder.c_str(), uid, gid), 0);
    }
};

}  // namespace

// As an ordinary user, Save As onto a file of the administrator's (mode 644) in the user's own
// folder, for a picture and for a cursor: the dialog says the file is read-only and stays open;
// nothing is asked about overwriting and the file is left as it was. The user's own file is only
// asked about.
TEST(UiSaveAsPermission, AFileThisUserMayNotWriteIsRefusedInTheDialog) {
    apptest::EditorKinds kinds;
    // Made before the program, so that it outlives the program's end.
    apptest::RealCursorSaveDialog prompts;
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    SetPrompts(&prompts);
    box.Frame().resize(1000, 700);
    box.Frame().show();
    NobodysFolder home;
    const std::vector<uint8_t> png = cursortest::EncodePng(16, 16, cursortest::PatternRgba(16, 16));
    const QString picture = box.File("docs/seen.png", QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())));
    const QString cursor = box.CursorFile("docs/seen.cur");
    struct Case {
        const char* what;
        const QString& source;
        const char* target;
        bool theirs;   // owned by root, mode 644
        bool refused;  // else the overwrite question comes
    };
    const Case cases[] = {
        {"picture onto the administrator's file", picture, "c.png", true, true},
        {"cursor onto the administrator's file", cursor, "c.cur", true, true},
        {"picture onto the user's own file", picture, "own.png", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path target = home.folder / c.target;
        const QByteArray old = "old bytes";
        orvtest::WriteAll(target, std::vector<uint8_t>(old.begin(), old.end()));
        ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        if (!c.theirs) ASSERT_EQ(::chown(target.c_str(), home.uid, home.gid), 0);
        ASSERT_NE(box.app->OpenDocumentFile(c.source), nullptr);
        box.prompts.messages.clear();
        prompts.messages.clear();
        prompts.asked.clear();
        // Typed once; after the answer the dialog is left with Esc.
        bool typed = false;
        QList<QPointer<QWidget>> asked;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // A question of the program's own (whether to overwrite the file) is noted and
            // answered with Esc.
            if (QWidget* question = QApplication::activeModalWidget(); question && !dialog) {
                if (!question->isVisible() || asked.contains(question)) return;
                asked << question;
                QTest::keyClick(question, Qt::Key_Escape);
                return;
            }
            auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!edit || !edit->isVisible()) return;
            QApplication::setActiveWindow(dialog);
            edit->setFocus();
            if (!typed) {
                typed = true;
                edit->selectAll();
                QTest::keyClicks(edit, apptest::Q(target));
                QTest::keyClick(edit, Qt::Key_Return);
                return;
            }
            QTest::keyClick(edit, Qt::Key_Escape);
        });
        poll.start(20);
        {
            FilesAsNobody nobody;
            EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57604));  // File > Save As...
        }
        poll.stop();
        EXPECT_TRUE(typed);
        QStringList said = box.prompts.messages + prompts.messages;
        for (const QString& question : prompts.asked)
            if (question.startsWith(QStringLiteral("overwrite:"))) said << question;
        for (const QPointer<QWidget>& question : asked)
            said << QStringLiteral("question ") + (question ? question->metaObject()->className() : "");
        if (c.refused) {
            EXPECT_EQ(said, QStringList{AppFormat(62744, {apptest::Q(target)})}) << said.join(" / ").toStdString();
        } else {
            EXPECT_FALSE(said.isEmpty()) << "nothing asked about the user's own file";
            EXPECT_FALSE(said.contains(AppFormat(62744, {apptest::Q(target)})));
        }
        QFile file(apptest::Q(target));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old) << "the file was replaced";
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.theirs ? 0u : home.uid);
        box.app->DocManager().CloseAllDocuments();
        apptest::FlushDeletes();
    }
    SetPrompts(&box.prompts);
}

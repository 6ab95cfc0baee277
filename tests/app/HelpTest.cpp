// The local help: every page the program opens exists, the Help menu's Contents and Index (F1)
// opens the contents, and the Help button and the dialogs' context help open the page that
// belongs to what is on screen.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include "AppTestSupport.h"
#include "common/DesktopWithoutOpener.h"
#include "common/EventWait.h"
#include "settings/AppTexts.h"
#include "settings/Language.h"
#include "app/ShellView.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using apptest::AppSandbox;
namespace fs = std::filesystem;

namespace {

const QString kHelp = QStringLiteral(ORV_HELP_DIR) + "/Main";

using orvtest::PathOnly;

// Records the local pages the desktop is asked to open (a desktop without xdg-open, whose
// pages go through the toolkit).
class PageCatcher : public QObject {
    Q_OBJECT
public:
    PageCatcher() : m_path(QDir::temp().filePath("orv-help-no-opener")) { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~PageCatcher() override { QDesktopServices::unsetUrlHandler("file"); }
    QStringList pages;
public slots:
    void open(const QUrl& url) { pages << QFileInfo(url.toLocalFile()).fileName(); }

private:
    PathOnly m_path;
};

void CopyHelp(const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(kHelp).entryList(QDir::Files)) QFile::copy(kHelp + "/" + name, to + "/" + name);
}

}  // namespace

// Every page has what its links name, and every dialog and window kind has its page.
TEST(HelpPages, LinksAndPagesExist) {
    const QStringList files = QDir(kHelp).entryList(QDir::Files);
    ASSERT_TRUE(files.contains("index.htm"));
    const QRegularExpression link(R"re(href="([^"#]+)")re");
    for (const QString& name : files) {
        QFile page(kHelp + "/" + name);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(files.contains(target)) << name.toStdString() << " links to " << target.toStdString();
        }
    }
    for (int id : {1200, 1219, 1229, 1234, 1235, 1296, 1383, 1421, 1431, 1492, 1503})
        EXPECT_TRUE(files.contains(QStringLiteral("dialog_%1.htm").arg(id))) << id;
    for (const char* page : {"Getting_Started.htm", "How_To.htm", "What_is_Vantrel_Sillaret_.htm"})
        EXPECT_TRUE(files.contains(page)) << page;
}

TEST(HelpPages, OpenedForWhatIsOnScreen) {
    AppSandbox box;
    CopyHelp(apptest::Q(box.dir / "bin" / "help" / "Main"));
    ASSERT_TRUE(box.StartWithoutNewProject());
    SetPrompts(nullptr);
    PageCatcher catcher;

    // Help (the toolbar's Help button) without a document window: the contents; with one: its
    // kind's page.
    EXPECT_TRUE(box.Frame().RouteCommand(57670));
    box.app->OpenTemplate(kTplExplorer);
    EXPECT_TRUE(box.Frame().RouteCommand(57670));
    box.app->OpenTemplate(kTplImage);
    EXPECT_TRUE(box.Frame().RouteCommand(57670));
    EXPECT_EQ(catcher.pages, (QStringList{"index.htm", "window_explorer.htm", "window_image.htm"}));

    // With the document window open, Help > Contents and Index, chosen in the menu bar or with its
    // key F1, opens the contents.
    catcher.pages.clear();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57667));
    const QAction* item = apptest::MenuAction(box.Frame(), 57667);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "&Contents and Index");
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(apptest::MenuAction(box.Frame(), 57670), nullptr) << "F1 names one item";
    QWidget* view = box.Frame().ActiveChildFrame()->GetActiveView();
    view->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_F1);
    EXPECT_EQ(catcher.pages, (QStringList{"index.htm", "index.htm"}));

    // F1 on a control of a dialog, and the caption's "?" then a click: the dialog's page.
    catcher.pages.clear();
    SetModalDialogHook([](CVtDialog& dlg) {
        QTest::keyClick(dlg.GetDlgItem(IDNO), Qt::Key_F1);
        QHelpEvent whatsThis(QEvent::WhatsThis, QPoint(2, 2), dlg.GetDlgItem(IDYES)->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(dlg.GetDlgItem(IDYES), &whatsThis);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(Prompts().SaveChanges("/tmp/a.cur"), kIdCancel);
    SetModalDialogHook({});
    EXPECT_EQ(catcher.pages, (QStringList{"dialog_1229.htm", "dialog_1229.htm"}));

    // A dialog without a page of its own: the contents.
    QFile::remove(apptest::Q(box.dir / "bin" / "help" / "Main" / "dialog_1229.htm"));
    catcher.pages.clear();
    SetModalDialogHook([](CVtDialog& dlg) {
        QTest::keyClick(dlg.GetDlgItem(IDNO), Qt::Key_F1);
        dlg.EndDialog(IDCANCEL);
    });
    Prompts().SaveChanges("/tmp/a.cur");
    SetModalDialogHook({});
    EXPECT_EQ(catcher.pages, QStringList{"index.htm"});
    SetPrompts(&box.prompts);
}

// Help that cannot be shown says so and names its page, from F1 and from the Help menu: an
// opener that finds no program for HTML pages, a desktop without one whose toolkit cannot open
// the page, and a help folder that is missing. An opener that shows the page says nothing.
TEST(HelpPages, HelpThatCannotBeShownIsSaid) {
    AppSandbox box;
    const QString help = apptest::Q(box.dir / "bin" / "help" / "Main");
    CopyHelp(help);
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString index = help + "/index.htm";
    const QString notShown = AppFormat(62881, {index});
    const auto press = [&](bool menu) {
        if (menu) ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57667));
        else QTest::keyClick(&box.Frame(), Qt::Key_F1);
    };
    const auto said = [&](const QString& text) {
        return QTest::qWaitFor([&] { return box.prompts.messages.contains(text); }, orvtest::kEventWaitMs);
    };

    // xdg-open finds no program (it ends with 3, as it does then).
    const fs::path failing = box.dir / "failing";
    fs::create_directories(failing);
    orvtest::WriteText(failing / "xdg-open", "#!/bin/sh\nexit 3\n");
    fs::permissions(failing / "xdg-open", fs::perms::owner_all);
    for (bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "Help menu" : "F1");
        PathOnly path(apptest::Q(failing));
        box.prompts.messages.clear();
        press(menu);
        EXPECT_TRUE(said(notShown)) << box.prompts.messages.join(" / ").toStdString();
    }

    // An opener that shows the page: the page is handed over and nothing is said.
    apptest::StartRecorder opener(box.dir / "working", "xdg-open");
    for (bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "Help menu" : "F1");
        // First in PATH; the recorder itself needs the system's tools.
        PathOnly path(apptest::Q(opener.program.parent_path()) + ":" + qgetenv("PATH"));
        box.prompts.messages.clear();
        press(menu);
        EXPECT_EQ(opener.Next(), QStringList{index});
        // Its end heard: the program lets the finished opener go.
        EXPECT_TRUE(QTest::qWaitFor([] { return qApp->findChildren<QProcess*>().isEmpty(); }, orvtest::kEventWaitMs));
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" / ").toStdString();
    }

    // No xdg-open: the toolkit's opener, which cannot open it here.
    {
        PathOnly path(apptest::Q(box.dir / "empty"));
        box.prompts.messages.clear();
        press(false);
        EXPECT_TRUE(said(notShown)) << box.prompts.messages.join(" / ").toStdString();
    }

    // The help folder is missing.
    QDir(help).removeRecursively();
    for (bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "Help menu" : "F1");
        PathOnly path(apptest::Q(opener.program.parent_path()));
        box.prompts.messages.clear();
        press(menu);
        EXPECT_EQ(box.prompts.messages, QStringList{AppFormat(62882, {index})});
        EXPECT_FALSE(opener.Started());
    }
}

#include "HelpTest.moc"

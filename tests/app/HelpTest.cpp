// The local help: every page the program opens exists, and F1, Help Topics and the dialogs'
// context help open the page that belongs to what is on screen.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include "AppTestSupport.h"
#include "settings/Language.h"
#include "app/ShellView.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using apptest::AppSandbox;

namespace {

const QString kHelp = QStringLiteral(ORV_HELP_DIR) + "/Main";

// Records the local pages the desktop is asked to open.
class PageCatcher : public QObject {
    Q_OBJECT
public:
    PageCatcher() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~PageCatcher() override { QDesktopServices::unsetUrlHandler("file"); }
    QStringList pages;
public slots:
    void open(const QUrl& url) { pages << QFileInfo(url.toLocalFile()).fileName(); }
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

    // Help Topics without a document window: the contents; with one: its kind's page.
    EXPECT_TRUE(box.Frame().RouteCommand(57670));
    box.app->OpenTemplate(kTplExplorer);
    EXPECT_TRUE(box.Frame().RouteCommand(57670));
    box.app->OpenTemplate(kTplImage);
    EXPECT_TRUE(box.Frame().RouteCommand(57670));
    EXPECT_EQ(catcher.pages, (QStringList{"index.htm", "window_explorer.htm", "window_image.htm"}));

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

#include "HelpTest.moc"

// A name the user gave shows as it is in window titles: a "[*]" in it is not taken for the
// modified mark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"
#include "ui/MessageBox.h"

namespace {

// What Qt shows in the title bar of a window given this title.
QString ShownTitle(const QString& title) {
    QWidget probe;
    probe.winId();
    probe.setWindowTitle(title);
    return probe.windowHandle()->title();
}

}  // namespace

// Files opened from the command line: the document window's title, the main window's title while
// the document window is maximised, and the Window menu's entry show the file's name as it is.
TEST(NamesShownAsTheyAre, TitlesShowTheNamesOfOpenedFiles) {
    apptest::AppSandbox box;
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString png = apptest::Q(box.dir / "c[*] &lt;.png");
    ASSERT_TRUE(picture.save(png, "PNG"));
    const struct {
        QString path;
        QString name;
    } rows[] = {
        {box.CursorFile("a[*] & <b>x.cur"), QStringLiteral("a[*] & <b>x.cur")},
        {box.CursorFile("*]b[*][*].ani"), QStringLiteral("*]b[*][*].ani")},
        {png, QStringLiteral("c[*] &lt;.png")},
    };
    CProfileStore(box.AppIni()).WriteProfileInt("prefs", "NewProjectAtStartup", 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        ASSERT_TRUE(box.Start({row.path}));
        box.Frame().resize(1000, 760);
        box.Frame().show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.OpenCount() == 1; }, orvtest::kEventWaitMs));
        auto* frame = dynamic_cast<CMDIChildWnd*>(box.Frame().MdiArea()->currentSubWindow());
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->GetActiveDocument()->GetPathName(), row.path);

        const QString shown = ShownTitle(frame->windowTitle());
        EXPECT_TRUE(shown.contains(row.name)) << shown.toStdString();

        frame->showMaximized();
        QCoreApplication::processEvents();
        EXPECT_EQ(box.Frame().windowHandle()->title(), AppTitle() + " - [" + shown + ']');

        QMenu* windowMenu = apptest::MenuHolding(box.Frame(), 57650);  // Cascade
        ASSERT_NE(windowMenu, nullptr);
        QStringList entries;
        for (QAction* a : windowMenu->actions())
            if (a->property("mdiChild").toBool() && !a->isSeparator())
                entries << a->text().mid(4).replace(QStringLiteral("&&"), QStringLiteral("&"));
        EXPECT_EQ(entries, QStringList{shown});

        box.Stop();
    }
}

// Long prints and previews (posters of thousands of pages) leave the program alive: while their
// pages are painted the window repaints and a progress window shows them; Esc stops them, and
// nothing is left of the file; a signal ends the program within a few seconds with nothing half
// written left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <signal.h>

#include "AppTestSupport.h"
#include "PrintDialogAnswer.h"
#include "app/MainFrame.h"
#include "common/EventWait.h"
#include "common/TestSupport.h"
#include "cursor/CursorFixtures.h"
#include "EditorKinds.h"
#include "library_ui/LibraryUiTestSupport.h"
#include "platform/CommandRouter.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

class LongPrints : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's own library questions (the print options 1337), answered below.
        SetLibraryPrompts(nullptr);
        ASSERT_TRUE(box.StartQuiet());
        box.Frame().resize(1000, 800);
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        // Posters 500 inches wide and high: thousands of pages; all the files of a folder or a
        // library.
        SetModalDialogHook([](CVtDialog& dlg) {
            if (dlg.GetTemplateId() != 1336 && dlg.GetTemplateId() != 1338) return dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
            dlg.CheckDlgButton(5570, 0);
            dlg.CheckDlgButton(5576, 1);
            if (dlg.GetTemplateId() == 1336) dlg.CheckDlgButton(5561, 0);
            dlg.SetDlgItemText(5299, QStringLiteral("500"));
            dlg.SetDlgItemText(5272, QStringLiteral("500"));
            dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        });
    }
    void TearDown() override { SetModalDialogHook({}); }
    QString Picture() {
        const std::vector<uint8_t> png = cursortest::EncodePng(400, 300, cursortest::PatternRgba(400, 300));
        return box.File("big.png", QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())));
    }
    // A folder of 120 large pictures, each read whole when the File Browser prints.
    QString Pictures() {
        const std::vector<uint8_t> png = cursortest::EncodePng(1200, 900, cursortest::PatternRgba(1200, 900));
        const QString first = box.File("pictures/p0.png", QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())));
        for (int i = 1; i < 120; ++i) QFile::copy(first, QFileInfo(first).path() + QStringLiteral("/p%1.png").arg(i));
        return QFileInfo(first).path();
    }
    // The progress window of a print under way, once shown.
    static QDialog* Progress() {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return modal && modal->isVisible() && modal->objectName() == QStringLiteral("printProgress") ? modal : nullptr;
    }
    // A library of 3000 cursors: 63 pages.
    QString Library() {
        std::vector<std::unique_ptr<CIconGroup>> groups;
        for (int i = 0; i < 3000; ++i) groups.push_back(libuitest::StaticGroup("c" + std::to_string(i), i % 7 + 1));
        return box.Library("many.cul", groups);
    }
    apptest::EditorKinds kinds;
    libuitest::LibrarySandbox box;
};

struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

// Each print and preview of a poster, Esc pressed in the window once its progress shows: it
// stops, no preview opens, no file is left and nothing is said; the window repainted meanwhile.
TEST_F(LongPrints, EscStopsEachPrintAndPreview) {
    enum Window { picture, cursor, folder, library };
    struct Case {
        const char* what;
        Window window;
        int command;  // 32913 File > Print..., 32915 File > Print Preview; 0 the window's toolbar button
    };
    const Case cases[] = {
        {"picture poster, print", picture, 32913},
        {"picture poster, preview", picture, 0},
        {"cursor poster, print", cursor, 32913},
        {"cursor poster, preview, menu", cursor, 32915},
        {"cursor poster, preview, toolbar", cursor, 0},
        {"File Browser, print", folder, 32913},
        {"File Browser, preview", folder, 0},
        {"library, print", library, 32913},
        {"library, preview", library, 32915},
    };
    const QString paths[] = {Picture(), box.CursorFile("c.cur"), Pictures(), Library()};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.prompts.messages.clear();
        CDocument* doc = box.app->OpenDocumentFile(paths[c.window]);
        ASSERT_NE(doc, nullptr);
        // A folder is listed on the heartbeat's steps after its window opens.
        if (c.window == folder)
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    box.Frame().UpdateUiOnTimer();
                    return apptest::MenuItemState(box.Frame(), 32913).second;
                },
                orvtest::kEventWaitMs));
        box.Frame().UpdateUiOnTimer();  // the toolbar's buttons as the heartbeat sets them
        // On a machine whose cores are all busy, the worker can paint every page before this
        // thread has seen the progress window and a repaint: that run shows nothing either way,
        // so its preview is closed and the command given again.
        bool shown = false, outran = false;
        int paintsWhile = 0;
        QString folder;
        for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
            folder = apptest::Q(box.dir / ("prints" + std::to_string(++n)));
            QDir().mkpath(folder);
            int asked = 0;
            if (c.command == 32913) printtest::AnswerPrintDialogs({{folder + QStringLiteral("/p.pdf")}}, &asked);
            PaintCount counter;
            box.Frame().installEventFilter(&counter);
            int paintsBefore = -1;
            outran = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (shown) return;
                if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
                    outran = true;
                    QTest::keyClick(preview, Qt::Key_Escape);
                    return;
                }
                if (!Progress()) return;
                if (paintsBefore < 0) {
                    paintsBefore = counter.paints;
                    box.Frame().update();
                    return;
                }
                if (counter.paints == paintsBefore) return;
                paintsWhile = counter.paints - paintsBefore;
                shown = true;
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_Escape);
            });
            poll.start(10);
            if (c.command) {
                ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), c.command));
            } else {
                // The Print Preview button of the window's toolbar.
                CMDIChildWnd* frame = doc->GetFirstView() ? doc->GetFirstView()->GetParentFrame() : nullptr;
                ASSERT_NE(frame, nullptr);
                QToolBar* bar = frame->findChild<QToolBar*>();
                ASSERT_NE(bar, nullptr);
                QWidget* button = nullptr;
                for (QAction* a : bar->actions())
                    if (a->property(CCommandRouter::kCommandIdProperty).toInt() == 57609) button = bar->widgetForAction(a);
                ASSERT_NE(button, nullptr);
                ASSERT_TRUE(button->isEnabled());
                QTest::mouseClick(button, Qt::LeftButton);
            }
            poll.stop();
            box.Frame().removeEventFilter(&counter);
            // A print that outran the test finished its file: that is no fault.
            if (!shown && !outran && c.command == 32913) outran = QFileInfo::exists(folder + QStringLiteral("/p.pdf"));
            if (!shown && !outran) break;
        }
        EXPECT_TRUE(shown) << (outran ? "every attempt ended before its progress window was seen" : "no progress window came");
        EXPECT_GT(paintsWhile, 0) << "the window did not repaint";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.OpenCount() == 0; }, orvtest::kEventWaitMs));
    }
}

// SIGTERM while a poster prints: the print stops, its file goes, and the program ends (the main
// window closes) on its own.
TEST_F(LongPrints, ASignalEndsTheProgramDuringAPrint) {
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    ASSERT_NE(current.sa_handler, SIG_DFL) << "the program does not catch SIGTERM";
    ASSERT_NE(box.app->OpenDocumentFile(Picture()), nullptr);
    const QString folder = apptest::Q(box.dir / "signalled");
    QDir().mkpath(folder);
    int asked = 0;
    printtest::AnswerPrintDialogs({{folder + QStringLiteral("/p.pdf")}}, &asked);
    bool raised = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (raised || !Progress()) return;
        raised = true;
        ::raise(SIGTERM);
    });
    poll.start(10);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32913));
    poll.stop();
    EXPECT_TRUE(raised);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box.Frame().isVisible(); }, orvtest::kEventWaitMs));
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
}

// Files a later start hands over while the user is in the middle of something the prompt of that
// file would land in: long work on a large picture, a drag in a File Browser. Each waits for its
// end, then opens (or is named) where the user can answer it; the status bar shows only what runs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <functional>
#include <string>

#include "AppTestSupport.h"
#include "EditorKinds.h"
#include "InstanceHandOver.h"
#include "bars/StatusBarEx.h"
#include "browse/ui/ExplorerView.h"
#include "common/EventWait.h"
#include "imagedoc/DibDoc.h"
#include "app/LibrarianBarBase.h"
#include "bars/MainToolbar.h"
#include "platform/RunningJob.h"
#include "platform/View.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using apptest::AppSandbox;

namespace {

constexpr int kCmdUndo = 57643;
constexpr int kCmdConvert32 = 32860;
constexpr int kLoadErrorDialog = 1296;
constexpr int kConvert32Dialog = 1264;

void WaitFor(const std::function<bool()>& done) { (void)QTest::qWaitFor(done, orvtest::kEventWaitMs); }

// What a later start hands over is acted on by the events queued when it was answered.
void RunQueuedEvents() {
    bool queued = false;
    QTimer::singleShot(0, [&] { queued = true; });
    WaitFor([&] { return queued; });
    QCoreApplication::processEvents();
}

bool ShowActive(CMainFrame& frame) {
    frame.show();
    QApplication::setActiveWindow(&frame);
    return QTest::qWaitForWindowActive(&frame);
}

// A varied picture: long work on it and its compressed file take a moment.
QImage LargePicture() {
    QImage image(4000, 3000, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 7 & 255, y * 3 & 255, (x ^ y) & 255));
    return image;
}

// `image` saved as `name` in the sandbox and opened there; null when it does not open.
CDocument* OpenSaved(AppSandbox& box, const QImage& image, const std::string& name) {
    const QString path = apptest::Q(box.dir / name);
    return image.save(path) ? box.app->OpenDocumentFile(path) : nullptr;
}

// The Load Error prompt as the user meets it and answers it, with Esc (`escape`) or a click on
// Cancel: what the window showed when it came up, and whether the answer closed it.
class PromptMet {
public:
    PromptMet(CMainFrame& frame, bool escape, std::function<bool()> applied) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, &frame, escape, applied = std::move(applied)] {
            auto* dialog = dynamic_cast<CVtDialog*>(QApplication::activeModalWidget());
            if (seen || !dialog || dialog->GetTemplateId() != kLoadErrorDialog) return;
            seen = true;
            progressShown = frame.Progress().IsActive();
            resultApplied = applied();
            const QPointer<QDialog> kept = dialog;
            if (escape) {
                QWidget* focus = dialog->focusWidget();
                QTest::keyClick(focus ? focus : dialog, Qt::Key_Escape);
            } else {
                auto* cancel = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(IDCANCEL));
                ASSERT_NE(cancel, nullptr);
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
            answered = !kept || !kept->isVisible();
            if (kept && kept->isVisible()) kept->reject();  // the user's answer was dropped
        });
        m_poll.start(10);
    }
    void Stop() { m_poll.stop(); }
    bool seen = false;
    bool progressShown = false;  // the status bar still showed the work's progress
    bool resultApplied = false;  // the work's result was already in place
    bool answered = false;

private:
    QTimer m_poll;
};

}  // namespace

// Image > Filters > Sharpen More (Blur More) on a large picture, and while it works a later start
// hands over bad.png, a text file: its Load Error prompt comes only once the work has ended and
// its result is applied, answers Esc (a click on Cancel), and the status bar keeps no progress.
TEST(HandOverDuringWorkTest, AFileHandedOverDuringLongWorkWaitsForIt) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(ShowActive(box.Frame()));
    box.File("bad.png", "this is no picture\n");
    struct Case {
        const char* what;
        int command;
        bool escape;  // answered with Esc, else with a click on Cancel
    } const cases[] = {
        {"Filters > Sharpen More, Esc", 32963, true},
        {"Filters > Blur More, Cancel", 32956, false},
    };
    const QImage image = LargePicture();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDocument* doc = OpenSaved(box, image, "large" + std::to_string(++n) + ".png");
        ASSERT_NE(doc, nullptr);
        const int openBefore = box.OpenCount();
        const QString paneBefore = box.Frame().StatusPaneText(0);

        PromptMet met(box.Frame(), c.escape, [doc] { return doc->IsModified(); });

        bool handed = false;
        QTimer later;
        QObject::connect(&later, &QTimer::timeout, [&] {
            if (handed || doc->IsModified() || !box.Frame().Progress().IsActive()) return;
            handed = true;
            EXPECT_TRUE(apptest::HandOver(box.Socket(), apptest::Q(box.dir.path()), {"bad.png"}));
            RunQueuedEvents();
        });
        later.start(10);
        // On a machine whose cores are all busy, the work can end before this thread has seen its
        // progress: that run is undone and the command given again.
        for (int attempt = 0; attempt < 5 && !handed; ++attempt) {
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), c.command));
            if (!handed) ASSERT_TRUE(box.Frame().RouteCommand(kCmdUndo));
        }
        later.stop();
        ASSERT_TRUE(handed) << "no progress shown while the work ran";
        WaitFor([&] { return met.seen && !QApplication::activeModalWidget(); });
        met.Stop();
        ASSERT_TRUE(met.seen) << "no Load Error prompt";
        EXPECT_FALSE(met.progressShown) << "the prompt came while the work ran";
        EXPECT_TRUE(met.resultApplied) << "the work's result waited for the prompt";
        EXPECT_TRUE(met.answered) << "the user's answer to the prompt was dropped";
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(box.OpenCount(), openBefore) << "bad.png was refused";
        EXPECT_FALSE(box.Frame().Progress().IsActive());
        EXPECT_EQ(box.Frame().StatusPaneText(0), paneBefore) << "a progress text was left in the status bar";
        doc->OnCloseDocument();
    }
}

// A drag of c0.cur in a File Browser holds the mouse when a later start hands over a missing
// file: nothing is said about it until the drag has been dropped, then the file is named.
TEST(HandOverDuringWorkTest, AFileHandedOverDuringADragWaitsForTheDrop) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(ShowActive(box.Frame()));
    box.CursorFile("files/c0.cur");
    box.CursorFile("files/c1.cur");
    CDocument* browser = box.app->OpenDocumentFile(apptest::Q(box.dir / "files"));
    ASSERT_NE(browser, nullptr);
    auto* view = dynamic_cast<CExplorerView*>(browser->GetFirstView());
    ASSERT_NE(view, nullptr);
    CExplorerListCtrl* list = view->List();
    WaitFor([&] {
        view->IdleStep();
        return list->FindRowByName("c0.cur") >= 0;
    });
    const int row = list->FindRowByName("c0.cur");
    ASSERT_GE(row, 0);
    QWidget* viewport = list->CurrentView()->viewport();
    const QPoint start = list->CurrentView()->visualRect(list->Model()->index(row, 0)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport, start + QPoint(12, 12));
    ASSERT_TRUE(list->IsDragging());
    ASSERT_EQ(QWidget::mouseGrabber(), viewport);

    const auto named = [&] {
        return box.prompts.asked.join('|').contains("missing.cur") || box.prompts.messages.join('|').contains("missing.cur");
    };
    ASSERT_TRUE(apptest::HandOver(box.Socket(), apptest::Q(box.dir.path()), {"missing.cur"}));
    RunQueuedEvents();
    EXPECT_FALSE(named()) << "the missing file was named while the drag held the mouse";
    EXPECT_TRUE(list->IsDragging());

    // Dropped where it came from: nothing moves.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(12, 12));
    EXPECT_FALSE(list->IsDragging());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    WaitFor(named);
    EXPECT_TRUE(named()) << "the missing file was never named: " << box.prompts.asked.join('|').toStdString()
                         << " / " << box.prompts.messages.join('|').toStdString();
}

// A progress begun while another shows (a file read while long work writes) shows its own text;
// its end shows the outer one again, bar and all, and the last end gives the pane its text back.
TEST(HandOverDuringWorkTest, AProgressBegunWhileAnotherShowsNests) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CMainFrame& frame = box.Frame();
    frame.SetStatusPaneText(0, "Ready");
    frame.StatusBarEx()->MessagePane()->setFixedWidth(530);
    ::BeginProgress("Writing PNG...");
    ::SetProgress(40, 100);
    const int outerFilled = frame.Progress().Filled();
    ::BeginProgress("Reading PNG...");
    EXPECT_EQ(frame.StatusPaneText(0), "Reading PNG...");
    ::SetProgress(100, 100);
    ::EndProgress();
    EXPECT_TRUE(frame.Progress().IsActive()) << "the outer progress is gone";
    EXPECT_EQ(frame.StatusPaneText(0), "Writing PNG...");
    EXPECT_EQ(frame.Progress().Percentage(), 40);
    EXPECT_EQ(frame.Progress().Filled(), outerFilled);
    ::SetProgress(100, 100);
    EXPECT_EQ(frame.Progress().Percentage(), 100);
    ::EndProgress();
    EXPECT_FALSE(frame.Progress().IsActive());
    EXPECT_EQ(frame.StatusPaneText(0), "Ready");
    // An end with nothing showing leaves the pane alone.
    frame.SetStatusPaneText(0, "Saved");
    ::EndProgress();
    EXPECT_EQ(frame.StatusPaneText(0), "Saved");
}

namespace {

// The window each widget lies in and the point of it at the widget's centre.
QWindow* WindowOf(QWidget* w) { return w->window()->windowHandle(); }
QPoint CentreIn(QWidget* w) { return w->mapTo(w->window(), w->rect().center()); }

// A menu or dialog that opens while the user is at it is recorded and closed by the program's
// side, so that a menu opened inside long work does not hold the test for good.
class OpenedMeanwhile {
public:
    OpenedMeanwhile() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* open = QApplication::activePopupWidget();
            if (!open) open = QApplication::activeModalWidget();
            if (!open || !m_bWatching) return;
            opened << QString::fromLatin1(open->metaObject()->className());
            open->close();
        });
        m_poll.start(20);
    }
    void Watch(bool on) { m_bWatching = on; }
    QStringList opened;

private:
    QTimer m_poll;
    bool m_bWatching = false;
};

}  // namespace

// Image > Convert to True Colors with Alpha Channel (32 Bits), OK: while its work holds the
// window, the user right-clicks each bar and list (an empty part of the main toolbar, the
// document's own toolbar, the Recently Used box, the librarian's lists, a cursor's format list,
// the picture) and presses the Menu key and Shift+F10 there. No menu opens inside the work: it
// ends, its result is applied, and the program answers the next key (Ctrl+Z undoes it).
TEST(HandOverDuringWorkTest, RightClicksDuringLongWorkOpenNoMenu) {
    const apptest::EditorKinds kinds;
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CMainFrame& frame = box.Frame();
    ASSERT_TRUE(ShowActive(frame));
    if (!frame.IsLibrarianVisible()) frame.ShowLibrarian(true);
    CDocument* cursor = box.app->OpenDocumentFile(box.CursorFile("menus.cur"));
    ASSERT_NE(cursor, nullptr);
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(QColor(30, 60, 90));
    CDocument* doc = OpenSaved(box, image, "menus.png");
    ASSERT_NE(doc, nullptr);
    CView* view = doc->GetFirstView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QWidget* documentBar = nullptr;
    for (QWidget* w = view->parentWidget(); w && !documentBar; w = w->parentWidget())
        if (auto* bar = w->findChild<QToolBar*>(); bar && bar->isVisible()) documentBar = bar;
    QWidget* librarianList = nullptr;
    if (QWidget* librarian = frame.LibrarianBar())
        for (QAbstractItemView* list : librarian->findChildren<QAbstractItemView*>())
            if (list->isVisible()) librarianList = list->viewport();
    // The cursor's window stays behind the picture's; its list is right-clicked where it is.
    auto* cursorList = cursor->GetFirstView()->GetParentFrame()->findChild<QListWidget*>();
    QWidget* formatList = cursorList ? cursorList->viewport() : nullptr;
    const std::pair<const char*, QWidget*> targets[] = {
        {"main toolbar", static_cast<QWidget*>(frame.MainToolBar())},
        {"document toolbar", documentBar},
        {"Recently Used box", frame.RecentlyUsedBox()},
        {"librarian list", librarianList},
        {"format list", formatList},
        {"picture", view},
    };
    for (const auto& [name, target] : targets) EXPECT_NE(target, nullptr) << name;

    OpenedMeanwhile watch;
    SetWorkEndedHook([&] {
        watch.Watch(true);
        for (const auto& [name, target] : targets) {
            if (!target) continue;
            if (target->isVisible()) QTest::mouseClick(WindowOf(target), Qt::RightButton, {}, CentreIn(target));
            const QPoint at = target->rect().center();
            for (const QContextMenuEvent::Reason reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
                QContextMenuEvent event(reason, at, target->mapToGlobal(at));
                QApplication::sendEvent(target, &event);
            }
            QTest::keyClick(WindowOf(target), Qt::Key_Menu);
            QTest::keyClick(WindowOf(target), Qt::Key_F10, Qt::ShiftModifier);
            if (!watch.opened.isEmpty()) ADD_FAILURE() << name << " opened " << watch.opened.join(' ').toStdString();
            watch.opened.clear();
        }
        watch.Watch(false);
    });
    SetModalDialogHook([](CVtDialog& dlg) {
        if (dlg.GetTemplateId() == kConvert32Dialog) dlg.OnCommand(IDOK, BN_CLICKED, dlg.GetDlgItem(IDOK));
    });
    auto* picture = dynamic_cast<CDibDoc*>(doc);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->m_nBitCount, 24);
    EXPECT_TRUE(apptest::ChooseMenuCommand(frame, kCmdConvert32));
    SetWorkEndedHook({});
    SetModalDialogHook({});
    EXPECT_EQ(picture->m_nBitCount, 32) << "the conversion was not applied";
    EXPECT_TRUE(doc->IsModified());
    // The program answers: the next key undoes the conversion.
    QApplication::setActiveWindow(&frame);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(picture->m_nBitCount, 24) << "Ctrl+Z after the work did nothing";
}

// Ctrl+S on a modified large picture, and while it is written a file (bad.png, a text file) is
// dropped on the main window from a file manager: it opens only once the write has ended, its
// Load Error prompt answers Esc (a click on Cancel), and that Esc does not stop the save: the
// file is written and the picture's window no longer modified.
TEST(HandOverDuringWorkTest, AFileDroppedDuringLongWorkWaitsForIt) {
    AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CMainFrame& frame = box.Frame();
    ASSERT_TRUE(ShowActive(frame));
    const QString bad = box.File("bad.png", "this is no picture\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(bad)});
    struct Case {
        const char* what;
        bool onDocumentArea;  // dropped over the picture's window, else on the frame's bar
        bool escape;          // the prompt answered with Esc, else with a click on Cancel
    } const cases[] = {
        {"dropped on the toolbar, Esc", false, true},
        {"dropped on the picture, Cancel", true, false},
    };
    const QImage image = LargePicture();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDocument* doc = OpenSaved(box, image, "saved" + std::to_string(++n) + ".png");
        ASSERT_NE(doc, nullptr);
        const QString path = doc->GetPathName();
        const int openBefore = box.OpenCount();
        QWidget* target = c.onDocumentArea ? static_cast<QWidget*>(doc->GetFirstView()) : static_cast<QWidget*>(frame.MainToolBar());

        PromptMet met(frame, c.escape, [doc] { return !doc->IsModified(); });

        bool dropped = false, accepted = false;
        QTimer drag;
        QObject::connect(&drag, &QTimer::timeout, [&] {
            if (dropped || !doc->IsModified() || !frame.Progress().IsActive()) return;
            dropped = true;
            // What the desktop's drag sends to the window under the mouse.
            const QPoint at = target->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            if (!enter.isAccepted()) return;
            QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            accepted = drop.isAccepted();
            RunQueuedEvents();
        });
        drag.start(10);
        // On a machine whose cores are all busy, the write can end before this thread has seen
        // its progress: the picture is changed again and saved again.
        for (int attempt = 0; attempt < 5 && !dropped; ++attempt) {
            doc->SetModifiedFlag(true);
            doc->GetFirstView()->setFocus();
            QTest::keyClick(doc->GetFirstView(), Qt::Key_S, Qt::ControlModifier);
        }
        drag.stop();
        ASSERT_TRUE(dropped) << "no progress shown while it wrote";
        EXPECT_TRUE(accepted) << "the drop was refused";
        WaitFor([&] { return met.seen && !QApplication::activeModalWidget(); });
        met.Stop();
        ASSERT_TRUE(met.seen) << "no Load Error prompt";
        EXPECT_FALSE(met.progressShown) << "the dropped file opened while the write ran";
        EXPECT_TRUE(met.resultApplied) << "the save waited for the prompt";
        EXPECT_TRUE(met.answered) << "the user's answer to the prompt was dropped";
        EXPECT_FALSE(doc->IsModified()) << "the save was stopped";
        EXPECT_NE(QImage(path).size(), QSize()) << "the file written";
        EXPECT_EQ(box.OpenCount(), openBefore) << "bad.png was refused";
        EXPECT_FALSE(frame.Progress().IsActive());
        doc->OnCloseDocument();
    }
}

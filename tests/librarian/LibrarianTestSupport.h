#pragma once
// A librarian on a fixture root: the bar in a window of its own, a clock the test moves, and
// helpers that make libraries and cursor files.

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <memory>

#include "common/EventWait.h"
#include "library_ui/LibraryUiTestSupport.h"
#include "cursor/CurIcoFile.h"
#include "library/ui/IconListBox.h"
#include "librarian/LibTreeCtrl.h"
#include "librarian/LibraryBar.h"
#include "platform/CommandRouter.h"

namespace libtest {

// Records the commands the bar would run instead of running them.
class RecordingBar : public CLibraryBar {
public:
    using CLibraryBar::CLibraryBar;
    std::vector<int> commands;
    bool record = false;
    bool onCommand(int id) override {
        if (record) {
            commands.push_back(id);
            return true;
        }
        return CLibraryBar::onCommand(id);
    }
};

// A .cur file with one 32 x 32 cursor of that depth.
inline bool WriteCursorFile(const QString& path, uint32_t seed = 1, int bits = 32) {
    const std::unique_ptr<CIconImage> image = cursortest::MakeImage(32, 32, bits, seed, 3, 4);
    const CIconImage* images[] = {image.get()};
    return SaveCurFile(orv::QStringToPath(path), images);
}

class BarSandbox : public libuitest::LibrarySandbox {
public:
    QString root;
    uint32_t clock = 1000;
    std::unique_ptr<QWidget> host;
    RecordingBar* bar = nullptr;

    BarSandbox() {
        root = apptest::Q(dir / "Librarian");
        QDir().mkpath(root);
        g_strLibrarianRoot = root + '/';
        g_settings.RebuildNewLibrarianFolders = 1;
    }
    ~BarSandbox() { Close(); }
    RecordingBar& Open(QSize size = QSize(400, 300)) {
        host = std::make_unique<QWidget>();
        bar = new RecordingBar(host.get());
        bar->m_fnClock = [this] { return clock; };
        bar->resize(size);
        host->resize(size);
        host->show();
        return *bar;
    }
    // The program ends: the bar goes with its window.
    void Close() {
        host.reset();
        bar = nullptr;
    }
    // Heartbeats of 50 ms.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock += 50;
            bar->IdleStep();
        }
    }
    QString Path(const QString& relative) const { return root + '/' + relative; }
    // A .cur file with one 32 x 32 cursor.
    QString CursorFile(const QString& relative, uint32_t seed = 1) {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        return WriteCursorFile(path, seed) ? path : QString();
    }
    QString Library(const QString& relative, std::initializer_list<const char*> names) {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        return libuitest::WriteLibrary(path, libuitest::Named(names)) ? path : QString();
    }
    // Selects a path in the tree and lets the delayed fill happen.
    void Show(const QString& relative) {
        if (relative == "Deleted Items") bar->Tree()->setCurrentItem(bar->Tree()->TrashItem());
        else bar->Tree()->SelectPath(relative.isEmpty() ? root : Path(relative), false);
        Tick(6);
    }
};

// The frame's librarian refreshed (through the frame) and showing a path of its root at once.
// The label of the tree's node being edited typed anew, and Enter; the tree takes the name once
// the box is gone.
inline void TypeTreeLabel(CLibTreeCtrl& tree, const QString& typed) {
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QLineEdit* edit : tree.viewport()->findChildren<QLineEdit*>())
                if (edit->isVisible()) editor = edit;
            return editor != nullptr;
        },
        orvtest::kEventWaitMs));
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

inline void ShowPathInFrame(libuitest::LibrarySandbox& box, CLibraryBar& bar, const QString& path) {
    box.Frame().onCommand(32993);
    bar.Tree()->SelectPath(path, false);
    bar.IdleStep();
    bar.m_reload.RequestNow();
    bar.IdleStep();
    QCoreApplication::processEvents();
}

// The program's own librarian (the frame's dock) showing a library of the librarian's root,
// written first with these cursors; null when the frame has no librarian.
inline CLibraryBar* ShowLibraryInFrame(libuitest::LibrarySandbox& box, const QString& library,
                                       std::initializer_list<const char*> names) {
    auto* bar = dynamic_cast<CLibraryBar*>(box.Frame().LibrarianBar());
    if (!bar || !libuitest::WriteLibrary(library, libuitest::Named(names))) return nullptr;
    bar->show();
    ShowPathInFrame(box, *bar, library);
    return bar;
}

// The program started with its librarian registered, the frame at `geometry` (within the
// offscreen screen) showing only the librarian's dock beside the documents; null when it failed.
inline CLibraryBar* StartWithLibrarianAlone(libuitest::LibrarySandbox& box, const QRect& geometry) {
    RegisterLibrarianBar(NewLibraryBar);
    if (!box.StartQuiet()) return nullptr;
    auto* bar = dynamic_cast<CLibraryBar*>(box.Frame().LibrarianBar());
    if (!bar) return nullptr;
    box.Frame().setGeometry(geometry);
    for (QDockWidget* dock : box.Frame().findChildren<QDockWidget*>())
        if (dock->widget() != bar) dock->hide();
    box.Frame().show();
    bar->show();
    return bar;
}

// A key typed where the focus is, with the frame the active window (the window system gives the
// activation back to the frame after a dialog).
inline void TypeInFrame(QWidget& frame, int key, Qt::KeyboardModifiers modifiers = {}) {
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
}

// Runs `run` (which opens a pop-up or a modal window and returns when it closes) while `step`
// is called every few milliseconds until it answers true.
inline void PollWhile(const std::function<void()>& run, const std::function<bool()>& step) {
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (step()) poll.stop();
    });
    poll.start();
    run();
    poll.stop();
}

// A right click as the user makes it: the press, then the context menu event.
inline void RightClick(QWidget* port, const QPoint& at) {
    QTest::mousePress(port, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, port->mapToGlobal(at));
    QApplication::sendEvent(port, &event);
    QTest::mouseRelease(port, Qt::RightButton, {}, at);
}

// Clicks a node of the tree, then the button of command `id` on the tree's toolbar; false when
// the toolbar has no enabled button of that command.
inline bool TreeToolbarCommand(CLibraryBar& bar, QTreeWidgetItem* item, int id) {
    CLibTreeCtrl& tree = *bar.Tree();
    tree.scrollToItem(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
    QCoreApplication::processEvents();
    auto* toolbar = bar.findChild<QToolBar*>(QStringLiteral("LibrarianFolderBar"));
    if (!toolbar) return false;
    for (QAction* a : toolbar->actions())
        if (a->property(CCommandRouter::kCommandIdProperty).toInt() == id) {
            QWidget* button = toolbar->widgetForAction(a);
            if (!button || !a->isEnabled()) return false;
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
            return true;
        }
    return false;
}

// Presses on a cursor of the list (selected alone), moves past the drag square and releases over
// a screen point.
inline void DragCursor(CIconListBox& from, int row, const QPoint& global) {
    QWidget* port = from.viewport();
    from.DeselectAll();
    from.SetSel(row, true);
    const QPoint start = from.visualRect(from.model()->index(row, 0)).center();
    QTest::mousePress(port, Qt::LeftButton, {}, start);
    QTest::mouseMove(port, start + QPoint(3, 3));
    QTest::mouseMove(port, start + QPoint(6, 0));
    const QPoint local = port->mapFromGlobal(global);
    QTest::mouseMove(port, local);
    QTest::mouseRelease(port, Qt::LeftButton, {}, local);
}

// Drags a node of the tree with the mouse and drops it on another node.
inline void DragTreeNode(CLibTreeCtrl& tree, QTreeWidgetItem* moving, QTreeWidgetItem* target) {
    tree.scrollToItem(target);
    QWidget* port = tree.viewport();
    const QPoint from = tree.visualItemRect(moving).center();
    const QPoint to = tree.visualItemRect(target).center();
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    QTest::mouseMove(port, from + QPoint(0, QApplication::startDragDistance() + 2));
    QTest::mouseMove(port, to);
    QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
}

inline std::vector<std::string> CursorNames(const CIconListBox& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetGroup(i)->m_strName);
    return names;
}

// The print dialog's file name box (printing to a PDF file) and its Print button; null when the
// dialog shows none.
inline QLineEdit* PrintDialogFileName(QPrintDialog* dialog) {
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        if (edit->isVisible() && edit->isEnabled() && edit->objectName() == QLatin1String("filename")) return edit;
    return nullptr;
}
inline QPushButton* PrintDialogPrintButton(QPrintDialog* dialog) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->isVisible() && button->isDefault()) return button;
    return nullptr;
}

// Runs `run` while each print dialog that comes up is answered by `answer`, with the frame's
// heartbeat going until the frame holds the windows of before (a hidden print window prints
// once its list is filled, then closes); the number of print dialogs.
inline int WithPrintDialogs(libuitest::LibrarySandbox& box, const std::function<void()>& run,
                            const std::function<void(QPrintDialog*)>& answer) {
    const qsizetype windows = box.Frame().MdiArea()->subWindowList().size();
    int shown = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll.stop();
        ++shown;
        QApplication::setActiveWindow(dialog);
        answer(dialog);
        poll.start();
    });
    poll.start(20);
    run();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            box.Frame().OnTimer();
            apptest::FlushDeletes();
            return box.Frame().MdiArea()->subWindowList().size() == windows;
        },
        orvtest::kEventWaitMs));
    poll.stop();
    return shown;
}

}  // namespace libtest

// The file lists' own drag: through the real widgets of two File Browser windows side by side,
// and the decision table of every kind of target.
#include <gtest/gtest.h>

#include "ExplorerViewFixtures.h"
#include "ImmutableFile.h"
#include "browse/ui/ExplorerArrangement.h"
#include "browse/ui/ExplorerDrag.h"
#include "platform/QtConvert.h"
#include "ui/AppCursors.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "ui/WinStyles.h"

#include <QDropEvent>
#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QMimeData>
#include <QUrl>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

using namespace browsetest;

namespace {

// Item views get their mouse events on the viewport, and visualRect() answers in viewport
// coordinates, so events and points in these tests are both taken relative to this widget.
QWidget* Viewport(CExplorerView& view) { return view.List()->CurrentView()->viewport(); }

// The row comes from the name, the point from the row's rectangle in the current view. The item
// has to be in sight, or the point lies outside the viewport. An unknown name records a failure
// and goes on with row -1, an invalid index whose rectangle is empty.
QPoint ItemCenter(CExplorerView& view, const std::string& name) {
    const int row = view.List()->FindRowByName(name);
    EXPECT_GE(row, 0) << name;
    return view.List()->CurrentView()->visualRect(view.List()->Model()->index(row, 0)).center();
}

// Presses on an item of the source, moves past the drag distance, then over `to` (a point of
// `target`), and releases there. Ctrl is held over the target when asked.
void DragItem(CExplorerView& source, const std::string& name, QWidget* target, QPoint to, bool ctrl = false) {
    QWidget* from = Viewport(source);
    const QPoint start = ItemCenter(source, name);
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    QTest::mouseMove(from, start + QPoint(12, 12));
    // An ASSERT that fails here leaves just this helper, because it is a void function; the
    // calling test carries on with its own checks.
    ASSERT_TRUE(source.List()->IsDragging());
    ASSERT_EQ(QWidget::mouseGrabber(), from);
    // The grabbing viewport gets every move; the position is where the cursor is on the screen.
    const QPoint over = from->mapFromGlobal(target->mapToGlobal(to));
    // mouseEvent() is used in place of mouseMove() because it takes modifiers: the drag has to see
    // Ctrl already in the move over the target, not just in the release.
    QTest::mouseEvent(QTest::MouseMove, from, Qt::NoButton, ctrl ? Qt::ControlModifier : Qt::NoModifier, over);
    QTest::mouseRelease(from, Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier, over);
    // The drag state and the mouse grab both have to be gone once the release returns; a grab left
    // behind would draw the mouse events of the next drag to the wrong widget.
    EXPECT_FALSE(source.List()->IsDragging());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// Two File Browser windows side by side: the first folder's on the left, the second's on the right.
struct SideBySide {
    // The order of these two members matters: a is built first, and b's initialiser calls
    // ShownNext(), which changes the global settings. Were b declared first, the settings would
    // name the second folder before the first window opens.
    OpenView a;
    OpenView b;
    SideBySide(const fs::path& left, const fs::path& right)
        : a(left.string(), QRect(0, 0, 390, 400)), b(ShownNext(right), QRect(400, 0, 390, 400)) {}
    // Returns the folder as a string for OpenView's argument and, on the way, points the global
    // settings at it. Both settings are written, so nothing the first window left in ActualDir is
    // combined with the new path.
    static std::string ShownNext(const fs::path& folder) {
        g_settings.ActualPath = orv::ToQString(folder.string());
        g_settings.ActualDir.clear();
        return folder.string();
    }
};

// The inherited `files` is the folder the drags start from and `other` the one they go to. Both
// belong to the fixture, so they outlive the windows, which are locals of the test bodies.
struct TwoExplorers : ExplorerFixture {
    orvtest::TempDir other;
    // The base runs first, so the thumbnail size set at the end is the value in force when the
    // windows open. ItemCenter() depends on it, as it does not scroll.
    void SetUp() override {
        ExplorerFixture::SetUp();
        orvtest::WriteText(other / "keep.txt", "x");
        WriteCursorFile(other / "there.cur", 1);
        g_settings.ExplorerThumbnailSize = 2;  // small rows: every item in sight in both windows
    }
};

}  // namespace

// The steps build on each other: the Ctrl copy leaves wide.png in the source list, where it then
// serves as the file dropped onto, and the refused drop leaves broken.jpg there for the move into
// Sub.
TEST_F(TwoExplorers, DragsMoveBetweenWindowsCtrlCopiesAndOwnFilesRefuse) {
    SideBySide windows(files.path(), other.path());
    OpenView& a = windows.a;
    OpenView& b = windows.b;
    QWidget* bViewport = Viewport(b.view);
    // Eight pixels in from the bottom right corner, past the few small rows. The point must hit no
    // item, since the answer for an item can differ from the one for the empty area.
    const QPoint empty(bViewport->width() - 8, bViewport->height() - 8);

    // Onto the empty area of the other window: moved into its folder.
    a.Select("arrow.cur");
    DragItem(a.view, "arrow.cur", bViewport, empty);
    EXPECT_TRUE(fs::exists(other / "arrow.cur"));
    EXPECT_FALSE(fs::exists(files / "arrow.cur"));
    // g_dragRecord is global and still holds the last drag's target after the release, so it can
    // be read once DragItem() has returned. The next drag writes over it.
    EXPECT_EQ(g_dragRecord.nDropTarget, kDropExplorerList);

    // Ctrl held over the other window copies.
    a.Select("wide.png");
    DragItem(a.view, "wide.png", bViewport, empty, true);
    EXPECT_TRUE(fs::exists(other / "wide.png"));
    EXPECT_TRUE(fs::exists(files / "wide.png"));

    // Onto a file of its own list: refused, nothing happens.
    a.Select("broken.jpg");
    DragItem(a.view, "broken.jpg", Viewport(a.view), ItemCenter(a.view, "wide.png"));
    EXPECT_EQ(g_dragRecord.nDropTarget, kDropRefused);
    EXPECT_TRUE(fs::exists(files / "broken.jpg"));

    // Onto a folder item of its own list: moved into it.
    DragItem(a.view, "broken.jpg", Viewport(a.view), ItemCenter(a.view, "Sub"));
    // The source list as a target is not refused as such: the file wide.png under the cursor
    // refused the drop before, the folder Sub under it accepts, with the same state as a drop on
    // another window's list.
    EXPECT_EQ(g_dragRecord.nDropTarget, kDropExplorerList);
    EXPECT_TRUE(fs::exists(files / "Sub" / "broken.jpg"));
    EXPECT_FALSE(fs::exists(files / "broken.jpg"));
    EXPECT_EQ(a.view.List()->DropHighlight(), -1);  // the highlight goes with the drag

    // Only the parent-folder item selected: no drag at all.
    a.Select("Parent Folder");
    // The press and the move are sent by hand because DragItem() asserts that a drag starts, and
    // here none may.
    QWidget* from = Viewport(a.view);
    const QPoint start = ItemCenter(a.view, "Parent Folder");
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    QTest::mouseMove(from, start + QPoint(12, 12));
    EXPECT_FALSE(a.view.List()->IsDragging());
    QTest::mouseRelease(from, Qt::LeftButton, {}, start + QPoint(12, 12));
}

// A file moved onto a name the other folder already has: the user is asked (Yes replaces, No
// skips the file); an item that cannot be put in place is reported.
TEST_F(TwoExplorers, AMoveOntoAnExistingNameAsksAndFailuresAreReported) {
    orvtest::WriteText(other / "broken.jpg", "old");
    // A folder with the name of the source's picture, so that the move of wide.png meets a folder
    // where it wants to put a file.
    fs::create_directory(other / "wide.png");
    SideBySide windows(files.path(), other.path());
    OpenView& a = windows.a;
    OpenView& b = windows.b;
    QWidget* bViewport = Viewport(b.view);
    const QPoint empty(bViewport->width() - 8, bViewport->height() - 8);
    // Gives the file's content, or "(none)" when it cannot be opened. A folder cannot be opened
    // this way either, so "(none)" is also the result for a folder that stayed in place.
    auto text = [](const fs::path& file) {
        QFile f(orv::ToQString(file.string()));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(none)");
    };
    struct Case {
        const char* name;
        int answer;
        std::string there;  // the target's content afterwards
        bool sourceKept;
        bool failureShown;
    };
    // The No case has to come before the Yes case for broken.jpg: No leaves both files as they
    // were, while Yes uses up the source and replaces "old", after which there would be nothing
    // left to ask about.
    const Case cases[] = {
        {"broken.jpg", IDNO, "old", true, false},
        {"broken.jpg", IDYES, "not a picture", false, false},
        {"wide.png", IDYES, "(none)", true, true},  // a file never replaces a folder: refused unasked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.answer == IDYES ? " yes" : " no"));
        QStringList asked, shown;
        // The button set in the style tells the two kinds of box apart: Yes/No/Cancel is the
        // replace question and gets the case's answer; any other box counts as a report and gets
        // OK.
        SetMessageBoxHook([&](const QString&, const QString& message, uint32_t style) {
            if ((style & MB_TYPEMASK) == MB_YESNOCANCEL) {
                asked << message;
                return c.answer;
            }
            shown << message;
            return IDOK;
        });
        a.Select(c.name);
        DragItem(a.view, c.name, bViewport, empty);
        // The hook holds references to this round's lists and case, so it has to be taken out
        // before they go out of scope.
        SetMessageBoxHook({});
        const QString target = orv::ToQString((other / c.name).string());
        const QString question = QStringLiteral("The file \"%1\" already exists.\nDo you really want to Replace it?").arg(target);
        // Whether a question was due is read from the target after the drop. That works because no
        // case turns a file into a folder or the reverse: the folder wide.png expects an empty
        // list, broken.jpg exactly one question.
        EXPECT_EQ(asked, (QFileInfo(target).isDir() ? QStringList{} : QStringList{question}));
        EXPECT_EQ(text(other / c.name), c.there);
        EXPECT_EQ(fs::exists(files / c.name), c.sourceKept);
        // ASSERT and not EXPECT, since front() on an empty list would be undefined behaviour.
        ASSERT_EQ(shown.size(), c.failureShown ? 1 : 0);
        if (c.failureShown) EXPECT_TRUE(shown.front().contains(target)) << shown.front().toStdString();
    }
}

// Yes covers the file the replace question showed: one another program writes while it is open
// is asked about again (Cancel here: it stays as that program left it), one made read-only
// meanwhile is refused in words and stays. The question is asked through the one place that
// looks again after the answer.
TEST_F(TwoExplorers, AFileChangedWhileTheReplaceQuestionIsOpenIsNotWrittenOver) {
    SideBySide windows(files.path(), other.path());
    QWidget* bViewport = Viewport(windows.b.view);
    const QPoint empty(bViewport->width() - 8, bViewport->height() - 8);
    const fs::path target = other / "broken.jpg";
    const QString targetText = orv::ToQString(target.string());
    // Both rounds can use the same source file because neither may move it. The target is written
    // anew each time, as the first round leaves the other program's text in it.
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "made read-only" : "written meanwhile");
        orvtest::WriteText(target, "old");
        QStringList asked, shown;
        // The hook plays the other program: it changes the target while the question is open, then
        // answers Yes. So the answer refers to a file that is no longer the one asked about.
        SetMessageBoxHook([&](const QString&, const QString& message, uint32_t style) {
            if ((style & MB_TYPEMASK) != MB_YESNOCANCEL) {
                shown << message;
                return IDOK;
            }
            // Records which path COverwriteTarget says it is asking about, not the message. Had
            // the question been put some other way, the entry would not be the target's path and
            // the comparison below would fail.
            asked << COverwriteTarget::Asking();
            // Reached when the rewritten file is asked about again. Cancel ends the drop there,
            // which makes two entries in the list; the read-only round stops at one.
            if (asked.size() > 1) return IDCANCEL;
            if (readOnly) EXPECT_EQ(::chmod(target.c_str(), 0444), 0);
            else orvtest::WriteText(target, "precious, written meanwhile");
            return IDYES;
        });
        windows.a.Select("broken.jpg");
        DragItem(windows.a.view, "broken.jpg", bViewport, empty);
        // Waits for what each round ends with: the refusal's message when made read-only, the
        // second question when written meanwhile. The hook stays set until then, because the box
        // may come after the release has returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return readOnly ? !shown.isEmpty() : asked.size() == 2; }, orvtest::kEventWaitMs));
        SetMessageBoxHook({});
        EXPECT_EQ(asked, (readOnly ? QStringList{targetText} : QStringList{targetText, targetText}));
        // The sizes tell which content survived: "old" has 3 bytes, "precious, written meanwhile"
        // has 27. The source's "not a picture" would give 13.
        EXPECT_EQ(orvtest::ReadAll(target.string()).size(), readOnly ? 3u : 27u);
        EXPECT_TRUE(fs::exists(files / "broken.jpg")) << "the source stays";
        if (readOnly) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown.front().contains("was made read-only meanwhile")) << shown.front().toStdString();
            ::chmod(target.c_str(), 0644);
        } else {
            EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
        }
    }
}

namespace {

// A file that cannot be read, root included: root gets this process's memory mounted over it,
// whose first page is never mapped.
class UnreadableFile {
public:
    // Mode 0 is enough for an ordinary user, but root passes over permission bits. For root the
    // process gets a mount namespace of its own, its mounts are made private so that the next one
    // does not spread outside, and /proc/self/mem is bound over the file. Reading that from offset
    // 0 fails because nothing is mapped at address 0. The order matters: mounting first would
    // change the mounts other processes see.
    explicit UnreadableFile(const fs::path& file) : m_file(file) {
        orvtest::WriteText(file, "x");
        if (::geteuid() != 0) {
            m_ok = ::chmod(file.c_str(), 0) == 0;
            return;
        }
        m_ok = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("/proc/self/mem", file.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    // Undoes the step that the same user check chose in the constructor. MNT_DETACH takes the
    // mount away even if something still has the file open; a file that stays a mount point could
    // not be deleted with its folder.
    ~UnreadableFile() {
        if (::geteuid() == 0) ::umount2(m_file.c_str(), MNT_DETACH);
        else ::chmod(m_file.c_str(), 0644);
    }
    // A copy would undo the mount or the mode a second time, and do so while the first object is
    // still in use.
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;
    // False when the chmod or one of the mount steps was refused, for instance to a root without
    // the right to mount. The test has to check it, as the file would then be readable as usual.
    bool ok() const { return m_ok; }

private:
    fs::path m_file;
    bool m_ok = false;
};

}  // namespace

// A copy or a move that fails names the file that refused: the source that could not be read,
// or the file in the destination folder that could not be written, with the system's reason.
TEST_F(TwoExplorers, AFailedCopyNamesTheFileThatRefused) {
    // Made before the windows open, so that unread.cur is in the list to be dragged, and destroyed
    // after them.
    const UnreadableFile unreadable(files / "unread.cur");
    ASSERT_TRUE(unreadable.ok());
    SideBySide windows(files.path(), other.path());
    QWidget* bViewport = Viewport(windows.b.view);
    const QPoint empty(bViewport->width() - 8, bViewport->height() - 8);
    // Root and ordinary users are stopped by different means, so the system's reason differs too:
    // reading the mounted memory gives "Input/output error", where a file of mode 0 gives
    // "Permission denied".
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        const char* name;
        bool copy;
        bool lockDestination;
        fs::path named;  // the file the message names
        std::string cause;
    } const cases[] = {
        {"a copy into a read-only folder", "arrow.cur", true, true, other / "arrow.cur",
         root ? "Read-only file system" : "Permission denied"},
        {"a move into a read-only folder", "wide.png", false, true, other / "wide.png",
         root ? "Read-only file system" : "Permission denied"},
        {"a source that cannot be read", "unread.cur", true, false, files / "unread.cur",
         root ? "Input/output error" : "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Holds the lock for one round at most. The unreadable source needs a writable
        // destination: with both closed, the message could name either file.
        std::optional<orvtest::ReadOnlyFolder> locked;
        if (c.lockDestination) {
            locked.emplace(other.path());
            ASSERT_TRUE(locked->ok());
        }
        QStringList shown;
        // Takes every box alike, whatever its buttons, so an unexpected question would show up as
        // an additional entry in the comparison below.
        SetMessageBoxHook([&](const QString&, const QString& message, uint32_t) {
            shown << message;
            return IDOK;
        });
        windows.a.Select(c.name);
        DragItem(windows.a.view, c.name, bViewport, empty, c.copy);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, orvtest::kEventWaitMs));
        SetMessageBoxHook({});
        const std::string heading = c.copy ? "These items could not be copied:" : "These items could not be moved:";
        // The whole list is compared, so exactly one report may come. For the first case it reads
        // "These items could not be copied:", a line break, then the path of arrow.cur in the
        // destination, a colon and the reason.
        EXPECT_EQ(shown, QStringList{orv::ToQString(heading + "\n" + c.named.string() + ": " + c.cause)});
        EXPECT_TRUE(fs::exists(files / c.name)) << "the source stays";
        locked.reset();
        // Matters most for the unreadable source: its destination was writable, so an empty or
        // half-written file could have been left there.
        EXPECT_FALSE(fs::exists(other / c.name)) << "no part of a file is left";
    }
}

// The replace question of a copy stays the window that takes the answer however long the user
// thinks: the progress window that shows meanwhile never takes its place.
TEST_F(TwoExplorers, TheReplaceQuestionStaysAnswerableWhileTheUserThinks) {
    orvtest::WriteText(other / "broken.jpg", "old");
    SideBySide windows(files.path(), other.path());
    QWidget* bViewport = Viewport(windows.b.view);
    QString asked;
    bool stillOnTop = false;
    // No message box hook is set here, so a real QMessageBox runs its own event loop inside the
    // release that DragItem() sends. Timers are what still runs the test's code during that time.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Stopped at the first sight of the box, or each further tick would start another delayed
        // answer.
        poll.stop();
        asked = box->text();
        // Past the delay after which a progress window shows itself.
        QTimer::singleShot(4600, [&, box] {
            // Compared with the box found earlier, not just tested for being a message box: any
            // other modal window that has come up since makes this false.
            stillOnTop = QApplication::activeModalWidget() == box;
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) QTest::mouseClick(yes, Qt::LeftButton);
            // If the click did not close the box, this does, so that the test fails at the checks
            // below instead of waiting for an answer for ever.
            if (box->isVisible()) box->done(QMessageBox::Cancel);
        });
    });
    poll.start(10);
    windows.a.Select("broken.jpg");
    DragItem(windows.a.view, "broken.jpg", bViewport, QPoint(bViewport->width() - 8, bViewport->height() - 8), true);
    // Ends the polling when no box ever came. The checks below do not wait, so the question has to
    // be asked and answered before DragItem() returns.
    poll.stop();
    EXPECT_TRUE(asked.contains(QStringLiteral("already exists")));
    EXPECT_TRUE(stillOnTop);
    // The size tells the two contents apart: 13 bytes for "not a picture" against 3 for "old".
    EXPECT_EQ(orvtest::ReadAll(other / "broken.jpg").size(), std::string("not a picture").size()) << "replaced";
}

TEST_F(TwoExplorers, DropsOnTreeNodesMoveExceptOntoTheShownFolder) {
    SideBySide windows(files.path(), other.path());
    OpenView& a = windows.a;
    OpenView& b = windows.b;
    CExplorerTreeCtrl* tree = b.view.Tree();
    // The node of the shown folder may lie outside the visible part of the tree, and a drop needs
    // a point inside the viewport. The source's own tree is scrolled for the second drag below.
    tree->scrollTo(tree->currentIndex());
    a.view.Tree()->scrollTo(a.view.Tree()->currentIndex());
    const QRect node = tree->visualRect(tree->currentIndex());
    // An invalid rectangle would mean that the node is not laid out, for example under a collapsed
    // parent; its centre would then be no point on the node.
    ASSERT_TRUE(node.isValid());

    a.Select("arrow.cur");
    DragItem(a.view, "arrow.cur", tree->viewport(), node.center());
    EXPECT_EQ(g_dragRecord.nDropTarget, kDropExplorerTree);
    EXPECT_TRUE(fs::exists(other / "arrow.cur"));
    EXPECT_FALSE(fs::exists(files / "arrow.cur"));
    EXPECT_FALSE(tree->DropHighlight().isValid());

    // The node of the folder the source already shows: said so, and nothing else.
    CExplorerTreeCtrl* own = a.view.Tree();
    a.Select("wide.png");
    // Created after the first drag, so that its texts come from the second drop alone.
    ModalAnswers answers;
    DragItem(a.view, "wide.png", own->viewport(), own->visualRect(own->currentIndex()).center());
    // The tree node still counts as a target while the cursor is over it; that the items are
    // already there is found at the drop, and the message says so.
    EXPECT_EQ(g_dragRecord.nDropTarget, kDropExplorerTree);
    EXPECT_TRUE(fs::exists(files / "wide.png"));
    EXPECT_EQ(answers.texts, QStringList{QString::fromStdString("The items are already in '" + files.path().string() + "'.")});
}

// Sends the single events itself, since the effect has to be checked between them. The keys go to
// the view and the mouse events to its viewport, as Qt would deliver them.
TEST_F(TwoExplorers, TheCtrlKeySwitchesToCopyWhileHovering) {
    SideBySide windows(files.path(), other.path());
    OpenView& a = windows.a;
    OpenView& b = windows.b;
    QWidget* bViewport = Viewport(b.view);
    a.Select("wide.png");
    QWidget* from = Viewport(a.view);
    const QPoint start = ItemCenter(a.view, "wide.png");
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    QTest::mouseMove(from, start + QPoint(12, 12));
    const QPoint over = from->mapFromGlobal(bViewport->mapToGlobal(QPoint(bViewport->width() - 8, bViewport->height() - 8)));
    QTest::mouseMove(from, over);
    EXPECT_EQ(g_dragRecord.nDropEffect, kEffectMove);
    QTest::keyPress(a.view.List()->CurrentView(), Qt::Key_Control);
    // No mouse move comes between the key and this check: pressing Ctrl alone has to change the
    // effect, and releasing it has to change it back, while the cursor rests.
    EXPECT_EQ(g_dragRecord.nDropEffect, kEffectCtrlCopy);
    EXPECT_EQ(from->cursor().shape(), GetDragCopyCursor().shape());
    QTest::keyRelease(a.view.List()->CurrentView(), Qt::Key_Control);
    EXPECT_EQ(g_dragRecord.nDropEffect, kEffectMove);
    QTest::keyPress(a.view.List()->CurrentView(), Qt::Key_Control);
    // The release carries no Ctrl modifier of its own, so the copy has to follow from the key
    // press just before it.
    QTest::mouseRelease(from, Qt::LeftButton, {}, over);
    EXPECT_TRUE(fs::exists(other / "wide.png"));
    EXPECT_TRUE(fs::exists(files / "wide.png"));
    QTest::keyRelease(a.view.List()->CurrentView(), Qt::Key_Control);
}

// Plays a drop from another program by sending Qt's own drag events to the tree's viewport. Unlike
// the drags between windows, the node under the cursor does not choose the folder.
TEST_F(ExplorerFixture, FilesDroppedOnTheTreeGoToTheShownFolder) {
    OpenView open(files.path().string());
    orvtest::TempDir outside;
    orvtest::WriteText(outside / "dropped.txt", "x");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((outside / "dropped.txt").string()))});
    QWidget* viewport = open.view.Tree()->viewport();
    const QPoint at(5, 5);  // over the first top node, which is not the shown folder
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // With a real drag Qt delivers the drop only where the enter was accepted. sendEvent() passes
    // over that rule, so it is checked here.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(fs::exists(files / "dropped.txt"));
}

// Needs no widgets: DecideDrop() gets a DropProbe describing what lies under the cursor and where
// the drag comes from, and answers with state, effect and transfer source.
TEST(ExplorerDragDecision, EveryTargetKind) {
    using S = DragSourceKind;
    using I = DropItemKind;
    struct Case {
        const char* what;
        DropProbe probe;
        int state, effect, transfer;
    };
    // Starts from a default DropProbe, in which nothing under the cursor answers, sets the source
    // and lets the row change the rest. The first row changes nothing and so pins down what the
    // defaults give.
    auto probe = [](S source, auto&& set) {
        DropProbe p;
        p.source = source;
        set(p);
        return p;
    };
    // Neighbouring rows often differ in one field, which shows what that field decides: another
    // explorer's empty area accepts, the same with targetIsSource refuses, and the parent item
    // accepts again. The effect is fixed for refused rows too: folders into the librarian keep
    // kEffectForcedCopy, search results there give kEffectMove. A transfer other than
    // kTransferNone stands just where files go to a cursor view, a layers list or a cursor list.
    const Case cases[] = {
        {"nothing under the cursor", probe(S::explorer, [](DropProbe&) {}), kDropRefused, kEffectMove, kTransferNone},
        {"another explorer's empty area", probe(S::explorer, [](DropProbe& p) { p.fileList = DropAnswer::kExplorerList; }),
         kDropExplorerList, kEffectMove, kTransferNone},
        {"with Ctrl", probe(S::explorer, [](DropProbe& p) { p.fileList = DropAnswer::kExplorerList; p.ctrl = true; }),
         kDropExplorerList, kEffectCtrlCopy, kTransferNone},
        {"own list, empty area", probe(S::explorer, [](DropProbe& p) { p.fileList = DropAnswer::kExplorerList; p.targetIsSource = true; }),
         kDropRefused, kEffectMove, kTransferNone},
        {"own list, a file", probe(S::explorer, [](DropProbe& p) { p.fileList = DropAnswer::kExplorerList; p.targetIsSource = true; p.item = I::file; }),
         kDropRefused, kEffectMove, kTransferNone},
        {"own list, the parent item", probe(S::explorer, [](DropProbe& p) { p.fileList = DropAnswer::kExplorerList; p.targetIsSource = true; p.item = I::parent; }),
         kDropExplorerList, kEffectMove, kTransferNone},
        {"librarian into an explorer copies", probe(S::librarian, [](DropProbe& p) { p.fileList = DropAnswer::kExplorerList; }),
         kDropExplorerList, kEffectForcedCopy, kTransferNone},
        {"search results into an explorer copy", probe(S::search, [](DropProbe& p) { p.fileList = DropAnswer::kExplorerList; }),
         kDropExplorerList, kEffectForcedCopy, kTransferNone},
        {"explorer tree node", probe(S::explorer, [](DropProbe& p) { p.tree = DropAnswer::kExplorerTree; p.treeNode = true; }),
         kDropExplorerTree, kEffectMove, kTransferNone},
        {"explorer tree, no node", probe(S::explorer, [](DropProbe& p) { p.tree = DropAnswer::kExplorerTree; }),
         kDropRefused, kEffectMove, kTransferNone},
        {"search results onto a tree node copy", probe(S::search, [](DropProbe& p) { p.tree = DropAnswer::kExplorerTree; p.treeNode = true; }),
         kDropExplorerTree, kEffectForcedCopy, kTransferNone},
        {"files into the librarian", probe(S::explorer, [](DropProbe& p) { p.fileList = DropAnswer::kLibrarianList; p.librarianSelectedKind = 5; }),
         kDropLibrarianList, kEffectForcedCopy, kTransferNone},
        {"folders into the librarian", probe(S::explorer, [](DropProbe& p) { p.fileList = DropAnswer::kLibrarianList; p.librarianSelectedKind = 5; p.sourceHasFolders = true; }),
         kDropRefused, kEffectForcedCopy, kTransferNone},
        {"search results into the librarian", probe(S::search, [](DropProbe& p) { p.fileList = DropAnswer::kLibrarianList; p.librarianSelectedKind = 5; }),
         kDropRefused, kEffectMove, kTransferNone},
        {"librarian showing Deleted Items", probe(S::explorer, [](DropProbe& p) { p.fileList = DropAnswer::kLibrarianList; p.librarianSelectedKind = kLibTreeDeletedItems; }),
         kDropRefused, kEffectMove, kTransferNone},
        {"librarian within itself moves", probe(S::librarian, [](DropProbe& p) { p.fileList = DropAnswer::kLibrarianList; p.librarianSelectedKind = 5; p.item = I::folder; }),
         kDropLibrarianList, kEffectMove, kTransferNone},
        {"librarian items onto Deleted Items", probe(S::librarian, [](DropProbe& p) { p.tree = DropAnswer::kLibrarianTree; p.treeNode = true; p.librarianNodeKind = kLibTreeDeletedItems; }),
         kDropCursorViewOrDeleted, kEffectMove, kTransferNone},
        {"files onto Deleted Items", probe(S::explorer, [](DropProbe& p) { p.tree = DropAnswer::kLibrarianTree; p.treeNode = true; p.librarianNodeKind = kLibTreeDeletedItems; }),
         kDropRefused, kEffectMove, kTransferNone},
        {"files onto the librarian's top node", probe(S::explorer, [](DropProbe& p) { p.tree = DropAnswer::kLibrarianTree; p.treeNode = true; p.librarianNodeKind = kLibTreeTopItem; }),
         kDropRefused, kEffectMove, kTransferNone},
        {"files onto a library node", probe(S::explorer, [](DropProbe& p) { p.tree = DropAnswer::kLibrarianTree; p.treeNode = true; p.librarianNodeKind = kLibTreeCursorLibrary; }),
         kDropLibrarianNode, kEffectForcedCopy, kTransferNone},
        {"a file onto a cursor view", probe(S::explorer, [](DropProbe& p) { p.cursorView = DropAnswer::kCursorView; p.firstSelectedIsFile = true; }),
         kDropCursorViewOrDeleted, kEffectMove, kTransferFilesToCursorView},
        {"a folder onto a cursor view", probe(S::explorer, [](DropProbe& p) { p.cursorView = DropAnswer::kCursorView; }),
         kDropRefused, kEffectMove, kTransferNone},
        {"a file onto a layers list", probe(S::explorer, [](DropProbe& p) { p.layers = DropAnswer::kLayersList; p.firstSelectedIsFile = true; }),
         kDropImageView, kEffectMove, kTransferFilesToImageView},
        {"files onto the librarian's cursors", probe(S::explorer, [](DropProbe& p) { p.iconList = DropAnswer::kLibrarianCursorList; }),
         kDropLibrarianCursors, kEffectCursorList, kTransferFilesToLibrarianCursors},
        {"files onto a library window", probe(S::explorer, [](DropProbe& p) { p.iconList = DropAnswer::kLibraryCursorList; p.libraryWindowList = true; }),
         kDropLibraryWindow, kEffectCursorList, kTransferFilesToLibraryWindow},
        {"files onto a program file's cursors", probe(S::explorer, [](DropProbe& p) { p.iconList = DropAnswer::kProgramCursorList; }),
         kDropRefused, kEffectMove, kTransferNone},
    };
    // The checks do not stop the loop and carry the row's text, so one run reports every row that
    // is wrong.
    for (const Case& c : cases) {
        const DropDecision d = DecideDrop(c.probe);
        EXPECT_EQ(d.state, c.state) << c.what;
        EXPECT_EQ(d.effect, c.effect) << c.what;
        EXPECT_EQ(d.transferSource, c.transfer) << c.what;
    }
}

// The first argument is the node's path, the second the folder the source shows. An empty result
// means that there is nowhere to drop.
TEST(ExplorerDragDecision, TreeDestinations) {
    orvtest::TempDir dir;
    // The folder has to exist, as a missing one gives the same empty result as a refusal.
    fs::create_directory(dir / "A");
    const std::string a = (dir / "A").string();
    // A slash at the end is dropped from the result. The next check shows that it does not count
    // in the comparison either: "A" and "A/" are the same folder.
    EXPECT_EQ(TreeDropDestination(a + "/", "/elsewhere"), a);
    EXPECT_EQ(TreeDropDestination(a, a + "/"), "");  // the folder the source shows
    EXPECT_EQ(TreeDropDestination((dir / "missing").string(), ""), "");
    EXPECT_EQ(TreeDropDestination("", ""), "");
    // The root keeps its slash: cut off, it would leave the empty string, which means no
    // destination.
    EXPECT_EQ(TreeDropDestination("/", ""), "/");
}

TEST(ExplorerArrangement, BandsGrowFromTheFirstOn) {
    // Counts of windows per band for a portrait area (bands are rows).
    auto bandCounts = [](int n) {
        std::vector<int> counts;
        // Starts at -1, so that the first cell, at top 0, opens a band as well. The counting
        // relies on the cells of a band following one another with the same top: for three windows
        // the tops 0, 450, 450 give {1, 2}.
        int lastTop = -1;
        for (int k = 0; k < n; ++k) {
            const QRect r = ExplorerBandCell(n, k, 600, 900);
            if (r.top() != lastTop) counts.push_back(0), lastTop = r.top();
            ++counts.back();
        }
        return counts;
    };
    // In the expected counts the number of bands is the square root of the number of windows,
    // rounded up, and what is left over goes one each to the last bands. Ten windows: four bands
    // of two, two left over, so {2, 2, 3, 3}.
    EXPECT_EQ(bandCounts(2), (std::vector<int>{1, 1}));
    EXPECT_EQ(bandCounts(3), (std::vector<int>{1, 2}));
    EXPECT_EQ(bandCounts(4), (std::vector<int>{2, 2}));
    EXPECT_EQ(bandCounts(5), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(bandCounts(7), (std::vector<int>{2, 2, 3}));
    EXPECT_EQ(bandCounts(10), (std::vector<int>{2, 2, 3, 3}));
    // The last cells take the remainders; a landscape area makes columns.
    EXPECT_EQ(ExplorerBandCell(3, 2, 601, 900), QRect(300, 450, 301, 450));
    // The portrait case with its axes exchanged: the height 601 is split into 300 and 301, and the
    // last cell gets the odd pixel.
    EXPECT_EQ(ExplorerBandCell(3, 2, 900, 601), QRect(450, 300, 450, 301));
    EXPECT_EQ(ExplorerBandCell(1, 0, 900, 601), QRect(0, 0, 900, 601));
}

// A folder moved onto another file system of which one file cannot be removed (immutable): the
// folder is whole in its new place, the rest is gone from the old one, and the message says where
// the folder went, which file stayed, and why.
TEST_F(TwoExplorers, AMoveAcrossFileSystemsThatStopsHalfWaySaysWhatWentWhereAndWhatStayed) {
    // The process number in the name keeps test runs at the same time out of each other's folder.
    const fs::path far = fs::path("/dev/shm") / ("orv-halfway-" + std::to_string(::getpid()));
    fs::create_directories(far);
    // Cleans up on every way out, the skips and a failed ASSERT included. It is declared before
    // the windows and so runs after they are gone. The error_code form is used because an
    // exception leaving a destructor would end the program.
    const struct RemovedAtEnd {
        fs::path folder;
        ~RemovedAtEnd() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } removed{far};
    struct stat farSt {}, nearSt {};
    // Different device numbers mean different file systems, where a rename is impossible and the
    // move has to copy and then delete. On a single one the folder could be renamed whole and
    // nothing would stay behind.
    if (::stat(far.c_str(), &farSt) != 0 || ::stat(files.path().c_str(), &nearSt) != 0 || farSt.st_dev == nearSt.st_dev)
        GTEST_SKIP() << "no second file system (/dev/shm) to move across";
    orvtest::WriteText(far / "there.txt", "x");
    const fs::path mv1 = files / "mv1";
    fs::create_directories(mv1 / "sub");
    for (const char* name : {"f1.png", "f2.png", "f3.png"}) orvtest::WriteText(mv1 / name, name);
    orvtest::WriteText(mv1 / "sub" / "s.png", "s");
    // An immutable file can be read but not deleted, even by root, so the copying succeeds and the
    // deleting fails. It has to be written before the flag is set.
    const ImmutableFile stuck(mv1 / "sub" / "s.png");
    if (!stuck.ok()) GTEST_SKIP() << "a file cannot be made immutable here (needs root and a file system that has the flag)";

    SideBySide windows(files.path(), far);
    QWidget* bViewport = Viewport(windows.b.view);
    ModalAnswers answers;
    // Nothing is selected beforehand; the press that starts the drag has to pick the folder.
    DragItem(windows.a.view, "mv1", bViewport, QPoint(bViewport->width() - 8, bViewport->height() - 8));

    // Guards the access to texts[0] below and, on failure, prints the messages that did come.
    ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(" | ").toStdString();
    // The folders sub and mv1 have to stay as well, since they are not empty, but the message
    // names just the file that caused it.
    EXPECT_EQ(answers.texts[0], QString::fromStdString("'" + mv1.string() + "' was moved to '" + (far / "mv1").string() +
                                                       "', but these items of it stayed where they were:\n" +
                                                       (mv1 / "sub" / "s.png").string() + ": Operation not permitted"));
    // One file that cannot be deleted neither stops the deleting of the others nor undoes it.
    for (const char* name : {"f1.png", "f2.png", "f3.png"}) {
        EXPECT_FALSE(fs::exists(mv1 / name)) << name;
        EXPECT_TRUE(fs::exists(far / "mv1" / name)) << name;
    }
    EXPECT_TRUE(fs::exists(mv1 / "sub" / "s.png"));
    EXPECT_TRUE(fs::exists(far / "mv1" / "sub" / "s.png")) << "the moved folder is whole";
}

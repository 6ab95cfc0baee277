// Every question that guards a write over a name, reached as the user reaches it, while another
// program changes what is at the name: Yes covers only what the question showed. A file replaced
// meanwhile is asked about again (here: Cancel, and the other program's file stays), a file made
// read-only or a folder put there is refused in words and left alone, and a file removed meanwhile
// leaves nothing to lose: the new one is written. A folder to be replaced by another is met the
// same way (another folder put there, made read-only, removed, a file put in its place). Each
// question is asked through the one place that looks again after the answer (it tells which path
// it is asking about while the question is open), so a question asked past it fails here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

#include "app/AppPrompts.h"
#include "common/TestSupport.h"
#include "librarian/ItemListFixture.h"
#include "librarian/LibTreeCtrl.h"
#include "library/ui/FileCulView.h"
#include "library/ui/IconListBox.h"
#include "library/ui/LibraryPrompts.h"
#include "platform/CommandRouter.h"
#include "platform/DocManager.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kSaveAs = 57604, kExportCursors = 33136, kExportLibrary = 32886, kAddToLibrarian = 32770,
              kRename = 33123, kDelete = 32842, kRestore = 33114;

// The program's own questions and save dialogs, in place of the recording prompts.
struct RealPrompts : apptest::RealCursorSaveDialog {
    int Message(const QString& text, uint32_t flags) override { return CAppPrompts::Message(text, flags); }
    int OverwriteCursor(const QString& path, const QString& size, const QString& date) override {
        return CAppPrompts::OverwriteCursor(path, size, date);
    }
};

enum Question {
    imageSaveAs,
    cursorSaveAs,
    librarySaveAs,
    exportCursor,
    exportLibrary,
    addToLibrarian,
    treeRename,
    drop,
    restore,
    restoreFolder
};
enum Meanwhile { replaced, madeReadOnly, removed, becameFolder };

const char* const kQuestionNames[] = {"image Save As",    "cursor Save As",   "library Save As",
                                      "Export As Cursor", "Export As Library", "Add to the Librarian",
                                      "tree rename",      "drop",             "Restore",
                                      "Restore of a folder"};
// For a folder the last is the other way round: a file is put in its place.
const char* const kMeanwhileNames[] = {"replaced", "made read-only", "removed", "became a folder"};

const QByteArray kOther = "the other program's file";

struct AnswersCoverWhatWasShown : libtest::ItemListFixture {
    RealPrompts prompts;
    // The questions shown, each with the path the one place was asking about meanwhile.
    QStringList asked;
    QStringList told;
    QString target;
    Meanwhile meanwhile = replaced;
    // The question is about a folder to be replaced by another.
    bool folderAsked = false;

    void SetUp() override {
        libtest::ItemListFixture::SetUp();
        SetPrompts(&prompts);
        SetLibraryPrompts(nullptr);  // the real dialogs 1222, 1205 and the save dialogs
        onDialog = [this](CVtDialog& d) {
            switch (d.GetTemplateId()) {
                case 1219:  // Overwrite this Cursor file?
                case 1220:  // Overwrite this Image file?
                case 1222:  // Overwrite this Library file?
                case 1360:  // Confirm File Replace
                case 1361:  // Confirm Folder Replace
                    if (Meet()) return QTest::mouseClick(d.GetDlgItem(kIdYes), Qt::LeftButton);
                    return static_cast<QDialog&>(d).reject();
                case 1205: {  // Add Cursors to the Librarian: grouped in one library named "grp"
                    // After a No to a question asked again, the dialog is closed.
                    if (!asked.isEmpty()) return static_cast<QDialog&>(d).reject();
                    QTest::mouseClick(d.GetDlgItem(5594), Qt::LeftButton);
                    auto* name = qobject_cast<QLineEdit*>(d.GetDlgItem(5487));
                    name->selectAll();
                    QTest::keyClicks(name, "grp");
                    return d.OnCommand(IDOK, BN_CLICKED, d.GetDlgItem(IDOK));
                }
                case 1241: return d.OnCommand(IDOK, BN_CLICKED, nullptr);  // Restore's own question
                default: return static_cast<QDialog&>(d).reject();
            }
        };
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            if (text.contains("already exists.\nDo you really want to Replace it?")) return Meet() ? IDYES : IDCANCEL;
            told << text;
            return IDOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHook({});
        SetPrompts(&box.prompts);
        SetLibraryPrompts(&box.libPrompts);
        libtest::ItemListFixture::TearDown();
    }
    // A question about the target is open: the first time another program acts and the answer is
    // Yes; a question asked again is cancelled.
    bool Meet() {
        asked << COverwriteTarget::Asking();
        if (asked.size() > 1) return false;
        const QByteArray name = QFile::encodeName(target);
        switch (meanwhile) {
            case replaced:
                if (folderAsked) {
                    EXPECT_TRUE(QDir(target).removeRecursively());
                    EXPECT_TRUE(QDir().mkdir(target));
                    orvtest::WriteText(orv::QStringToPath(Other()), kOther.toStdString());
                    break;
                }
                orvtest::WriteText(orv::QStringToPath(target + ".new"), kOther.toStdString());
                EXPECT_EQ(::rename(QFile::encodeName(target + ".new").constData(), name.constData()), 0);
                break;
            case madeReadOnly: EXPECT_EQ(::chmod(name.constData(), ReadOnlyMode()), 0); break;
            case removed: EXPECT_TRUE(folderAsked ? QDir(target).removeRecursively() : QFile::remove(target)); break;
            case becameFolder:
                if (folderAsked) {
                    EXPECT_TRUE(QDir(target).removeRecursively());
                    orvtest::WriteText(orv::QStringToPath(target), kOther.toStdString());
                    break;
                }
                EXPECT_TRUE(QFile::remove(target));
                EXPECT_TRUE(QDir().mkdir(target));
                break;
        }
        return true;
    }
    // Where the other program's content is: the file, or a file in the folder put in its place.
    QString Other() const { return folderAsked ? target + "/other.txt" : target; }
    unsigned ReadOnlyMode() const { return folderAsked ? 0555u : 0444u; }
    // What the target is after a Yes that wrote it.
    bool Written() const {
        const QFileInfo now(target);
        return folderAsked ? now.isDir() && QFileInfo::exists(target + "/mine.txt") : now.isFile() && now.size() > 0;
    }
    static bool MakeFolderWith(const QString& path, const char* file) {
        if (!QDir().mkdir(path)) return false;
        orvtest::WriteText(orv::QStringToPath(path + '/' + file), file);
        return QFileInfo::exists(path + '/' + file);
    }
    QString Outside(const char* name) const { return apptest::Q(box.dir / "outside") + '/' + name; }
    // A right click on row `row` of the librarian's list and command `id` of its menu.
    bool RowMenuCommand(int row, int id) {
        QAbstractItemView* view = Items();
        const QPoint at = view->visualRect(bar->FileList()->Model()->index(row, 0)).center();
        bool chosen = false;
        libtest::PollWhile([&] { libtest::RightClick(view->viewport(), at); },
                           [&] {
                               auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                               if (!menu) return false;
                               QAction* found = nullptr;
                               for (QAction* a : menu->actions())
                                   if (a->property(CCommandRouter::kCommandIdProperty).toInt() == id && a->isEnabled()) found = a;
                               menu->close();
                               if (found) found->trigger();
                               chosen = found != nullptr;
                               return true;
                           });
        QCoreApplication::processEvents();
        return chosen;
    }
    // A library window of `path` with all its cursors selected.
    CFileCulView* OpenLibrary(const QString& path) {
        CDocument* doc = box.app->OpenDocumentFile(path);
        auto* view = doc ? dynamic_cast<CFileCulView*>(doc->GetFirstView()) : nullptr;
        if (view) view->List().SelectAll();
        return view;
    }
    // The label of the tree's node typed anew, and Enter.
    void TypeLabel(const QString& typed) {
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QLineEdit* edit : bar->Tree()->viewport()->findChildren<QLineEdit*>())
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
    // Files from another program dropped on the librarian's list (a copy into the folder shown).
    void DropOnList(const QString& path) {
        QWidget* on = Items()->viewport();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPointF at = QRectF(on->rect()).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &dropped);
    }
    // The user's way to question `q` about a file that is there; `work` is a fresh folder of the
    // librarian.
    void Ask(Question q, const QString& work) {
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        switch (q) {
            case imageSaveAs: {
                ASSERT_TRUE(red.save(work + "/red.png"));
                ASSERT_TRUE(libtest::WritePng(target = work + "/target.png", Qt::blue));
                ASSERT_NE(box.app->OpenDocumentFile(work + "/red.png"), nullptr);
                apptest::AnswerSaveDialog(target);
                ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kSaveAs));
                break;
            }
            case cursorSaveAs:
                ASSERT_TRUE(libtest::WriteCursorFile(work + "/c.cur", 3));
                ASSERT_TRUE(libtest::WriteCursorFile(target = work + "/c2.cur", 4));
                ASSERT_NE(box.app->OpenDocumentFile(work + "/c.cur"), nullptr);
                apptest::AnswerSaveDialog(target);
                ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kSaveAs));
                break;
            case librarySaveAs:
                ASSERT_TRUE(libuitest::WriteLibrary(work + "/lib.cul", libuitest::Named({"a", "b"})));
                ASSERT_TRUE(libuitest::WriteLibrary(target = work + "/lib2.cul", libuitest::Named({"x"})));
                ASSERT_NE(OpenLibrary(work + "/lib.cul"), nullptr);
                apptest::AnswerSaveDialog(target);
                ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kSaveAs));
                break;
            case exportCursor:
            case exportLibrary:
                ASSERT_TRUE(libuitest::WriteLibrary(work + "/lib.cul", libuitest::Named({"Arrow"})));
                target = work + (q == exportCursor ? "/Arrow.cur" : "/out.cul");
                ASSERT_TRUE(q == exportCursor ? libtest::WriteCursorFile(target, 5)
                                              : libuitest::WriteLibrary(target, libuitest::Named({"x"})));
                ASSERT_NE(OpenLibrary(work + "/lib.cul"), nullptr);
                apptest::AnswerSaveDialog(target);
                ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), q == exportCursor ? kExportCursors : kExportLibrary));
                break;
            case addToLibrarian: {
                ASSERT_TRUE(libuitest::WriteLibrary(Outside("lib.cul"), libuitest::Named({"a", "b"})));
                ASSERT_TRUE(libuitest::WriteLibrary(target = work + "/grp.cul", libuitest::Named({"x"})));
                Show(work);
                ASSERT_NE(OpenLibrary(Outside("lib.cul")), nullptr);
                ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kAddToLibrarian));
                break;
            }
            case treeRename: {
                ASSERT_TRUE(libuitest::WriteLibrary(work + "/Mine.cul", libuitest::Named({"m"})));
                ASSERT_TRUE(libuitest::WriteLibrary(target = work + "/Delta.cul", libuitest::Named({"d"})));
                Show(work);
                QTreeWidgetItem* node = bar->Tree()->SelectPath(work + "/Mine.cul", false);
                ASSERT_TRUE(node);
                ASSERT_TRUE(libtest::TreeToolbarCommand(*bar, node, kRename));
                TypeLabel("Delta");
                break;
            }
            case drop:
                ASSERT_TRUE(red.save(Outside("a.png")));
                ASSERT_TRUE(libtest::WritePng(target = work + "/a.png", Qt::blue));
                Show(work);
                DropOnList(Outside("a.png"));
                break;
            case restore:
            case restoreFolder: {
                const char* name = q == restore ? "c.png" : "sub";
                target = work + '/' + name;
                if (q == restore) ASSERT_TRUE(red.save(target));
                else ASSERT_TRUE(MakeFolderWith(target, "mine.txt"));
                Show(work);
                ASSERT_TRUE(ListFollows(name, true));
                ASSERT_TRUE(ListMenuCommand(name, kDelete));
                ASSERT_FALSE(QFileInfo::exists(target));
                // One of that name comes back meanwhile.
                if (q == restore) ASSERT_TRUE(libtest::WritePng(target, Qt::blue));
                else ASSERT_TRUE(MakeFolderWith(target, "theirs.txt"));
                bar->Tree()->setCurrentItem(bar->Tree()->TrashItem());
                bar->m_reload.RequestNow();
                bar->IdleStep();
                QCoreApplication::processEvents();
                ASSERT_EQ(bar->FileList()->Model()->rowCount(), 1);
                ASSERT_TRUE(RowMenuCommand(0, kRestore));
                break;
            }
        }
    }
};

}  // namespace

TEST_F(AnswersCoverWhatWasShown, YesWritesOnlyOverWhatTheQuestionShowed) {
    QDir().mkpath(Outside(""));
    int n = 0;
    for (Question q : {imageSaveAs, cursorSaveAs, librarySaveAs, exportCursor, exportLibrary, addToLibrarian, treeRename,
                       restore, restoreFolder}) {
        for (Meanwhile m : {replaced, madeReadOnly, removed, becameFolder}) {
            SCOPED_TRACE(std::string(kQuestionNames[q]) + ", the file " + kMeanwhileNames[m] + " while it is asked about");
            const QString work = g_strLibrarianRoot + "case" + QString::number(++n);
            ASSERT_TRUE(QDir().mkpath(work));
            QDir(g_strLibrarianRoot + "Deleted Items").removeRecursively();
            QDir().mkpath(g_strLibrarianRoot + "Deleted Items");
            asked.clear();
            told.clear();
            meanwhile = m;
            folderAsked = q == restoreFolder;
            Ask(q, work);
            if (HasFatalFailure()) return;
            // A copy runs beside the window: it is done once the target is as the answer leaves it.
            const auto settled = [&] {
                switch (m) {
                    case replaced: return asked.size() == 2 && libuitest::FileBytes(Other()) == kOther;
                    case madeReadOnly:
                    case becameFolder: return !told.isEmpty();
                    case removed: return Written();
                }
                return false;
            };
            EXPECT_TRUE(QTest::qWaitFor(settled, orvtest::kEventWaitMs));
            ASSERT_FALSE(asked.isEmpty()) << "the question was not asked";
            for (const QString& about : asked) EXPECT_EQ(about, target) << "asked past the one place that looks again";
            switch (m) {
                case replaced:
                    EXPECT_EQ(asked.size(), 2) << "the replaced file is asked about again";
                    EXPECT_EQ(libuitest::FileBytes(Other()), kOther);
                    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
                    break;
                case madeReadOnly: {
                    EXPECT_EQ(asked.size(), 1);
                    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
                    EXPECT_TRUE(told.front().contains("was made read-only meanwhile: it was not written over"))
                        << told.front().toStdString();
                    struct stat st {};
                    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
                    EXPECT_EQ(st.st_mode & 0777, ReadOnlyMode());
                    if (folderAsked) EXPECT_TRUE(QFileInfo::exists(target + "/theirs.txt"));
                    else EXPECT_NE(libuitest::FileBytes(target), kOther);
                    break;
                }
                case removed:
                    EXPECT_EQ(asked.size(), 1);
                    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
                    EXPECT_TRUE(Written()) << "nothing was there to lose: the new one is written";
                    break;
                case becameFolder:
                    EXPECT_EQ(asked.size(), 1);
                    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
                    EXPECT_TRUE(told.front().contains(folderAsked ? "is no longer a folder: it was not replaced" : "cannot be written"))
                        << told.front().toStdString();
                    EXPECT_TRUE(folderAsked ? QFileInfo(target).isFile() : QFileInfo(target).isDir());
                    break;
            }
            ::chmod(QFile::encodeName(target).constData(), QFileInfo(target).isDir() ? 0755 : 0644);
            box.app->DocManager().CloseAllDocuments();
            apptest::FlushDeletes();
        }
    }
}

// Every question that guards a write over a name, reached as the user reaches it, while another
// program changes what is at the name (the table of ReplaceQuestionTable.h): Yes covers only what
// the question showed. Each question is asked through the one place that looks again after the
// answer (it tells which path it is asking about while the question is open), so a question asked
// past it fails here, and so does a file of the program that asks one and is no row of the table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>

#include <cctype>
#include <set>

#include "app/AppPrompts.h"
#include "common/TestSupport.h"
#include "editor/CursorEditorKinds.h"
#include "librarian/LibTreeCtrl.h"
#include "librarian/ReplaceQuestionTable.h"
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
RealPrompts g_realPrompts;

// The program's overwrite and replace dialogs.
bool IsReplaceQuestion(int templateId) {
    switch (templateId) {
        case 1219:  // Overwrite this Cursor file?
        case 1220:  // Overwrite this Image file?
        case 1221:  // Overwrite this Program file?
        case 1222:  // Overwrite this Library file?
        case 1360:  // Confirm File Replace
        case 1361:  // Confirm Folder Replace
            return true;
        default: return false;
    }
}

bool IsReplaceMessage(const QString& text) { return text.contains("already exists.\nDo you really want to Replace it?"); }

}  // namespace

void ReplaceQuestionTable::SetUp() {
    RegisterCursorEditorKinds();  // the cursor windows, as the program's start registers them
    libtest::ItemListFixture::SetUp();
    SetPrompts(&g_realPrompts);
    SetLibraryPrompts(nullptr);  // the real dialogs and save dialogs
    onDialog = [this](CVtDialog& d) {
        if (IsReplaceQuestion(d.GetTemplateId())) {
            if (round.Meet(COverwriteTarget::Asking())) return QTest::mouseClick(d.GetDlgItem(kIdYes), Qt::LeftButton);
            return static_cast<QDialog&>(d).reject();
        }
        if (onOtherDialog) return onOtherDialog(d);
        static_cast<QDialog&>(d).reject();
    };
    // The question asked again is cancelled, which a yes/no box takes for No: a save dialog then
    // shows again (or stays, when it asks from its Save button), and is cancelled too. A save
    // dialog's own question, which the program never sees, is answered Yes as a user would (and
    // the round fails: the one place did not ask).
    QObject::connect(&m_dialogsShownAgain, &QTimer::timeout, [this] {
        QWidget* shown = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(shown); dialog && round.asked.size() > 1) dialog->reject();
        if (auto* own = qobject_cast<QMessageBox*>(shown); own && qobject_cast<QFileDialog*>(own->parentWidget()))
            own->button(QMessageBox::Yes)->click();
    });
    m_dialogsShownAgain.start(10);
    SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
        if (IsReplaceMessage(text)) return round.Meet(COverwriteTarget::Asking()) ? IDYES : IDCANCEL;
        if (const int answer = answerOther ? answerOther(text) : 0) return answer;
        round.Tell(text);
        return IDOK;
    });
}

void ReplaceQuestionTable::TearDown() {
    m_dialogsShownAgain.stop();
    SetMessageBoxHook({});
    SetPrompts(&box.prompts);
    SetLibraryPrompts(&box.libPrompts);
    libtest::ItemListFixture::TearDown();
}

void ReplaceQuestionTable::NextRound(orvtest::Meanwhile meanwhile, bool folder) {
    round = {};
    round.meanwhile = meanwhile;
    round.folder = folder;
    onOtherDialog = {};
    answerOther = {};
}

QString ReplaceQuestionTable::Outside(const char* name) const { return apptest::Q(box.dir / "outside") + '/' + name; }

bool ReplaceQuestionTable::RowMenuCommand(int row, int id) {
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

CFileCulView* ReplaceQuestionTable::OpenLibrary(const QString& path) {
    CDocument* doc = box.app->OpenDocumentFile(path);
    auto* view = doc ? dynamic_cast<CFileCulView*>(doc->GetFirstView()) : nullptr;
    if (view) view->List().SelectAll();
    return view;
}

namespace {

QImage RedPicture() {
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    return red;
}

// A document of `path` opened, and File > Save As onto the target.
void SaveAsOver(ReplaceQuestionTable& t, const QString& opened) {
    ASSERT_NE(t.box.app->OpenDocumentFile(opened), nullptr);
    apptest::AnswerSaveDialog(t.target());
    ASSERT_TRUE(apptest::ClickMenuCommand(t.box.Frame(), kSaveAs));
}

void ImageSaveAs(ReplaceQuestionTable& t, const QString& work) {
    ASSERT_TRUE(RedPicture().save(work + "/red.png"));
    ASSERT_TRUE(libtest::WritePng(t.target() = work + "/target.png", Qt::blue));
    SaveAsOver(t, work + "/red.png");
}

void CursorSaveAs(ReplaceQuestionTable& t, const QString& work) {
    ASSERT_TRUE(libtest::WriteCursorFile(work + "/c.cur", 3));
    ASSERT_TRUE(libtest::WriteCursorFile(t.target() = work + "/c2.cur", 4));
    SaveAsOver(t, work + "/c.cur");
}

void LibrarySaveAs(ReplaceQuestionTable& t, const QString& work) {
    ASSERT_TRUE(libuitest::WriteLibrary(work + "/lib.cul", libuitest::Named({"a", "b"})));
    ASSERT_TRUE(libuitest::WriteLibrary(t.target() = work + "/lib2.cul", libuitest::Named({"x"})));
    ASSERT_NE(t.OpenLibrary(work + "/lib.cul"), nullptr);
    apptest::AnswerSaveDialog(t.target());
    ASSERT_TRUE(apptest::ClickMenuCommand(t.box.Frame(), kSaveAs));
}

// File > Export > As Cursors (or As Library) from a library window.
void Export(ReplaceQuestionTable& t, const QString& work, bool cursors) {
    ASSERT_TRUE(libuitest::WriteLibrary(work + "/lib.cul", libuitest::Named({"Arrow"})));
    t.target() = work + (cursors ? "/Arrow.cur" : "/out.cul");
    ASSERT_TRUE(cursors ? libtest::WriteCursorFile(t.target(), 5) : libuitest::WriteLibrary(t.target(), libuitest::Named({"x"})));
    ASSERT_NE(t.OpenLibrary(work + "/lib.cul"), nullptr);
    apptest::AnswerSaveDialog(t.target());
    ASSERT_TRUE(apptest::ClickMenuCommand(t.box.Frame(), cursors ? kExportCursors : kExportLibrary));
}

void AddCursorsToLibrarian(ReplaceQuestionTable& t, const QString& work) {
    ASSERT_TRUE(libuitest::WriteLibrary(t.Outside("lib.cul"), libuitest::Named({"a", "b"})));
    ASSERT_TRUE(libuitest::WriteLibrary(t.target() = work + "/grp.cul", libuitest::Named({"x"})));
    t.Show(work);
    ASSERT_NE(t.OpenLibrary(t.Outside("lib.cul")), nullptr);
    t.onOtherDialog = [&t](CVtDialog& d) {
        // Add Cursors to the Librarian: grouped in one library named "grp"; closed after a No
        // to a question asked again.
        if (d.GetTemplateId() != 1205 || !t.round.asked.isEmpty()) return static_cast<QDialog&>(d).reject();
        QTest::mouseClick(d.GetDlgItem(5594), Qt::LeftButton);
        auto* name = qobject_cast<QLineEdit*>(d.GetDlgItem(5487));
        name->selectAll();
        QTest::keyClicks(name, "grp");
        d.OnCommand(IDOK, BN_CLICKED, d.GetDlgItem(IDOK));
    };
    ASSERT_TRUE(apptest::ClickMenuCommand(t.box.Frame(), kAddToLibrarian));
}

void TreeRename(ReplaceQuestionTable& t, const QString& work) {
    ASSERT_TRUE(libuitest::WriteLibrary(work + "/Mine.cul", libuitest::Named({"m"})));
    ASSERT_TRUE(libuitest::WriteLibrary(t.target() = work + "/Delta.cul", libuitest::Named({"d"})));
    t.Show(work);
    QTreeWidgetItem* node = t.bar->Tree()->SelectPath(work + "/Mine.cul", false);
    ASSERT_TRUE(node);
    ASSERT_TRUE(libtest::TreeToolbarCommand(*t.bar, node, kRename));
    libtest::TypeTreeLabel(*t.bar->Tree(), "Delta");
}

// In a File Browser window, a file dragged onto a folder of its list that holds one of its name
// (a move).
void DragOntoAFolder(ReplaceQuestionTable& t, const QString& work) {
    ASSERT_TRUE(RedPicture().save(work + "/a.png"));
    ASSERT_TRUE(QDir().mkdir(work + "/dst"));
    ASSERT_TRUE(libtest::WritePng(t.target() = work + "/dst/a.png", Qt::blue));
    t.browser = libtest::OpenFileBrowser(work, QRect(400, 0, 390, 400));
    CExplorerListCtrl& list = *t.browser->List();
    const int folderRow = list.FindRowByName("dst");
    ASSERT_GE(folderRow, 0);
    const QPoint over = list.CurrentView()->visualRect(list.Model()->index(folderRow, 0)).center();
    libtest::DragListItem(list, "a.png", list.CurrentView()->viewport(), over);
}

bool MakeFolderWith(const QString& path, const char* file) {
    if (!QDir().mkdir(path)) return false;
    orvtest::WriteText(orv::QStringToPath(path + '/' + file), file);
    return QFileInfo::exists(path + '/' + file);
}

// Deleted into Deleted Items, one of that name made meanwhile, and Restore from the list's menu.
void Restore(ReplaceQuestionTable& t, const QString& work, bool folder) {
    const char* name = folder ? "sub" : "c.png";
    t.target() = work + '/' + name;
    if (folder) ASSERT_TRUE(MakeFolderWith(t.target(), "mine.txt"));
    else ASSERT_TRUE(RedPicture().save(t.target()));
    t.Show(work);
    ASSERT_TRUE(t.ListFollows(name, true));
    ASSERT_TRUE(t.ListMenuCommand(name, kDelete));
    ASSERT_FALSE(QFileInfo::exists(t.target()));
    if (folder) ASSERT_TRUE(MakeFolderWith(t.target(), "theirs.txt"));
    else ASSERT_TRUE(libtest::WritePng(t.target(), Qt::blue));
    t.bar->Tree()->setCurrentItem(t.bar->Tree()->TrashItem());
    t.bar->m_reload.RequestNow();
    t.bar->IdleStep();
    QCoreApplication::processEvents();
    ASSERT_EQ(t.bar->FileList()->Model()->rowCount(), 1);
    t.onOtherDialog = [](CVtDialog& d) {
        if (d.GetTemplateId() == 1241) return d.OnCommand(IDOK, BN_CLICKED, nullptr);  // Restore's own question
        static_cast<QDialog&>(d).reject();
    };
    ASSERT_TRUE(t.RowMenuCommand(0, kRestore));
}

std::vector<QuestionRow> EveryRow() {
    std::vector<QuestionRow> rows = {
        {"image Save As", "src/imagedoc/DibDoc.cpp", false, ImageSaveAs},
        {"cursor Save As", "src/cursor/ui/CursorDoc.cpp src/app/CursorDocumentKinds.cpp", false, CursorSaveAs},
        {"library Save As", "src/library/ui/FileCulDoc.cpp", false, LibrarySaveAs},
        {"Export As Cursor", "src/library/ui/CursorListCommands.cpp", false,
         [](ReplaceQuestionTable& t, const QString& work) { Export(t, work, true); }},
        {"Export As Library", "src/library/ui/CursorListCommands.cpp", false,
         [](ReplaceQuestionTable& t, const QString& work) { Export(t, work, false); }},
        {"Add Cursors to the Librarian", "src/library/ui/IconListBox.cpp", false, AddCursorsToLibrarian},
        {"tree rename", "src/librarian/LibTreeCtrl.cpp", false, TreeRename},
        {"move onto a folder of the tree", "src/browse/ui/FileOperationRunner.cpp", false, DragOntoAFolder},
        {"Restore", "src/librarian/ItemCommandsTrash.cpp", false,
         [](ReplaceQuestionTable& t, const QString& work) { Restore(t, work, false); }},
        {"Restore of a folder", "src/librarian/ItemCommandsTrash.cpp", true,
         [](ReplaceQuestionTable& t, const QString& work) { Restore(t, work, true); }},
    };
    for (auto more : {ProgramQuestionRows, BrowseQuestionRows, EditorQuestionRows})
        for (const QuestionRow& row : more()) rows.push_back(row);
    return rows;
}

// The table's rows, each a test of its own.
struct AnswersCoverWhatWasShown : ReplaceQuestionTable, ::testing::WithParamInterface<QuestionRow> {};

std::string RowTestName(const ::testing::TestParamInfo<QuestionRow>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

}  // namespace

TEST_P(AnswersCoverWhatWasShown, YesWritesOnlyOverWhatTheQuestionShowed) {
    const QuestionRow& row = GetParam();
    QDir().mkpath(Outside(""));
    int n = 0;
    for (const orvtest::Meanwhile m : orvtest::kEveryMeanwhile) {
        SCOPED_TRACE(std::string(row.name) + ", the " + (row.folder ? "folder " : "file ") + orvtest::MeanwhileName(m) +
                     " while it is asked about");
        const QString work = g_strLibrarianRoot + "case" + QString::number(++n);
        ASSERT_TRUE(QDir().mkpath(work));
        QDir(g_strLibrarianRoot + "Deleted Items").removeRecursively();
        QDir().mkpath(g_strLibrarianRoot + "Deleted Items");
        NextRound(m, row.folder);
        row.reach(*this, work);
        if (HasFatalFailure()) return;
        // A copy runs beside the window: it is done once the target is as the answer leaves it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return round.Settled(); }, orvtest::kEventWaitMs));
        round.Check();
        round.Restore();
        box.app->DocManager().CloseAllDocuments();
        browser.reset();
        apptest::FlushDeletes();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryQuestion, AnswersCoverWhatWasShown, ::testing::ValuesIn(EveryRow()), RowTestName);

// Every file of the program that asks whether to write over a name is a row of the table above:
// it asks through the one place, or the table's rounds fail. A save dialog that asks by itself
// (the toolkit's own overwrite question, which the program never sees) counts as asking.
TEST(ReplaceQuestionTableRows, EveryFileThatAsksIsARowOfTheTable) {
    const QString top = QDir::cleanPath(orv::ToQString(orvtest::DataFile("").string()) + "/../..");
    // Where the questions and the one place are made, not asked.
    const std::set<QString> makers = {"src/ui/OverwriteTarget.cpp",          "src/app/AppPrompts.cpp",
                                      "src/library/ui/LibraryPrompts.cpp",   "src/librarian/dialogs/ReplaceDialogs.cpp",
                                      "src/imagedoc/OverwriteImageDlg.cpp",  "src/cursor/ui/DialOverwriteCursor.cpp",
                                      "src/cursor/ui/CursorDocHooks.cpp"};
    const QRegularExpression asks(
        R"(COverwriteTarget|ChooseOverwriteTarget|\bOverwrite(Cursor|Library|Program)\(|AskOverwrite(Image|Library)File|)"
        R"(Confirm(File|Folder)Replace\(|\b55279\b)");
    const QRegularExpression toolkitSave(R"(getSaveFileName|AcceptSave)");
    // The web browser window's questions are the rows of the web tests' own table
    // (WebTransferTest.EveryReplaceQuestionCoversOnlyWhatItShowed, with the same rounds): the web
    // engine needs a test program of its own.
    std::set<QString> rowFiles = {"src/browse/web/BrowserView.cpp", "src/browse/web/LinkDownload.cpp",
                                  "src/browse/web/WebBrowser.cpp"};
    for (const QuestionRow& row : EveryRow())
        for (const QString& file : QString::fromUtf8(row.askedIn).split(' ', Qt::SkipEmptyParts)) rowFiles.insert(file);
    std::set<QString> asking;
    for (QDirIterator it(top + "/src", {"*.cpp"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        const QString relative = QDir(top).relativeFilePath(path);
        if (makers.count(relative)) continue;
        if (text.contains(asks) || (text.contains(toolkitSave) && !text.contains("DontConfirmOverwrite"))) asking.insert(relative);
    }
    ASSERT_FALSE(asking.empty());
    for (const QString& file : asking)
        EXPECT_TRUE(rowFiles.count(file)) << file.toStdString() << " asks whether to write over a name and is no row of the table";
    for (const QString& file : rowFiles) EXPECT_TRUE(asking.count(file)) << file.toStdString() << " asks nothing";
}

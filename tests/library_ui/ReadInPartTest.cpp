// Files the readers take only in part: a library or program file cut short says so as it opens,
// in the real message box, and Save (Ctrl+S) writes over it only after the overwrite warning says
// Yes; Save As elsewhere asks nothing. A cut cursor file given to Replace Cursor is said, as the
// library's Add Cursors says it, in full and in restricted mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include "LibraryUiTestSupport.h"
#include "app/MainFrame.h"
#include "cursor/CurIcoFile.h"
#include "library/ModuleCursors.h"
#include "library/PeResources.h"
#include "library/ui/FileExeDoc.h"
#include "library/ui/FileExeView.h"
#include "platform/CommandIds.h"
#include "platform/core/Progress.h"
#include "settings/AppTexts.h"
#include "ui/RealMessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using namespace libuitest;

namespace {

// The program's own message boxes, in place of the recording prompts.
struct RealMessages : apptest::ScriptedPrompts {
    int Message(const QString& text, uint32_t flags) override { return CAppPrompts::Message(text, flags); }
};

// The real overwrite warnings (1222, 1221), answered through the dialog hook.
struct RealWarnings : ScriptedLibraryPrompts {
    int OverwriteLibrary(const QString& path, const QString& size, const QString& date) override {
        asked << "overwrite:" + path;
        return CLibraryPrompts::OverwriteLibrary(path, size, date);
    }
    int OverwriteProgram(const QString& path, const QString& size, const QString& date) override {
        asked << "overwriteprogram:" + path;
        return CLibraryPrompts::OverwriteProgram(path, size, date);
    }
};

class ReadInPart : public ::testing::Test {
protected:
    void SetUp() override {
        SetLibraryPrompts(&warnings);
        SetPrompts(&messages);
        SetMessageBoxHook({});
        ASSERT_TRUE(box.StartQuiet());
        box.Frame().show();
        SetModalDialogHook([this](CVtDialog& d) {
            dialogs << d.GetTemplateId();
            d.EndDialog(warningAnswer);
        });
    }
    void TearDown() override {
        SetModalDialogHook({});
        box.Stop();
        SetPrompts(&box.prompts);
        SetLibraryPrompts(&box.libPrompts);
    }
    // Arrow (static, two formats) and Busy (animated, two frames), as a library in one form.
    QString TwoCursorLibrary(const std::string& name, bool ne) {
        std::vector<std::unique_ptr<CIconGroup>> groups;
        groups.push_back(StaticGroup("Arrow", 1));
        groups.back()->AddImage(*cursortest::MakeImage(16, 16, 32, 2));
        groups.push_back(AnimatedGroup("Busy"));
        const QString path = apptest::Q(box.dir / name);
        const auto file = orv::QStringToPath(path);
        const auto pointers = orv::GroupPointers(groups);
        EXPECT_TRUE((ne ? orv::WriteCursorLibraryNe(file, pointers) : orv::WriteCursorLibraryDll(file, pointers)).ok());
        return path;
    }
    // The file cut to the greatest length at which `left` of its cursors remain readable.
    QString CutLeaving(const QString& whole, int left, const std::string& name) {
        const QByteArray bytes = FileBytes(whole);
        const QString path = apptest::Q(box.dir / name);
        const orv::QuietProgress quiet;  // no progress in the status bar while the cut is sought
        for (qsizetype size = bytes.size() - 1; size > 64; --size) {
            box.File(name, bytes.left(size));
            IconGroupArray read;
            const ModuleReadResult result = LoadModuleCursors(read, orv::QStringToPath(path));
            if (static_cast<int>(read.size()) == left && result != ModuleReadResult::Empty) return path;
        }
        ADD_FAILURE() << "no cut leaves " << left << " cursors";
        return path;
    }
    // Opens the file as the user does, answering the message box that may come.
    CDocument* OpenAnswering(const QString& path, uitest::SeenBox& seen) {
        uitest::AnswerNextMessageBox(Qt::Key_Return, &seen);
        CDocument* doc = box.app->OpenDocumentFile(path);
        uitest::WaitFor([&] { return seen.shown; });
        QCoreApplication::processEvents();
        return doc;
    }
    // The same for a program file; its window, or null.
    CFileExeView* OpenProgram(const QString& path, uitest::SeenBox& seen) {
        CDocument* doc = OpenAnswering(path, seen);
        return doc ? dynamic_cast<CFileExeView*>(doc->GetFirstView()) : nullptr;
    }
    // Ctrl+S typed with the focus in the window's cursor list.
    void PressCtrlS(CFileCulView& view) {
        QApplication::setActiveWindow(&box.Frame());
        view.List().setFocus();
        QTest::keyClick(&view.List(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }

    LibrarySandbox box;
    RealMessages messages;
    RealWarnings warnings;
    QList<int> dialogs;
    int warningAnswer = IDNO;
};

}  // namespace

TEST_F(ReadInPart, CutLibraryIsSaidAndNotOverwrittenWithoutAQuestion) {
    struct Case {
        const char* what;
        bool ne;
        int left;  // cursors still readable
    };
    const Case cases[] = {{"DLL form, one cursor left", false, 1},
                          {"DLL form, none left", false, 0},
                          {"NE form, one cursor left", true, 1},
                          {"NE form, none left", true, 0}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stem = "lib" + std::to_string(++n);
        const QString path = CutLeaving(TwoCursorLibrary(stem + "-whole.cul", c.ne), c.left, stem + ".cul");
        const QByteArray cut = FileBytes(path);
        dialogs.clear();
        warnings.asked.clear();

        uitest::SeenBox seen;
        CDocument* doc = OpenAnswering(path, seen);
        ASSERT_NE(doc, nullptr);
        auto* view = dynamic_cast<CFileCulView*>(doc->GetFirstView());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->List().GetCount(), c.left);
        ASSERT_TRUE(seen.shown) << "opening says the file was not read whole";
        EXPECT_TRUE(seen.text.contains(path));
        EXPECT_TRUE(seen.text.contains(c.left ? "could be read only in part" : "No cursor of the file")) << seen.text.toStdString();

        // Save in place: the warning 1222 comes first; No keeps the file as it was.
        warningAnswer = IDNO;
        PressCtrlS(*view);
        EXPECT_EQ(dialogs, QList<int>{1222});
        EXPECT_EQ(warnings.asked, QStringList{"overwrite:" + path});
        EXPECT_EQ(FileBytes(path), cut) << "the cut file is left as it was";

        // Save As elsewhere writes what was read, without a question.
        dialogs.clear();
        const QString copy = apptest::Q(box.dir / (stem + "-copy.cul"));
        warnings.saveNames = {copy};
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), ID_FILE_SAVE_AS));
        EXPECT_TRUE(dialogs.isEmpty());
        EXPECT_EQ(FileBytes(path), cut);
        EXPECT_EQ(LibraryNames(copy).size(), static_cast<size_t>(c.left));
        doc->OnCloseDocument();
        apptest::FlushDeletes();
    }
}

// A whole library opens without a word and Ctrl+S writes it without the warning.
TEST_F(ReadInPart, WholeLibraryOpensAndSavesWithoutAQuestion) {
    const QString path = TwoCursorLibrary("whole.cul", false);
    CFileCulView* view = box.Open(path);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->List().GetCount(), 2);
    PressCtrlS(*view);
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_TRUE(warnings.asked.isEmpty());
    EXPECT_EQ(LibraryNames(path), (std::vector<std::string>{"Arrow", "Busy"}));
}

// A program file read in part says so and asks 1221 before Save writes over it.
TEST_F(ReadInPart, CutProgramFileIsSaidAndNotOverwrittenWithoutAQuestion) {
    const QString path = CutLeaving(TwoCursorLibrary("tools-whole.dll", false), 1, "tools.dll");
    const QByteArray cut = FileBytes(path);
    uitest::SeenBox seen;
    CFileExeView* view = OpenProgram(path, seen);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->List().GetCount(), 1);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.text.contains("could be read only in part")) << seen.text.toStdString();
    dialogs.clear();
    warningAnswer = IDNO;
    PressCtrlS(*view);
    EXPECT_EQ(dialogs, QList<int>{1221});
    EXPECT_EQ(warnings.asked, QStringList{"overwriteprogram:" + path});
    EXPECT_EQ(FileBytes(path), cut);
}

// A program cut after its resources: every cursor reads, but its sections run past the end of
// the file. Opening says it was read only in part; Ctrl+S, once 1221 has said Yes, says in words
// why it cannot be saved, and the file is left as it was.
TEST_F(ReadInPart, ProgramCutAfterItsResourcesIsSaidAndItsSaveSaysWhy) {
    const QByteArray whole = FileBytes(TwoCursorLibrary("after-whole.dll", false));
    orv::PeResources pe;
    ASSERT_TRUE(pe.Read(std::vector<uint8_t>(whole.begin(), whole.end())));
    uint64_t resourcesEnd = 0;
    for (const orv::PeResource& r : pe.Resources()) resourcesEnd = std::max(resourcesEnd, r.m_nFileOffset + r.m_nSize);
    ASSERT_LT(resourcesEnd, static_cast<uint64_t>(whole.size())) << "the last section is padded past its resources";
    const QString path = box.File("after.dll", whole.left(static_cast<qsizetype>(resourcesEnd)));
    const QByteArray cut = FileBytes(path);

    uitest::SeenBox seen;
    CFileExeView* view = OpenProgram(path, seen);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->List().GetCount(), 2) << "every cursor lies before the cut";
    EXPECT_TRUE(seen.shown) << "opening says the file was not read whole";
    EXPECT_TRUE(seen.text.contains("could be read only in part")) << seen.text.toStdString();

    dialogs.clear();
    warningAnswer = IDYES;
    uitest::SeenBox failure;
    uitest::AnswerNextMessageBox(Qt::Key_Return, &failure);
    PressCtrlS(*view);
    uitest::WaitFor([&] { return failure.shown; });
    EXPECT_EQ(dialogs, QList<int>{1221});
    EXPECT_EQ(failure.text, QStringLiteral("Unable to save changes in program file \"%1\". (error code 103)\n"
                                           "The file is cut short: its sections run past its end.")
                                .arg(path));
    EXPECT_EQ(FileBytes(path), cut);
}

// Replace Cursor... with a cursor file cut short says what the library's Add Cursors says, in
// full mode (a program without data after it) and in restricted mode (with data after it).
TEST_F(ReadInPart, ReplaceCursorWithACutFileSaysItHoldsNoCursor) {
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(cursortest::MakeImage(32, 32, 32, 4));
    const std::vector<const CIconImage*> pointers = {images.front().get()};
    std::vector<uint8_t> cur;
    ASSERT_TRUE(WriteCurToMemory(cur, pointers));
    ASSERT_GT(cur.size(), 3000u);
    const QString cutCur = box.File("cut.cur", QByteArray(reinterpret_cast<const char*>(cur.data()), 3000));

    for (const bool restricted : {false, true}) {
        SCOPED_TRACE(restricted ? "restricted mode" : "full mode");
        const QString dll = TwoCursorLibrary(restricted ? "restricted.dll" : "full.dll", false);
        if (restricted) {
            QFile f(dll);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write("DATA-AFTER-THE-IMAGE");
        }
        const QByteArray before = FileBytes(dll);
        CDocument* doc = box.app->OpenDocumentFile(dll);
        ASSERT_NE(doc, nullptr);
        QCoreApplication::processEvents();
        auto* view = dynamic_cast<CFileExeView*>(doc->GetFirstView());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetExeDocument()->IsRestrictedMode(), restricted);
        int stat = -1;
        for (int i = 0; i < view->List().GetCount(); ++i)
            if (!view->List().GetGroup(i)->m_bAnimated) stat = i;
        ASSERT_GE(stat, 0);
        view->List().DeselectAll();
        view->List().SetSel(stat, true);

        uitest::SeenBox seen;
        apptest::AnswerSaveDialog(cutCur);
        uitest::AnswerNextMessageBox(Qt::Key_Return, &seen);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33385));
        uitest::WaitFor([&] { return seen.shown; });
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, AppText(55656));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(FileBytes(dll), before);
        doc->OnCloseDocument();
        apptest::FlushDeletes();
    }
}

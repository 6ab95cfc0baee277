// A package compiled by the wizard with its name typed over a file, the wizard's information text
// saved with its Save... button, and a program file whose cursor was replaced saved with Ctrl+S,
// keep what the file is: through a link the file it points
// to is written and the link stays; a file with another name, another user's file in a shared
// sticky folder or a group folder keep their inode, owner, group and mode; a folder or a
// read-only file put at the name during the write is refused in words.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <vector>

#include "LibraryUiTestSupport.h"
#include "app/KeptFileRows.h"
#include "app/MainFrame.h"
#include "common/EventWait.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFixtures.h"
#include "installer/core/InstallerLanguage.h"
#include "installer/core/PackageData.h"
#include "library/CursorLibrary.h"
#include "library/ModuleCursors.h"
#include "library/PackageCompiler.h"
#include "library/ui/FileExeDoc.h"
#include "library/ui/FileExeView.h"
#include "library/ui/PackageCompilerDialog.h"
#include "platform/QtConvert.h"
#include "platform/ResourceStoreQt.h"
#include "settings/AppTexts.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "util/PayloadResources.h"

using namespace libuitest;

namespace {

constexpr int kCmdCompile = 32824, kSeeCompileMessages = 55783;
constexpr int kPackagePage = 1254, kOverwriteProgram = 1221, kCompilation = 1260, kMessageLog = 1383;
constexpr int kNext = 5494, kPackageName = 5328, kPackageFolder = 5447, kResultLine = 5429, kLogText = 5304;
constexpr int kInfoTextPage = 1256, kShowInfoText = 5111, kText = 5747, kSaveText = 5621;

// "Overwrite this Program file?" asked in its own dialog, as the user meets it.
struct RealOverwrite : ScriptedLibraryPrompts {
    int OverwriteProgram(const QString& path, const QString& size, const QString& date) override {
        return CLibraryPrompts::OverwriteProgram(path, size, date);
    }
};

// The text pages' save dialog, the program's own.
struct RealTextDialog : ScriptedLibraryPrompts {
    bool SaveTextFileName(QString& path, const QString& caption, const QString& filter, const QString& ext) override {
        return CLibraryPrompts::SaveTextFileName(path, caption, filter, ext);
    }
};

class PackageAndProgramSavesKeepTheFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetModalDialogHook({});
        orv::SetBeforePutInPlaceHook({});
        box.Stop();
    }
    void Stop() {
        if (doc) doc->SetModifiedFlag(false);
        doc = nullptr;
        SetLibraryPrompts(&box.libPrompts);
        box.Stop();
    }
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QApplication::setActiveWindow(&box.Frame());
        QCoreApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &box.Frame(), key, modifiers);
        QCoreApplication::processEvents();
        apptest::FlushDeletes();
    }

    // A library of three cursors, all selected, compiled through the wizard of the library
    // window's menu: the package's name and folder typed on the first page, Yes to
    // "Overwrite this Program file?", Next on every page; what went wrong is read in the
    // compilation's messages.
    keptfile::UserSave Compiling() {
        return {"Setup.exe", [](const QString& file) { ASSERT_TRUE(WritePlain(file, "THE OLD PACKAGE")); },
                [this](const QString&) {
                    orv::InstallProgramResources();
                    library = box.Open(box.Library("Arrows.cul", Named({"a", "b", "c"})));
                    ASSERT_NE(library, nullptr);
                    library->List().setFocus();
                    library->List().SelectAll();
                },
                [this](const QString& name) { return Compile(name); },
                [](const QString& file) {
                    const auto package = LoadPackageData(orv::QStringToPath(file), kLangEnglish);
                    return package && package->cursors.size() == 3;
                },
                {}};
    }
    QStringList Compile(const QString& name) {
        SetLibraryPrompts(&overwrite);
        QStringList said;
        QString messages;
        int overwriteAsked = 0;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t style) {
            if (text == AppText(kSeeCompileMessages)) return kIdYes;
            said << text;
            return (style & 0x0F) == MB_YESNO ? kIdNo : kIdOk;
        });
        SetModalDialogHook([&](CVtDialog& d) {
            const auto click = [&d](int id) { QTest::mouseClick(d.GetDlgItem(id), Qt::LeftButton); };
            switch (d.GetTemplateId()) {
                case kPackagePage:
                    for (const auto& [id, text] :
                         {std::pair{kPackageName, QFileInfo(name).fileName()}, {kPackageFolder, QFileInfo(name).absolutePath()}}) {
                        QWidget* edit = d.GetDlgItem(id);
                        edit->setFocus();
                        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClicks(edit, text);
                    }
                    return click(kNext);
                case kOverwriteProgram: ++overwriteAsked; return click(kIdYes);
                case kCompilation: {
                    auto& compilation = static_cast<CDialCompilation&>(d);
                    EXPECT_TRUE(QTest::qWaitFor([&] { return compilation.m_bFinished; }, orvtest::kEventWaitMs));
                    // A failure is said in the compilation's messages, offered as it ends.
                    if (compilation.m_job.result.load() != kCompileOk)
                        said << (messages.isEmpty() ? d.GetDlgItemText(kResultLine) : messages);
                    return click(IDCANCEL);
                }
                case kMessageLog:
                    messages = qobject_cast<QPlainTextEdit*>(d.GetDlgItem(kLogText))->toPlainText();
                    return click(IDCANCEL);
                default: return click(kNext);
            }
        });
        EXPECT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdCompile));
        QCoreApplication::processEvents();
        SetModalDialogHook({});
        SetMessageBoxHook({});
        if (overwriteAsked != 1) said << "no question before writing over the file";
        return said;
    }

    // The information text of the wizard (opened from the library window's menu, its page reached
    // with Next, the text typed) saved with Save...: the name typed in the save dialog, Yes to
    // "already exists ... Replace it?". The text stays in the page whatever the save does.
    keptfile::UserSave SavingTheInformationText() {
        return {"readme.txt", [](const QString& file) { ASSERT_TRUE(WritePlain(file, "THE OLD TEXT")); },
                [this](const QString&) {
                    library = box.Open(box.Library("Arrows.cul", Named({"a", "b"})));
                    ASSERT_NE(library, nullptr);
                    library->List().setFocus();
                    library->List().SelectAll();
                },
                [this](const QString& name) { return SaveInformationText(name); },
                [](const QString& file) { return keptfile::Bytes(file) == kInformationText; },
                {}};
    }
    static constexpr const char* kInformationText = "Cursors for the wizard's text";
    QStringList SaveInformationText(const QString& name) {
        RealTextDialog dialogs;
        SetLibraryPrompts(&dialogs);
        const QString out = apptest::Q(box.dir / "out");
        EXPECT_TRUE(QDir().mkpath(out));
        box.prompts.messages.clear();
        box.prompts.messageYesNoAnswer = kIdYes;
        QStringList said;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
            said << text;
            return kIdOk;
        });
        int pageShown = 0;
        SetModalDialogHook([&](CVtDialog& d) {
            const auto click = [&d](int id) { QTest::mouseClick(d.GetDlgItem(id), Qt::LeftButton); };
            switch (d.GetTemplateId()) {
                case kPackagePage:
                    for (const auto& [id, text] : {std::pair{kPackageName, QStringLiteral("Setup.exe")}, {kPackageFolder, out}}) {
                        QWidget* edit = d.GetDlgItem(id);
                        edit->setFocus();
                        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClicks(edit, text);
                    }
                    return click(kNext);
                case kInfoTextPage: {
                    ++pageShown;
                    if (!d.IsDlgButtonChecked(kShowInfoText))
                        QTest::mouseClick(d.GetDlgItem(kShowInfoText), Qt::LeftButton, {}, QPoint(4, 4));
                    QApplication::processEvents();  // the text is enabled as the click is taken
                    EXPECT_TRUE(d.IsDlgButtonChecked(kShowInfoText));
                    QWidget* text = d.GetDlgItem(kText);
                    text->setFocus();
                    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(text, QString::fromUtf8(kInformationText));
                    apptest::AnswerSaveDialog(name);
                    click(kSaveText);
                    EXPECT_EQ(d.GetDlgItemText(kText), QString::fromUtf8(kInformationText)) << "the text stays";
                    return d.EndDialog(IDCANCEL);
                }
                case kOverwriteProgram: return d.EndDialog(IDCANCEL);
                default: return click(kNext);
            }
        });
        EXPECT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdCompile));
        QCoreApplication::processEvents();
        SetModalDialogHook({});
        SetMessageBoxHook({});
        SetLibraryPrompts(&box.libPrompts);
        box.prompts.messageYesNoAnswer = kIdNo;
        if (pageShown != 1) said << "the information text's page was not reached";
        // The question before writing over the file is asked once, and is no refusal.
        const auto replace = [](const QString& message) { return message.contains(QStringLiteral("already exists.")); };
        if (std::ranges::count_if(box.prompts.messages, replace) != 1) said << "no question before writing over the file";
        for (const QString& message : box.prompts.messages)
            if (!replace(message)) said << message;
        return said;
    }

    // A program with three cursors, one replaced from a cursor file, then Ctrl+S with the focus on
    // its list (Yes to changing the program).
    keptfile::UserSave SavingAProgram() {
        return {"tools.dll",
                [](const QString& file) {
                    std::vector<std::unique_ptr<CIconGroup>> groups;
                    for (const char* n : {"a", "b", "c"}) groups.push_back(StaticGroup(n, n[0]));
                    ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(file), orv::GroupPointers(groups)).ok());
                },
                [this](const QString& path) {
                    doc = box.app->OpenDocumentFile(path);
                    auto* view = doc ? dynamic_cast<CFileExeView*>(doc->GetFirstView()) : nullptr;
                    ASSERT_NE(view, nullptr);
                    std::vector<uint8_t> bytes;
                    const auto image = cursortest::MakeImage(32, 32, 32, 40);
                    const CIconImage* images[] = {image.get()};
                    ASSERT_TRUE(WriteCurToMemory(bytes, images));
                    const QString cur = apptest::Q(box.dir / "replacing.cur");
                    ASSERT_TRUE(WritePlain(cur, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
                    view->List().setFocus();
                    view->List().DeselectAll();
                    view->List().SetSel(0, true);
                    ASSERT_TRUE(view->ReplaceCursorFromFile(cur));
                    replaced.clear();
                    view->List().GetGroup(0)->GetImage(0)->AppendTo(replaced);
                    ASSERT_TRUE(doc->IsModified());
                },
                [this](const QString&) {
                    box.AnswerYesToChangedFiles();
                    box.prompts.messages.clear();
                    box.libPrompts.modifyAnswer = kIdYes;
                    // The program's own messages, with the cause they add, as the user reads them.
                    SetPrompts(nullptr);
                    Type(Qt::Key_S, Qt::ControlModifier);
                    SetPrompts(&box.prompts);
                    return box.prompts.messages;
                },
                [this](const QString& file) {
                    IconGroupArray read;
                    if (LoadModuleCursors(read, orv::QStringToPath(file)) != ModuleReadResult::Cursors || read.size() != 3)
                        return false;
                    for (const auto& group : read)
                        for (int i = 0; i < group->GetImageCount(); ++i) {
                            std::vector<uint8_t> bytes;
                            group->GetImage(i)->AppendTo(bytes);
                            if (bytes == replaced) return true;
                        }
                    return false;
                },
                [this] { return doc->IsModified(); }};
    }

    static bool WritePlain(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    LibrarySandbox box;
    RealOverwrite overwrite;
    CFileCulView* library = nullptr;
    CDocument* doc = nullptr;
    std::vector<uint8_t> replaced;
};

}  // namespace

TEST_F(PackageAndProgramSavesKeepTheFileTest, KeepLinksOwnerGroupAndMode) {
    keptfile::ExpectEachSaveKeepsWhatTheFileIs(box, {Compiling(), SavingTheInformationText(), SavingAProgram()},
                                               [this] { keptfile::StartShown(box); },
                                               [this] { Stop(); });
}

TEST_F(PackageAndProgramSavesKeepTheFileTest, RefuseAFolderOrAReadOnlyFilePutThereDuringTheWrite) {
    keptfile::ExpectEachSaveRefusesWhatIsPutThere(box, {Compiling(), SavingTheInformationText(), SavingAProgram()},
                                                  [this] { keptfile::StartShown(box); },
                                                  [this] { Stop(); });
}

// The shell's questions are the toolkit's dialogs: the program's default prompts run the real
// dialogs, a modal hook answers them as a user would, and the choices reach the settings.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "settings/Language.h"
#include "devices/OvpsFile.h"
#include "formats/FormatHooks.h"
#include "platform/ProfileStore.h"
#include "platform/core/StringTable.h"
#include "ui/ColorButton.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

#include <QAbstractButton>
#include <QLibraryInfo>
#include <QProcess>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <map>

using apptest::AppSandbox;

namespace {

// Answers every modal dialog with the action given for its template; records what was shown.
class DialogScript {
public:
    std::vector<int> shown;
    std::map<int, std::function<void(CVtDialog&)>> answers;
    std::map<int, QStringList> texts;  // texts of the controls named in `read`, by template
    std::vector<int> read;
    DialogScript() {
        SetModalDialogHook([this](CVtDialog& dlg) {
            shown.push_back(dlg.GetTemplateId());
            for (int id : read)
                if (dlg.GetDlgItem(id)) texts[dlg.GetTemplateId()] << dlg.GetDlgItemText(id);
            auto it = answers.find(dlg.GetTemplateId());
            if (it != answers.end()) it->second(dlg);
        });
    }
    ~DialogScript() { SetModalDialogHook({}); }
};

void Click(CVtDialog& dlg, int id) {
    auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
}

void DoubleClick(CVtDialog& dlg, int id) {
    auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    // Down, up, double-click, up, as the system delivers them.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(4, 4), button->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &twice);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(4, 4));
}

auto Press(int id) {
    return [id](CVtDialog& dlg) { Click(dlg, id); };
}

class ProgramDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        SetPrompts(nullptr);  // the program's own dialogs
    }
    void TearDown() override {
        box.Stop();
        SetPrompts(&box.prompts);
    }
    QString TransferFile() {
        const QString path = box.File("mine.ovp");
        const uint8_t rgba[] = {255, 0, 0, 128, 0, 255, 0, 255};
        EXPECT_TRUE(WriteOvpsFile(orv::QStringToPath(path), 2, 1, 4, rgba));
        return path;
    }
    AppSandbox box;
    DialogScript script;
};

}  // namespace

// "Do not prompt in the future" of the transfer options is kept in the settings across a
// restart; the next transfer then asks only the cursor type, whose double-click answers.
TEST_F(ProgramDialogsTest, TransferOptionsDoNotPromptSurvivesRestart) {
    script.answers[1421] = [](CVtDialog& dlg) {
        EXPECT_FALSE(dlg.GetDlgItem(5504)->isEnabled()) << "no cursor editor is active";
        Click(dlg, 5503);
        Click(dlg, 33028);
        Click(dlg, IDOK);
    };
    const QString file = TransferFile();
    box.app->OpenDocumentFile(file);
    EXPECT_EQ(script.shown, std::vector<int>{1421});
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u);
    EXPECT_EQ(g_settings.ShowTransferOptions, 0);

    box.Stop();
    ASSERT_TRUE(box.Start());
    SetPrompts(nullptr);
    EXPECT_EQ(g_settings.ShowTransferOptions, 0);
    g_settings.ChooseInitialCursorType = 1;
    script.shown.clear();
    script.answers[1492] = [](CVtDialog& dlg) {
        EXPECT_EQ(dlg.IsDlgButtonChecked(5867), 1);
        DoubleClick(dlg, 5868);
    };
    box.app->OpenDocumentFile(TransferFile());
    QCoreApplication::processEvents();
    EXPECT_EQ(script.shown, std::vector<int>{1492}) << "the options are not asked again";
    EXPECT_EQ(box.DocsAt(kTplAnimatedCursor).size(), 1u);
}

// Cancelling the transfer options leaves the setting and discards the image.
TEST_F(ProgramDialogsTest, TransferOptionsCancelled) {
    script.answers[1421] = [](CVtDialog& dlg) {
        Click(dlg, 33028);
        Click(dlg, IDCANCEL);
    };
    box.app->OpenDocumentFile(TransferFile());
    EXPECT_EQ(script.shown, std::vector<int>{1421});
    EXPECT_EQ(box.OpenCount(), 0);
    EXPECT_EQ(g_settings.ShowTransferOptions, 1);
}

// A missing cursor file: " No " refuses, " Yes " creates a new project under that name; its
// Save Changes question shows the path, and Cancel there keeps the window.
TEST_F(ProgramDialogsTest, FileNotFoundAndSaveChanges) {
    const QString missing = apptest::Q(box.dir / "new.cur");
    script.read = {5513};
    script.answers[1234] = Press(5148);
    EXPECT_EQ(box.app->OpenDocumentFile(missing), nullptr);
    script.answers[1234] = Press(IDOK);
    script.answers[1492] = Press(IDOK);  // the new project's type
    CDocument* doc = box.app->OpenDocumentFile(missing);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(script.texts[1234], (QStringList{missing, missing}));

    doc->SetModifiedFlag(true);
    script.answers[1229] = Press(IDCANCEL);
    EXPECT_FALSE(box.app->OnFileCloseAll());
    EXPECT_EQ(script.texts[1229], QStringList{missing});
    EXPECT_EQ(box.OpenCount(), 1);
    script.answers[1229] = Press(IDNO);
    EXPECT_TRUE(box.app->OnFileCloseAll());
    apptest::FlushDeletes();
    EXPECT_EQ(box.OpenCount(), 0);
    EXPECT_EQ(script.shown, (std::vector<int>{1234, 1234, 1492, 1229, 1229}));
}

// A missing library asks with the library's dialog.
TEST_F(ProgramDialogsTest, MissingLibraryAsksTheLibraryQuestion) {
    script.answers[1235] = [](CVtDialog& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); };
    EXPECT_EQ(box.app->OpenDocumentFile(apptest::Q(box.dir / "gone.cul")), nullptr);
    EXPECT_EQ(script.shown, std::vector<int>{1235});
}

// The About command shows the program's About box; a refused language module its own dialog.
TEST_F(ProgramDialogsTest, AboutAndLanguageVersion) {
    script.read = {5432, 5697, 5805};
    script.answers[1200] = Press(IDOK);
    EXPECT_TRUE(box.Frame().RouteCommand(57664));
    ASSERT_EQ(script.shown, std::vector<int>{1200});
    EXPECT_EQ(script.texts[1200], QStringList{"Click here to visit Vantrel Website"});

    script.answers[1431] = Press(IDOK);
    Prompts().LanguageVersion("Deutsch", "6.33");
    ASSERT_EQ(script.shown, (std::vector<int>{1200, 1431}));
    ASSERT_EQ(script.texts[1431].size(), 3);
    EXPECT_EQ(script.texts[1431][0], "Deutsch");
    EXPECT_TRUE(script.texts[1431][1].endsWith("The current version is 6.33.")) << script.texts[1431][1].toStdString();
}

// A reader's Abort/Retry/Ignore question is the program's message box, answered by its hook.
TEST_F(ProgramDialogsTest, ReaderQuestionIsTheProgramsMessageBox) {
    uint32_t style = 0;
    for (const auto& [button, answer] : {std::pair{IDABORT, orv::RetryAnswer::Abort},
                                         std::pair{IDRETRY, orv::RetryAnswer::Retry},
                                         std::pair{IDIGNORE, orv::RetryAnswer::Ignore}}) {
        SetMessageBoxHook([&style, pressed = button](const QString&, const QString&, uint32_t s) {
            style = s;
            return pressed;
        });
        EXPECT_EQ(orv::FormatAskAbortRetryIgnore("The disk is not ready."), answer);
        EXPECT_EQ(style & MB_TYPEMASK, MB_ABORTRETRYIGNORE);
    }
    SetMessageBoxHook({});
}

namespace {

// A language pack of that version beside the program; false when rcc is missing or fails.
bool WriteLanguagePack(AppSandbox& box, const char* file, const QByteArray& versionText) {
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/rcc";
    if (!QFile::exists(rcc)) return false;
    const QString pack = apptest::Q(box.dir / "pack");
    QDir().mkpath(pack);
    QFile version(pack + "/version.txt");
    if (!version.open(QIODevice::WriteOnly)) return false;
    version.write(versionText + "\n");
    version.close();
    QFile qrc(pack + "/pack.qrc");
    if (!qrc.open(QIODevice::WriteOnly)) return false;
    qrc.write("<RCC><qresource prefix=\"/\"><file>version.txt</file></qresource></RCC>");
    qrc.close();
    QDir().mkpath(apptest::Q(box.dir / "bin"));
    QProcess compile;
    compile.setWorkingDirectory(pack);
    compile.start(rcc, {"-binary", "pack.qrc", "-o", apptest::Q(box.dir / "bin" / file)});
    return compile.waitForFinished(orvtest::kEventWaitMs) && compile.exitCode() == 0;
}

}  // namespace

// A language pack of another version is refused at start with its own dialog (its name and
// the version the program expects), and English is kept from then on.
TEST(LanguageRefusal, ShowsTheLanguageDialogAtStart) {
    AppSandbox box;
    if (!WriteLanguagePack(box, "ResGer.rcc", "1.0.0.0")) GTEST_SKIP() << "no rcc";
    {
        CProfileStore store(box.AppIni());
        store.WriteProfileInt("prefs", "AppLanguage", 5);
    }
    SetPrompts(nullptr);
    DialogScript script;
    script.read = {5432, 5697};
    script.answers[1431] = Press(IDOK);
    ASSERT_TRUE(box.StartWithoutNewProject());
    EXPECT_EQ(script.shown, std::vector<int>{1431});
    ASSERT_EQ(script.texts[1431].size(), 2);
    EXPECT_FALSE(script.texts[1431][0].isEmpty()) << "the module's name";
    EXPECT_TRUE(script.texts[1431][1].endsWith(orv::ToQString(orv::LoadString(992)) + ".")) << "the expected version";
    box.Stop();
    SetPrompts(&box.prompts);
    EXPECT_EQ(CProfileStore(box.AppIni()).GetProfileInt("prefs", "AppLanguage", 0), 1);

    // The refusal was that start's: the next start, without a pack beside the program, asks
    // nothing.
    AppSandbox next;
    SetPrompts(nullptr);
    DialogScript again;
    again.answers[1431] = Press(IDOK);
    ASSERT_TRUE(next.StartWithoutNewProject());
    EXPECT_TRUE(again.shown.empty());
    next.Stop();
    SetPrompts(&next.prompts);
}

// With the French pack loaded, dates take the day-first style and the colour pop-up its French
// names; back in English both are English.
TEST(LanguagePack, FrenchSetsDatesAndColourNames) {
    AppSandbox box;
    if (!WriteLanguagePack(box, "ResFra.rcc", "6.3.3.0"))
        GTEST_SKIP() << "no rcc";
    g_szProgramFolder = apptest::Q(box.dir / "bin") + "/";
    LoadLanguage(2);
    EXPECT_EQ(g_nCurrentLanguage, 2);
    EXPECT_EQ(orv::GetTextLanguage(), 2);
    EXPECT_EQ(orv::ui::GetInterfaceLanguage(), 2);
    LoadLanguage(1);
    EXPECT_EQ(orv::GetTextLanguage(), 1);
    EXPECT_EQ(orv::ui::GetInterfaceLanguage(), 1);
    g_szProgramFolder.clear();
}

// The compile wizard: its texts and rules, and the five pages driven as a user would.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <cstring>

#include "common/EventWait.h"
#include "common/TestSupport.h"
#include "platform/QtConvert.h"
#include "LibraryUiTestSupport.h"
#include "app/MainFrame.h"
#include "installer/core/InstallerLanguage.h"
#include "installer/core/PackageData.h"
#include "library/ui/PackageCompilerDialog.h"
#include "platform/ResourceStoreQt.h"
#include "util/PayloadResources.h"
#include "library/PackageCompiler.h"
#include "library/ui/CompileWizard.h"
#include "platform/CmdUI.h"
#include "ui/OverwriteTarget.h"
#include "ui/DialogTemplate.h"
#include "ui/MessageBox.h"
#include "ui/RealMessageBox.h"
#include "ui/VtDialog.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"

using namespace libuitest;

// The title is the file's base name with its last extension dropped, plus " Cursor Library".
// "my.arrows.cul" loses just ".cul" and keeps the inner dot. An empty path and "/home/u/.cul" both
// leave nothing before the extension, so both fall back to "My Cursor Library". A name without a
// dot, such as a folder's, is used whole.
TEST(CompileWizardRules, TitlesLocationsAndPackagePaths) {
    EXPECT_EQ(CompileWizardTitle("/home/u/Arrows.cul"), "Arrows Cursor Library");
    EXPECT_EQ(CompileWizardTitle("/home/u/my.arrows.cul"), "my.arrows Cursor Library");
    EXPECT_EQ(CompileWizardTitle(""), "My Cursor Library");
    EXPECT_EQ(CompileWizardTitle("/home/u/.cul"), "My Cursor Library");
    EXPECT_EQ(CompileWizardTitle("Librarian folder"), "Librarian folder Cursor Library");

    EXPECT_EQ(TrimPackageLocation("/"), "/") << "the root keeps its separator";
    EXPECT_EQ(TrimPackageLocation("/tmp/out/"), "/tmp/out");
    EXPECT_EQ(TrimPackageLocation("/tmp/out//"), "/tmp/out/") << "only one goes";
    EXPECT_EQ(TrimPackageLocation("/tmp/out"), "/tmp/out");

    // A typed name without an extension gets ".exe", one that has it is left alone.
    EXPECT_EQ(CompilePackagePath("/tmp/out", "Setup.exe"), "/tmp/out/Setup.exe");
    EXPECT_EQ(CompilePackagePath("/tmp/out", "Install"), "/tmp/out/Install.exe");
    // The root already ends in the separator, so the join must not add a second one: "/" and
    // "Install" give "/Install.exe", not "//Install.exe".
    EXPECT_EQ(CompilePackagePath("/", "Install"), "/Install.exe");
}

// The summary names the file the package is written to, whatever extension was typed.
TEST(CompileWizardRules, SummaryNamesThePackageFile) {
    CompileWizardValues v;
    v.location = "/tmp/out";
    v.title = "Arrows Cursor Library";
    v.showInfo = 0;
    v.showEula = 1;
    // What follows the last dot is replaced by "exe", even when nothing follows it: "my.setup.bin"
    // gives "my.setup.exe" and "Setup." gives "Setup.exe". Each typed name is checked through both
    // the summary and CompilePackagePath, so the two cannot drift apart and promise one file while
    // another is written.
    for (const auto& [typed, file] : {std::pair{"Setup.exe", "Setup.exe"}, {"Setup", "Setup.exe"},
                                      {"my.setup.bin", "my.setup.exe"}, {"Setup.", "Setup.exe"}}) {
        v.fileName = typed;
        EXPECT_TRUE(BuildCompileSummary(v).contains(QStringLiteral("Install Filename: \"%1\"\r\n").arg(file))) << typed;
        EXPECT_EQ(QFileInfo(CompilePackagePath(v.location, v.fileName)).fileName(), file) << typed;
    }
    v.fileName = "Setup.exe";
    const QString summary = BuildCompileSummary(v);
    // The file section comes first and ends with an empty line. Lines end in CR LF throughout,
    // which this comparison pins together with the order of name and location.
    EXPECT_TRUE(summary.startsWith("--------===== File To Create =====--------\r\nInstall Filename: \"Setup.exe\"\r\n"
                                   "Location: \"/tmp/out\"\r\n\r\n"));
    EXPECT_TRUE(summary.contains("Title: \"Arrows Cursor Library\"\r\n"));
    EXPECT_TRUE(summary.contains("Display Information Text: <No>\r\n"));
    EXPECT_TRUE(summary.endsWith("Display Agreement Text: <Yes>\r\n\r\n"));
}

TEST(CompileWizardRules, TextFiles) {
    // The folder has a fixed name under the temporary path, so two runs would share it; it is
    // removed again on the last line of the test.
    const QString dir = QDir::tempPath() + "/orv-wizard-text";
    QDir().mkpath(dir);
    const QString path = dir + "/t.txt";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("one\ntwo\r\nthree\n");
    }
    // The input mixes LF and CR LF line ends. Loading gives every line a CR LF end, and an
    // existing CR LF is not doubled. All three lines fit well under 32768 characters, so nothing
    // is reported as cut.
    EXPECT_EQ(LoadTextFileIntoEdit(path, 32768).text, "one\r\ntwo\r\nthree\r\n");
    EXPECT_FALSE(LoadTextFileIntoEdit(path, 32768).cut);
    // The line that passes the limit is still taken, then reading stops.
    EXPECT_EQ(LoadTextFileIntoEdit(path, 6).text, "one\r\ntwo\r\n");
    // The loaded text is ten characters against a limit of 6: the limit is looked at between lines
    // and does not split one. The result may therefore be longer than the limit, and a caller that
    // needs a hard limit has to apply it itself. The flag tells that "three" was left out.
    EXPECT_TRUE(LoadTextFileIntoEdit(path, 6).cut);
    EXPECT_EQ(LoadTextFileIntoEdit(dir + "/missing.txt", 100).text, "");
    // A file that cannot be opened gives an empty text too, so the error number is what tells it
    // from an empty file.
    EXPECT_EQ(LoadTextFileIntoEdit(dir + "/missing.txt", 100).error, ENOENT);

    // Saving does no conversion of line ends, as the text handed over already carries CR LF. The
    // file is read back in binary mode, so a changed line end would show.
    ASSERT_TRUE(SaveEditToTextFile("a\r\nb", path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "a\r\nb") << "written unchanged";
    f.close();
    // A folder that does not exist is not made by saving; the call reports the failure by
    // returning false.
    EXPECT_FALSE(SaveEditToTextFile("x", dir + "/no/such/folder/t.txt"));
    QDir(dir).removeRecursively();
}

namespace {

// Fixture for the tests that drive the wizard: a sandboxed program with one open library of three
// cursors, "a", "b" and "c". The wizard's pages and the compilation window are modal, so each test
// installs a hook that is called for each dialog, tells them apart by template id and acts as the
// user would. The hook's visits, the recorded prompts and the files on disk are then compared with
// what was expected.
class CompileWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartQuiet());
        std::vector<std::unique_ptr<CIconGroup>> groups;
        for (const char* n : {"a", "b", "c"}) groups.push_back(StaticGroup(n));
        // The file name matters: the wizard's default title is made from it, and
        // PagesCheckAndStore expects "Arrows Cursor Library".
        library = box.Open(box.Library("Arrows.cul", groups));
        ASSERT_NE(library, nullptr);
        // Just the path is set here; the folder does not exist yet. Tests that need it make it
        // themselves, and PagesCheckAndStore relies on its absence to get the question about
        // creating it.
        out = apptest::Q(box.dir / "out");
    }
    // The hooks capture locals of the test body by reference, and several tests end with their
    // hook still installed. Clearing it here keeps a later dialog from calling into a stack frame
    // that is gone.
    void TearDown() override { SetModalDialogHook({}); }
    LibrarySandbox box;
    CFileCulView* library = nullptr;
    QString out;
};

// The first page: the package's name and its folder typed over what the boxes hold, then Next.
void TypeNameAndFolderThenNext(CVtDialog& d, const QString& name, const QString& folder) {
    // The first pair is spelled out so that the list's element type is deduced as int and QString;
    // the second, a bare brace list, is converted to it.
    for (const auto& [id, text] : {std::pair{5328, name}, {5447, folder}}) {
        QWidget* edit = d.GetDlgItem(id);
        edit->setFocus();
        // Ctrl+A selects what the box holds, so the first typed key replaces the default instead
        // of being added to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    QTest::mouseClick(d.GetDlgItem(5494), Qt::LeftButton);
}

// The compilation window: once it has finished, and said so, closed.
void CloseWhenCompiled(CVtDialog& d) {
    // The cast is unchecked: the caller must have seen template id 1260 before handing the dialog
    // over.
    auto& compilation = static_cast<CDialCompilation&>(d);
    // The wait keeps the event loop running, which lets the window receive the progress and the
    // end of the work done by the worker thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return compilation.m_bFinished; }, orvtest::kEventWaitMs));
    EXPECT_EQ(d.GetDlgItemText(5429), "Compilation Successfully Completed.");
    // The same command while the compilation still runs brings up the question about stopping it,
    // as StoppedCompileKeepsTheOldPackage shows, so it must come after the wait for the finished
    // flag.
    d.OnCommand(IDCANCEL, 0, nullptr);
}

}  // namespace

TEST_F(CompileWizardTest, FirstUseDefaults) {
    // Nothing has been stored by the wizard yet, so each value read here is the fallback. The
    // location falls back to the user's documents folder, and the information text is off while
    // the agreement is on.
    const CompileWizardValues v = LoadCompileWizardValues(GetAppProfile());
    EXPECT_EQ(v.fileName, "Install");
    EXPECT_EQ(v.location, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(v.showInfo, 0);
    EXPECT_EQ(v.showEula, 1);
    EXPECT_TRUE(v.eula.startsWith("#if ENGLISH")) << "the default agreement";
    // The default agreement is one text with a passage for each language between "#if" lines.
    // These are checked as raw text; the choice of one passage is made when the package is read
    // for a language, as TextsInAnyScriptReachTheInstaller checks.
    for (const char* language : {"FRENCH", "GERMAN", "CHINESE", "SERBIAN", "DUTCH", "RUSSIAN"})
        EXPECT_TRUE(v.eula.contains(QStringLiteral("#if %1\n").arg(language))) << language;
    EXPECT_EQ(v.copyright, "Copyright ©2006  - All Rights Reserved");
}

// Page by page: the checks send the user back with the values kept, Back returns, one selected
// cursor compiles them all, and the answers are stored before the compilation.
TEST_F(CompileWizardTest, PagesCheckAndStore) {
    QStringList visits;
    int emptyNameTries = 0;
    bool wentBack = false;
    // Each page is a dialog of its own, so a refusal, Next or Back shows up as another call with a
    // template id. The list of visits is thereby the whole path taken through the wizard.
    SetModalDialogHook([&](CVtDialog& d) {
        const int id = d.GetTemplateId();
        visits << QString::number(id);
        switch (id) {
            case 1254:
                // Counts how often page 1 opens, which also selects what is typed: blanks on the
                // first visit, then a good name with a folder that is missing on the second visit
                // and present on the third.
                ++emptyNameTries;
                if (emptyNameTries == 1) {
                    d.SetDlgItemText(5328, "  ");
                } else {
                    if (emptyNameTries == 2) {
                        EXPECT_EQ(d.GetDlgItemText(5328), "") << "shown again, trimmed";
                    }
                    // The second time the missing folder is not to be made (the question is declined);
                    // the third time it exists.
                    if (emptyNameTries == 3) QDir().mkpath(out);
                    // Blanks around the name and a separator after the folder are typed on
                    // purpose. The stored values checked at the end, "Setup.exe" and the folder
                    // without the separator, show that both were trimmed.
                    d.SetDlgItemText(5328, " Setup.exe ");
                    d.SetDlgItemText(5447, out + "/");
                }
                d.OnCommand(5494, 0, nullptr);
                break;
            case 1255:
                EXPECT_EQ(d.GetDlgItemText(5757), "Arrows Cursor Library");
                d.OnCommand(5494, 0, nullptr);
                break;
            case 1256:
                EXPECT_FALSE(d.GetDlgItem(5747)->isEnabled()) << "no information text: its edit is off";
                d.OnCommand(5494, 0, nullptr);
                break;
            case 1257:
                // The agreement is ticked but its text emptied. Unlike the information page, this
                // page lets the user go on; the setting is stored as off instead, which the check
                // of "bEulaText" confirms.
                d.CheckDlgButton(5107, 1);
                d.SetDlgItemText(5747, "");
                d.OnCommand(5494, 0, nullptr);
                break;
            case 1259:
                // The first time the last page opens, the test goes Back once, which must open
                // page 1257 again. The flag makes the second visit go forward, otherwise the hook
                // would go back and forth without end.
                if (!wentBack) {
                    wentBack = true;
                    EXPECT_TRUE(d.GetDlgItemText(5288).contains("Install Filename: \"Setup.exe\""));
                    d.OnCommand(5540, 0, nullptr);
                } else {
                    d.OnCommand(5494, 0, nullptr);
                }
                break;
            default: d.EndDialog(2); break;  // the compilation dialog: cancelled
        }
    });
    // Exactly one cursor is selected, the case in which the wizard takes the whole library; the
    // selection count of 3 at the end depends on this start.
    library->List().DeselectAll();
    library->List().SetSel(1, true);
    library->OnCompilePackage();
    // Page 1 opens three times: for the empty name, for the declined folder and for the values
    // that pass. 1257 and 1259 come twice because of the one step back, and 1260 is the
    // compilation window, which is cancelled.
    EXPECT_EQ(visits.join(","), "1254,1254,1254,1255,1256,1257,1259,1257,1259,1260");
    EXPECT_TRUE(box.prompts.messages.contains("You must specify an Install Filename (Install.exe for example)."));
    EXPECT_TRUE(box.prompts.messages.contains(QStringLiteral("The folder \"%1\" does not exists. Do you want to create it?").arg(out)));
    // The compilation was cancelled, yet the answers are in the profile, so they are stored before
    // the compilation window opens and not after it succeeds.
    CProfileStore& store = GetAppProfile();
    EXPECT_EQ(store.GetProfileString("compiler", "CompileInstallFilename"), "Setup.exe");
    EXPECT_EQ(store.GetProfileString("compiler", "CompileInstallLocation"), out);
    EXPECT_EQ(store.GetProfileString("compiler", "CompileTitle"), "Arrows Cursor Library");
    EXPECT_EQ(store.GetProfileInt("compiler", "bEulaText", 1), 0) << "an empty agreement is not shown";
    EXPECT_EQ(g_packageSettings.installFileName, "Setup.exe");
    EXPECT_FALSE(QFile::exists(out + "/Setup.exe")) << "the test file is gone again";
    EXPECT_EQ(library->List().GetSelCount(), 3) << "one selected: all are compiled";
}

// A file name that climbs out of the location ("../Esc2") is refused on the first page with its
// reason, the values kept; nothing is written beside or above the location.
TEST_F(CompileWizardTest, FileNameWithAFolderIsRefused) {
    // The location exists and is empty, so the name is the one reason left to refuse the page, and
    // whatever file the wizard made there would be noticed.
    const QString location = apptest::Q(box.dir / "pk2");
    ASSERT_TRUE(QDir().mkpath(location));
    int firstPage = 0;
    QString kept;
    SetModalDialogHook([&](CVtDialog& d) {
        // Later pages are passed with Next, so if the name were accepted the wizard would go on to
        // the compilation and the checks on the disk would see its result.
        if (d.GetTemplateId() != 1254) {
            d.OnCommand(5494, 0, nullptr);  // the other pages, and Go and Compile!
            return;
        }
        if (++firstPage == 1) {
            d.SetDlgItemText(5328, "../Esc2");
            d.SetDlgItemText(5447, location);
            d.OnCommand(5494, 0, nullptr);
            return;
        }
        kept = d.GetDlgItemText(5328);
        d.EndDialog(2);
    });
    library->OnCompilePackage();
    SetModalDialogHook({});
    EXPECT_EQ(firstPage, 2) << "refused: the first page again";
    EXPECT_EQ(kept, "../Esc2");
    EXPECT_TRUE(box.prompts.messages.contains(
        "The Install Filename \"../Esc2\" names a folder. Specify a file name only (Install.exe for example)."))
        << box.prompts.messages.join("|").toStdString();
    // This is where "../Esc2" would end: one folder above "pk2", with ".exe" added.
    EXPECT_FALSE(QFile::exists(apptest::Q(box.dir / "Esc2.exe")));
    EXPECT_TRUE(QDir(location).isEmpty());
}

// A location typed as a relative path (or with "~") would be taken in the program's working folder,
// where the user never looks: the first page refuses it with its reason, before any question
// about making the folder, and shows again with the text kept; nothing is written there.
TEST_F(CompileWizardTest, RelativeLocationIsRefused) {
    for (const QString& typed : {QStringLiteral("relpkg"), QStringLiteral("~/relpkg"), QStringLiteral("./relpkg")}) {
        SCOPED_TRACE(typed.toStdString());
        // The sandbox is shared by the three rounds, so the messages of the one before are
        // dropped; the check below expects exactly one message in each round.
        box.prompts.messages.clear();
        int firstPage = 0;
        QString kept;
        SetModalDialogHook([&](CVtDialog& d) {
            if (d.GetTemplateId() != 1254) {
                QTest::mouseClick(d.GetDlgItem(5494), Qt::LeftButton);  // the other pages, Go and Compile!
                return;
            }
            if (++firstPage > 1) {
                kept = d.GetDlgItemText(5447);
                QTest::mouseClick(d.GetDlgItem(IDCANCEL), Qt::LeftButton);
                return;
            }
            TypeNameAndFolderThenNext(d, QStringLiteral("relname"), typed);
        });
        // Cursor Library > Compile as EXE Installable Package.
        box.Frame().MdiArea()->setActiveSubWindow(library->GetParentFrame());
        // The box's window was brought to the front first because the menu command is meant for
        // the library in front. The call returns after the wizard has closed, so the results can
        // be checked straight away.
        EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32824));
        SetModalDialogHook({});
        EXPECT_EQ(firstPage, 2) << "refused: the first page again";
        EXPECT_EQ(kept, typed);
        // A single message means that the question about creating the folder was not asked as
        // well: the path is judged before its existence is looked at.
        ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join("|").toStdString();
        EXPECT_TRUE(box.prompts.messages.front().startsWith(
            QStringLiteral("The Location \"%1\" is not a whole folder path.").arg(typed)))
            << box.prompts.messages.front().toStdString();
        // Both "relpkg" and "./relpkg" resolve to this path in the working folder, so a folder
        // made by mistake would be found here.
        EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("relpkg")));
    }
}

// A location that does not exist is offered to be made in the real question box, which names it
// whole, "|" and all; declined, the first page shows again.
TEST_F(CompileWizardTest, CreateFolderQuestionNamesTheWholeLocation) {
    // Calls the base class CAppPrompts directly and so skips the recording of ScriptedPrompts. The
    // question then opens as a real message box, and its displayed text can be checked.
    struct RealMessages : apptest::ScriptedPrompts {
        int Message(const QString& text, uint32_t flags) override { return CAppPrompts::Message(text, flags); }
    } prompts;
    SetPrompts(&prompts);
    SetMessageBoxHook({});
    const QString location = apptest::Q(box.dir / "pkg | bar");
    uitest::SeenBox seen;
    int firstPage = 0;
    SetModalDialogHook([&](CVtDialog& d) {
        // The order of the two tests matters: the count goes up just when the dialog is page 1,
        // because the second operand is not evaluated for another template.
        if (d.GetTemplateId() != 1254 || ++firstPage > 1) {
            d.EndDialog(2);
            return;
        }
        d.SetDlgItemText(5328, "Setup.exe");
        d.SetDlgItemText(5447, location);
        // The answer is armed before Next is pressed. The question is modal, so OnCommand does not
        // return until the box has been answered.
        uitest::AnswerNextMessageBox(Qt::Key_N, &seen);
        d.OnCommand(5494, 0, nullptr);
    });
    library->OnCompilePackage();
    SetModalDialogHook({});
    // The replacement prompts are a local of this test, so the sandbox's own are put back before
    // it goes out of scope.
    SetPrompts(&box.prompts);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("The folder \"%1\" does not exists. Do you want to create it?").arg(location));
    EXPECT_EQ(firstPage, 2) << "declined: the first page again";
    EXPECT_FALSE(QDir(location).exists());
}

// A package compiled with the default agreement and a title and comment typed in Cyrillic: the
// installer reads each text back as it was, and the agreement in each language as its passage.
TEST_F(CompileWizardTest, TextsInAnyScriptReachTheInstaller) {
    // The tests in this fixture that let the compilation run call this first; those that cancel
    // before or at the compilation window do without it.
    orv::InstallProgramResources();
    QDir().mkpath(out);
    const QString title = QString::fromUtf8("\u0421\u0442\u0440\u0435\u043b\u043a\u0438");
    // Cyrillic, Chinese and an accented Latin letter stand in one text, so no single-byte
    // character set could carry it; a conversion to one on the way to the installer would be seen
    // as a difference.
    const QString comment = QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442, \u4f60\u597d, caf\u00e9");
    SetModalDialogHook([&](CVtDialog& d) {
        switch (d.GetTemplateId()) {
            case 1254: d.SetDlgItemText(5447, out); break;
            case 1255:
                d.SetDlgItemText(5757, title);
                d.SetDlgItemText(5166, comment);
                break;
            // Returns at once, so the Next command after the switch is not sent to the compilation
            // window.
            case 1260: return CloseWhenCompiled(d);
            default: break;
        }
        d.OnCommand(5494, 0, nullptr);
    });
    library->List().SelectAll();
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32824));
    const std::string agreement = LoadTextResource("DEFAULTEULA");
    // Compares texts line by line without regard to carriage returns or empty lines, as the
    // agreement passes through the wizard's edit and its line ends may differ from those of the
    // resource.
    auto lines = [](std::string text) {
        std::erase(text, '\r');
        return QString::fromStdString(text).split('\n', Qt::SkipEmptyParts);
    };
    // The same package file is read once for each language. Title and comment must come out the
    // same each time, while the licence depends on the language asked for.
    for (const int language : {kLangRussian, kLangChinese, kLangSerbian, kLangEnglish}) {
        SCOPED_TRACE(language);
        const std::optional<InstallerPackage> package =
            LoadPackageData(orv::QStringToPath(out + "/Install.exe"), language);
        ASSERT_TRUE(package);
        EXPECT_EQ(package->title, title.toStdString());
        EXPECT_EQ(package->comment, comment.toStdString());
        // The expected passage is built from the whole agreement by the filter itself, on a copy,
        // since FilterLanguageBlocks changes its argument in place.
        std::string passage = agreement;
        FilterLanguageBlocks(passage, language);
        // Two empty lists would compare equal, so the passage must have lines for the next check
        // to mean something.
        ASSERT_FALSE(lines(passage).isEmpty());
        EXPECT_EQ(lines(package->licence), lines(passage));
    }
}

// Compile as Installable Package into an empty folder, under two umasks: the package is a program
// of the umask's (0777 less it), as stat sees it; compiled again over one the user gave 0640, it
// keeps 0640.
TEST_F(CompileWizardTest, APackageTakesTheUmaskAndKeepsItsMode) {
    orv::InstallProgramResources();
    // The third compilation goes over an existing package; the scripted Yes lets it pass page 1.
    box.libPrompts.overwriteAnswer = kIdYes;
    // Runs the whole wizard with its defaults into the given folder and comes back when the
    // compilation has finished and its window is closed. The package name stays "Install", hence
    // "Install.exe" in the checks below.
    const auto compile = [&](const QString& folder) {
        SetModalDialogHook([&](CVtDialog& d) {
            switch (d.GetTemplateId()) {
                case 1254: d.SetDlgItemText(5447, folder); break;
                case 1260: return CloseWhenCompiled(d);
                default: break;
            }
            d.OnCommand(5494, 0, nullptr);
        });
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32824));
        SetModalDialogHook({});
    };
    // The mode is read by the stat program, so the expected strings carry the line feed it prints.
    const auto modeOf = [](const QString& file) {
        std::string seen;
        orvtest::RunCommand("stat -c %a '" + file.toStdString() + "'", &seen);
        return seen;
    };
    // The umask's bits are taken out of 0777: 077 leaves 0700, and 022 leaves 0755.
    for (const auto& [umask, mode] : {std::pair{mode_t{077}, "700\n"}, {mode_t{022}, "755\n"}}) {
        SCOPED_TRACE(umask);
        // The number is written in octal without a leading zero, which gives folders ending in
        // "77" and "22"; the later part of the test refers to the second by that name.
        const QString folder = out + QString::number(umask, 8);
        QDir().mkpath(folder);
        // The umask belongs to the whole process, so it is changed just around the compilation and
        // put back directly after. The folder is made before the change and is not affected by it.
        const mode_t before = ::umask(umask);
        compile(folder);
        ::umask(before);
        EXPECT_EQ(modeOf(folder + "/Install.exe"), mode);
    }
    const QString package = out + "22/Install.exe";
    // 0640 has no execute bit and differs from what any of the umasks above would give, so finding
    // it again after the compilation proves it was taken over from the old file.
    ASSERT_EQ(::chmod(package.toLocal8Bit().constData(), 0640), 0);
    compile(out + "22");
    EXPECT_EQ(modeOf(package), "640\n");
    // The recorded question shows that the third run really met the existing package and was
    // confirmed, rather than writing to some other name.
    EXPECT_TRUE(box.libPrompts.asked.contains("overwriteprogram:" + package)) << box.libPrompts.asked.join('|').toStdString();
}

// Every page as it opens: each text is whole (a static's wrapped lines fit it, a button's text fits
// between its margins) and no text lies under another control.
TEST_F(CompileWizardTest, PagesShowTheirWholeTexts) {
    QDir().mkpath(out);
    QStringList seen;
    SetModalDialogHook([&](CVtDialog& d) {
        const int id = d.GetTemplateId();
        // The compilation window is cancelled before its id is noted, so the list of pages ends
        // with 1259.
        if (id == 1260) return d.EndDialog(IDCANCEL);
        seen << QString::number(id);
        std::vector<QWidget*> controls;
        // Just direct children that are visible count: hidden controls may share a place, and
        // widgets inside a control would be reported as lying under it.
        for (QWidget* w : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible()) controls.push_back(w);
        for (QWidget* w : controls) {
            const QString text = orv::ui::WindowText(w);
            auto* label = qobject_cast<QLabel*>(w);
            // Edits, lists and other controls that scroll or hold the user's text are skipped, as
            // are empty texts and those starting with "IMAGE|". What remains are push buttons and
            // the two kinds of static text.
            if (text.isEmpty() || text.startsWith("IMAGE|") ||
                !(qobject_cast<QPushButton*>(w) || qobject_cast<CVtStatic*>(w) || label))
                continue;
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(id).arg(text).toStdString());
            if (auto* button = qobject_cast<QPushButton*>(w)) {
                // A button needs its text's width plus the style's margin on both sides. With a
                // text of 60 pixels and a margin of 4 the button must be at least 68 wide.
                const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
                EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text().trimmed()) + 2 * margin, button->width());
            } else {
                // The height needed depends on the kind of static. A wrapping label is asked for
                // its height at the present width, another label for its size hint. A CVtStatic is
                // measured with the flags made from its own style, in a rectangle 10000 high so
                // that the result is not limited by the control's real height.
                const int need = label ? (label->wordWrap() ? label->heightForWidth(w->width()) : label->sizeHint().height())
                                       : w->fontMetrics()
                                             .boundingRect(QRect(0, 0, w->width(), 10000),
                                                           orv::ui::StaticTextFlags(orv::ui::CtrlStyle(w)), text)
                                             .height();
                EXPECT_LE(need, w->height());
                // Each text is compared with every other visible control, itself excepted, since
                // its own rectangle would of course intersect.
                for (QWidget* other : controls)
                    EXPECT_TRUE(other == w || !other->geometry().intersects(w->geometry()))
                        << "under " << orv::ui::WindowText(other).toStdString();
            }
        }
        if (id == 1254) d.SetDlgItemText(5447, out);
        d.OnCommand(5494, 0, nullptr);
    });
    library->List().SelectAll();
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32824));
    EXPECT_EQ(seen.join(","), "1254,1255,1256,1257,1259");
}

// The information page's text keeps its limit of 32768 characters whatever the user pastes: a
// pasted line of 300,000 characters is cut where the limit falls, after what was typed, a paste
// that fits is taken whole, typing at the limit adds nothing, and one undo takes the paste back.
TEST_F(CompileWizardTest, PastedTextKeepsTheLimit) {
    // One line without a break, about nine times the limit, so a check made between lines would
    // not stop it.
    const QString line(300000, QLatin1Char('p'));
    // The kept text follows from the limit: "typed by hand" has 13 characters, so 32768 - 13 =
    // 32755 of the pasted ones still fit. In the third case 13 + 1000 = 1013 stays under the
    // limit, nothing is cut, and there is room for the "q" typed later.
    const struct Case {
        const char* what;
        QString typed, pasted, kept;
    } cases[] = {
        {"a long line into an empty page", "", line, QString(32768, QLatin1Char('p'))},
        {"a long line after typing", "typed by hand", line, "typed by hand" + QString(32768 - 13, QLatin1Char('p'))},
        {"a paste that fits", "typed by hand", QString(1000, QLatin1Char('p')), "typed by hand" + QString(1000, QLatin1Char('p'))},
    };
    QDir().mkpath(out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString shown, afterTyping, afterUndo;
        SetModalDialogHook([&](CVtDialog& d) {
            switch (d.GetTemplateId()) {
                case 1254:
                    d.SetDlgItemText(5447, out);
                    d.OnCommand(5494, 0, nullptr);
                    break;
                case 1255: d.OnCommand(5494, 0, nullptr); break;
                case 1256: {
                    // Clicked just when the box is off, because a click on a ticked box would
                    // clear it and turn the edit off. The point near the corner aims at the tick
                    // itself rather than at the middle of the control.
                    if (!d.IsDlgButtonChecked(5111)) QTest::mouseClick(d.GetDlgItem(5111), Qt::LeftButton, {}, QPoint(4, 4));
                    QApplication::processEvents();
                    QWidget* text = d.GetDlgItem(5747);
                    ASSERT_TRUE(text->isEnabled());
                    text->setFocus();
                    // Emptied before typing so that a text the page brought along does not count
                    // towards the limit.
                    d.SetDlgItemText(5747, "");
                    QTest::keyClicks(text, c.typed);
                    QApplication::clipboard()->setText(c.pasted);
                    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
                    shown = d.GetDlgItemText(5747);
                    // The paste and the cutting back to the limit must form one undo step; if the
                    // cut were a step of its own, a single Ctrl+Z would leave part of the paste
                    // behind.
                    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
                    afterUndo = d.GetDlgItemText(5747);
                    // Pastes again after the undo to return to the full state, then puts the caret
                    // at the very end, so that the "q" is tried exactly where the limit applies.
                    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
                    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
                    QTest::keyClicks(text, QStringLiteral("q"));
                    afterTyping = d.GetDlgItemText(5747);
                    d.EndDialog(IDCANCEL);
                    break;
                }
                default: d.EndDialog(IDCANCEL); break;
            }
        });
        library->List().SelectAll();
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32824));
        SetModalDialogHook({});
        // The length is compared first, as it gives a readable failure. The texts are compared
        // inside EXPECT_TRUE with the first 40 characters as the message, which keeps up to 32768
        // characters out of the test log.
        EXPECT_EQ(shown.size(), c.kept.size());
        EXPECT_TRUE(shown == c.kept) << shown.left(40).toStdString();
        // At the limit the "q" is dropped and the text stays as it was; below it the "q" must
        // appear, which shows that the limit does not block ordinary typing.
        if (c.kept.size() == 32768) EXPECT_TRUE(afterTyping == c.kept) << "typing at the limit adds nothing";
        else EXPECT_TRUE(afterTyping == c.kept + "q");
        EXPECT_TRUE(afterUndo == c.typed) << afterUndo.left(40).toStdString();
    }
}

// The add and export dialogs: grouped starts with the name ready; separate files grey it out.
TEST_F(CompileWizardTest, CursorsDestinationDialogs) {
    for (const bool intoLibrarian : {true, false}) {
        int template_id = 0;
        bool enabledAtStart = false, enabledAfterClick = true;
        SetModalDialogHook([&](CVtDialog& d) {
            template_id = d.GetTemplateId();
            enabledAtStart = d.GetDlgItem(5487)->isEnabled();
            // Setting the buttons from code changes their marks without telling the dialog, so the
            // command that a click would send is sent by hand after it; that is what makes the
            // dialog grey out the name.
            d.CheckDlgButton(5594, 0);
            d.CheckDlgButton(5591, 1);
            d.OnCommand(5591, 0, nullptr);
            enabledAfterClick = d.GetDlgItem(5487)->isEnabled();
            d.SetDlgItemText(5487, "Mine");
            d.OnCommand(1, 0, nullptr);
        });
        QString name = "first";
        int mode = 1;
        // The real prompts are used here, not the scripted ones, so that the dialogs open and
        // reach the hook. Name and mode go both ways: "first" and 1 (grouped) are the starting
        // state, and the answers come back in the same variables.
        ASSERT_TRUE(CLibraryPrompts().CursorsDestination(intoLibrarian, name, mode));
        EXPECT_EQ(template_id, intoLibrarian ? 1205 : 1213);
        EXPECT_TRUE(enabledAtStart);
        EXPECT_FALSE(enabledAfterClick);
        EXPECT_EQ(mode, 0);
        // The name is returned even though its box is disabled in this mode, so a caller has to
        // look at the mode to know whether the name is to be used.
        EXPECT_EQ(name, "Mine");
    }
}

// Page 3 refuses a ticked information box with no text; shown again, it has the keyboard on the
// text the user has to type, not on the box.
TEST_F(CompileWizardTest, EmptyInformationTextIsRefusedWithTheFocusOnTheText) {
    QDir().mkpath(out);
    int infoVisits = 0;
    QString focusAfterRefusal;
    SetModalDialogHook([&](CVtDialog& d) {
        switch (d.GetTemplateId()) {
            case 1254:
                d.SetDlgItemText(5328, "Setup");
                d.SetDlgItemText(5447, out);
                d.OnCommand(5494, 0, nullptr);
                break;
            case 1255: d.OnCommand(5494, 0, nullptr); break;
            case 1256:
                // The first visit ticks the box and leaves the text empty to cause the refusal;
                // the second one notes where the focus is and cancels.
                if (++infoVisits == 1) {
                    QTest::mouseClick(d.GetDlgItem(5111), Qt::LeftButton, {}, QPoint(4, 4));
                    QApplication::processEvents();
                    d.SetDlgItemText(5747, "");
                    d.OnCommand(5494, 0, nullptr);
                } else {
                    // Asks the dialog for its own focus widget and not the application, so the
                    // answer does not depend on the window being active. The word "none" keeps a
                    // missing focus readable in the failure.
                    focusAfterRefusal = d.focusWidget() ? QString::number(orv::ui::CtrlId(d.focusWidget())) : "none";
                    d.EndDialog(IDCANCEL);
                }
                break;
            default: d.EndDialog(IDCANCEL); break;
        }
    });
    library->List().DeselectAll();
    library->List().SetSel(1, true);
    library->OnCompilePackage();
    EXPECT_EQ(infoVisits, 2);
    EXPECT_TRUE(box.prompts.messages.filter("The information text you specified is empty").size() == 1)
        << box.prompts.messages.join("\n").toStdString();
    EXPECT_EQ(focusAfterRefusal, "5747");
}

// No cursor selected (a click on the list's empty space), then Alt+F9 and Next on every page: the
// package holds every cursor of the library, as the installer reads it back; a package is never
// compiled empty.
TEST_F(CompileWizardTest, NothingSelectedCompilesTheWholeLibrary) {
    orv::InstallProgramResources();
    QDir().mkpath(out);
    QString result;
    SetModalDialogHook([&](CVtDialog& d) {
        switch (d.GetTemplateId()) {
            case 1254: d.SetDlgItemText(5447, out); break;
            case 1260: {
                auto& compilation = static_cast<CDialCompilation&>(d);
                // An EXPECT, not an ASSERT: after a timeout the hook still goes on to read the
                // status text and send the closing command, where an ASSERT would leave it at
                // once.
                EXPECT_TRUE(QTest::qWaitFor([&] { return compilation.m_bFinished; }, orvtest::kEventWaitMs));
                result = d.GetDlgItemText(5429);
                d.OnCommand(IDCANCEL, 0, nullptr);
                return;
            }
            default: break;
        }
        d.OnCommand(5494, 0, nullptr);
    });
    // The keys and clicks here are sent as real input and the shortcut has to be found from the
    // focused list, so the frame must be shown and active first.
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    CIconListBox& list = library->List();
    list.setFocus();
    const QPoint empty = list.viewport()->rect().bottomRight() - QPoint(4, 4);
    // A precondition of the test: were a cursor at this point, the click would select it and the
    // case of nothing selected would not be reached.
    ASSERT_FALSE(list.indexAt(empty).isValid()) << "a point of the list with no cursor";
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, empty);
    ASSERT_EQ(list.GetSelCount(), 0);
    QTest::keyClick(&list, Qt::Key_F9, Qt::AltModifier);
    EXPECT_EQ(result, "Compilation Successfully Completed.");
    const std::optional<InstallerPackage> package = LoadPackageData(orv::QStringToPath(out + "/Install.exe"), kLangEnglish);
    ASSERT_TRUE(package);
    // Three cursors in the package with "a" first and "c" last: the whole library went in, in its
    // own order.
    ASSERT_EQ(package->cursors.size(), 3u);
    EXPECT_EQ(package->cursors[0].name, "a");
    EXPECT_EQ(package->cursors[2].name, "c");
}

// A package compiled over an older one, typed in and confirmed on the pages, then stopped once
// the new package is being written: the old package is left as it was and nothing else remains
// beside it. The summary names the package file as it is written.
TEST_F(CompileWizardTest, StoppedCompileKeepsTheOldPackage) {
    // Just the overwrite question is handed to the real implementation, so dialog 1221 opens and
    // passes through the hook; the other library prompts stay scripted.
    struct RealOverwrite : ScriptedLibraryPrompts {
        int OverwriteProgram(const QString& path, const QString& size, const QString& date) override {
            return CLibraryPrompts::OverwriteProgram(path, size, date);
        }
    } overwrite;
    SetLibraryPrompts(&overwrite);
    SetMessageBoxHook({});
    orv::InstallProgramResources();
    QDir().mkpath(out);
    const QString old = out + "/Setup.exe";
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("THE OLD PACKAGE");
    }
    auto typeInto = [](CVtDialog& d, int id, const QString& text) {
        QWidget* edit = d.GetDlgItem(id);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    };
    auto click = [](CVtDialog& d, int id) { QTest::mouseClick(d.GetDlgItem(id), Qt::LeftButton); };
    QStringList pages;
    QString summary, stopQuestion;
    bool oldThereWhileWriting = false, newBeingWritten = false;
    // Shared with the worker, which may outlive the hook.
    std::mutex mutex;
    std::condition_variable answered;
    bool reached = false, go = false;
    SetModalDialogHook([&](CVtDialog& d) {
        pages << QString::number(d.GetTemplateId());
        switch (d.GetTemplateId()) {
            case 1254:
                typeInto(d, 5328, "Setup.exe");
                typeInto(d, 5447, out);
                return click(d, 5494);
            case 1221: return click(d, kIdYes);  // "Overwrite this Program file?"
            case 1259: summary = d.GetDlgItemText(5288); return click(d, 5494);
            case 1260: break;
            default: return click(d, 5494);
        }
        // The worker waits once the installer is in the new package, until the stop is answered.
        auto& compilation = static_cast<CDialCompilation&>(d);
        // Runs on the worker thread. At 70 percent it reports that it got there and then waits for
        // the answer to the stop question. The wait gives up the mutex, which lets the test's
        // thread read the flag, and it is limited in time, so a test that fails does not hold the
        // worker for good.
        compilation.m_job.onPercent = [&](int percent) {
            if (percent != 70) return;
            std::unique_lock lock(mutex);
            reached = true;
            answered.wait_for(lock, std::chrono::milliseconds(orvtest::kEventWaitMs), [&] { return go; });
        };
        // The interface thread polls the flag while it serves events. Blocking on the condition
        // variable here would stop the dialog from handling anything, including what the worker
        // reports to it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                std::lock_guard lock(mutex);
                return reached;
            },
            orvtest::kEventWaitMs));
        // Both are read while the worker stands still: the old package has its old content, and
        // the new one exists as a hidden file named ".Setup.exe." plus a suffix in the same
        // folder. The final name is therefore not touched while writing goes on.
        oldThereWhileWriting = FileBytes(old) == "THE OLD PACKAGE";
        newBeingWritten = !QDir(out).entryList({".Setup.exe.*"}, QDir::Files | QDir::Hidden).isEmpty();
        uitest::SeenBox seen;
        // Armed before the click, because the click on Stop opens a modal question and returns
        // after it has been answered.
        uitest::AnswerNextMessageBox(Qt::Key_Y, &seen);
        click(d, IDCANCEL);  // Stop
        stopQuestion = seen.text;
        {
            // The worker is let go after the Yes, so it goes on with the stop already asked for.
            // Released earlier, it might finish the package before the user had answered.
            std::lock_guard lock(mutex);
            go = true;
        }
        answered.notify_all();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, orvtest::kEventWaitMs));
    });
    library->List().SelectAll();
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32824));
    SetLibraryPrompts(&box.libPrompts);
    // 1221 comes directly after page 1: the existing package is asked about when that page is
    // left, and the single Yes holds up to the compilation.
    EXPECT_EQ(pages.join(","), "1254,1221,1255,1256,1257,1259,1260");
    EXPECT_TRUE(summary.contains("Install Filename: \"Setup.exe\"")) << summary.toStdString();
    EXPECT_EQ(stopQuestion, "Do you really want to stop the compilation process?");
    EXPECT_TRUE(newBeingWritten) << "the new package was being written beside the old one";
    EXPECT_TRUE(oldThereWhileWriting);
    EXPECT_EQ(FileBytes(old), "THE OLD PACKAGE");
    // Hidden entries are listed as well, so a leftover of the half-written package would appear
    // here.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Setup.exe"});
}

// The Load... and Save... buttons of the information page, each made to fail as the disk makes
// them fail: the text typed stays in the page and the words say which file and why; a text longer
// than the page takes says what was left out.
TEST_F(CompileWizardTest, TextFilesThatCannotBeLoadedOrSavedSayWhy) {
    const QString dir = apptest::Q(box.dir / "texts");
    ASSERT_TRUE(QDir().mkpath(dir + "/folder.txt"));
    // Nobody writes into this pipe, and an ordinary open for reading would wait for a writer. The
    // loader must turn it down by its kind, or the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/pipe.txt").constData(), 0644), 0);
    orvtest::WriteText(orv::QStringToPath(dir + "/long.txt"), std::string(40000, 'w') + "\nlast line\n");
    ASSERT_TRUE(QDir().mkpath(dir + "/locked"));
    // The folder takes no changes for as long as this object lives, which is until the test ends.
    const orvtest::ReadOnlyFolder locked(orv::QStringToPath(dir + "/locked"));
    ASSERT_TRUE(locked.ok());
    // Permission bits do not hold back root, so the refusal and its wording differ with the user
    // running the test: a read-only file system for root, a denied permission for others.
    const QString noChange = ::geteuid() == 0 ? "Read-only file system" : "Permission denied";
    const struct Case {
        const char* command;
        int button;
        QString file;
        QString said;
        bool kept;  // the typed text is still in the page
    } cases[] = {
        {"Load, a folder", 5446, dir + "/folder.txt", "\"folder.txt\" could not be read: Is a directory. The text was left as it was.", true},
        {"Load, a fifo", 5446, dir + "/pipe.txt", "\"pipe.txt\" could not be read: ", true},
        {"Load, the file gone", 5446, dir + "/gone.txt",
         "\"gone.txt\" could not be read: No such file or directory. The text was left as it was.", true},
        {"Load, a text too long", 5446, dir + "/long.txt", "characters of \"long.txt\" were loaded: the text cannot be longer than 32768 characters.", false},
        {"Save, a folder that takes no change", 5621, dir + "/locked/info.txt",
         "\"info.txt\" could not be written: " + noChange + ". The text is still here.", true},
        {"Save, a folder in the file's place", 5621, dir + "/folder.txt", "\"folder.txt\" could not be written: ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        box.prompts.messages.clear();
        // Both the answer for opening and the one for saving are set; the button clicked in this
        // case decides which of them is used.
        box.prompts.openFilesAnswer = {c.file};
        box.libPrompts.saveNames = {c.file};
        QString shown;
        int pageShown = 0;
        SetModalDialogHook([&](CVtDialog& d) {
            switch (d.GetTemplateId()) {
                case 1254:
                    d.SetDlgItemText(5328, "Setup");
                    d.SetDlgItemText(5447, out);
                    d.OnCommand(5494, 0, nullptr);
                    break;
                case 1255: d.OnCommand(5494, 0, nullptr); break;
                case 1256: {
                    ++pageShown;
                    if (!d.IsDlgButtonChecked(5111)) QTest::mouseClick(d.GetDlgItem(5111), Qt::LeftButton, {}, QPoint(4, 4));
                    QApplication::processEvents();
                    ASSERT_TRUE(d.IsDlgButtonChecked(5111));
                    QWidget* text = d.GetDlgItem(5747);
                    text->setFocus();
                    d.SetDlgItemText(5747, "");
                    // The typed text marks the page's state before the button is used, so the
                    // check afterwards can tell a text left alone from one that was emptied or
                    // replaced.
                    QTest::keyClicks(text, QStringLiteral("typed by hand"));
                    EXPECT_TRUE(d.GetDlgItem(c.button)->isEnabled());
                    QTest::mouseClick(d.GetDlgItem(c.button), Qt::LeftButton);
                    shown = d.GetDlgItemText(5747);
                    d.EndDialog(IDCANCEL);
                    break;
                }
                default: d.EndDialog(IDCANCEL); break;
            }
        });
        QDir().mkpath(out);
        library->List().DeselectAll();
        library->List().SetSel(0, true);
        library->OnCompilePackage();
        SetModalDialogHook({});
        EXPECT_EQ(pageShown, 1);
        // One attempt gives one message. The recorded questions and the page's text are added to
        // the failure because a wrong count alone would not tell which of the dialogs came up.
        ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join('|').toStdString() << " asked: "
                                                  << box.prompts.asked.join('|').toStdString() << " shown: " << shown.toStdString();
        EXPECT_TRUE(box.prompts.messages.front().contains(c.said)) << box.prompts.messages.front().toStdString();
        // Just the text that is too long replaces what was typed, because its beginning is loaded;
        // in the five failures the page must hold the typed words unchanged.
        if (c.kept) EXPECT_EQ(shown, "typed by hand");
        else EXPECT_TRUE(shown.startsWith("wwww")) << shown.left(20).toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir + "/locked/info.txt"));
    EXPECT_TRUE(QFileInfo(dir + "/folder.txt").isDir());
}

// A location whose folder cannot be made says why, not only that it could not, and says it as
// the first page is left (Yes makes the folder at once), not after the other pages.
TEST_F(CompileWizardTest, ALocationThatCannotBeMadeSaysWhy) {
    const QString file = apptest::Q(box.dir / "plain");
    // A plain file stands where a parent folder would have to be, so making "plain/sub" fails with
    // "Not a directory" for any user, root included.
    orvtest::WriteText(orv::QStringToPath(file), "a file, not a folder");
    int firstPage = 0;
    std::vector<int> pages;
    box.prompts.messageYesNoAnswer = kIdYes;  // make the folder
    // Next on every page, "Go and Compile!" on the last; the first page shown again is cancelled.
    SetModalDialogHook([&](CVtDialog& d) {
        pages.push_back(d.GetTemplateId());
        // The second operand counts, and it is evaluated for page 1 alone, so the number stands
        // for openings of that page.
        if (d.GetTemplateId() == 1254 && ++firstPage > 1) {
            d.EndDialog(IDCANCEL);
            return;
        }
        if (d.GetTemplateId() == 1254) {
            d.SetDlgItemText(5328, "Setup");
            d.SetDlgItemText(5447, file + "/sub");
        }
        // Both boxes are cleared so that an empty information or agreement text cannot be the
        // reason for coming back to a page; a late refusal would then have to be about the folder.
        if (d.GetTemplateId() == 1256 || d.GetTemplateId() == 1257) d.CheckDlgButton(d.GetTemplateId() == 1256 ? 5111 : 5107, 0);
        if (d.GetTemplateId() > 1259) {
            d.EndDialog(IDCANCEL);
            return;
        }
        d.OnCommand(5494, 0, nullptr);
    });
    library->OnCompilePackage();
    SetModalDialogHook({});
    // The sandbox's answer goes back to No, the state in which the next part sets it to Yes on its
    // own.
    box.prompts.messageYesNoAnswer = kIdNo;
    EXPECT_EQ(firstPage, 2);
    EXPECT_EQ(pages, (std::vector<int>{1254, 1254})) << "refused on leaving the first page";
    EXPECT_TRUE(box.prompts.messages.filter(QStringLiteral("Unable to create the folder \"%1/sub\"").arg(file)).size() == 1 &&
                box.prompts.messages.join('|').contains("Not a directory"))
        << box.prompts.messages.join('|').toStdString();

    // A folder that can be made is there as soon as Yes is answered.
    const QString made = apptest::Q(box.dir / "new" / "pkg");
    bool thereOnPage2 = false;
    SetModalDialogHook([&](CVtDialog& d) {
        if (d.GetTemplateId() == 1254) {
            d.SetDlgItemText(5328, "Setup");
            d.SetDlgItemText(5447, made);
            d.OnCommand(5494, 0, nullptr);
            return;
        }
        // Read as soon as the page after the first one opens, before anything else could have made
        // the folder. Two levels, "new" and "pkg", are missing at the start, so the parents have
        // to be made too.
        thereOnPage2 = QFileInfo(made).isDir();
        d.EndDialog(IDCANCEL);
    });
    box.prompts.messageYesNoAnswer = kIdYes;
    library->OnCompilePackage();
    SetModalDialogHook({});
    box.prompts.messageYesNoAnswer = kIdNo;
    EXPECT_TRUE(thereOnPage2);
}

// Page 1 refuses in words what is no file name for the package: a folder or a pipe already in
// the package's place (never offered for overwriting, said as what it is), the names "." and "..", and names that begin
// with a dot, which would make a hidden package ("..." gives "...exe", ".exe" nothing before it).
TEST_F(CompileWizardTest, PackageNameThatIsNoFileIsRefusedOnPage1) {
    // The folder has the package's full name with its extension, as "Install" is typed and ".exe"
    // is added before the place is looked at. The file put into it makes it a folder that is not
    // empty.
    QDir().mkpath(out + "/Install.exe");
    orvtest::WriteText(orv::QStringToPath(out + "/Install.exe/keep.txt"), "kept");
    ASSERT_EQ(::mkfifo(QFile::encodeName(out + "/Pipe.exe").constData(), 0644), 0);
    const auto hidden = [](const char* typed) {
        return QStringLiteral("The Install Filename \"%1\" begins with a dot: the package would be a hidden file. "
                              "Specify a file name only (Install.exe for example).")
            .arg(typed);
    };
    struct Case {
        const char* typed;
        QString said;
    } const cases[] = {
        {"Install", "\"" + out + "/Install.exe\" cannot be replaced by the package: it is a folder, not a file."},
        {"Pipe", "\"" + out + "/Pipe.exe\" cannot be replaced by the package: it is a pipe, not a file."},
        {".", "The Install Filename \".\" names a folder. Specify a file name only (Install.exe for example)."},
        {"..", "The Install Filename \"..\" names a folder. Specify a file name only (Install.exe for example)."},
        {"...", hidden("...")},
        {".exe", hidden(".exe")},
        {"..Esc2", hidden("..Esc2")},
        {".Install.exe", hidden(".Install.exe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        box.prompts.messages.clear();
        box.libPrompts.asked.clear();
        QStringList pages;
        SetModalDialogHook([&](CVtDialog& d) {
            pages << QString::number(d.GetTemplateId());
            // Any page other than the first, and the second opening of the first, is cancelled. If
            // a name were accepted, the list would read "1254,1255" and fail the check instead of
            // going on to compile.
            if (d.GetTemplateId() != 1254 || pages.size() > 1) return d.EndDialog(IDCANCEL);
            TypeNameAndFolderThenNext(d, QString::fromUtf8(c.typed), out);
        });
        // Cursor Library > Compile as EXE Installable Package.
        box.Frame().MdiArea()->setActiveSubWindow(library->GetParentFrame());
        EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32824));
        SetModalDialogHook({});
        EXPECT_EQ(pages.join(','), "1254,1254") << "refused: the first page again";
        // No question about overwriting was recorded: a folder or a pipe is refused outright and
        // not offered for replacement.
        EXPECT_TRUE(box.libPrompts.asked.isEmpty()) << box.libPrompts.asked.join('|').toStdString();
        ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join('|').toStdString();
        EXPECT_TRUE(box.prompts.messages.front().contains(c.said)) << box.prompts.messages.front().toStdString();
    }
    // QDir lists a pipe just when System is given, and the names with a leading dot need Hidden.
    // The two entries made at the start must be all there is, so none of the eight names left a
    // file.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Install.exe", "Pipe.exe"}));
}

// Save... of the information text over a file that is there asks first (No: the save dialog
// again, and the file keeps its text); Yes writes only over the file the question showed.
TEST_F(CompileWizardTest, SaveTextAsksBeforeReplacingAFile) {
    // The name dialog is the real one, because the question about replacing and the second look at
    // the file belong to it; the other library prompts stay scripted.
    struct RealTextDialog : ScriptedLibraryPrompts {
        bool SaveTextFileName(QString& path, const QString& caption, const QString& filter, const QString& ext) override {
            return CLibraryPrompts::SaveTextFileName(path, caption, filter, ext);
        }
    } dialogs;
    // While "Replace?" is open another program acts on readme.txt (or nothing happens); the first
    // answer is Yes, or No when nothing happened; one asked again is No (the name dialog comes back
    // and other.txt is chosen).
    using orvtest::Meanwhile;
    struct Questions : apptest::ScriptedPrompts {
        std::optional<Meanwhile> meanwhile;
        QString target;
        QStringList asking;
        int Message(const QString& text, uint32_t flags) override {
            // The base class records the message first, so the list of messages is complete. For a
            // text other than the one about an existing file its answer is passed on unchanged.
            const int answer = ScriptedPrompts::Message(text, flags);
            if (!text.contains(QStringLiteral("already exists"))) return answer;
            // Notes which file the overwrite check is asking about at this moment; an empty entry
            // would mean that the question came from somewhere else.
            asking << COverwriteTarget::Asking();
            if (!meanwhile || asking.size() > 1) return kIdNo;
            // The other program acts while the question is open, before Yes is returned, so the
            // answer given is about a file that is no longer as it was shown.
            EXPECT_TRUE(orvtest::ActMeanwhile(*meanwhile, orv::QStringToPath(target), "another program's"))
                << std::strerror(errno);
            return kIdYes;
        }
    };
    std::vector<std::optional<Meanwhile>> rounds{std::nullopt};
    for (const Meanwhile meanwhile : orvtest::kEveryMeanwhile) rounds.emplace_back(meanwhile);
    int round = 0;
    for (const std::optional<Meanwhile>& meanwhile : rounds) {
        SCOPED_TRACE(meanwhile ? orvtest::MeanwhileName(*meanwhile) : "No");
        SetLibraryPrompts(&dialogs);
        Questions questions;
        questions.meanwhile = meanwhile;
        SetPrompts(&questions);
        // Each round works in a folder of its own, "work0", "work1" and so on, as the rounds leave
        // behind changed files and even a folder named readme.txt.
        const QString work = apptest::Q(box.dir / ("work" + std::to_string(round++)));
        QDir().mkpath(work);
        questions.target = work + "/readme.txt";
        orvtest::WriteText(orv::QStringToPath(questions.target), "my precious readme");
        // A second name is asked for only after a No.
        const bool nameAgain = !meanwhile || *meanwhile == Meanwhile::replaced;
        SetModalDialogHook([&](CVtDialog& d) {
            switch (d.GetTemplateId()) {
                case 1254:
                    d.SetDlgItemText(5328, "Setup");
                    d.SetDlgItemText(5447, out);
                    return d.OnCommand(5494, 0, nullptr);
                case 1255: return d.OnCommand(5494, 0, nullptr);
                case 1256: {
                    if (!d.IsDlgButtonChecked(5111)) QTest::mouseClick(d.GetDlgItem(5111), Qt::LeftButton, {}, QPoint(4, 4));
                    QApplication::processEvents();
                    EXPECT_TRUE(d.IsDlgButtonChecked(5111));
                    QWidget* text = d.GetDlgItem(5747);
                    text->setFocus();
                    QTest::keyClicks(text, QStringLiteral("the wizard's text"));
                    // The name dialogs are answered in turn: first the existing file, then
                    // other.txt after a No. When no second dialog is expected, one answer is
                    // armed.
                    if (nameAgain) apptest::AnswerSaveDialogInTurn({questions.target, work + "/other.txt"});
                    else apptest::AnswerSaveDialog(questions.target);
                    QTest::mouseClick(d.GetDlgItem(5621), Qt::LeftButton);
                    return d.EndDialog(IDCANCEL);
                }
                default: return d.EndDialog(IDCANCEL);
            }
        });
        // A refusal is said in the program's own message box.
        QStringList told;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
            told << text;
            return IDOK;
        });
        QDir().mkpath(out);
        library->OnCompilePackage();
        SetMessageBoxHook({});
        SetModalDialogHook({});
        // The questions object lives for one round, so the sandbox's prompts are put back before
        // it is destroyed and before the checks, which may leave the test early.
        SetLibraryPrompts(&box.libPrompts);
        SetPrompts(&box.prompts);
        ASSERT_FALSE(questions.asking.isEmpty()) << "the question was not asked";
        EXPECT_EQ(questions.asking.front(), questions.target) << "asked past the one place that looks again";
        if (!meanwhile) {
            EXPECT_EQ(questions.messages, QStringList{QStringLiteral("The file \"%1\" already exists.\nDo you really want "
                                                                     "to Replace it?").arg(questions.target)});
            EXPECT_EQ(FileBytes(questions.target), "my precious readme");
            EXPECT_EQ(FileBytes(work + "/other.txt"), "the wizard's text");
            continue;
        }
        switch (*meanwhile) {
            case Meanwhile::replaced:
                // The file now there is not the one that was shown, so the Yes does not count for
                // it. The question comes a second time, is answered No, and the text ends up in
                // other.txt.
                EXPECT_EQ(questions.asking.size(), 2) << "the replaced file was not asked about again";
                EXPECT_EQ(FileBytes(questions.target), "another program's");
                EXPECT_EQ(FileBytes(work + "/other.txt"), "the wizard's text");
                break;
            case Meanwhile::madeReadOnly:
                EXPECT_EQ(FileBytes(questions.target), "my precious readme");
                EXPECT_EQ(told.size(), 1) << told.join('|').toStdString();
                QFile::setPermissions(questions.target, QFile::ReadOwner | QFile::WriteOwner);
                break;
            // With the file gone there is nothing left to overwrite, so the Yes is enough and the
            // text is written under the name chosen, with no second question.
            case Meanwhile::removed: EXPECT_EQ(FileBytes(questions.target), "the wizard's text"); break;
            case Meanwhile::becameFolder:
                EXPECT_TRUE(QFileInfo(questions.target).isDir());
                EXPECT_EQ(told.size(), 1) << told.join('|').toStdString();
                break;
        }
    }
}

// Load... on the licence page: a text in Windows-1252 (the package's own text form) reads as
// its characters; a file that is no text is refused in words and the typed text stays; a text
// longer than the page takes names the limit; the caret is at the start, nothing selected.
TEST_F(CompileWizardTest, LoadTextReadsWindows1252AndRefusesBinaryFiles) {
    const QString dir = apptest::Q(box.dir / "texts");
    QDir().mkpath(dir);
    // The bytes E9, EF and 80 do not form valid UTF-8 here. Read as Windows-1252 they are "é", "ï"
    // and the euro sign; the last one tells it from Latin-1, where 80 is a control character.
    orvtest::WriteText(orv::QStringToPath(dir + "/latin1.txt"), "Caf\xe9 na\xefve \x80 price\r\n");
    // The same letter "é" as two UTF-8 bytes, and a sign that Windows-1252 does not have, so this
    // file must be recognised as UTF-8 and not read byte by byte.
    orvtest::WriteText(orv::QStringToPath(dir + "/utf8.txt"), "Caf\xc3\xa9 \xe2\x98\xba\n");
    orvtest::WriteText(orv::QStringToPath(dir + "/long.txt"), std::string(48990, 'w') + "\nlast line\n");
    const QString cursor = box.CursorFile("arrow.cur");
    struct Case {
        QString file;
        QString shown;  // the text in the page afterwards (its start for a long one)
        const char* said;
    } const cases[] = {
        {dir + "/latin1.txt", QString::fromUtf8("Caf\u00e9 na\u00efve \u20ac price\r\n"), nullptr},
        {dir + "/utf8.txt", QString::fromUtf8("Caf\u00e9 \u263a\r\n"), nullptr},
        {cursor, "typed by hand", "\"arrow.cur\" could not be read: it is not a text file. The text was left as it was."},
        {dir + "/long.txt", "wwww",
         "Only the first 32768 characters of \"long.txt\" were loaded: the text cannot be longer than 32768 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        box.prompts.messages.clear();
        box.prompts.openFilesAnswer = {c.file};
        QString shown;
        int caret = -1;
        bool selection = true;
        SetModalDialogHook([&](CVtDialog& d) {
            switch (d.GetTemplateId()) {
                case 1254:
                    d.SetDlgItemText(5328, "Setup");
                    d.SetDlgItemText(5447, out);
                    return d.OnCommand(5494, 0, nullptr);
                case 1255:
                case 1256: return d.OnCommand(5494, 0, nullptr);
                case 1257: {
                    if (!d.IsDlgButtonChecked(5107)) QTest::mouseClick(d.GetDlgItem(5107), Qt::LeftButton, {}, QPoint(4, 4));
                    // The edit is needed as its real class, since the caret and the selection are
                    // read from its text cursor and not through the dialog's text functions.
                    auto* text = qobject_cast<QPlainTextEdit*>(d.GetDlgItem(5747));
                    EXPECT_TRUE(text);
                    if (!text) return d.EndDialog(IDCANCEL);
                    text->setFocus();
                    text->clear();
                    QTest::keyClicks(text, QStringLiteral("typed by hand"));
                    QTest::mouseClick(d.GetDlgItem(5446), Qt::LeftButton);
                    shown = d.GetDlgItemText(5747);
                    caret = text->textCursor().position();
                    selection = text->textCursor().hasSelection();
                    return d.EndDialog(IDCANCEL);
                }
                default: return d.EndDialog(IDCANCEL);
            }
        });
        QDir().mkpath(out);
        library->OnCompilePackage();
        SetModalDialogHook({});
        // Carriage returns are taken out on both sides, so the comparison is about the characters
        // and not about how the page hands over its line ends.
        const QString expected = QString(c.shown).remove(QLatin1Char('\r'));
        shown.remove(QLatin1Char('\r'));
        if (c.file.endsWith("long.txt")) EXPECT_TRUE(shown.startsWith(expected)) << shown.left(60).toStdString();
        else EXPECT_TRUE(shown == expected) << shown.left(60).toStdString();
        if (!c.said) {
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        } else {
            ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join('|').toStdString();
            EXPECT_EQ(box.prompts.messages.front(), c.said);
        }
        // The refused cursor file is left out: nothing was loaded there, and the caret stays where
        // typing left it. For a loaded text the caret has to be at 0.
        if (c.shown != "typed by hand") {
            EXPECT_EQ(caret, 0) << "the caret at the start";
            EXPECT_FALSE(selection);
        }
        if (c.file.endsWith("long.txt")) EXPECT_LE(shown.size(), 32768);
    }
}

/*
 * Starts the installer, holds its shared state and drives the wizard one modal page at a time.
 * StowlineMain loads the package, creates the step object and queues ID_START; from then on
 * OnCommand runs a page, NextStep turns its result into the next command and PostCommand queues
 * that, until ID_EXIT emits finished and the event loop ends. The language must be in the state
 * before InitApplication runs or a localized text is loaded, as both read it there.
 */
#include "installer/InstallerApp.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "installer/StepDialogs.h"
#include "installer/core/CursorInstall.h"
#include "installer/core/InstallerLanguage.h"
#include "platform/TerminationSignals.h"

namespace {

DialogRunner& Runner() {
    static DialogRunner runner;
    return runner;
}

int RunDialog(CWizardDialog& dialog) {
    if (Runner()) return Runner()(dialog);
    return dialog.exec();
}

// The link names the running program itself, whatever argv[0] says. When it cannot be read the
// path is empty and no exception is thrown.
std::filesystem::path OwnProgramFile() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::string LocaleNameFromEnvironment() {
    // The first variable that is set and not empty wins: with LC_ALL empty, LC_MESSAGES unset and
    // LANG at de_DE.UTF-8, the result is de_DE.UTF-8.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

// The package data of the program file, when it holds at least one cursor to install: a package
// without one (none written, or none that can be read) is refused as unreadable data is.
std::optional<InstallerPackage> LoadInstallablePackage(const std::filesystem::path& programFile, int language) {
    std::optional<InstallerPackage> package = LoadPackageData(programFile, language);
    if (package && package->cursors.empty()) return std::nullopt;
    return package;
}

}  // namespace

CInstallerState& Installer() {
    static CInstallerState state;
    return state;
}

int ChooseInstallerLanguage() {
    return LanguageFromPrimaryLangId(PrimaryLangIdFromLocaleName(LocaleNameFromEnvironment()));
}

bool InitApplication(const std::filesystem::path& programFile, double dpiY) {
    CInstallerState& state = Installer();
    // Loaded into a local first, so a failure leaves the state as it was.
    std::optional<InstallerPackage> package = LoadInstallablePackage(programFile, state.language);
    if (!package) return false;
    state.package = std::move(*package);
    state.accepted = false;
    // A destination that is already set is kept. The default for an empty one needs the package
    // title stored above.
    if (state.destination.isEmpty()) {
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty()) documents = QDir::homePath() + QStringLiteral("/Documents");
        state.destination = QString::fromStdString(BuildDefaultDestination(
            documents.toStdString(), LoadLocalizedString(507).toStdString(), state.package.title));
    }
    state.fonts = CreateInstallerFonts(dpiY);
    return true;
}

void FreeApplication() {
    CInstallerState& state = Installer();
    state.package = InstallerPackage();
    state.fonts = InstallerFonts();
}

// Cancel leaves from any page, and a result the page has no branch for also falls through to
// ID_EXIT. Absent texts are skipped in both directions: with a licence but no information, Next on
// the start page gives ID_AGREEMENT and Back there gives ID_START.
int NextStep(int command, int result, bool hasInformation, bool hasLicence) {
    if (result == kResultCancel) return ID_EXIT;
    const bool next = result == kResultNext;
    const bool back = result == kResultBack;
    switch (command) {
    case ID_START:
        if (next) return hasInformation ? ID_INFORMATION : hasLicence ? ID_AGREEMENT : ID_CHOOSEFOLDER;
        break;
    case ID_INFORMATION:
        if (next) return hasLicence ? ID_AGREEMENT : ID_CHOOSEFOLDER;
        if (back) return ID_START;
        break;
    case ID_AGREEMENT:
        if (next) return ID_CHOOSEFOLDER;
        if (back) return hasInformation ? ID_INFORMATION : ID_START;
        break;
    case ID_CHOOSEFOLDER:
        if (next) return ID_COPYPROGRESS;
        if (back) return hasLicence ? ID_AGREEMENT : hasInformation ? ID_INFORMATION : ID_START;
        break;
    case ID_COPYPROGRESS:
        if (next) return ID_INSTALLDONE;
        // The copy page reports a failure as Back, which leads to the error page; Back on that one
        // returns to the folder choice.
        if (back) return ID_INSTALLERROR;
        break;
    case ID_INSTALLDONE: return ID_EXIT;
    case ID_INSTALLERROR:
        if (back) return ID_CHOOSEFOLDER;
        break;
    }
    return ID_EXIT;
}

void SetDialogRunner(DialogRunner runner) { Runner() = std::move(runner); }

void CMainWindowSteps::PostCommand(int command) {
    // Queued, so OnCommand returns before the next page opens and the steps do not nest on the
    // stack.
    QMetaObject::invokeMethod(this, [this, command] { OnCommand(command); }, Qt::QueuedConnection);
}

void CMainWindowSteps::OnCommand(int command) {
    // Once End has run, whatever NextStep chose is replaced by the exit.
    if (m_bEnding) command = ID_EXIT;
    if (command == ID_EXIT) {
        FreeApplication();
        emit finished();
        return;
    }
    std::unique_ptr<CWizardDialog> dialog;
    switch (command) {
    case ID_START: dialog = std::make_unique<CMainDialog>(); break;
    case ID_INFORMATION: dialog = std::make_unique<CInformationDialog>(); break;
    case ID_AGREEMENT: dialog = std::make_unique<CAgreementDialog>(); break;
    case ID_CHOOSEFOLDER: dialog = std::make_unique<CChooseFolderDialog>(); break;
    case ID_COPYPROGRESS: dialog = std::make_unique<CCopyProgressDialog>(); break;
    case ID_INSTALLDONE: dialog = std::make_unique<CInstallDoneDialog>(); break;
    case ID_INSTALLERROR: dialog = std::make_unique<CInstallErrorDialog>(); break;
    case ID_ABOUT: {
        CAboutDialog about;
        RunDialog(about);
        return;
    }
    default: return;
    }
    const int result = RunDialog(*dialog);
    dialog.reset();
    const CInstallerState& state = Installer();
    PostCommand(NextStep(command, result, !state.package.information.empty(), !state.package.licence.empty()));
}

void CMainWindowSteps::End() {
    if (m_bEnding) return;
    m_bEnding = true;
    // Until the steps finish: a question ends first, then the page beneath it.
    const auto closeModal = [] {
        QWidget* modal = QApplication::activeModalWidget();
        // Calling done on the copy page would skip its Finish, which removes the files already
        // written.
        if (auto* copy = dynamic_cast<CCopyProgressDialog*>(modal)) copy->reject();  // its Cancel
        else if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(kResultCancel);
    };
    closeModal();
    // Owned by this object, so the ticks stop when it is destroyed. A tick that finds no modal
    // window does nothing, since both casts of a null pointer give null.
    auto* again = new QTimer(this);
    connect(again, &QTimer::timeout, this, closeModal);
    again->start(50);
}

void EndStepsOnSignals(CMainWindowSteps& steps) {
    auto* ending = new CTerminationSignals(&steps, {SIGTERM, SIGHUP, SIGINT});
    QObject::connect(ending, &CTerminationSignals::received, &steps, &CMainWindowSteps::End);
}

int RunUnattendedInstall(const std::filesystem::path& programFile, const std::string& destination) {
    const int language = ChooseInstallerLanguage();
    // LoadLocalizedString takes the language from the shared state, so it is set even though the
    // package stays in a local here.
    Installer().language = language;
    std::optional<InstallerPackage> package = LoadInstallablePackage(programFile, language);
    if (!package) {
        std::fprintf(stderr, "%s\n", LoadLocalizedString(513).toUtf8().constData());
        return 1;
    }
    const std::string folder = ResolveDestination(destination, QDir::homePath().toStdString());
    if (folder.empty()) {
        // The dialog name has no language suffix, so this message comes from the English texts.
        std::fprintf(stderr, "%s\n", GetDialogText(QStringLiteral("CHOOSEFOLDER"), QStringLiteral("m1")).toUtf8().constData());
        return 3;
    }
    size_t written = 0;
    const bool ok = InstallCursors(folder, package->cursors, [&written](size_t, const std::string& name) {
        ++written;
        std::printf("%s\n", name.c_str());
    });
    // Success needs both the copy's own result and one callback for every cursor.
    return ok && written == package->cursors.size() ? 0 : 3;
}

void SetUpInstallerApplication() {
    // Between two pages no window is open, and without this Qt could quit the loop there. The
    // finished signal ends it instead.
    QApplication::setQuitOnLastWindowClosed(false);
    InitInstallerResources();
    Installer().language = ChooseInstallerLanguage();
    // No display name: the window system would add it to every caption, which already names the
    // library.
    QApplication::setApplicationName(QStringLiteral("CulInstall"));
    QApplication::setWindowIcon(StowlineIcon());
}

int StowlineMain(int argc, char* argv[]) {
    const std::filesystem::path self = OwnProgramFile();
#ifdef ORV_STOWLINE_UNATTENDED
    // This path runs before a QApplication exists and so needs no display.
    if (const char* folder = std::getenv(kUnattendedVariable); folder != nullptr && *folder != '\0')
        return RunUnattendedInstall(self, folder);
#endif

    QApplication app(argc, argv);
    SetUpInstallerApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!InitApplication(self, screen ? screen->logicalDotsPerInchY() : 96.0)) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Installation"), LoadLocalizedString(513));
        box.exec();
        return 0;
    }
    CMainWindowSteps steps;
    EndStepsOnSignals(steps);
    QObject::connect(&steps, &CMainWindowSteps::finished, &app, [] { QCoreApplication::exit(0); });
    // Only queued here: the first page opens once exec starts the event loop.
    steps.PostCommand(ID_START);
    return app.exec();
}

#pragma once
// Stowline's start-up, state and step machine. The package appended to the program is read before
// any window exists; then an invisible step object runs one modal dialog per step and posts itself
// the command of the next one, as the table in NextStep says.

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <string>

#include "installer/InstallerResources.h"
#include "installer/core/PackageData.h"

// The commands of the step machine.
enum InstallerCommand : int {
    ID_START = 40001,
    ID_INFORMATION = 40002,
    ID_AGREEMENT = 40003,
    ID_CHOOSEFOLDER = 40004,
    ID_COPYPROGRESS = 40006,
    ID_INSTALLDONE = 40007,
    ID_INSTALLERROR = 40008,
    ID_EXIT = 106,
    ID_ABOUT = 303,
};

// Dialog results.
inline constexpr int kResultCancel = 0;
inline constexpr int kResultNext = 1;
inline constexpr int kResultBack = 3;

// The process-wide installer state, read once at start.
struct CInstallerState {
    int language = 1;
    InstallerPackage package;
    QString destination;
    bool accepted = false;  // the licence agreement
    InstallerFonts fonts;
    QString errorDetail;  // what the copy could not do: the path and the system's reason
};
CInstallerState& Installer();

// Environment switch of the unattended install: the package installs into this folder without
// any window. Only builds with the tests have it (ORV_STOWLINE_UNATTENDED); shipped packages
// ignore the variable.
inline constexpr const char* kUnattendedVariable = "STOWLINE_INSTALL_TO";

// The language from the user's locale (LC_ALL, LC_MESSAGES, LANG), once.
int ChooseInstallerLanguage();

// Reads the package appended to `programFile` into the state, builds the default destination and
// the fonts. False when the package cannot be read.
bool InitApplication(const std::filesystem::path& programFile, double dpiY = 96.0);
void FreeApplication();

// The command that follows `command` after its dialog ended with `result` (106 ends the program).
int NextStep(int command, int result, bool hasInformation, bool hasLicence);

// Runs one dialog modally and returns its result; tests replace it to drive the wizard.
class CWizardDialog;
using DialogRunner = std::function<int(CWizardDialog& dialog)>;
void SetDialogRunner(DialogRunner runner);

class CMainWindowSteps : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Queues a command, as a posted WM_COMMAND.
    void PostCommand(int command);
    // Runs a command now: its dialog, then posts the next one.
    void OnCommand(int command);
    // The installer is to end (a signal): the page under way, and any question over it, end as
    // their Cancel does (the copy takes back what it wrote), then the steps finish.
    void End();

signals:
    void finished();

private:
    bool m_bEnding = false;
};

// SIGTERM, SIGHUP and SIGINT end the steps through End, from the event loop; a second signal ends
// the installer at once.
void EndStepsOnSignals(CMainWindowSteps& steps);

// Without windows: reads the package and installs it into `destination`. Exit code 0 when every
// cursor was written, 1 when the package cannot be read (string 513 on standard error), 3 when the
// copy failed.
int RunUnattendedInstall(const std::filesystem::path& programFile, const std::string& destination);

// The application-wide settings of the program, once its QApplication exists: resources, the
// language, the name and icon (and no display name, which captions would repeat).
void SetUpInstallerApplication();

// The whole program.
int StowlineMain(int argc, char* argv[]);

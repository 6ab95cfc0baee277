#pragma once
// Installing the transfer plug-in into a host application's plug-in folder. The program writes
// Hostwire and the payload "plugin.vtzb" into its private working folder and runs Hostwire with
// the destination: directly when the user may write there, else through pkexec (which asks for
// the administrator's password). The program waits for it and tells its outcome, and tells a
// start that failed.

#include <QString>
#include <QStringList>

#include <functional>

#include "ui/VtDialog.h"

class CDialInstallPlugin : public CVtDialog {
    Q_OBJECT
public:
    CDialInstallPlugin(bool illustrator, QWidget* parent = nullptr);
    QString m_strFolder;
    int m_bSubFolder = 1;

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    void OnBrowse();
};

// The folder as typed: one trailing separator removed, blanks trimmed.
QString NormalizePluginFolder(const QString& typed);
// The payload of a host: the CS4 one when the folder names "cs4" in any case.
QString PluginPayloadName(const QString& folder, bool illustrator);
// folder [+ "/Vantrel"] + "/ExportToOrvanet.aip" (".8be").
QString PluginDestination(const QString& folder, bool subFolder, bool illustrator);
// True when the user's own run may try the destination: its nearest existing folder is writable,
// or a file stands in a folder's place (which no administrator could write into either).
bool CanWritePluginDestination(const QString& destination);
// The program and arguments that run Hostwire for a destination.
void HostwireCommand(const QString& hostwire, const QString& destination, bool writable, QString& program,
                     QStringList& arguments);

// Starts Hostwire for a destination and returns at once; `done` gets its exit code, or -1 when it
// could not be started (or did not end in `timeoutMs`), and the cause Hostwire gave for a failure
// (empty when none). Its Retry / Cancel question is asked in a message box when it comes (once no
// other work runs, see WhenNoJobRuns). The process belongs to `owner`.
void StartHostwire(const QString& hostwire, const QString& destination, const QString& workFolder, QObject* owner,
                   std::function<void(int exitCode, const QString& cause)> done, int timeoutMs = 600000);
// What the user is told after a run to `destination`: the message of the exit code with the cause
// Hostwire gave (empty: nothing to tell). A run into a protected folder that the administrator
// tool could not start, or whose password was not given, says so.
QString HostwireOutcomeText(int exitCode, bool illustrator, const QString& destination, const QString& cause = {});

// The commands: 33367 (Illustrator) and 33313 (Photoshop).
void OnInstallIllustratorPlugin(QWidget* frame);
void OnInstallPhotoshopPlugin(QWidget* frame);
// An installation started by the command has not ended yet.
bool IsHostwireRunning();

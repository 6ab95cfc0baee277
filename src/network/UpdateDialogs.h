#pragma once
// Help > Check for Updates: the progress dialog over the update worker, the failure dialog and
// the command. The worker reports through queued calls; the dialog only sets the stop flag.

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

#include "network/UpdateCheck.h"
#include "ui/VtDialog.h"

class CDialCheckForUpdates : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialCheckForUpdates(UpdateCheckJob job, QWidget* parent = nullptr);
    ~CDialCheckForUpdates() override;

    QString m_strLocalFile;
    int m_nStatus = kUpdateDownloaded;
    QString m_strErrorText;
    QString m_strNewVersion;
    bool m_bFinished = false;
    bool IsAborting() const { return m_bAbort.load(); }

    // What the worker's reports do on the interface thread.
    void SetStatusText(const QString& text);
    void SetStatusTextId(uint32_t id);
    void SetPercentCaption(int percent);
    void SetProgressTotal(int64_t bytes);
    void SetProgressPos(int64_t bytes);
    void SetTimeLeftText(int64_t seconds, int64_t done, int64_t total);
    void ShowDownloading(const QString& versionShown);
    void OnUpdateFinished(const UpdateCheckResult& result);

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    void StopWorker();

    UpdateCheckJob m_job;
    std::atomic<bool> m_bAbort{false};
    std::unique_ptr<QThread> m_pThread;
    std::unique_ptr<IUpdateCheckSink> m_pSink;
};

class CDialUpdateFailed : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialUpdateFailed(QWidget* parent = nullptr);
    QString m_strMessage;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The text a failed check shows: the worker's own text, else the message's.
QString UpdateFailureText(int status, const QString& errorText);

// The job of the program: the maker's server, string 990 and 991, the interface language, the
// private temporary folder and the stored proxy credentials.
UpdateCheckJob DefaultUpdateCheckJob();

// Apply Update: the downloaded program moves to `downloadFolder` (a free name there) and the
// maker's download page opens; the program is never started from here. The new path, empty when
// the move failed.
QString HandOverDownloadedUpdate(const QString& file, const QString& downloadFolder);
QString UpdateDownloadPage();

// The command (33033). `openPage` opens the maker's download page after Apply Update (the shell
// hands in its own way of opening addresses).
void RunUpdateCheck(QWidget* parent, const std::function<void(const QString& address)>& openPage);

#pragma once
// File > Download: CDialDownloadFile asks for the address; CDialDownloadProgress fetches it into
// a file through the program's one HTTP download (on the interface thread, the window kept
// responsive), or an ftp address through the FTP client on a worker, while it shows the stages,
// the percentage, the rate and the time left. A failed or
// stopped download leaves no file. CDialHttpLogin asks for a server's user name and password.

#include <QElapsedTimer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <string>

#include "browse/DownloadTexts.h"
#include "network/HttpDownload.h"
#include "ui/VtDialog.h"

class CDialDownloadFile : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialDownloadFile(QWidget* parent = nullptr);
    QString m_strAddress;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CDialHttpLogin : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialHttpLogin(QWidget* parent = nullptr);
    QString m_strServer, m_strUserName, m_strPassword;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CDialDownloadProgress : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialDownloadProgress(QWidget* parent = nullptr);

    QString m_strAddress;      // in
    QString m_strTargetFile;   // in
    QString m_strError;        // the message shown for a failure
    QString m_strServer, m_strDisplayName;
    bool IsFinished() const { return m_bFinished; }
    bool IsAborted() const { return m_bAbort.load(); }
    void OnCommand(int id, int code, QWidget* control) override;

    // Shows a transfer that someone else runs into m_strTargetFile (the web browser's link
    // downloads): the window neither makes the file nor fetches it. Cancel calls `stop` and waits
    // for EndTransfer; the owner feeds the bytes and says how it ended.
    void FollowTransfer(std::function<void()> stop);
    void ShowTransfer(int64_t received, int64_t total) { OnProgress(received, total); }
    // The end of a followed transfer: `error` (empty when none) is said before the window closes.
    void EndTransfer(const QString& error);

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RunDownload();
    void RunFtpDownload();
    void ShowSource(const QUrl& url);
    void OnStage(int stage, const QString& info);
    void OnProgress(int64_t received, int64_t total);
    void Finish(bool failed);

    std::function<void()> m_fnStop;
    std::atomic<bool> m_bAbort{false};
    bool m_bFinished = false;
    bool m_bStarted = false;
    bool m_bRangeSet = false;
    bool m_bTimedFromFirstSecond = false;
    bool m_bFtp = false;
    bool m_bMadeTarget = false;  // the target's empty file is this window's
    DownloadProgressTexts m_texts;
    int64_t m_nReceived = 0;
    QElapsedTimer m_clock;
    // The caption before the progress took it.
    QString m_strTitle;
};

// The file `path` that could not be created, with the system's error `code`: its number as the
// message has it, the file and the cause.
QString DownloadCannotCreateText(const QString& path, int code);

// The two dialogs as File > Download runs them: the address (empty when cancelled), and the
// download into `file` (true when the whole file arrived).
QString AskDownloadAddress(QWidget* parent);
bool RunDownloadProgress(const QString& url, const QString& file, QWidget* parent);
// Puts the two dialogs behind the shell's File > Download and its downloads of addresses.
void RegisterDownloadDialogs();

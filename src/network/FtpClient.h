#pragma once
// A small FTP client: log-on through any of nine kinds of firewall or proxy, one file at a time
// in image mode over a passive or active data connection, progress through a counter. It blocks
// the calling thread, so callers run it on a worker; every wait has a time-out and the passive
// data connection goes to the control connection's peer, never to the address PASV names.
// FTP sends user names and passwords in clear.

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

#include "util/FtpProtocol.h"

class QTcpSocket;

// The step that was running (m_nStep).
enum FtpStep : int {
    kFtpStepLogon = 0,
    kFtpStepRefused = 1,
    kFtpStepSocket = 2,
    kFtpStepConnect = 3,
    kFtpStepLocalFile = 4,
    kFtpStepTransfer = 5,
    kFtpStepCommand = 6,
};

class CFtpClient {
public:
    CFtpClient();
    ~CFtpClient();

    bool LogOnToServer(const FtpLogon& logon);
    // "QUIT" (no reply read), then the control connection closed.
    void LogOffServer();
    // One file; a download replaces the local file only when the server confirmed the transfer.
    // `counter` (may be null) gets base + done * range / total during a download.
    bool TransferFile(const QString& remoteName, const QString& localPath, bool passive, bool download,
                      int64_t progressBase = 0, int64_t progressRange = 0, std::atomic<int64_t>* counter = nullptr);

    QString m_strReply;      // the last reply line
    int m_nReplyCode = 0;    // its first digit
    int m_nTimeoutMs = 30000;
    // Readable from another thread by a progress display.
    std::atomic<int> m_nStep{kFtpStepLogon};
    std::atomic<int64_t> m_nTransferred{0};
    std::atomic<int64_t> m_nTotal{-1};

private:
    bool OpenControlChannel(const QString& host, int port);
    void CloseControlChannel();
    bool WriteLine(const std::string& text);
    bool ReadReplyLine();
    bool ReadReply();
    bool SendCommand(const std::string& command);

    std::unique_ptr<QTcpSocket> m_pControl;
};

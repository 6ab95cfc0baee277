#pragma once
// A small FTP client: log-on through any of nine kinds of firewall or proxy, one file at a time
// in image mode over a passive or active data connection, progress through a counter. It blocks
// the calling thread, so callers run it on a worker; every wait has a time-out and the passive
// data connection goes to the control connection's peer, never to the address PASV names.
// FTP sends user names and passwords in clear.

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "util/FtpProtocol.h"

class QAbstractSocket;
class QFileDevice;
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
    // The number of the reply that made the last call fail (0: it failed on the way, not by an
    // answer of the server).
    int m_nRefusedNumber = 0;
    // Why the last call failed, in words: the connection's failure, the server's refusing reply,
    // or the local file's system error (empty: stopped, or no cause known).
    QString m_strFailure;
    int m_nTimeoutMs = 30000;
    int64_t m_nMaxBytes = -1;  // a download that passes it fails (-1: no limit)
    // Set by another thread (may be null): every wait and block stops, and the call fails.
    const std::atomic<bool>* m_pStop = nullptr;
    // Readable from another thread by a progress display: the step, the bytes of the current
    // download so far and the size its server announced (-1: none).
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
    // The server's last reply is the failure: its number is kept; returns false.
    bool Refused();
    bool Stopped() const;
    bool Connect(QTcpSocket& socket, const QString& host, quint16 port);
    // `wait` (one socket wait of at most the given milliseconds) repeated in short slices until it
    // succeeds, the time-out passes, the socket fails or the stop flag is set.
    bool WaitFor(QAbstractSocket& socket, const std::function<bool(int)>& wait);
    // The local file's failure: its system error kept in words; returns false.
    bool LocalFileFailed(const QFileDevice& file, int error);
    // The same for the download's own save, whose cause is noted (LastFileError).
    bool LocalSaveFailed();

    std::unique_ptr<QTcpSocket> m_pControl;
};

// An ftp address split for a download: "ftp://[user[:password]@]host[:port]/path", or one that
// begins "ftp." with the scheme left out; anonymous unless it names a user. Nothing when it is no
// ftp address with a host and a file path.
struct FtpAddress {
    FtpLogon logon;
    QString path;
};
std::optional<FtpAddress> ParseFtpAddress(const QString& url);

// One file fetched: log-on, the file in passive mode, log-off; the client's sockets are closed
// on every path, so it may be dropped by another thread. Blocks (a worker's call); the client's
// step and counters tell the progress. Returns a code of HttpDownloadCode: ok, stopped, the
// log-on failed (kDownloadSendFailed), the local file (kDownloadCannotCreate), the transfer
// (kDownloadReadFailed); `number` (may be null) gets the number of the reply that refused, else
// the step that failed (a connection that broke, a time-out); `cause` (may be null) the failure
// in words (m_strFailure).
// The file is replaced only when the whole file arrived.
int FtpDownloadToFile(CFtpClient& client, const FtpAddress& address, const QString& file, int* number = nullptr,
                      QString* cause = nullptr);

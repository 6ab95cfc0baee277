/*
 * Fetches or stores single files over FTP with blocking Qt sockets. LogOnToServer opens the
 * control connection and follows the steps that FtpLogonSequence gives, TransferFile moves one
 * file over a separate data connection, and LogOffServer ends the session, so the calls belong in
 * that order. Commands leave through WriteLine; ReadReply leaves the last reply line and its first
 * digit in members that the callers test next. A failure returns false, with m_nStep,
 * m_nRefusedNumber and m_strFailure holding what is known of the cause. FtpDownloadToFile runs the
 * whole sequence for an address split by ParseFtpAddress and turns those members into a result
 * code.
 */
#include "network/FtpClient.h"
#include "network/HttpDownload.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"

namespace {
// Waits are cut into slices of this length so that a stop is noticed soon.
constexpr int kWaitSliceMs = 100;
}  // namespace

CFtpClient::CFtpClient() = default;

CFtpClient::~CFtpClient() { CloseControlChannel(); }

bool CFtpClient::OpenControlChannel(const QString& host, int port) {
    m_nStep = kFtpStepSocket;
    m_pControl = std::make_unique<QTcpSocket>();
    m_nStep = kFtpStepConnect;
    // The range is checked before the cast, which would wrap: 65537 would become port 1.
    if (port < 1 || port > 65535) return false;
    if (!Connect(*m_pControl, host, quint16(port))) return false;
    m_nStep = kFtpStepSocket;
    return true;
}

bool CFtpClient::Stopped() const { return m_pStop && m_pStop->load(); }

// The time-out starts anew with each call, so it limits one silence, not a whole transfer. With
// 30000 ms allowed and 29950 gone, left is 50 and the last slice is cut to that.
bool CFtpClient::WaitFor(QAbstractSocket& socket, const std::function<bool(int)>& wait) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (Stopped()) return false;
        const int left = m_nTimeoutMs - int(clock.elapsed());
        if (left <= 0) {
            m_strFailure = SocketFailureWords(QAbstractSocket::SocketTimeoutError, {});
            return false;
        }
        if (wait(std::min(left, kWaitSliceMs))) return true;
        // A slice that merely ran out reports SocketTimeoutError and the loop goes on; another
        // error means that the socket itself failed.
        if (socket.error() != QAbstractSocket::SocketTimeoutError) {
            m_strFailure = SocketFailureWords(socket.error(), socket.errorString());
            return false;
        }
    }
}

bool CFtpClient::LocalFileFailed(const QFileDevice& file, int error) {
    m_strFailure = error ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString();
    return false;
}

bool CFtpClient::LocalSaveFailed() {
    const int error = orv::LastFileError().error;
    m_strFailure = QString::fromStdString(orv::FileErrorWords(error ? error : EIO));
    return false;
}

bool CFtpClient::Connect(QTcpSocket& socket, const QString& host, quint16 port) {
    // A connect wait that times out gives the attempt up, so this one waits in an event loop of
    // its own that looks at the stop flag and the clock.
    QEventLoop loop;
    QTimer tick;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (Stopped() || clock.elapsed() >= m_nTimeoutMs) loop.quit();
    });
    socket.connectToHost(host, port);
    tick.start(kWaitSliceMs);
    // The attempt may already be settled when connectToHost returns. Entering the loop then would
    // wait for a signal that has passed, until the tick saw the time-out.
    const auto state = socket.state();
    if (state != QAbstractSocket::UnconnectedState && state != QAbstractSocket::ConnectedState) loop.exec();
    if (socket.state() == QAbstractSocket::ConnectedState) return true;
    if (!Stopped())
        m_strFailure = clock.elapsed() >= m_nTimeoutMs ? SocketFailureWords(QAbstractSocket::SocketTimeoutError, {})
                                                       : SocketFailureWords(socket.error(), socket.errorString());
    socket.abort();
    return false;
}

void CFtpClient::CloseControlChannel() {
    if (!m_pControl) return;
    m_pControl->abort();
    m_pControl.reset();
}

bool CFtpClient::WriteLine(const std::string& text) {
    m_nStep = kFtpStepCommand;
    if (!m_pControl || m_pControl->state() != QAbstractSocket::ConnectedState) return false;
    const QByteArray line = QByteArray::fromStdString(text) + "\r\n";
    if (m_pControl->write(line) != line.size()) return false;
    while (m_pControl->bytesToWrite() > 0)
        if (!WaitFor(*m_pControl, [this](int ms) { return m_pControl->waitForBytesWritten(ms); })) return false;
    return true;
}

bool CFtpClient::ReadReplyLine() {
    m_nStep = kFtpStepCommand;
    if (!m_pControl) return false;
    while (!m_pControl->canReadLine()) {
        // A server that never ends its line is not waited for and not buffered without end.
        if (m_pControl->bytesAvailable() > qint64(kFtpLineMax)) return false;
        if (!WaitFor(*m_pControl, [this](int ms) { return m_pControl->waitForReadyRead(ms); })) return false;
    }
    QByteArray line = m_pControl->readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    m_strReply = QString::fromLatin1(line);
    const int digit = FtpReplyDigit(line.toStdString());
    // An empty line keeps the code of the line before it. A negative digit is stored as 0, which
    // none of the callers accepts as success.
    if (!line.isEmpty()) m_nReplyCode = digit < 0 ? 0 : digit;
    return true;
}

// A reply may span several lines. Each one overwrites m_strReply and m_nReplyCode, so once the
// reader reports the end they describe the last line.
bool CFtpClient::ReadReply() {
    CFtpReplyReader reader;
    do {
        if (!ReadReplyLine()) return false;
    } while (!reader.Feed(m_strReply.toStdString()));
    return true;
}

// An empty command sends nothing and only reads a reply, as needed for the greeting and for the
// closing reply of a transfer. Only a first digit of 2 succeeds; otherwise Refused notes the reply
// and supplies the false result.
bool CFtpClient::SendCommand(const std::string& command) {
    if (!command.empty() && !WriteLine(command)) return false;
    if (!ReadReply()) return false;
    return m_nReplyCode == 2 || Refused();
}

bool CFtpClient::Refused() {
    bool digits = false;
    const int number = m_strReply.left(3).toInt(&digits);
    // "550 No such file" keeps 550; a reply that does not start with a number, or starts with one
    // below 100, gives 0.
    m_nRefusedNumber = digits && number >= 100 ? number : 0;
    m_strFailure = orv::ToQString(orv::LoadString(62854)).arg(m_strReply.trimmed());
    return false;
}

bool CFtpClient::LogOnToServer(const FtpLogon& logon) {
    m_nStep = kFtpStepLogon;
    m_nRefusedNumber = 0;
    m_strFailure.clear();
    if (logon.firewallType < 0 || logon.firewallType >= kFtpFirewallTypes) return false;
    const bool direct = logon.firewallType == 0;
    // Type 0 connects straight to the server. The other types connect to the firewall instead, and
    // the real host reaches it through the log-on commands.
    const QString host = QString::fromStdString(direct ? logon.host : logon.firewallHost);
    if (!OpenControlChannel(host, direct ? logon.port : logon.firewallPort)) return false;
    if (!SendCommand({})) return false;
    const std::string hostText = FtpHostText(logon);
    for (int step = 1;;) {
        const FtpLogonStep s = FtpLogonSequence(logon.firewallType, step);
        if (!s.command) return false;
        if (!WriteLine(FtpLogonCommand(s.command, logon, hostText)) || !ReadReply()) return false;
        if (m_nReplyCode != 2 && m_nReplyCode != 3) return Refused();
        // A 331 reply has the digit 3 and takes on3, a 230 has the digit 2 and takes on2. The
        // value is the next step or one of the two end marks tested below.
        const int next = m_nReplyCode == 2 ? s.on2 : s.on3;
        if (next == kFtpDone) return true;
        if (next == kFtpRefused) {
            // WriteLine and ReadReplyLine have set the step to kFtpStepCommand, so the refusal has
            // to be recorded after them.
            m_nStep = kFtpStepRefused;
            return Refused();
        }
        step = next;
    }
}

void CFtpClient::LogOffServer() {
    // WriteLine waits until the line has left the buffer, because the abort that follows drops
    // unsent data. With the stop flag set it does not wait, and QUIT may go unsent.
    WriteLine("QUIT");
    CloseControlChannel();
}

bool CFtpClient::TransferFile(const QString& remoteName, const QString& localPath, bool passive, bool download,
                              int64_t progressBase, int64_t progressRange, std::atomic<int64_t>* counter) {
    m_nRefusedNumber = 0;
    m_strFailure.clear();
    // A download is written as every save is, and put in place once confirmed; a write the disk
    // takes only in part fails where it is made.
    std::optional<orv::AtomicSaveFile> target;
    QFile source(localPath);
    errno = 0;
    orv::ClearFileError();
    if (download) target.emplace(orv::QStringToPath(localPath));
    // The local file is opened before the first command, so a bad path fails without starting a
    // transfer on the server.
    if (download ? !target->IsOpen() : !source.open(QIODevice::ReadOnly)) {
        m_nStep = kFtpStepLocalFile;
        return download ? LocalSaveFailed() : LocalFileFailed(source, errno);
    }
    if (!m_pControl || !SendCommand("TYPE I")) return false;

    QTcpServer listener;
    uint16_t dataPort = 0;
    if (passive) {
        if (!SendCommand("PASV")) return false;
        const auto port = ParseFtpPasvPort(m_strReply.toStdString());
        if (!port) return false;
        dataPort = *port;
    } else {
        m_nStep = kFtpStepCommand;
        const QHostAddress local = m_pControl->localAddress();
        bool ipv4 = false;
        local.toIPv4Address(&ipv4);
        // PORT can carry only an IPv4 address. Listening comes first because the system picks the
        // port, which the command then has to name.
        if (!ipv4 || !listener.listen(local)) return false;
        const QString address = QHostAddress(local.toIPv4Address()).toString();
        if (!SendCommand("PORT " + FtpPortArgument(address.toStdString(), listener.serverPort()))) return false;
    }
    if (!WriteLine((download ? "RETR " : "STOR ") + remoteName.toStdString())) return false;

    std::unique_ptr<QTcpSocket> data;
    if (passive) {
        m_nStep = kFtpStepCommand;
        data = std::make_unique<QTcpSocket>();
        // The control connection's peer, whatever address the reply named.
        Connect(*data, m_pControl->peerAddress().toString(), dataPort);
    }
    // The reply is read even if the passive connect failed, so that a refusal such as 550 is
    // reported with its own number and text. The state check further down catches the failed
    // connect.
    if (!ReadReply()) return false;
    if (m_nReplyCode != 1) return Refused();
    if (!passive) {
        QElapsedTimer clock;
        clock.start();
        while (!listener.hasPendingConnections()) {
            const int left = m_nTimeoutMs - int(clock.elapsed());
            if (left <= 0 || Stopped() || !listener.isListening()) return false;
            listener.waitForNewConnection(std::min(left, kWaitSliceMs));
        }
        data.reset(listener.nextPendingConnection());
        if (!data) return false;
        // The listener is the parent of the sockets it hands out; clearing that leaves the
        // unique_ptr as the only owner.
        data->setParent(nullptr);
        // Only the server we talk to may connect.
        if (data->peerAddress().toIPv4Address() != m_pControl->peerAddress().toIPv4Address()) return false;
    }
    if (data->state() != QAbstractSocket::ConnectedState) return false;
    const int64_t total = FtpReplyTotal(m_strReply.toStdString());
    m_nTransferred = 0;
    m_nTotal = total;

    m_nStep = kFtpStepTransfer;
    QByteArray block(4096, Qt::Uninitialized);
    if (download) {
        int64_t done = 0;
        for (;;) {
            // The server marks the end of the file by closing the data connection. Buffered bytes
            // are therefore drained before the state is looked at, or the tail would be lost.
            if (data->bytesAvailable() == 0) {
                if (data->state() != QAbstractSocket::ConnectedState) break;
                if (!WaitFor(*data, [&data](int ms) { return data->waitForReadyRead(ms); })) {
                    // A silent server, or a stop.
                    if (data->state() == QAbstractSocket::ConnectedState || Stopped()) return false;
                    if (data->bytesAvailable() == 0) break;
                }
            }
            const qint64 n = data->read(block.data(), block.size());
            if (n < 0) return false;
            if (n == 0) continue;
            done += n;
            // Tested before the write: with a limit of 10000 and full blocks, 4096 and 8192 pass,
            // and 12288 fails with the third block unwritten.
            if (m_nMaxBytes >= 0 && done > m_nMaxBytes) return false;
            if (!target->Write(block.constData(), static_cast<size_t>(n))) return LocalSaveFailed();
            m_nTransferred = done;
            // Without an announced size there is nothing to divide by, so the counter stays as it
            // was. With base 100, range 50 and 512 of 1024 bytes done it becomes 125.
            if (total > 0 && counter && progressRange)
                *counter = FtpProgressValue(progressBase, progressRange, done, total);
        }
    } else {
        for (;;) {
            const qint64 n = source.read(block.data(), block.size());
            if (n < 0) return false;
            if (n == 0) break;
            if (data->write(block.constData(), n) != n) return false;
            while (data->bytesToWrite() > 0)
                if (!WaitFor(*data, [&data](int ms) { return data->waitForBytesWritten(ms); })) return false;
        }
        // Closing the connection tells the server that the upload is complete. The result of the
        // wait is not used, since the server's closing reply decides.
        data->disconnectFromHost();
        if (data->state() != QAbstractSocket::UnconnectedState)
            WaitFor(*data, [&data](int ms) { return data->waitForDisconnected(ms); });
    }
    data.reset();
    source.close();
    // A broken download can end with a closed connection just as a complete one does; this closing
    // reply tells them apart, so Commit must come after it.
    if (!SendCommand({})) return false;
    return !download || target->Commit() || LocalSaveFailed();
}

std::optional<FtpAddress> ParseFtpAddress(const QString& url) {
    const QString text = url.trimmed();
    const bool bare = text.startsWith(QLatin1String("ftp."), Qt::CaseInsensitive);
    // As typed: a space or a letter outside ASCII names the file as it is.
    const QUrl address(bare ? QStringLiteral("ftp://") + text : text, QUrl::TolerantMode);
    if (!address.isValid() || address.scheme().toLower() != QLatin1String("ftp") || address.host().isEmpty())
        return std::nullopt;
    FtpAddress r;
    // Decoded, then stripped of leading slashes, so the name is relative to the log-on folder:
    // "//pub/a.zip" becomes "pub/a.zip".
    r.path = address.path(QUrl::FullyDecoded);
    while (r.path.startsWith(QLatin1Char('/'))) r.path.remove(0, 1);
    // A name with a line break would end the command and start another.
    if (r.path.isEmpty() || r.path.endsWith(QLatin1Char('/')) || r.path.contains(QLatin1Char('\r')) ||
        r.path.contains(QLatin1Char('\n')))
        return std::nullopt;
    r.logon.host = address.host().toStdString();
    r.logon.port = address.port(21);
    const QString user = address.userName(QUrl::FullyDecoded), password = address.password(QUrl::FullyDecoded);
    // Without a user name the log-on is anonymous, and a password given alone is ignored.
    r.logon.user = user.isEmpty() ? "anonymous" : user.toStdString();
    r.logon.password = user.isEmpty() ? "anonymous@" : password.toStdString();
    for (const std::string* field : {&r.logon.user, &r.logon.password})
        if (field->find_first_of("\r\n") != std::string::npos) return std::nullopt;
    return r;
}

int FtpDownloadToFile(CFtpClient& client, const FtpAddress& address, const QString& file, int* number, QString* cause) {
    const bool loggedOn = client.LogOnToServer(address.logon);
    const bool ok = loggedOn && client.TransferFile(address.path, file, true, true);
    // Taken before the log-off, whose WriteLine overwrites m_nStep.
    const int step = client.m_nStep.load();
    // A reply that refused names itself; a failure on the way names its step (the reply before
    // it went well).
    if (number) *number = client.m_nRefusedNumber ? client.m_nRefusedNumber : step;
    // A good download can leave words in m_strFailure, because WaitFor records the server's normal
    // close as a socket error; success therefore clears the cause.
    if (cause) *cause = ok ? QString() : client.m_strFailure;
    const bool stopped = client.m_pStop && client.m_pStop->load();
    client.LogOffServer();
    // Success is tested first, so a stop that arrives after the file is in place does not turn it
    // into kDownloadStopped. A stop during log-on counts as stopped, not as a failed log-on.
    if (ok) return kDownloadOk;
    if (stopped) return kDownloadStopped;
    if (!loggedOn) return kDownloadSendFailed;
    return step == kFtpStepLocalFile ? kDownloadCannotCreate : kDownloadReadFailed;
}

#include "network/FtpClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>

CFtpClient::CFtpClient() = default;

CFtpClient::~CFtpClient() { CloseControlChannel(); }

bool CFtpClient::OpenControlChannel(const QString& host, int port) {
    m_nStep = kFtpStepSocket;
    m_pControl = std::make_unique<QTcpSocket>();
    m_nStep = kFtpStepConnect;
    if (port < 1 || port > 65535) return false;
    m_pControl->connectToHost(host, quint16(port));
    if (!m_pControl->waitForConnected(m_nTimeoutMs)) return false;
    m_nStep = kFtpStepSocket;
    return true;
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
        if (!m_pControl->waitForBytesWritten(m_nTimeoutMs)) return false;
    return true;
}

bool CFtpClient::ReadReplyLine() {
    m_nStep = kFtpStepCommand;
    if (!m_pControl) return false;
    QElapsedTimer clock;
    clock.start();
    while (!m_pControl->canReadLine()) {
        // A server that never ends its line is not waited for and not buffered without end.
        if (m_pControl->bytesAvailable() > qint64(kFtpLineMax)) return false;
        const int left = m_nTimeoutMs - int(clock.elapsed());
        if (left <= 0 || !m_pControl->waitForReadyRead(left)) return false;
    }
    QByteArray line = m_pControl->readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    m_strReply = QString::fromLatin1(line);
    const int digit = FtpReplyDigit(line.toStdString());
    if (!line.isEmpty()) m_nReplyCode = digit < 0 ? 0 : digit;
    return true;
}

bool CFtpClient::ReadReply() {
    CFtpReplyReader reader;
    do {
        if (!ReadReplyLine()) return false;
    } while (!reader.Feed(m_strReply.toStdString()));
    return true;
}

bool CFtpClient::SendCommand(const std::string& command) {
    if (!command.empty() && !WriteLine(command)) return false;
    return ReadReply() && m_nReplyCode == 2;
}

bool CFtpClient::LogOnToServer(const FtpLogon& logon) {
    m_nStep = kFtpStepLogon;
    if (logon.firewallType < 0 || logon.firewallType >= kFtpFirewallTypes) return false;
    const bool direct = logon.firewallType == 0;
    const QString host = QString::fromStdString(direct ? logon.host : logon.firewallHost);
    if (!OpenControlChannel(host, direct ? logon.port : logon.firewallPort)) return false;
    if (!SendCommand({})) return false;
    const std::string hostText = FtpHostText(logon);
    for (int step = 1;;) {
        const FtpLogonStep s = FtpLogonSequence(logon.firewallType, step);
        if (!s.command) return false;
        if (!WriteLine(FtpLogonCommand(s.command, logon, hostText)) || !ReadReply()) return false;
        if (m_nReplyCode != 2 && m_nReplyCode != 3) return false;
        const int next = m_nReplyCode == 2 ? s.on2 : s.on3;
        if (next == kFtpDone) return true;
        if (next == kFtpRefused) {
            m_nStep = kFtpStepRefused;
            return false;
        }
        step = next;
    }
}

void CFtpClient::LogOffServer() {
    WriteLine("QUIT");
    CloseControlChannel();
}

bool CFtpClient::TransferFile(const QString& remoteName, const QString& localPath, bool passive, bool download,
                              int64_t progressBase, int64_t progressRange, std::atomic<int64_t>* counter) {
    // A download goes to a temporary file beside the target, which it replaces once confirmed.
    QSaveFile target(localPath);
    QFile source(localPath);
    if (download ? !target.open(QIODevice::WriteOnly) : !source.open(QIODevice::ReadOnly)) {
        m_nStep = kFtpStepLocalFile;
        return false;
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
        data->connectToHost(m_pControl->peerAddress(), dataPort);
        data->waitForConnected(m_nTimeoutMs);
    }
    if (!ReadReply() || m_nReplyCode != 1) return false;
    if (!passive) {
        if (!listener.waitForNewConnection(m_nTimeoutMs)) return false;
        data.reset(listener.nextPendingConnection());
        if (!data) return false;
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
            if (data->bytesAvailable() == 0) {
                if (data->state() != QAbstractSocket::ConnectedState) break;
                if (!data->waitForReadyRead(m_nTimeoutMs)) {
                    if (data->state() == QAbstractSocket::ConnectedState) return false;  // silent server
                    if (data->bytesAvailable() == 0) break;
                }
            }
            const qint64 n = data->read(block.data(), block.size());
            if (n < 0) return false;
            if (n == 0) continue;
            if (target.write(block.constData(), n) != n) return false;
            done += n;
            if (total > 0 && counter && progressRange) {
                m_nTransferred = done;
                *counter = FtpProgressValue(progressBase, progressRange, done, total);
            }
        }
    } else {
        for (;;) {
            const qint64 n = source.read(block.data(), block.size());
            if (n < 0) return false;
            if (n == 0) break;
            if (data->write(block.constData(), n) != n) return false;
            while (data->bytesToWrite() > 0)
                if (!data->waitForBytesWritten(m_nTimeoutMs)) return false;
        }
        data->disconnectFromHost();
        if (data->state() != QAbstractSocket::UnconnectedState) data->waitForDisconnected(m_nTimeoutMs);
    }
    data.reset();
    source.close();
    if (!SendCommand({})) return false;
    return !download || target.commit();
}

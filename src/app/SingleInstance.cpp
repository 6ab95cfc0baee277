#include "app/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/QtConvert.h"
#include "util/TempFiles.h"

namespace {
const QByteArray kMagic = QByteArrayLiteral("OVCL1");
constexpr int kConnectTimeoutMs = 1000;

// Two starts at the same moment: the lock makes one of them wait for the other's decision. The
// kernel lets go of it when its holder ends, so it is never stale, and the disk need not keep it.
class StartLock {
public:
    explicit StartLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {}
    ~StartLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

    bool Take(int timeoutMs) {
        if (m_fd < 0) return false;
        const QDeadlineTimer deadline(timeoutMs);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) return false;
            QThread::msleep(10);
        }
        return true;
    }

private:
    int m_fd;
};

}  // namespace

CSingleInstance::CSingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_path(socketPath.isEmpty() ? DefaultSocketPath() : std::move(socketPath)) {}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::DefaultSocketPath() {
    std::string folder;
    if (!GetTempFolder(folder)) return {};
    return orv::ToQString(folder) + QStringLiteral("VTOrvanetClass");
}

bool CSingleInstance::IsListening() const { return m_server && m_server->isListening(); }

bool CSingleInstance::Listen() {
    if (m_path.isEmpty()) return false;
    // The lock file stays: removing it would let a third start lock a new file beside a waiting one.
    StartLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.Take(3000)) return false;

    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (probe.waitForConnected(kConnectTimeoutMs)) return false;  // another instance answers
    // Left behind by an instance that ended: only a socket is removed, never another file.
    const QFileInfo info(m_path);
    if (info.exists() && !info.isFile() && !info.isDir() && !info.isSymLink()) QLocalServer::removeServer(m_path);
    // The socket is reachable only through the user's private folder. (Access options would make
    // the server replace a live socket by renaming over it.)
    auto server = std::make_unique<QLocalServer>();
    if (!server->listen(m_path)) return false;
    connect(server.get(), &QLocalServer::newConnection, this, &CSingleInstance::onNewConnection);
    m_server = std::move(server);
    return true;
}

void CSingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > kMaxMessageBytes) socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            socket->deleteLater();
            QString folder;
            QStringList args;
            if (buffer->size() <= kMaxMessageBytes && DecodeMessage(*buffer, folder, args))
                emit commandLineReceived(folder, args);
        });
    }
}

QByteArray CSingleInstance::EncodeMessage(const QString& folder, const QStringList& args) {
    QByteArray out = kMagic;
    out.append('\0');
    out.append(folder.toUtf8());
    out.append('\0');
    for (const QString& a : args) {
        out.append(a.toUtf8());
        out.append('\0');
    }
    return out;
}

bool CSingleInstance::DecodeMessage(const QByteArray& bytes, QString& folder, QStringList& args) {
    if (!bytes.endsWith('\0')) return false;
    const QList<QByteArray> fields = bytes.left(bytes.size() - 1).split('\0');
    if (fields.size() < 2 || fields[0] != kMagic) return false;
    folder = QString::fromUtf8(fields[1]);
    args.clear();
    for (qsizetype k = 2; k < fields.size(); ++k) args << QString::fromUtf8(fields[k]);
    return true;
}

bool CSingleInstance::SendToRunningInstance(const QString& socketPath, const QString& folder, const QStringList& args) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    const QByteArray message = EncodeMessage(folder, args);
    if (message.size() > kMaxMessageBytes) return false;
    socket.write(message);
    if (!socket.waitForBytesWritten(kConnectTimeoutMs * 3)) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectTimeoutMs);
    return true;
}

#include "desktop/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/QtConvert.h"
#include "util/FileUtils.h"
#include "util/TempFiles.h"

namespace {
const QByteArray kMagic = QByteArrayLiteral("OVCL3");
// The earlier form, still read: its arguments are forwarded lines.
const QByteArray kMagicLines = QByteArrayLiteral("OVCL2");
constexpr int kConnectTimeoutMs = 1000;
constexpr qsizetype kLengthBytes = 4;

enum class Reply { nobody, answered, silent };

// Only a socket is removed, never another file that has the name.
void RemoveSocketFile(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir() && !info.isSymLink()) QLocalServer::removeServer(path);
}

// Sends one message (empty: only asks) and waits for the answer. `silent`: something accepted the
// connection but did not answer in time.
Reply Exchange(const QString& path, const QByteArray& payload) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectTimeoutMs)) return Reply::nobody;
    QByteArray frame(kLengthBytes, '\0');
    qToLittleEndian<quint32>(static_cast<quint32>(payload.size()), frame.data());
    frame += payload;
    socket.write(frame);
    const QDeadlineTimer deadline(CSingleInstance::kAnswerTimeoutMs);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return Reply::silent;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) return Reply::silent;
    char answer = 0;
    if (!socket.getChar(&answer) || answer != CSingleInstance::kAnswer) return Reply::silent;
    socket.disconnectFromServer();
    return Reply::answered;
}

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

// Whether something listens at the socket path (a stopped instance counts: the system queues the
// connection for it). Never waits.
bool SomethingListens(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    if (static_cast<size_t>(native.size()) >= sizeof address.sun_path) return true;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
    const bool listens = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ||
                         errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return listens;
}

constexpr int kWatchMs = 1000;

// The running mark of this process.
int g_runningFd = -1;
QString g_runningPath;

}  // namespace

bool CSingleInstance::MarkRunning(const QString& socketPath) {
    const QString path = socketPath + QStringLiteral(".running");
    if (g_runningFd >= 0 && g_runningPath != path) {
        ::close(g_runningFd);
        g_runningFd = -1;
    }
    if (g_runningFd < 0) {
        g_runningFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        g_runningPath = path;
    }
    if (g_runningFd < 0) return false;
    const bool alone = ::flock(g_runningFd, LOCK_EX | LOCK_NB) == 0;
    while (::flock(g_runningFd, LOCK_SH) != 0 && errno == EINTR) {
    }
    return alone;
}

bool CSingleInstance::RunsAlone() {
    if (g_runningFd < 0) return false;
    const bool alone = ::flock(g_runningFd, LOCK_EX | LOCK_NB) == 0;
    if (alone) ::flock(g_runningFd, LOCK_SH);
    return alone;
}

CSingleInstance::CSingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_path(socketPath.isEmpty() ? DefaultSocketPath() : std::move(socketPath)) {}

CSingleInstance::~CSingleInstance() {
    if (!m_server) return;
    m_server.reset();  // removes only the name it was bound to, which is gone
    // A start that found this instance silent (stopped, hung) may have put its own socket at the
    // path since: that one is not ours to remove. Starts replace the socket under the lock.
    StartLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.Take(kConnectTimeoutMs)) return;
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && st.st_dev == m_socketDevice && st.st_ino == m_socketInode)
        ::unlink(native.constData());
}

QString CSingleInstance::DefaultSocketPath() {
    std::string folder;
    if (!GetTempFolder(folder)) return {};
    return orv::ToQString(folder) + QStringLiteral("VTOrvanetClass");
}

QString CSingleInstance::PlaceRefusal(const QString& socketPath) {
    struct stat st {};
    if (socketPath.isEmpty() || ::lstat(QFile::encodeName(socketPath).constData(), &st) != 0 || S_ISSOCK(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode)) return QStringLiteral("it is a folder, not a socket");
    if (S_ISLNK(st.st_mode)) return QStringLiteral("it is a symbolic link, not a socket");
    if (S_ISREG(st.st_mode)) return QStringLiteral("it is a file, not a socket");
    return QStringLiteral("it is no socket");
}

bool CSingleInstance::IsListening() const { return m_server && m_server->isListening(); }

bool CSingleInstance::Listen() {
    if (m_path.isEmpty()) return false;
    // The lock file stays: removing it would let a third start lock a new file beside a waiting one.
    StartLock lock(m_path + QStringLiteral(".lock"));
    // Long enough for a start that holds it to wait out a silent instance itself.
    if (!lock.Take(kConnectTimeoutMs + kAnswerTimeoutMs + 3000)) return false;

    const Reply probe = Exchange(m_path, {});
    if (probe == Reply::answered) return false;  // another instance answers
    // Left behind by an instance that ended, or kept by one that does not answer.
    RemoveSocketFile(m_path);
    // The socket is reachable only through the user's private folder. (Access options would make
    // the server replace a live socket by renaming over it.) The server is bound to a name of
    // this process and then given the shared one: closing, it removes the name it was bound to,
    // never the shared one another start may hold by then (the destructor sees to that).
    if (!BindShared()) return false;
    m_bReplacedSilent = probe == Reply::silent;
    if (!m_pWatch) {
        m_pWatch = new QTimer(this);
        connect(m_pWatch, &QTimer::timeout, this, &CSingleInstance::TakeBackName);
        m_pWatch->start(kWatchMs);
    }
    return true;
}

bool CSingleInstance::BindShared() {
    static std::atomic<int> serial{0};
    const QString ownName = m_path + QStringLiteral(".%1.%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    RemoveSocketFile(ownName);  // left by an earlier process of this number
    auto server = std::make_unique<QLocalServer>();
    if (!server->listen(ownName)) return false;
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st {};
    if (!MoveFileNoReplace(QFile::encodeName(ownName).toStdString(), native.toStdString()) ||
        ::lstat(native.constData(), &st) != 0)
        return false;
    m_socketDevice = st.st_dev;
    m_socketInode = st.st_ino;
    connect(server.get(), &QLocalServer::newConnection, this, &CSingleInstance::onNewConnection);
    m_server = std::move(server);  // the one it replaces was reachable by nobody any more
    return true;
}

void CSingleInstance::TakeBackName() {
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st {};
    const bool present = ::lstat(native.constData(), &st) == 0;
    if (present && st.st_dev == m_socketDevice && st.st_ino == m_socketInode) return;
    // Another instance holds the name while it lives.
    if (present && SomethingListens(m_path)) return;
    StartLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.Take(0)) return;  // a start decides now; the next round looks again
    if (::lstat(native.constData(), &st) == 0) {
        if (st.st_dev == m_socketDevice && st.st_ino == m_socketInode) return;
        if (SomethingListens(m_path)) return;
        RemoveSocketFile(m_path);
    }
    BindShared();
}

void CSingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() < kLengthBytes) return;
            const qint64 length = qFromLittleEndian<quint32>(buffer->constData());
            if (length > kMaxMessageBytes || buffer->size() > kLengthBytes + length) {
                socket->abort();
                return;
            }
            if (buffer->size() < kLengthBytes + length) return;
            QString folder;
            QStringList args;
            bool exact = true;
            if (length > 0 && !DecodeMessage(buffer->mid(kLengthBytes), folder, args, &exact)) {
                socket->abort();
                return;
            }
            buffer->clear();
            socket->putChar(kAnswer);
            socket->flush();
            // Opening the files may ask questions: not inside the socket's own signal.
            if (length > 0)
                QTimer::singleShot(0, this, [this, folder, args, exact] { emit commandLineReceived(folder, args, exact); });
        });
    }
}

QByteArray CSingleInstance::EncodeMessage(const QString& folder, const QStringList& args) {
    QByteArray out = kMagic;
    out.append('\0');
    // Names as their bytes (orv::ToStdString), which UTF-8 text is for every other name.
    out.append(QByteArray::fromStdString(orv::ToStdString(folder)));
    out.append('\0');
    for (const QString& a : args) {
        out.append(QByteArray::fromStdString(orv::ToStdString(a)));
        out.append('\0');
    }
    return out;
}

bool CSingleInstance::DecodeMessage(const QByteArray& bytes, QString& folder, QStringList& args, bool* exactNames) {
    if (!bytes.endsWith('\0')) return false;
    const QList<QByteArray> fields = bytes.left(bytes.size() - 1).split('\0');
    if (fields.size() < 2 || (fields[0] != kMagic && fields[0] != kMagicLines)) return false;
    if (exactNames) *exactNames = fields[0] == kMagic;
    folder = orv::ToQString(std::string_view(fields[1].constData(), static_cast<size_t>(fields[1].size())));
    args.clear();
    for (qsizetype k = 2; k < fields.size(); ++k)
        args << orv::ToQString(std::string_view(fields[k].constData(), static_cast<size_t>(fields[k].size())));
    return true;
}

bool CSingleInstance::SendToRunningInstance(const QString& socketPath, const QString& folder, const QStringList& args,
                                           QString* refusal) {
    if (refusal) refusal->clear();
    // A list too long for one message goes in parts, in its order, each with the folder.
    const qsizetype bare = EncodeMessage(folder, {}).size();
    std::vector<QStringList> parts(1);
    qsizetype size = bare;
    for (const QString& arg : args) {
        const qsizetype more = static_cast<qsizetype>(orv::ToStdString(arg).size()) + 1;
        if (bare + more > kMaxMessageBytes) {
            if (refusal)
                *refusal = QStringLiteral("an argument of %1 bytes is longer than a hand-over can carry").arg(more - 1);
            return false;
        }
        if (size + more > kMaxMessageBytes) {
            parts.emplace_back();
            size = bare;
        }
        parts.back() << arg;
        size += more;
    }
    for (const QStringList& part : parts)
        if (Exchange(socketPath, EncodeMessage(folder, part)) != Reply::answered) return false;
    return true;
}

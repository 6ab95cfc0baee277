#pragma once
// One running instance per user: the first start listens on a local socket in the user's
// private runtime folder; a later start finds it there, hands over its folder and arguments
// and exits once the running instance has answered that it has them. Only the user's own
// processes can reach the socket (the folder is 0700 and the socket lives in a folder only the
// user can enter). An instance that accepts but never answers (hung, or a forked child that
// kept its socket) is not waited for: a start goes on on its own after kAnswerTimeoutMs. An
// instance removes the socket at its end only while the path still holds its own.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // `socketPath`: where the socket lives (empty: DefaultSocketPath()).
    explicit CSingleInstance(QString socketPath = {}, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // The socket path of this user: <private temporary folder>/VTOrvanetClass.
    static QString DefaultSocketPath();

    // Becomes the primary instance (listening) unless another instance answers; false then, and
    // nothing listens. A socket left behind by an instance that ended, or held by one that does
    // not answer, is replaced.
    bool Listen();
    bool IsListening() const;
    // Listen() took the socket from an instance that accepted but did not answer.
    bool ReplacedSilentInstance() const { return m_bReplacedSilent; }

    // Hands `args` (and the folder relative paths are taken against) to the running instance;
    // false when none answers within kAnswerTimeoutMs.
    static bool SendToRunningInstance(const QString& socketPath, const QString& folder, const QStringList& args);

    // Encoding of one hand-over (the wire format, for tests): fields separated by NUL bytes. On
    // the socket it goes with its length before it (4 bytes, little-endian); an empty one only
    // asks whether the instance answers. The instance answers each with kAnswer.
    static QByteArray EncodeMessage(const QString& folder, const QStringList& args);
    // False when the bytes are not a hand-over.
    static bool DecodeMessage(const QByteArray& bytes, QString& folder, QStringList& args);

    // A message larger than this is dropped.
    static constexpr qint64 kMaxMessageBytes = 1 << 20;
    static constexpr char kAnswer = '\x06';
    // How long a start waits for the running instance's answer.
    static constexpr int kAnswerTimeoutMs = 4000;

signals:
    // A second start handed over its arguments (possibly none).
    void commandLineReceived(const QString& folder, const QStringList& args);

private:
    void onNewConnection();
    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
    // The socket file this instance put at m_path (device and inode).
    quint64 m_socketDevice = 0;
    quint64 m_socketInode = 0;
    bool m_bReplacedSilent = false;
};

#pragma once
// One running instance per user: the first start listens on a local socket in the user's
// private runtime folder; a later start finds it there, hands over its folder and arguments
// and exits once the running instance has answered that it has them. Only the user's own
// processes can reach the socket (the folder is 0700 and the socket lives in a folder only the
// user can enter). An instance that accepts but never answers (hung, or a forked child that
// kept its socket) is not waited for: a start goes on on its own after kAnswerTimeoutMs. An
// instance removes the socket at its end only while the path still holds its own, and takes the
// path back when the start that replaced it has ended.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QTimer;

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
    // Why no socket can be made at `socketPath`, in words, when something that is no socket bears
    // its name ("it is a file, not a socket"); empty otherwise. Such a thing is never removed.
    static QString PlaceRefusal(const QString& socketPath);

    // Marks this process as a running instance for as long as it lives (a shared lock on a file
    // beside the socket, which the system lets go however the process ends). True when no other
    // running instance holds the mark: only then may this one clean the shared temporary folder.
    static bool MarkRunning(const QString& socketPath);
    // True when no other running instance holds the mark now (at the end: whether to clean).
    static bool RunsAlone();

    // Hands `args` (and the folder relative paths are taken against) to the running instance,
    // a list too long for one message in several, in its order; false when none answers within
    // kAnswerTimeoutMs, or (with the reason in `refusal`) when one argument alone is too long.
    static bool SendToRunningInstance(const QString& socketPath, const QString& folder, const QStringList& args,
                                      QString* refusal = nullptr);

    // Encoding of one hand-over (the wire format, for tests): fields separated by NUL bytes, each
    // argument exactly as the start was given it. On the socket it goes with its length before
    // it (4 bytes, little-endian); an empty one only asks whether the instance answers. The
    // instance answers each with kAnswer.
    static QByteArray EncodeMessage(const QString& folder, const QStringList& args);
    // False when the bytes are not a hand-over. `exactNames` (may be null): the arguments are
    // names as given; false for the earlier form, whose arguments are forwarded lines (blanks
    // around them and double quotes in them are not part of a name).
    static bool DecodeMessage(const QByteArray& bytes, QString& folder, QStringList& args, bool* exactNames = nullptr);

    // A message larger than this is dropped; longer lists are sent in parts.
    static constexpr qint64 kMaxMessageBytes = 1 << 20;
    static constexpr char kAnswer = '\x06';
    // How long a start waits for the running instance's answer.
    static constexpr int kAnswerTimeoutMs = 4000;

signals:
    // A second start handed over its arguments (possibly none); `exactNames` as DecodeMessage.
    void commandLineReceived(const QString& folder, const QStringList& args, bool exactNames);

private:
    void onNewConnection();
    // A start that found this instance silent (stopped, busy) took the socket's name; when that
    // one has gone, this instance takes the name back, so later starts hand over to it.
    void TakeBackName();
    // Listens on a name of this process and moves it to the shared path (the caller holds the
    // start lock); false when the path is taken meanwhile or nothing can listen.
    bool BindShared();
    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
    QTimer* m_pWatch = nullptr;
    // The socket file this instance put at m_path (device and inode).
    quint64 m_socketDevice = 0;
    quint64 m_socketInode = 0;
    bool m_bReplacedSilent = false;
};

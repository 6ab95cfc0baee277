#pragma once
// A later start's side of the single instance, run on a thread of its own as another process
// would, while this thread runs the running instance's events (it has to answer).

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QString>
#include <QStringList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "desktop/SingleInstance.h"

namespace apptest {

inline bool AsLaterStart(const std::function<bool()>& start) {
    std::future<bool> done = std::async(std::launch::async, start);
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done.get();
}

inline bool HandOver(const QString& socketPath, const QString& folder, const QStringList& args) {
    return AsLaterStart([=] { return CSingleInstance::SendToRunningInstance(socketPath, folder, args); });
}

// A start's Listen() beside the running instance; true when it became the listening one.
inline bool ListensBeside(const QString& socketPath) {
    return AsLaterStart([=] { return CSingleInstance(socketPath).Listen(); });
}

// A socket at an instance's path that no instance serves: bound only (as an instance that ended
// leaves it), or listening too (an instance that accepts and never answers: hung, or a forked
// child of it that kept the socket).
class UnservedSocket {
public:
    UnservedSocket(const QString& path, bool listening) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        if (m_fd < 0 || static_cast<size_t>(native.size()) >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
        ok = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             (!listening || ::listen(m_fd, 8) == 0);
    }
    ~UnservedSocket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    UnservedSocket(const UnservedSocket&) = delete;
    UnservedSocket& operator=(const UnservedSocket&) = delete;
    bool ok = false;

private:
    int m_fd;
};

// A running instance that answers from a thread of its own while this thread is busy starting.
class AnsweringInstance {
public:
    explicit AnsweringInstance(const QString& socketPath) {
        m_home.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_home,
            [this, socketPath] {
                m_instance = std::make_unique<CSingleInstance>(socketPath);
                listening = m_instance->Listen();
                QObject::connect(m_instance.get(), &CSingleInstance::commandLineReceived, &m_home,
                                 [this](const QString&, const QStringList& args) {
                                     const QMutexLocker lock(&m_mutex);
                                     m_received.push_back(args);
                                 });
            },
            Qt::BlockingQueuedConnection);
    }
    ~AnsweringInstance() {
        QMetaObject::invokeMethod(&m_home, [this] { m_instance.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    AnsweringInstance(const AnsweringInstance&) = delete;
    AnsweringInstance& operator=(const AnsweringInstance&) = delete;

    // The argument lists handed over so far.
    std::vector<QStringList> Received() {
        const QMutexLocker lock(&m_mutex);
        return m_received;
    }
    bool listening = false;

private:
    QThread m_thread;
    QObject m_home;
    std::unique_ptr<CSingleInstance> m_instance;
    QMutex m_mutex;
    std::vector<QStringList> m_received;
};

}  // namespace apptest

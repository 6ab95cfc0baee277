#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <QSignalSpy>

#include "AppTestSupport.h"
#include "app/SingleInstance.h"

TEST(SingleInstanceTest, WireFormat) {
    QString folder;
    QStringList args;
    const QByteArray bytes = CSingleInstance::EncodeMessage("/home/u", {"a b.cur", "", "/librarian:x"});
    ASSERT_TRUE(CSingleInstance::DecodeMessage(bytes, folder, args));
    EXPECT_EQ(folder, "/home/u");
    EXPECT_EQ(args, (QStringList{"a b.cur", "", "/librarian:x"}));
    ASSERT_TRUE(CSingleInstance::DecodeMessage(CSingleInstance::EncodeMessage("/", {}), folder, args));
    EXPECT_TRUE(args.isEmpty());
    EXPECT_FALSE(CSingleInstance::DecodeMessage("OVCL1", folder, args));
    EXPECT_FALSE(CSingleInstance::DecodeMessage(QByteArray("XXXX1\0/\0", 8), folder, args));
}

TEST(SingleInstanceTest, SecondStartHandsOverItsArguments) {
    orvtest::TempDir dir;
    const QString path = apptest::Q(dir / "VTOrvanetClass");
    CSingleInstance first(path);
    ASSERT_TRUE(first.Listen());

    CSingleInstance second(path);
    EXPECT_FALSE(second.Listen()) << "the first instance answers";

    QSignalSpy spy(&first, &CSingleInstance::commandLineReceived);
    ASSERT_TRUE(CSingleInstance::SendToRunningInstance(path, "/home/u", {"x.cur", "/librarian:Lib"}));
    ASSERT_TRUE(CSingleInstance::SendToRunningInstance(path, "/home/u", {}));
    QElapsedTimer t;
    t.start();
    while (spy.count() < 2 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toString(), "/home/u");
    EXPECT_EQ(spy[0][1].toStringList(), (QStringList{"x.cur", "/librarian:Lib"}));
    EXPECT_TRUE(spy[1][1].toStringList().isEmpty());
}

TEST(SingleInstanceTest, SocketLeftBehindIsReplaced) {
    orvtest::TempDir dir;
    const QString path = apptest::Q(dir / "VTOrvanetClass");
    {
        // A socket file whose server ended without removing it, as after a crash.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        ASSERT_LT(static_cast<size_t>(native.size()), sizeof addr.sun_path);
        std::memcpy(addr.sun_path, native.constData(), static_cast<size_t>(native.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
        ASSERT_TRUE(QFileInfo::exists(path));
    }
    CSingleInstance again(path);
    EXPECT_TRUE(again.Listen());
    EXPECT_FALSE(CSingleInstance::SendToRunningInstance(apptest::Q(dir / "nobody"), "/", {}));
}

// Two starts at the same moment: the later one waits while the first holds the start lock and
// goes on once it is let go; the lock's file, left behind, holds nobody back.
TEST(SingleInstanceTest, AStartWaitsForTheOneHoldingTheStartLock) {
    orvtest::TempDir dir;
    const QString path = apptest::Q(dir / "VTOrvanetClass");
    const int held = ::open(QFile::encodeName(path + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::thread first([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::close(held);
    });
    {
        QElapsedTimer t;
        t.start();
        CSingleInstance second(path);
        EXPECT_TRUE(second.Listen());
        EXPECT_GE(t.elapsed(), 250);
    }
    first.join();

    ASSERT_TRUE(QFile(path + ".lock").exists());
    CSingleInstance third(path);
    EXPECT_TRUE(third.Listen());
}

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <atomic>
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
#include "InstanceHandOver.h"
#include "desktop/SingleInstance.h"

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
    QSignalSpy spy(&first, &CSingleInstance::commandLineReceived);

    EXPECT_FALSE(apptest::ListensBeside(path)) << "the first instance answers";

    ASSERT_TRUE(apptest::HandOver(path, "/home/u", {"x.cur", "/librarian:Lib"}));
    ASSERT_TRUE(apptest::HandOver(path, "/home/u", {}));
    QElapsedTimer t;
    t.start();
    while (spy.count() < 2 && t.elapsed() < orvtest::kEventWaitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 2) << "the second start's question is no hand-over";
    EXPECT_EQ(spy[0][0].toString(), "/home/u");
    EXPECT_EQ(spy[0][1].toStringList(), (QStringList{"x.cur", "/librarian:Lib"}));
    EXPECT_TRUE(spy[1][1].toStringList().isEmpty());
}

// An instance that accepts but never answers (hung, or a forked child that kept its socket): a
// start does not hand its files into it and end; it takes the socket and runs on its own, and
// the starts after it hand over to it.
TEST(SingleInstanceTest, AnInstanceThatNeverAnswersIsNotHandedTheStart) {
    orvtest::TempDir dir;
    const QString path = apptest::Q(dir / "VTOrvanetClass");
    const apptest::UnservedSocket silent(path, true);
    ASSERT_TRUE(silent.ok);

    EXPECT_FALSE(CSingleInstance::SendToRunningInstance(path, "/home/u", {"x.cur"}));
    CSingleInstance next(path);
    ASSERT_TRUE(next.Listen());
    EXPECT_TRUE(next.ReplacedSilentInstance());
    QSignalSpy spy(&next, &CSingleInstance::commandLineReceived);
    ASSERT_TRUE(apptest::HandOver(path, "/home/u", {"y.cur"}));
    QElapsedTimer t;
    t.start();
    while (spy.count() < 1 && t.elapsed() < orvtest::kEventWaitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][1].toStringList(), QStringList{"y.cur"});
}

TEST(SingleInstanceTest, SocketLeftBehindIsReplaced) {
    orvtest::TempDir dir;
    const QString path = apptest::Q(dir / "VTOrvanetClass");
    {
        // A socket file whose server ended without removing it, as after a crash.
        const apptest::UnservedSocket left(path, false);
        ASSERT_TRUE(left.ok);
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
    // The holder lets go a while after the second start began; the second start must not have
    // gone on before that, however slow the machine.
    std::atomic<bool> starting{false}, letGo{false};
    std::thread first([&] {
        for (QDeadlineTimer limit(orvtest::kEventWaitMs); !starting && !limit.hasExpired();)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        letGo = true;
        ::close(held);
    });
    {
        CSingleInstance second(path);
        starting = true;
        EXPECT_TRUE(second.Listen());
        EXPECT_TRUE(letGo) << "the second start went on while the first held the start lock";
    }
    first.join();

    ASSERT_TRUE(QFile(path + ".lock").exists());
    CSingleInstance third(path);
    EXPECT_TRUE(third.Listen());
}

// A start whose names pass the size of one message (10,100 names of 106 characters) hands them
// all over, in their order, to the idle instance; one name longer than a message can carry is
// refused with its own reason, not taken for an instance that does not answer.
TEST(SingleInstanceTest, ALongListIsHandedOverInParts) {
    orvtest::TempDir dir;
    const QString path = apptest::Q(dir / "VTOrvanetClass");
    CSingleInstance first(path);
    ASSERT_TRUE(first.Listen());
    QSignalSpy spy(&first, &CSingleInstance::commandLineReceived);
    QStringList names;
    for (int i = 0; i < 10100; ++i) names << QStringLiteral("%1.cur").arg(i, 102, 10, QLatin1Char('0'));
    ASSERT_GT(CSingleInstance::EncodeMessage("/home/u", names).size(), CSingleInstance::kMaxMessageBytes);
    ASSERT_TRUE(apptest::HandOver(path, "/home/u", names));
    QStringList received;
    QElapsedTimer t;
    t.start();
    while (received.size() < names.size() && t.elapsed() < orvtest::kEventWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        received.clear();
        for (const QList<QVariant>& call : spy) {
            EXPECT_EQ(call[0].toString(), "/home/u");
            received << call[1].toStringList();
        }
    }
    EXPECT_GT(spy.count(), 1) << "in parts";
    EXPECT_TRUE(received == names) << received.size() << " names received";

    QString refusal;
    const QString huge(int(CSingleInstance::kMaxMessageBytes), QLatin1Char('n'));
    EXPECT_FALSE(apptest::AsLaterStart([&] { return CSingleInstance::SendToRunningInstance(path, "/home/u", {huge}, &refusal); }));
    EXPECT_TRUE(refusal.contains("longer than a hand-over can carry")) << refusal.toStdString();
}

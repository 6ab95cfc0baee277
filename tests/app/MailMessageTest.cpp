// Mail through the desktop's mail hand-over: the arguments, refused addresses and a failed
// hand-over reported (a stand-in program records its arguments).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "network/MailMessage.h"
#include "ui/MessageBox.h"

#include <optional>

namespace {

// A mail program that records its arguments, waits until the file "go" exists, and ends with the
// exit code.
QString StandIn(const QTemporaryDir& dir, int exitCode) {
    const QString path = dir.filePath(QStringLiteral("mailer%1").arg(exitCode));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The arguments go one per line into "args", which is truncated on each run. QString::arg
    // fills the lowest free place marker first, so the calls supply %1, %2 and %3 in that order
    // although %3 stands before %2 in the text.
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1\"\n"
                           "while [ ! -e \"%3\" ]; do sleep 0.02; done\nexit %2\n")
                .arg(dir.filePath(QStringLiteral("args")))
                .arg(exitCode)
                .arg(dir.filePath(QStringLiteral("go")))
                .toUtf8());
    f.close();
    // The program is started by its path, which needs the owner's execute bit.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Lets the waiting mail program end and waits for its outcome.
int Finish(const QTemporaryDir& dir, std::optional<bool>& outcome) {
    // The script tests only that "go" exists, so an empty file is enough.
    QFile go(dir.filePath(QStringLiteral("go")));
    go.open(QIODevice::WriteOnly);
    go.close();
    QElapsedTimer clock;
    clock.start();
    while (!outcome && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QFile::remove(dir.filePath(QStringLiteral("go")));
    // 1 means an outcome arrived, be it success or failure; 0 means none came within 20 seconds.
    return outcome ? 1 : 0;
}

}  // namespace

TEST(MailMessage, HandsEverythingOverAsArgumentsAndReportsFailures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList shown;
    // Message texts are gathered here instead of shown. The list is never cleared, so the counts
    // below add up over all three mails.
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        shown << text;
        return 1;
    });

    CMailMessage mail(StandIn(dir, 0));
    EXPECT_EQ(mail.TakeLastError(), kMailNoError);
    EXPECT_TRUE(mail.AddTo(QStringLiteral("ann@example.com")));
    // A leading "--" would make the address look like an option to the mail program.
    EXPECT_FALSE(mail.AddTo(QStringLiteral("--body=evil")));
    EXPECT_EQ(mail.TakeLastError(), kMailBadTo);
    EXPECT_FALSE(mail.AddCc(QStringLiteral("a\nb")));
    EXPECT_EQ(mail.TakeLastError(), kMailBadCc);
    EXPECT_TRUE(mail.AddCc(QStringLiteral("bob@example.com")));
    // One argument makes one recorded line, so a split at the space or a shell expansion would
    // change the list compared below.
    EXPECT_TRUE(mail.AddAttachment(QStringLiteral("/tmp/a b;$(x).cur")));
    mail.m_strText = QStringLiteral("abc; rm -rf ~");
    // Send returns while the mail program still works.
    std::optional<bool> outcome;
    ASSERT_TRUE(mail.Send(0, [&](bool ok) { outcome = ok; }));
    EXPECT_FALSE(outcome.has_value());
    ASSERT_EQ(Finish(dir, outcome), 1);
    EXPECT_EQ(outcome, true);
    QFile args(dir.filePath(QStringLiteral("args")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The recipient comes last although it was added first, and neither refused address appears.
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"--utf8", "--cc", "bob@example.com", "--body", "abc; rm -rf ~", "--attach", "/tmp/a b;$(x).cur",
                           "ann@example.com"}));
    EXPECT_TRUE(shown.isEmpty());

    CMailMessage failing(StandIn(dir, 3));
    failing.AddTo(QStringLiteral("ann@example.com"));
    // The first mail left true here, which would end the wait in Finish at once.
    outcome.reset();
    // Starting the program succeeded, so Send returns true; exit code 3 arrives later through the
    // callback.
    EXPECT_TRUE(failing.Send(0, [&](bool ok) { outcome = ok; }));
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_EQ(Finish(dir, outcome), 1);
    EXPECT_EQ(outcome, false);
    ASSERT_EQ(shown.size(), 1);

    CMailMessage none(dir.filePath(QStringLiteral("no-such-program")));
    EXPECT_EQ(none.TakeLastError(), kMailNoProgram);
    EXPECT_FALSE(none.Send());
    EXPECT_EQ(shown.size(), 3);  // 61840 at construction, 61842 at Send
    EXPECT_TRUE(CMailMessage::PickAddresses(nullptr).isEmpty());
    // The hook refers to the local list and must not outlive it.
    SetMessageBoxHook({});
}

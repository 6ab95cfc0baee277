// The FTP client: the log-on table and reply readers, and transfers against a local pyftpdlib
// server the test starts (its handler plays an "OPEN host" proxy and names an unreachable address
// in its PASV replies); File > Download of ftp addresses against the same server.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <thread>

#include "common/EventWait.h"
#include "AppTestSupport.h"
#include "LocalHttpServer.h"
#include "browse/ui/DownloadDialogs.h"
#include "network/FtpClient.h"
#include "network/HttpDownload.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "util/FtpProtocol.h"

namespace {

// The commands a log-on sends when the server answers each command with the digit `reply`
// gives; "done" or "refused" last.
std::vector<std::string> WalkLogon(int type, const FtpLogon& l, const std::function<int(const std::string&)>& reply) {
    // Each turn looks up one row of the table, fills in its command and lets the answer choose the
    // next row. A row without a command ends the walk at once, so an unknown type gives an empty
    // list with neither "done" nor "refused" at its end.
    std::vector<std::string> sent;
    for (int step = 1;;) {
        const FtpLogonStep s = FtpLogonSequence(type, step);
        if (!s.command) return sent;
        sent.push_back(FtpLogonCommand(s.command, l, FtpHostText(l)));
        // Only the digit 2 takes the on2 road; every other digit counts as on3 here. Type 7 shows
        // the difference: after its USER line a 3 leads on to PASS, while a 2 leads to "refused".
        const int next = reply(sent.back()) == 2 ? s.on2 : s.on3;
        if (next == kFtpDone || next == kFtpRefused) {
            sent.push_back(next == kFtpDone ? "done" : "refused");
            return sent;
        }
        step = next;
    }
}

// Both sockets are bound to port 0, so the system picks free ports and the script prints them on
// one line; without the flush the line could stay in Python's buffer, as its output is a pipe. The
// second socket listens but is not accepted from: a client connects and then hears nothing.
// ftp_RETR notes the file's size and respond adds it to the 125 or 150 reply, then clears it so
// that a later upload's reply carries no old size. The command table is copied to keep OPEN out of
// the base class's own.
const char* const kFtpServerScript = R"PY(
import os, socket
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
a = DummyAuthorizer(); a.add_user("ann", "pw", os.environ["ORV_FTP_ROOT"], perm="elradfmw")
class Proxy(FTPHandler):
    proto_cmds = FTPHandler.proto_cmds.copy()
    proto_cmds["OPEN"] = dict(perm=None, auth=False, arg=True, help="Syntax: OPEN <SP> host")
    masquerade_address = "10.255.255.1"
    banner = "ready"
    def ftp_OPEN(self, line): self.respond("220 connected to " + line)
    size = None
    def ftp_RETR(self, file):
        # drop.cur: the connection goes as soon as the file is asked for; cut.cur: the transfer
        # begins and the server goes away.
        if file.endswith("drop.cur"):
            return self.close()
        if file.endswith("cut.cur"):
            self.respond("150 here it comes")
            self.ioloop.call_later(0.3, self.close)
            return
        self.size = os.path.getsize(file) if os.path.isfile(file) else None
        return FTPHandler.ftp_RETR(self, file)
    def respond(self, resp, logfun=None):
        if resp[:3] in ("125", "150") and self.size is not None:
            resp += " (%d bytes)" % self.size; self.size = None
        return FTPHandler.respond(self, resp) if logfun is None else FTPHandler.respond(self, resp, logfun)
Proxy.authorizer = a
s = FTPServer(("127.0.0.1", 0), Proxy)
silent = socket.socket(); silent.bind(("127.0.0.1", 0)); silent.listen(5)
print(s.address[1], silent.getsockname()[1], flush=True)
s.serve_forever()
)PY";

// Every test gets a fresh folder and its own server process. "root" is what the server hands out
// to the user ann, "local" is the client's side, so one file name can stand on both sides without
// the two meeting.
class FtpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("root"));
        QDir(m_dir.path()).mkpath(QStringLiteral("local"));
        // This must come before the start: the child takes its environment over at that moment,
        // and the script reads the folder from it when it adds the user.
        qputenv("ORV_FTP_ROOT", m_dir.filePath(QStringLiteral("root")).toLocal8Bit());
        // The distribution's interpreter: the one python3-pyftpdlib is installed for.
        m_server.start(QString::fromLocal8Bit(orvtest::kPython3), {QStringLiteral("-c"), QString::fromLatin1(kFtpServerScript)});
        ASSERT_TRUE(m_server.waitForStarted(orvtest::kEventWaitMs));
        // One wait may bring only part of the line, hence the loop. The script prints after both
        // sockets listen, so once the line is here a connection is not refused, even if the
        // server's loop has not begun yet.
        while (!m_server.canReadLine())
            ASSERT_TRUE(m_server.waitForReadyRead(orvtest::kEventWaitMs)) << m_server.readAllStandardError().toStdString();
        // Python's print puts one space between the two numbers and a line end after the second,
        // which trimmed() takes off before the conversion.
        const QStringList ports = QString::fromLatin1(m_server.readLine()).split(QLatin1Char(' '));
        ASSERT_EQ(ports.size(), 2);
        m_port = ports[0].trimmed().toInt();
        m_silentPort = ports[1].trimmed().toInt();
    }
    // The script serves until it is killed. Waiting afterwards sees the process gone before
    // m_server is destroyed and the folder under it is removed.
    void TearDown() override {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    // Type 0 goes straight to the local server. With any other type the local server plays the
    // firewall, and the host is only a name that travels in the log-on commands: for type 3 the
    // script answers OPEN with 220 whatever name it is given.
    FtpLogon Logon(int type = 0) const {
        FtpLogon l;
        l.user = "ann";
        l.password = "pw";
        l.firewallType = type;
        if (type == 0) {
            l.host = "127.0.0.1";
            l.port = m_port;
        } else {
            l.host = "files.example.com";
            l.firewallHost = "127.0.0.1";
            l.firewallPort = m_port;
        }
        return l;
    }
    QString Local(const char* name) const { return m_dir.filePath(QStringLiteral("local/") + QLatin1String(name)); }
    QString Remote(const char* name) const { return m_dir.filePath(QStringLiteral("root/") + QLatin1String(name)); }
    // A file that cannot be opened gives a marker instead of an empty array, so that a missing
    // file is not mistaken for an empty one in a comparison.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Replaces what the file held. The bytes are on disk when this returns, as the QFile closes at
    // the end of the scope. A failed ASSERT leaves only this helper: the test is marked failed but
    // runs on.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Declared before the process, so destroyed after it: the folder outlives the server that
    // works in it.
    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0, m_silentPort = 0;
};

}  // namespace

TEST(FtpProtocol, LogonSequencesOfTheNineTypes) {
    // Every field has a text of its own, so a command built from the wrong one, such as the user's
    // password where the firewall's belongs, shows in the lists below.
    FtpLogon l;
    l.host = "h";
    l.port = 2121;
    l.user = "u";
    l.password = "p";
    l.account = "a";
    l.firewallUser = "fu";
    l.firewallPassword = "fp";
    EXPECT_EQ(FtpHostText(l), "h:2121");
    // Makes a server that gives the same digit to every command, whatever it says.
    const auto always = [](int digit) { return [digit](const std::string&) { return digit; }; };
    // Every type answered with 3 runs to its end; answered with 2 from the start, its short road.
    const std::map<int, std::vector<std::string>> allThree = {
        {0, {"USER u", "PASS p", "ACCT a", "refused"}},
        {1, {"USER fu", "PASS fp", "refused"}},
        {3, {"OPEN h:2121", "USER u", "PASS p", "ACCT a", "refused"}},
        {5, {"USER u@h:2121", "PASS p", "ACCT a", "refused"}},
        {6, {"USER fu@h:2121", "PASS fp", "refused"}},
        {7, {"USER u@h:2121 fu", "PASS p", "ACCT a", "refused"}},
        {8, {"USER u@fu@h:2121", "PASS p@fp", "ACCT a", "refused"}},
    };
    // With 3 throughout, each walk asks for all it can and ends in "refused", since a 3 to the
    // last command leaves nothing more to send. Types 1 and 6 already stop at the firewall's
    // password. Types 2 and 4 are not in the map; they are walked with 2 further down.
    for (const auto& [type, commands] : allThree) EXPECT_EQ(WalkLogon(type, l, always(3)), commands) << type;
    EXPECT_EQ(WalkLogon(0, l, always(2)), (std::vector<std::string>{"USER u", "done"}));  // 230 without PASS
    EXPECT_EQ(WalkLogon(7, l, always(2)), (std::vector<std::string>{"USER u@h:2121 fu", "refused"}));
    // Type 1: SITE answered 2 is refused, 3 goes on with USER.
    const auto firewallOk = [](int site) {
        return [site](const std::string& c) { return c.rfind("SITE", 0) == 0 ? site : c.rfind("USER fu", 0) == 0 ? 2 : 2; };
    };
    // The user answered with 2 needs no "PASS fp", so SITE follows directly. A 3 to SITE leads to
    // "USER u", and the 2 to that ends the log-on without a PASS.
    EXPECT_EQ(WalkLogon(1, l, firewallOk(2)), (std::vector<std::string>{"USER fu", "SITE h:2121", "refused"}));
    EXPECT_EQ(WalkLogon(1, l, firewallOk(3)), (std::vector<std::string>{"USER fu", "SITE h:2121", "USER u", "done"}));
    // Types 2 and 4 both log on to the firewall first and then send a second USER. Type 2 puts the
    // host into it, type 4 sends the bare user name.
    EXPECT_EQ(WalkLogon(2, l, always(2)), (std::vector<std::string>{"USER fu", "USER u@h:2121", "done"}));
    EXPECT_EQ(WalkLogon(4, l, always(2)), (std::vector<std::string>{"USER fu", "USER u", "done"}));
    // Types run from 0 to 8. Outside that range the first step already has no command, which is
    // how a caller learns that the type does not exist.
    EXPECT_FALSE(FtpLogonSequence(9, 1).command);
    EXPECT_FALSE(FtpLogonSequence(-1, 1).command);
}

TEST(FtpProtocol, RepliesPasvAndSizes) {
    // Feed returns true once the reply is complete. A reply opened by "220-" goes on until a line
    // with the same number and a space: "221 other number" has the form of a last line but the
    // wrong number, so it still belongs to the text.
    CFtpReplyReader multi;
    EXPECT_FALSE(multi.Feed("220-Welcome"));
    EXPECT_FALSE(multi.Feed("  more text"));
    EXPECT_FALSE(multi.Feed("221 other number"));
    EXPECT_TRUE(multi.Feed("220 ready"));
    CFtpReplyReader single;
    // Three digits with nothing after them are a whole reply too.
    EXPECT_TRUE(single.Feed("230"));
    EXPECT_EQ(FtpReplyDigit("550 no"), 5);
    EXPECT_EQ(FtpReplyDigit(""), -1);

    // The last two numbers are the port's high and low byte: 19 * 256 + 137 = 5001.
    // FtpPortArgument below goes the other way, from 5001 back to 19,137.
    EXPECT_EQ(ParseFtpPasvPort("227 Entering Passive Mode (192,168,0,5,19,137)."), 5001);
    // In turn: no brackets, brackets the wrong way round, a number above 255, too few numbers, and
    // a port of 0.
    for (const char* bad : {"227 no brackets", "227 )1,2,3,4,5,6(", "227 (1,2,3,4,300,1)", "227 (5)", "227 (1,2,3,4,0,0)"})
        EXPECT_FALSE(ParseFtpPasvPort(bad)) << bad;
    EXPECT_EQ(FtpPortArgument("127.0.0.1", 5001), "127,0,0,1,19,137");
    // The size is larger than 32 bits can hold. A reply without a number in brackets gives -1, the
    // mark for an unknown total.
    EXPECT_EQ(FtpReplyTotal("150 Opening BINARY mode data connection for f (6000000000 bytes)"), 6000000000);
    EXPECT_EQ(FtpReplyTotal("150 Opening data connection"), -1);
    EXPECT_EQ(FtpReplyTotal("150 x (bytes)"), -1);
    // 64 bits: a 6 GB file with a range of a million does not wrap.
    EXPECT_EQ(FtpProgressValue(10, 1000000, 3000000000, 6000000000), 500010);
    // With the total unknown (-1) no share can be worked out, so the value stays at the start of
    // its range, 10.
    EXPECT_EQ(FtpProgressValue(10, 100, 5, -1), 10);
}

TEST_F(FtpServerTest, UploadAndDownloadByteExactBothModes) {
    // All the transfers run over one log-on. A reply left unread after one of them would be taken
    // for the answer to the next command, so their sequence is part of the test.
    CFtpClient ftp;
    ftp.m_nTimeoutMs = 10000;
    ASSERT_TRUE(ftp.LogOnToServer(Logon())) << ftp.m_strReply.toStdString();
    QByteArray payload;
    // The first 256 bytes hold every byte value once, line ends and zero among them, so any text
    // conversion shows. Adding i / 256 makes each block of 256 differ from the one before it, so a
    // lost or repeated block shows too.
    for (int i = 0; i < 300000; ++i) payload.append(char(i * 7 + i / 256));
    Write(Local("up.bin"), payload);
    // Passive: PASV names 10.255.255.1; the data goes to the server we talk to.
    ASSERT_TRUE(ftp.TransferFile(QStringLiteral("up.bin"), Local("up.bin"), true, false));
    EXPECT_EQ(Read(Remote("up.bin")), payload);
    // The third argument chooses passive mode, the fourth is true for a download. Here passive is
    // off, so the data connection is made the other way round, from the server to the client.
    ASSERT_TRUE(ftp.TransferFile(QStringLiteral("up2.bin"), Local("up.bin"), false, false));
    EXPECT_EQ(Read(Remote("up2.bin")), payload);

    // The counter is given a range that starts at 100 and is 1000 long. When all 300000 bytes are
    // in, it stands at 100 + 1000 * 300000 / 300000 = 1100, and its first value of -1 is gone.
    std::atomic<int64_t> counter{-1};
    ASSERT_TRUE(ftp.TransferFile(QStringLiteral("up.bin"), Local("down.bin"), true, true, 100, 1000, &counter));
    EXPECT_EQ(Read(Local("down.bin")), payload);
    EXPECT_EQ(ftp.m_nTotal.load(), payload.size());
    EXPECT_EQ(counter.load(), 1100);
    ASSERT_TRUE(ftp.TransferFile(QStringLiteral("up2.bin"), Local("down2.bin"), false, true));
    EXPECT_EQ(Read(Local("down2.bin")), payload);

    // A missing remote file: refused, and the local file of that name is left as it was.
    Write(Local("keep.bin"), "mine");
    EXPECT_FALSE(ftp.TransferFile(QStringLiteral("none.bin"), Local("keep.bin"), true, true));
    EXPECT_EQ(Read(Local("keep.bin")), QByteArray("mine"));
    // A local file that cannot be read.
    EXPECT_FALSE(ftp.TransferFile(QStringLiteral("x"), Local("absent.bin"), true, false));
    // After a failure m_nStep keeps the step that broke. Here it is the local file, so a caller
    // can tell this from a refusal by the server.
    EXPECT_EQ(ftp.m_nStep.load(), kFtpStepLocalFile);
    ftp.LogOffServer();
}

TEST_F(FtpServerTest, LogonsThroughAProxyRefusalsAndTimeOuts) {
    {
        CFtpClient ftp;
        ASSERT_TRUE(ftp.LogOnToServer(Logon(3))) << ftp.m_strReply.toStdString();  // OPEN host, USER, PASS
        ftp.LogOffServer();
    }
    {
        FtpLogon wrong = Logon();
        wrong.password = "bad";
        CFtpClient ftp;
        EXPECT_FALSE(ftp.LogOnToServer(wrong));
        // For this refusal the field holds 5, the first digit of the reply, not the full number.
        EXPECT_EQ(ftp.m_nReplyCode, 5);
    }
    {
        CFtpClient ftp;
        FtpLogon bad = Logon();
        // Host, port and password stay good, so only the type without a table row can make this
        // log-on fail.
        bad.firewallType = 9;
        EXPECT_FALSE(ftp.LogOnToServer(bad));
        EXPECT_EQ(ftp.m_nStep.load(), kFtpStepLogon);
    }
    {
        // A server that accepts and never says a word: the greeting times out.
        CFtpClient ftp;
        // The system completes the connection for a listening socket even if nobody accepts it. So
        // the client gets past the connect step and fails while waiting for a reply, which the
        // step checked below tells apart from a refused connection. The short time-out keeps the
        // test quick.
        ftp.m_nTimeoutMs = 500;
        FtpLogon silent = Logon();
        silent.port = m_silentPort;
        EXPECT_FALSE(ftp.LogOnToServer(silent));
        EXPECT_EQ(ftp.m_nStep.load(), kFtpStepCommand);
    }
    {
        CFtpClient ftp;
        ftp.m_nTimeoutMs = 2000;
        FtpLogon closed = Logon();
        // Relies on nothing listening at port 1 of this machine: the connection itself fails,
        // before any reply is awaited.
        closed.port = 1;
        EXPECT_FALSE(ftp.LogOnToServer(closed));
        EXPECT_EQ(ftp.m_nStep.load(), kFtpStepConnect);
    }
}

// A stop ends a download that waits on a silent server, long before its time-out.
TEST_F(FtpServerTest, AStopEndsAWaitingDownload) {
    const std::optional<FtpAddress> address =
        ParseFtpAddress(QStringLiteral("ftp://127.0.0.1:%1/x.cur").arg(m_silentPort));
    ASSERT_TRUE(address);
    EXPECT_EQ(address->logon.user, "anonymous");
    CFtpClient ftp;
    // Ten minutes, far longer than the test should take, so that a quick return can only come from
    // the stop flag and not from the time-out.
    ftp.m_nTimeoutMs = 600000;
    // If the download returns without ever reaching the command step, the stopper would spin for
    // good and join() would hang; "returned" lets it out of its loop.
    std::atomic<bool> stop{false}, returned{false};
    ftp.m_pStop = &stop;
    // Stopped once the client waits for the greeting.
    std::thread stopper([&] {
        while (ftp.m_nStep.load() != kFtpStepCommand && !returned) std::this_thread::yield();
        stop = true;
    });
    int number = 0;
    EXPECT_EQ(FtpDownloadToFile(ftp, *address, Local("x.cur"), &number), kDownloadStopped);
    returned = true;
    // The thread uses the client and both flags by reference, so it must end before they go out of
    // scope. A std::thread destroyed while still joinable would also end the program.
    stopper.join();
    EXPECT_FALSE(QFileInfo::exists(Local("x.cur")));
}

// ---------------------------------------------------------------------------------------------
// File > Download of ftp addresses in the program: the address dialog, the progress window over
// the client, then the file opened, or the failure's message.

namespace {

// What one run through the menu led to. Without a new document window doc stays null; without a
// progress window the caption stays empty and the count 0.
struct MenuDownload {
    CDocument* doc = nullptr;
    QString caption;   // the progress window's caption at the end
    int progressWindows = 0;
};

// Downloads go through the program's own download window, not the sandbox's stand-in.
void UseTheDownloadWindow(apptest::AppSandbox& box) {
    // The qualified name calls the base class's Download directly; a plain call would go to the
    // sandbox's override again. The function holds the box by reference and must not be used after
    // it.
    box.prompts.download = [&box](const QString& url, const QString& file) {
        return box.prompts.CAppPrompts::Download(url, file);
    };
}

// File > Download chosen in the menu with `address` typed into its dialog.
MenuDownload DownloadThroughTheMenu(apptest::AppSandbox& box, const QString& address) {
    MenuDownload run;
    // Called for each modal dialog the command opens: first the address dialog, then, if the
    // download starts, the progress window. The progress window is looked for first because
    // anything else must be the address dialog, template 1520.
    SetModalDialogHook([&](CVtDialog& dialog) {
        if (auto* progress = dynamic_cast<CDialDownloadProgress*>(&dialog)) {
            ++run.progressWindows;
            // The caption changes while the data comes in, so it is read only when the window
            // reports that it has finished, whether well or badly.
            EXPECT_TRUE(QTest::qWaitFor([&] { return progress->IsFinished(); }, orvtest::kEventWaitMs));
            run.caption = progress->windowTitle();
            return;
        }
        ASSERT_EQ(dialog.GetTemplateId(), 1520);
        dialog.SetDlgItemText(5000, address);
        dialog.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    // The count tells whether this download opened a window. The active window alone would not:
    // after a failure it may be one that was open before.
    const int before = box.OpenCount();
    EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33390));
    // The hook refers to "run", a local variable, so it must be taken out before this function
    // returns.
    SetModalDialogHook({});
    if (box.OpenCount() > before) run.doc = box.Frame().ActiveChildFrame()->GetActiveDocument();
    return run;
}

}  // namespace

TEST_F(FtpServerTest, FileDownloadOfAnFtpAddressOpensTheFile) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    UseTheDownloadWindow(box);
    const QByteArray cursor = apptest::AppSandbox::CursorBytes(false);
    Write(Remote("arrow.cur"), cursor);
    const QString address = QStringLiteral("ftp://ann:pw@127.0.0.1:%1/arrow.cur").arg(m_port);

    // Failures: the window says what went wrong and why (the server's reply, the connection's
    // failure), and nothing opens.
    struct Case {
        QString address, message;
    };
    const QString server = QStringLiteral("127.0.0.1:%1").arg(m_port);
    const QString closedByServer = QStringLiteral("\nThe server closed the connection before the end of the file.");
    // The number in a message is the server's own reply code when the server refused (550, 530).
    // Otherwise it is 3 where no connection came about and 6 where it broke off during the
    // download. The name ending in ".invalid" is reserved and does not resolve, so that case needs
    // no network.
    const Case cases[] = {
        {"ftp://ann:pw@" + server + "/none.cur",
         "An error occurred while downloading the file (error 550)\nThe server answered 550 No such file or directory."},
        {"ftp://ann:bad@" + server + "/arrow.cur",
         "An error occurred connecting to the server (error 530)\nThe server answered 530 Authentication failed."},
        {QStringLiteral("ftp://127.0.0.1:1/arrow.cur"),
         QStringLiteral("An error occurred connecting to the server (error 3)\nThe server refused the connection.")},
        {QStringLiteral("ftp://nosuchhost.invalid/arrow.cur"),
         QStringLiteral("An error occurred connecting to the server (error 3)\nThe server's name is not known.")},
        // The server goes away: the step that broke is named, not the last reply that went well.
        {"ftp://ann:pw@" + server + "/drop.cur", "An error occurred while downloading the file (error 6)" + closedByServer},
        {"ftp://ann:pw@" + server + "/cut.cur", "An error occurred while downloading the file (error 6)" + closedByServer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        box.prompts.messages.clear();
        // Failed cases must leave the count alone, and each one must bring exactly one message:
        // the whole list is compared, so a second message for the same failure would be noticed.
        const int open = box.OpenCount();
        const MenuDownload failed = DownloadThroughTheMenu(box, c.address);
        EXPECT_EQ(failed.doc, nullptr);
        EXPECT_EQ(box.OpenCount(), open);
        EXPECT_EQ(box.prompts.messages, QStringList{c.message});
    }

    box.prompts.messages.clear();
    const MenuDownload run = DownloadThroughTheMenu(box, address);
    ASSERT_NE(run.doc, nullptr) << box.prompts.messages.join('|').toStdString();
    EXPECT_EQ(box.DocsAt(0).size(), 1u);
    EXPECT_EQ(run.progressWindows, 1);
    EXPECT_TRUE(run.caption.startsWith(QStringLiteral("100% of "))) << run.caption.toStdString();
    EXPECT_TRUE(box.prompts.messages.isEmpty());
    // The list of recent files takes the address as it was typed, not the name of the local file
    // the data went to.
    EXPECT_EQ(g_astrRecentlyUsed.value(0), address);
    // The same address again finds the open window.
    EXPECT_EQ(box.app->OpenDocumentFile(address), run.doc);
    box.Stop();
}

// File > Download of addresses typed with spaces and letters outside ASCII in the file's name,
// over FTP and HTTP: the file arrives and opens; without the scheme they name the same file.
TEST_F(FtpServerTest, FileDownloadOfANameWithSpacesOpensTheFile) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    UseTheDownloadWindow(box);
    const QByteArray cursor = apptest::AppSandbox::CursorBytes(false);
    Write(m_dir.filePath(QStringLiteral("root/my pic \u00fc.cur")), cursor);
    // The web server gets a folder of its own beside the FTP root, so each address can only be
    // served by the server it names.
    QDir(m_dir.path()).mkpath(QStringLiteral("web"));
    Write(m_dir.filePath(QStringLiteral("web/my pic.cur")), cursor);
    CLocalHttpServer web;
    const int webPort = web.ServeFolder(m_dir.filePath(QStringLiteral("web")));
    ASSERT_GT(webPort, 0);
    const QString addresses[] = {
        QStringLiteral("ftp://ann:pw@127.0.0.1:%1/my pic \u00fc.cur").arg(m_port),
        QStringLiteral("http://127.0.0.1:%1/my pic.cur").arg(webPort),
    };
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        box.prompts.messages.clear();
        const int open = box.OpenCount();
        const MenuDownload run = DownloadThroughTheMenu(box, address);
        EXPECT_NE(run.doc, nullptr) << box.prompts.messages.join('|').toStdString();
        EXPECT_EQ(box.OpenCount(), open + 1);
        EXPECT_EQ(run.progressWindows, 1);
        EXPECT_TRUE(run.caption.startsWith(QStringLiteral("100% of "))) << run.caption.toStdString();
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        // Closing the window and flushing the pending deletes makes the next round start without
        // it. This is skipped when nothing opened: the checks above do not end the test, so the
        // second address is tried even if the first one failed.
        if (run.doc) box.Frame().ActiveChildFrame()->close();
        apptest::FlushDeletes();
    }
    box.Stop();
    // Without the scheme, the same names.
    const std::optional<FtpAddress> bare = ParseFtpAddress(QStringLiteral("ftp.example.invalid/my pic \u00fc.cur"));
    ASSERT_TRUE(bare);
    // The FTP path keeps its space and its umlaut, as the server is asked for the file by its
    // plain name, while the HTTP address below gets %20 for the space.
    EXPECT_EQ(bare->path, QStringLiteral("my pic \u00fc.cur"));
    EXPECT_EQ(HttpDownloadAddress(QStringLiteral("127.0.0.1:8080/my pic.cur")), QStringLiteral("http://127.0.0.1:8080/my%20pic.cur"));
}

// File > Download refuses an address whose file type is not known (55296); a page address still
// goes to the browser and a file address to the download.
TEST(FileDownload, UnknownFileTypesAreRefused) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    // Page addresses then go to the external browser, which the sandbox only records, so the test
    // can see where each address went.
    g_settings.BrowseExternally = 1;
    struct Case {
        const char* address;
        QString message, external, download;
    };
    const Case cases[] = {
        {"http://127.0.0.1:1/readme", "The file \"http://127.0.0.1:1/readme\" cannot be opened.\nThis file type is not "
                                      "supported by Vantrel Orvanet.", "", ""},
        {"ftp.example.invalid/notes.xyz", "The file \"ftp.example.invalid/notes.xyz\" cannot be opened.\nThis file type "
                                          "is not supported by Vantrel Orvanet.", "", ""},
        {"http://127.0.0.1:1/page.htm", "", "http://127.0.0.1:1/page.htm", ""},
        {"ftp.example.invalid/x.cur", "", "", "ftp://ftp.example.invalid/x.cur"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        box.prompts.messages.clear();
        box.prompts.external.clear();
        box.prompts.downloads.clear();
        // Treats whatever dialog comes up as the address dialog. That is enough here, as the
        // sandbox's own download stands in for the real one and no progress window is waited for.
        SetModalDialogHook([&](CVtDialog& dialog) {
            dialog.SetDlgItemText(5000, QString::fromLatin1(c.address));
            dialog.OnCommand(IDOK, BN_CLICKED, nullptr);
        });
        EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33390));
        SetModalDialogHook({});
        EXPECT_EQ(box.prompts.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(box.prompts.external, c.external.isEmpty() ? QStringList() : QStringList{c.external});
        EXPECT_EQ(box.prompts.downloads, c.download.isEmpty() ? QStringList() : QStringList{c.download});
    }
}

// File > Download onto a disk that takes only part of the file (a file-size limit here): the
// window says the download failed, nothing opens, and no file, whole or cut, is left behind.
TEST_F(FtpServerTest, FileDownloadCutShortByTheDiskLeavesNoFile) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    QStringList targets;
    // As UseTheDownloadWindow does, but it also notes the local file the program chose, so the
    // test knows where to look for leftovers.
    box.prompts.download = [&box, &targets](const QString& url, const QString& file) {
        targets << file;
        return box.prompts.CAppPrompts::Download(url, file);
    };
    QByteArray big;
    // The content is no real cursor. Only the size matters, since the download must fail before
    // anything could be opened.
    for (int i = 0; i < 10000; ++i) big.append(char(i * 13 + i / 251));
    Write(Remote("big.cur"), big);
    QDir(m_dir.path()).mkpath(QStringLiteral("web"));
    Write(m_dir.filePath(QStringLiteral("web/big.cur")), big);
    CLocalHttpServer web;
    const int webPort = web.ServeFolder(m_dir.filePath(QStringLiteral("web")));
    ASSERT_GT(webPort, 0);
    struct Case {
        QString address, message;
    };
    const Case cases[] = {
        {QStringLiteral("ftp://ann:pw@127.0.0.1:%1/big.cur").arg(m_port),
         QStringLiteral("An error occurred while downloading the file (error 5)\n%1.").arg(QString::fromLocal8Bit(std::strerror(EFBIG)))},
        {QStringLiteral("http://127.0.0.1:%1/big.cur").arg(webPort),
         QStringLiteral("An error occurred while downloading the file (error 11)\n%1.").arg(QString::fromLocal8Bit(std::strerror(EFBIG)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        box.prompts.messages.clear();
        targets.clear();
        const int open = box.OpenCount();
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default the signal SIGXFSZ ends the process at the write that goes past the limit.
        // Ignored, it lets the write fail with EFBIG, the error whose text the messages above
        // expect.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // 10000 - 100 = 9900 bytes fit, so the failure comes when most of the file is already
        // written and there is something to clean up. Only the soft limit is lowered: the hard one
        // stays, so the old value can be set again without special rights.
        small.rlim_cur = rlim_t(big.size() - 100);  // the last bytes do not fit
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The limit holds for every file this process writes, so it covers just this call and is
        // lifted before the results are checked. The FTP server is a process of its own, started
        // earlier, and is not bound by it.
        const MenuDownload run = DownloadThroughTheMenu(box, c.address);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, SIG_DFL);
        EXPECT_EQ(run.doc, nullptr);
        EXPECT_EQ(box.OpenCount(), open);
        EXPECT_EQ(box.prompts.messages, QStringList{c.message});
        // One entry means that the program asked for the download once and did not try again after
        // the failure.
        ASSERT_EQ(targets.size(), 1);
        const QFileInfo target(targets[0]);
        EXPECT_FALSE(target.exists());
        // The pattern also finds a partial file under a longer name, such as "big.cur" with
        // something added, which the check of the target alone would miss.
        EXPECT_EQ(QDir(target.path()).entryList({QStringLiteral("big*")}, QDir::Files | QDir::Hidden), QStringList{});
    }
    box.Stop();
}

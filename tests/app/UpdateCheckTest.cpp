// Check for Updates: the protocol's pieces, the worker against a local update server and the
// dialog over it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "settings/AppTexts.h"
#include "network/UpdateCheck.h"
#include "network/UpdateDialogs.h"
#include "AppTestSupport.h"
#include "LocalHttpServer.h"
#include "ui/DialogTemplate.h"
#include "ui/WinStyles.h"
#include "util/UpdateProtocol.h"
#include "util/Vtzb.h"

namespace {

// The update server: the version answer by product code, the language answer by the letters in
// ORV_UPDATE_LANGS, packages from the folder ORV_UPDATE_ROOT (404 when missing, slow in the
// update folder "slow"); each path is appended to the file ORV_UPDATE_LOG.
const char* const kUpdateServerScript = R"PY(
import http.server, socketserver, os, time, urllib.parse
LOG = os.environ["ORV_UPDATE_LOG"]; ROOT = os.environ["ORV_UPDATE_ROOT"]
LANGS = os.environ.get("ORV_UPDATE_LANGS", "").split(",")
VERSIONS = {"SAME": b"800 06.33", "NEW": b"800 06.40\r\n", "SHORT": b"80", "FAIL": b"500 busy", "EVIL": b"800 ../../x"}
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def send(self, code, body):
        self.send_response(code); self.send_header("Content-Length", str(len(body))); self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        with open(LOG, "a") as f: f.write(self.path + "|" + self.headers.get("User-Agent", "") + "\n")
        u = urllib.parse.urlparse(self.path); q = urllib.parse.parse_qs(u.query)
        if u.path == "/cgi-bin/upgrade" and q.get("action") == ["get-version"]:
            return self.send(200, VERSIONS.get(q["product"][0], b"999"))
        if u.path == "/cgi-bin/upgrade" and q.get("action") == ["is-language-available"]:
            return self.send(200, b"800" if q["language"][0] in LANGS else b"801")
        if u.path.startswith("/updates/slow/"):
            self.send_response(200); self.send_header("Content-Length", "10000000"); self.end_headers()
            try:
                for i in range(1000): self.wfile.write(b"y" * 10000); self.wfile.flush(); time.sleep(0.05)
            except Exception: pass
            return
        if u.path.startswith("/updates/"):
            p = os.path.join(ROOT, os.path.basename(u.path))
            if os.path.isfile(p): return self.send(200, open(p, "rb").read())
        self.send(404, b"")
class S(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
s = S(("127.0.0.1", 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)PY";

// What the worker reported, in order.
class RecordingSink : public IUpdateCheckSink {
public:
    // The reply given to the question about going on in English. The default says yes, so the job
    // goes on to look for packages; a test sets it to false before the run to take the declining
    // path.
    bool answerEnglish = true;
    int questions = 0;
    // A plain list with no lock, filled by whichever thread runs the job. When that is a worker
    // thread, read it only after the thread has ended.
    QStringList calls;
    // Empty until OnFinished comes, which lets a test tell a job that never reported its end from
    // one that ended with an error status.
    std::optional<UpdateCheckResult> result;
    std::atomic<bool> totalSeen{false};  // read by the test while a worker reports
    void OnContacting() override { calls << QStringLiteral("contacting"); }
    void OnDownloading(const QString& shown) override { calls << QStringLiteral("downloading ") + shown; }
    void OnTotal(int64_t bytes) override {
        calls << QStringLiteral("total %1").arg(bytes);
        totalSeen = true;
    }
    // Only the last step is noted, since the percentages before it depend on how the data happens
    // to arrive.
    void OnProgress(int percent, int64_t, int64_t, int64_t) override {
        if (percent == 100) calls << QStringLiteral("100%");
    }
    bool AskContinueInEnglish() override {
        ++questions;
        return answerEnglish;
    }
    void OnFinished(const UpdateCheckResult& r) override { result = r; }
};

class UpdateCheckTest : public ::testing::Test {
protected:
    // The server script reads its three settings from the environment once, as it loads, so they
    // must be set before Start. With only IT in the language list, the server answers 800 for
    // Italian and 801 for French.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("root"));
        QDir(m_dir.path()).mkpath(QStringLiteral("temp"));
        qputenv("ORV_UPDATE_LOG", m_dir.filePath(QStringLiteral("log")).toLocal8Bit());
        qputenv("ORV_UPDATE_ROOT", m_dir.filePath(QStringLiteral("root")).toLocal8Bit());
        qputenv("ORV_UPDATE_LANGS", "IT");
        ASSERT_GT(m_server.Start(kUpdateServerScript), 0);
    }
    // A job that runs without waiting and without dialogs, for an installed version 06.33. The
    // product picks the server's answer: SAME gets 06.33 and NEW gets 06.40. Language 1 is
    // English, which needs no language request.
    UpdateCheckJob Job(const char* product, int language = 1) const {
        UpdateCheckJob job;
        job.server = m_server.Url("/");
        job.folder = QStringLiteral("orvanet");
        job.product = QString::fromLatin1(product);
        job.version = QStringLiteral("06.33");
        job.languageCode = language;
        job.tempFolder = m_dir.filePath(QStringLiteral("temp"));
        job.allowDialogs = false;
        job.startDelayMs = 0;
        return job;
    }
    // Runs the whole protocol on the calling thread with a stop flag that stays false, so the
    // result is complete on return. If the sink got no result, the test fails here and the caller
    // compares against status -1 instead of reading an empty optional.
    UpdateCheckResult Run(const UpdateCheckJob& job, RecordingSink& sink) {
        std::atomic<bool> stop{false};
        RunUpdateProtocol(job, stop, sink);
        EXPECT_TRUE(sink.result.has_value());
        return sink.result.value_or(UpdateCheckResult{-1, {}, {}, {}});
    }
    // The paths asked for, without the user agent.
    QStringList Requests() const {
        // A missing log means that nothing was asked since the last call, so the answer is an
        // empty list and not an error.
        QFile f(m_dir.filePath(QStringLiteral("log")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList paths;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            paths << line.section(QLatin1Char('|'), 0, 0);
        // Reading also clears the log, so each call returns only the requests made since the call
        // before. The server opens the file anew in append mode for each request and so creates it
        // again.
        QFile::remove(f.fileName());
        return paths;
    }
    QStringList TempFiles() const { return QDir(m_dir.filePath(QStringLiteral("temp"))).entryList(QDir::Files); }
    // Packs the program as the worker expects to find it and stores it under the name the server
    // will look up. The file is closed when the method returns, so its bytes are on disk before a
    // job asks for it. A failed ASSERT here leaves only this method, not the test that called it.
    void PutPackage(const char* name, const QByteArray& program) const {
        const auto block = CompressToVtzb(program.constData(), size_t(program.size()));
        ASSERT_TRUE(block.has_value());
        QFile f(m_dir.filePath(QStringLiteral("root/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(block->data()), qint64(block->size()));
    }

    // Declared before the server and therefore destroyed after it: the folder holds the log and
    // the packages that the running script uses.
    QTemporaryDir m_dir;
    CLocalHttpServer m_server;
};

}  // namespace

// An answer is a three-digit code and an optional word that ends at the next white space: "500
// busy now" with a tab after the code gives 500 and "busy", and a trailing line end is not part of
// the word. Fewer digits or a letter among them give no answer at all, which the loop turns into
// -1 to compare with the table.
TEST(UpdateProtocol, AnswersVersionsLettersAndPaths) {
    struct {
        const char* body;
        int code;  // -1: refused
        const char* word;
    } const answers[] = {
        {"800 06.40", 800, "06.40"}, {"800 06.40\r\n", 800, "06.40"}, {"801", 801, ""},
        {"80", -1, ""},              {"", -1, ""},                    {"8x0 06.40", -1, ""},
        {"500\tbusy now", 500, "busy"},
    };
    for (const auto& a : answers) {
        const auto got = ParseUpdateAnswer(a.body);
        EXPECT_EQ(got ? got->code : -1, a.code) << a.body;
        if (got) {
            EXPECT_EQ(got->word, a.word) << a.body;
        }
    }
    // The number is the major part times 100 plus the minor part: 6 * 100 + 33 = 633 and 10 * 100
    // + 1 = 1001, so versions compare as integers.
    EXPECT_EQ(UpdateVersionNumber("06.33"), 633);
    EXPECT_EQ(UpdateVersionNumber("10.01"), 1001);
    // Only two digits, a dot and two digits count as a version; even one trailing space is
    // refused.
    for (const char* bad : {"6.33", "06.3", "06,33", "../..", "06.33 ", "a6.33"}) EXPECT_FALSE(UpdateVersionNumber(bad)) << bad;
    // These digits form the package names, as in 0633-0640. Text that is not a version gives an
    // empty string instead of part of a path.
    EXPECT_EQ(UpdateVersionDigits("06.33"), "0633");
    EXPECT_EQ(UpdateVersionDigits("../x"), "");
    // Only a leading zero is dropped for display, so 06.40 becomes 6.40 while 10.01 stays as it
    // is.
    EXPECT_EQ(UpdateVersionShown("06.40"), "6.40");
    EXPECT_EQ(UpdateVersionShown("10.01"), "10.01");
    EXPECT_EQ(UpdateLanguageLetters(0), "**");
    EXPECT_EQ(UpdateLanguageLetters(2), "FR");
    EXPECT_EQ(UpdateLanguageLetters(13), "SW");
    // 13 is the last code with letters; a code past the table gives an empty string, and the
    // package list then has no language entries.
    EXPECT_EQ(UpdateLanguageLetters(14), "");
    // The order is the order of the download attempts: first the packages made for the installed
    // version, then the 0000 ones that name no old version, and within each pair the language
    // before the plain one. Without letters only the two plain paths remain.
    EXPECT_EQ(UpdatePackagePaths("f", "0633", "0640", "FR"),
              (std::vector<std::string>{"updates/f/0633-0640-FR.vtzb", "updates/f/0633-0640.vtzb",
                                        "updates/f/0000-0640-FR.vtzb", "updates/f/0000-0640.vtzb"}));
    EXPECT_EQ(UpdatePackagePaths("f", "0633", "0640", ""),
              (std::vector<std::string>{"updates/f/0633-0640.vtzb", "updates/f/0000-0640.vtzb"}));

    for (const char* ok : {"https://www.example.com/", "http://127.0.0.1:8080/", "http://localhost/"})
        EXPECT_TRUE(IsAllowedUpdateServer(QString::fromLatin1(ok))) << ok;
    for (const char* no : {"http://www.example.com/", "ftp://127.0.0.1/", "file:///tmp/", "www.example.com"})
        EXPECT_FALSE(IsAllowedUpdateServer(QString::fromLatin1(no))) << no;
}

TEST(UpdateProtocol, ProgressMeterPercentOnChangeTimeLeftOncePerSecond) {
    // The meter starts at 0 ms and expects 1000 bytes; each Step takes the time in milliseconds
    // and the bytes so far. A value of -1 in a step means that there is nothing new to show.
    CUpdateProgressMeter meter(0, 1000);
    EXPECT_EQ(meter.Step(100, 10).percent, 1);
    EXPECT_EQ(meter.Step(200, 15).percent, -1);  // still 1 %
    // At 900 ms the first second is not over, so no time left is given, although the percentage
    // has moved from 1 to 2.
    EXPECT_EQ(meter.Step(900, 20).secondsLeft, -1);
    const UpdateProgressStep s = meter.Step(2000, 500);
    EXPECT_EQ(s.percent, 50);
    EXPECT_EQ(s.secondsLeft, 2);  // 2000 ms for 500 bytes, 500 to go
    // Only 500 ms have passed since the time left was last given at 2000 ms.
    EXPECT_EQ(meter.Step(2500, 600).secondsLeft, -1);
    EXPECT_EQ(meter.Step(9000, 5000).percent, 100);  // a server sending more than announced
    // With a total of -1 the size is unknown, and neither a percentage nor a time left can be
    // worked out.
    CUpdateProgressMeter unknown(0, -1);
    const UpdateProgressStep u = unknown.Step(5000, 500);
    EXPECT_EQ(u.percent, -1);
    EXPECT_EQ(u.secondsLeft, -1);
}

TEST(UpdateTexts, NumberedAndPrintfMarkersBothFill) {
    const struct {
        uint32_t id;
        std::initializer_list<QString> args;
        const char* shown;
    } cases[] = {
        {56009, {QStringLiteral("404")}, "An error occurred while downloading the file (error 404)"},
        {56076, {QStringLiteral("500")}, "Internal server error (code 500)"},
        {56084, {QStringLiteral("37")}, "37% Completed"},
        {56015, {QStringLiteral("1"), QStringLiteral("30")}, "1 min 30 sec"},
        {56019, {QStringLiteral("5 sec"), QStringLiteral("1 of 2")}, "5 sec (1 of 2 copied)"},
    };
    for (const auto& c : cases) EXPECT_EQ(AppFormat(c.id, c.args), QString::fromLatin1(c.shown)) << c.id;
}

TEST_F(UpdateCheckTest, EqualVersionIsCurrentAndBadAnswersFail) {
    RecordingSink same;
    // The job's language is French, yet one request is made: the language is asked about only once
    // the server has named a newer version.
    EXPECT_EQ(Run(Job("SAME", 2), same).status, kUpdateIsCurrent);
    const QStringList asked = Requests();
    EXPECT_EQ(asked, QStringList{"/cgi-bin/upgrade?action=get-version&product=SAME"});
    QFile log(m_dir.filePath(QStringLiteral("log")));

    struct {
        const char* product;
        int status;
    } const failures[] = {{"SHORT", 56075}, {"EVIL", 56075}, {"FAIL", 56076}, {"OTHER", 56076}};
    for (const auto& f : failures) {
        RecordingSink sink;
        const UpdateCheckResult r = Run(Job(f.product), sink);
        EXPECT_EQ(r.status, f.status) << f.product;
        EXPECT_TRUE(r.localFile.isEmpty());
    }
    RecordingSink fail;
    // The code in the message is the one from the body of the answer, 500, and not the HTTP
    // status, which is 200 here.
    EXPECT_EQ(Run(Job("FAIL"), fail).errorText, AppFormat(56076, {QStringLiteral("500")}));
    EXPECT_TRUE(TempFiles().isEmpty());

    // Refused before any request: plain http to another host, and no server at all.
    Requests();
    UpdateCheckJob remote = Job("NEW");
    remote.server = QStringLiteral("http://www.example.com/");
    RecordingSink refused;
    EXPECT_EQ(Run(remote, refused).status, 56072);
    UpdateCheckJob closed = Job("NEW");
    closed.server = QStringLiteral("http://127.0.0.1:1/");
    RecordingSink down;
    EXPECT_EQ(Run(closed, down).status, 56074);
    // The log was emptied just before these two jobs, so an empty list shows that neither of them
    // reached the test server.
    EXPECT_TRUE(Requests().isEmpty());
}

TEST_F(UpdateCheckTest, FrenchAsksTheLanguageThenTriesTheFourPackagesInOrder) {
    const QByteArray program = QByteArray("MZ update program ") + QByteArray(5000, 'p');
    // Only the last of the four candidates exists, so the job must get past three 404 answers
    // before it finds a package.
    PutPackage("0000-0640.vtzb", program);
    RecordingSink sink;
    const UpdateCheckResult r = Run(Job("NEW", 2), sink);
    EXPECT_EQ(r.status, kUpdateDownloaded);
    EXPECT_EQ(sink.questions, 1);  // French is missing on the server
    EXPECT_EQ(Requests(), (QStringList{"/cgi-bin/upgrade?action=get-version&product=NEW",
                                       "/cgi-bin/upgrade?action=is-language-available&product=NEW&version=06.40&language=FR",
                                       "/updates/orvanet/0633-0640-FR.vtzb", "/updates/orvanet/0633-0640.vtzb",
                                       "/updates/orvanet/0000-0640-FR.vtzb", "/updates/orvanet/0000-0640.vtzb"}));
    EXPECT_TRUE(sink.calls.contains(QStringLiteral("downloading 6.40")));
    // The unpacked program alone is left, byte for byte; the package is gone.
    EXPECT_EQ(r.localFile, m_dir.filePath(QStringLiteral("temp/NEW-0633-0640.exe")));
    EXPECT_EQ(TempFiles(), QStringList{"NEW-0633-0640.exe"});
    QFile out(r.localFile);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), program);

    // The user agent of every request.
    QFile log(m_dir.filePath(QStringLiteral("log")));
    // The call to Requests above removed the log and SAME makes a single request, so the log now
    // holds exactly one line. It is read directly because Requests drops the part after the bar,
    // where the user agent stands.
    RecordingSink again;
    Run(Job("SAME"), again);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).trimmed().section(QLatin1Char('|'), 1), QStringLiteral("SillaretLite"));
}

TEST_F(UpdateCheckTest, LanguagesDecliningMissingAndBrokenPackages) {
    // Italian exists: no question, the Italian package first.
    PutPackage("0633-0640-IT.vtzb", "italian");
    RecordingSink italian;
    EXPECT_EQ(Run(Job("NEW", 3), italian).status, kUpdateDownloaded);
    EXPECT_EQ(italian.questions, 0);
    EXPECT_EQ(Requests().last(), QStringLiteral("/updates/orvanet/0633-0640-IT.vtzb"));

    // Declining English: status 2, nothing downloaded.
    RecordingSink declined;
    declined.answerEnglish = false;
    EXPECT_EQ(Run(Job("NEW", 2), declined).status, kUpdateDeclinedEnglish);
    // The version and the language request; no package was asked for after the refusal.
    EXPECT_EQ(Requests().size(), 2);

    // English and a language without letters: the two English paths, none there.
    for (const int language : {1, 20}) {
        RecordingSink sink;
        EXPECT_EQ(Run(Job("NEW", language), sink).status, 56081) << language;
        EXPECT_EQ(Requests(), (QStringList{"/cgi-bin/upgrade?action=get-version&product=NEW",
                                           "/updates/orvanet/0633-0640.vtzb", "/updates/orvanet/0000-0640.vtzb"}))
            << language;
    }

    // A package that does not unpack: 56082 and nothing left behind.
    for (const QString& f : QDir(m_dir.filePath(QStringLiteral("temp"))).entryList(QDir::Files))
        QFile::remove(m_dir.filePath(QStringLiteral("temp/") + f));
    QFile bad(m_dir.filePath(QStringLiteral("root/0633-0640.vtzb")));
    // Written directly, since PutPackage would compress the text into a valid package.
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a package");
    // Closed before the run, so that the server reads the full content and not an empty file.
    bad.close();
    RecordingSink broken;
    EXPECT_EQ(Run(Job("NEW", 1), broken).status, 56082);
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(UpdateCheckTest, StoppingBeforeAndDuringTheDownloadLeavesNoFile) {
    RecordingSink before;
    // The flag is set before the job begins: the worker must make no request at all and still
    // report a result.
    std::atomic<bool> stop{true};
    RunUpdateProtocol(Job("NEW"), stop, before);
    ASSERT_TRUE(before.result.has_value());
    EXPECT_EQ(before.result->status, kUpdateStopped);
    EXPECT_TRUE(Requests().isEmpty());

    UpdateCheckJob slow = Job("NEW");
    // The folder is part of the package path, so the first attempt already lands in the script's
    // slow branch. That one announces 10000000 bytes and sends 10000 every 0.05 s, about 50 s in
    // all, which leaves ample time to stop in the middle.
    slow.folder = QStringLiteral("slow");
    RecordingSink during;
    std::atomic<bool> stopLater{false};
    QThread* worker = QThread::create([&] { RunUpdateProtocol(slow, stopLater, during); });
    worker->start();
    // Stopped once the download has begun.
    for (QDeadlineTimer limit(orvtest::kEventWaitMs); !during.totalSeen && !limit.hasExpired();) QThread::msleep(5);
    stopLater = true;
    // The worker uses the job, the flag and the sink by reference, and the sink's result and calls
    // have no lock. They are read only after wait has returned.
    ASSERT_TRUE(worker->wait(orvtest::kEventWaitMs));
    delete worker;
    ASSERT_TRUE(during.result.has_value());
    EXPECT_EQ(during.result->status, kUpdateStopped);
    EXPECT_TRUE(during.calls.contains(QStringLiteral("total 10000000")));
    EXPECT_TRUE(TempFiles().isEmpty());
}

namespace {

// Runs the dialog without its modal loop until `done` (or the longest wait for an event).
template <class F>
bool PumpUntil(F done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < orvtest::kEventWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Asked once more after the loop, so a condition met at the last moment still counts; false
    // means that the time ran out.
    return done();
}

}  // namespace

TEST_F(UpdateCheckTest, DialogShowsTheCurrentVersionAndStopsOnCancel) {
    using namespace orv::ui;
    {
        CDialCheckForUpdates dlg(Job("SAME"));
        dlg.Create();
        dlg.show();
        // The dialog learns of the job's end only while events are processed, so the test has to
        // pump them instead of just sleeping.
        ASSERT_TRUE(PumpUntil([&] { return dlg.m_bFinished; }));
        EXPECT_EQ(dlg.m_nStatus, kUpdateIsCurrent);
        EXPECT_EQ(dlg.GetDlgItemText(1001), AppFormat(56071, {AppText(992)}));
        EXPECT_TRUE(dlg.GetDlgItemText(1001).contains(QStringLiteral("6.33")));
        // With nothing to download only one button is left: Cancel now reads OK, and the real OK
        // button stays hidden.
        EXPECT_EQ(dlg.GetDlgItemText(IDCANCEL), QStringLiteral("OK"));
        EXPECT_FALSE(dlg.GetDlgItem(IDOK)->isVisible());
        dlg.DestroyWindow();
    }
    {
        UpdateCheckJob slow = Job("NEW");
        slow.folder = QStringLiteral("slow");
        CDialCheckForUpdates dlg(slow);
        dlg.Create();
        dlg.show();
        ASSERT_TRUE(PumpUntil([&] { return dlg.GetDlgItem(5036)->isVisible(); }));
        EXPECT_TRUE(dlg.GetDlgItemText(1002).contains(QStringLiteral("6.40")));
        // The caption and the time left carry their numbers, no marker left unfilled.
        const QRegularExpression caption(QStringLiteral("^\\d+% Completed$"));
        // The size is the server's announced total in binary units: 10000000 / 1048576 = 9.54 MB.
        // The time may come as seconds, minutes or both, so the pattern accepts each form.
        const QRegularExpression timeLeft(QStringLiteral("^\\d+ (sec|min)( \\d+ sec)? \\([\\d.]+ (Bytes|KB|MB) of 9.54 MB copied\\)$"));
        ASSERT_TRUE(PumpUntil([&] { return caption.match(dlg.windowTitle()).hasMatch(); })) << dlg.windowTitle().toStdString();
        ASSERT_TRUE(PumpUntil([&] { return timeLeft.match(dlg.GetDlgItemText(1004)).hasMatch(); }))
            << dlg.GetDlgItemText(1004).toStdString();
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);  // Cancel
        EXPECT_FALSE(dlg.GetDlgItem(IDCANCEL)->isEnabled());
        EXPECT_EQ(dlg.GetDlgItemText(1001), AppText(56024));
        // Cancel only asks the worker to stop. The dialog stays open with its button disabled
        // until the worker reports back, which is why the end must be waited for below.
        EXPECT_FALSE(dlg.m_bFinished);
        ASSERT_TRUE(PumpUntil([&] { return dlg.m_bFinished; }));
        EXPECT_EQ(dlg.m_nStatus, kUpdateStopped);
        EXPECT_EQ(dlg.result(), IDCANCEL);
        dlg.DestroyWindow();
    }
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(UpdateCheckTest, ApplyUpdateHandsTheFileOverWithoutRunningIt) {
    QDir(m_dir.path()).mkpath(QStringLiteral("downloads"));
    const QString downloads = m_dir.filePath(QStringLiteral("downloads"));
    QFile old(downloads + QStringLiteral("/C3-0633-0640.exe"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // An older download of the same name already lies in the target folder, which forces the new
    // file to take a numbered name.
    old.close();
    const QString file = m_dir.filePath(QStringLiteral("temp/C3-0633-0640.exe"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("MZ");
    f.close();
    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    const QString placed = HandOverDownloadedUpdate(file, downloads);
    EXPECT_EQ(placed, downloads + QStringLiteral("/C3-0633-0640 (2).exe"));  // the older one kept
    // The file is moved and not copied: nothing stays in the temporary folder.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFileInfo(placed).isExecutable());
    EXPECT_TRUE(UpdateDownloadPage().startsWith(QStringLiteral("https://")));
    // With no text of its own, a failure shows the string table's message for its status; a text
    // that came with the failure takes precedence.
    EXPECT_EQ(UpdateFailureText(56081, {}), AppText(56081));
    EXPECT_EQ(UpdateFailureText(56009, QStringLiteral("x")), QStringLiteral("x"));
}

// The program started under a file size limit (ulimit -f): a write past it fails as on a full
// disk and the program's own failure path runs, instead of the system ending the process at the
// write.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <string>

#include "common/TestSupport.h"

namespace {

std::string Quote(const QString& s) { return "'" + s.toStdString() + "'"; }

// Runs a shell command line under a file size limit of `bytes` (a multiple of 512), as a user's
// shell with `ulimit -f` starts it; the exit code the shell saw (128 + the signal for a process
// the system ended) and what it wrote. The signal is the system's default in the child, whatever
// this process did with it: each program must set its own.
int RunLimited(int bytes, const std::string& command, std::string* output) {
    const auto previous = std::signal(SIGXFSZ, SIG_DFL);
    // The shell counts the limit in blocks of 512 bytes.
    const int code = orvtest::RunCommand("ulimit -f " + std::to_string(bytes / 512) + " && " + command +
                                             " 2>&1; echo \"exit=$?\"",
                                         output);
    std::signal(SIGXFSZ, previous);
    const size_t at = output->rfind("exit=");
    if (code != 0 || at == std::string::npos) return -1;
    const int status = std::stoi(output->substr(at + 5));
    output->erase(at);
    return status;
}

}  // namespace

// The main program writes its settings at exit; under a limit smaller than they are it still ends
// as usual (the write failed), where the system used to end it at that write, and the settings
// file is as it was.
TEST(FileSizeLimit, TheProgramEndsAsUsualWhenItsSettingsDoNotFit) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string env = "HOME=" + Quote(home.path()) + " XDG_CONFIG_HOME=" + Quote(home.filePath("config")) +
                            " XDG_CACHE_HOME=" + Quote(home.filePath("cache")) +
                            " XDG_DATA_HOME=" + Quote(home.filePath("data")) +
                            " QT_QPA_PLATFORM=offscreen ORVANET_BENCH_END_WHEN_SHOWN=1 ";
    std::string output;
    // First without a limit: the settings are larger than the limit below.
    ASSERT_EQ(RunLimited(1 << 30, env + Quote(QStringLiteral(ORV_ORVANET)), &output), 0) << output;
    const QString settings = home.filePath(QStringLiteral("config/Vantrel/Orvanet.ini"));
    ASSERT_GT(QFileInfo(settings).size(), 2048) << settings.toStdString();
    // The first half of them, so that the exit writes the rest again.
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray half = file.readAll();
    file.close();
    half.truncate(half.lastIndexOf('\n', half.size() / 2) + 1);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(half), half.size());
    file.close();

    EXPECT_EQ(RunLimited(1024, env + Quote(QStringLiteral(ORV_ORVANET)), &output), 0) << output;
    // The settings that did not fit left the old file as it was.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), half);
}

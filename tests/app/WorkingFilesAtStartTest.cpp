// A run killed in the middle of a save leaves its working file beside the file it was saving; the
// next start of the program removes it.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "AppTestSupport.h"
#include "common/TestSupport.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"

namespace fs = std::filesystem;

namespace {

int HiddenFilesIn(const fs::path& folder) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) n += entry.path().filename().string().starts_with('.');
    return n;
}

}  // namespace

TEST(WorkingFilesAtStart, WhatAKilledRunLeftIsClearedAtTheNextStart) {
    apptest::AppSandbox box;
    const fs::path notes = orv::QStringToPath(QFileInfo(box.AppIni()).absolutePath()) / "saving";
    const fs::path folder = box.dir / "pictures";
    fs::create_directories(folder);
    orvtest::WriteText(folder / "big.png", "old");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t killed = ::fork();
    if (killed == 0) {
        // A run of the program, killed while it writes the file.
        orv::KeepWorkingFileNotesIn(notes);
        orv::AtomicSaveFile save(folder / "big.png");
        char c = 1;
        if (!save.IsOpen() || !save.Write("half", 4) || ::write(ready[1], &c, 1) != 1) ::_exit(1);
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(HiddenFilesIn(folder), 1) << "the killed run left its working file";

    ASSERT_TRUE(box.Start());
    EXPECT_EQ(HiddenFilesIn(folder), 0) << "the start cleared it";
    EXPECT_EQ(orvtest::ReadAll(folder / "big.png").size(), 3u);
    box.Stop();
}

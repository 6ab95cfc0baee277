// A run killed in the middle of a save leaves its working file beside the file it was saving; the
// next start of the program removes it.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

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
        (void)orv::KeepWorkingFileNotesIn(notes);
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

// A run killed while it writes a file in place (a file with a second name) in the middle of the
// copy: the next start puts the old content back, under both names, and says nothing; where the
// file was replaced by a folder since, the start says where the old content is kept.
TEST(WorkingFilesAtStart, AFileCutInPlaceGetsItsOldContentBack) {
    for (const bool replacedByAFolder : {false, true}) {
        SCOPED_TRACE(replacedByAFolder ? "a folder at the name since" : "the file as the kill left it");
        apptest::AppSandbox box;
        const fs::path notes = orv::QStringToPath(QFileInfo(box.AppIni()).absolutePath()) / "saving";
        const fs::path folder = box.dir / "pictures";
        fs::create_directories(folder);
        const std::string old(300000, 'o');
        orvtest::WriteText(folder / "big.bmp", old);
        fs::create_hard_link(folder / "big.bmp", box.dir / "other-name.bmp");
        const pid_t killed = ::fork();
        if (killed == 0) {
            (void)orv::KeepWorkingFileNotesIn(notes);
            // Killed once the copy over the file has begun: the file is cut.
            orv::SetSaveStepHook([&] {
                if (fs::file_size(folder / "big.bmp") > 0 && fs::file_size(folder / "big.bmp") < old.size())
                    ::kill(::getpid(), SIGKILL);
            });
            const std::vector<uint8_t> content(400000, 'n');
            (void)orv::WriteFileAtomically(folder / "big.bmp", content);
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(killed, &status, 0), killed);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_LT(fs::file_size(folder / "big.bmp"), old.size()) << "the kill left the file cut";
        if (replacedByAFolder) {
            fs::remove(folder / "big.bmp");
            fs::create_directory(folder / "big.bmp");
        }

        ASSERT_TRUE(box.Start());
        if (replacedByAFolder) {
            ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join(" | ").toStdString();
            const QString message = box.prompts.messages[0];
            EXPECT_TRUE(message.contains(apptest::Q(folder / "big.bmp"))) << message.toStdString();
            const qsizetype at = message.indexOf(QStringLiteral("kept in \""));
            ASSERT_GE(at, 0) << message.toStdString();
            const QString keptAt = message.mid(at + 9, message.indexOf('"', at + 9) - at - 9);
            EXPECT_EQ(orvtest::ReadAll(orv::QStringToPath(keptAt)).size(), old.size());
        } else {
            EXPECT_EQ(box.prompts.messages.size(), 0) << box.prompts.messages.join(" | ").toStdString();
            EXPECT_EQ(orvtest::ReadAll(folder / "big.bmp"), std::vector<uint8_t>(old.begin(), old.end()));
            EXPECT_EQ(orvtest::ReadAll(box.dir / "other-name.bmp"), std::vector<uint8_t>(old.begin(), old.end()));
            EXPECT_EQ(HiddenFilesIn(folder), 0) << "nothing of the save is left";
        }
        box.Stop();
    }
}

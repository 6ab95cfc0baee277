// A save killed at any moment leaves whole what stands at the file's name: the old content or the
// new, at once where the new file is renamed into place, and once the next start has settled what
// the killed run left where the file is written in place (it has a second name). The next start
// leaves no working file behind, beside the file or in the profile.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFixtures.h"
#include "cursor/IconGroup.h"
#include "image/BmpFile.h"
#include "image/PackedDib.h"
#include "library/CursorLibrary.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "tools/Swatches.h"

namespace fs = std::filesystem;

namespace {

// A writer of the program, writing version 1 or 2 of its content.
struct Writer {
    const char* what;
    const char* name;
    std::function<bool(const fs::path& file, int version)> write;
};

bool WritePicture(const fs::path& file, int version) {
    PackedDib dib = CreateDib(300, 300, 24);
    for (size_t i = 40; i < dib.Size(); ++i) dib.Data()[i] = static_cast<uint8_t>(i * (version == 1 ? 7 : 13));
    return WriteBmpFile(dib, file) == kBmpWriteOk;
}

bool WriteCursor(const fs::path& file, int version) {
    IconImageList images;
    for (int size : {32, 48, 128}) images.push_back(cursortest::MakeImage(size, size, 32, version * 100 + size));
    return SaveCurFile(file, ImagePointers(images));
}

bool WriteLibrary(const fs::path& file, int version) {
    std::vector<std::unique_ptr<CIconGroup>> groups;
    for (int g = 0; g < 3; ++g) {
        auto group = std::make_unique<CIconGroup>();
        group->AddImage(*cursortest::MakeImage(128, 128, 32, version * 10 + g));
        group->m_strName = "Cursor" + std::to_string(g);
        groups.push_back(std::move(group));
    }
    return orv::WriteCursorLibraryNe(file, orv::GroupPointers(groups)).ok();
}

bool WriteSwatches(const fs::path& file, int version) {
    CSwatches swatches;
    for (int i = 0; i < 300; ++i)
        swatches.InsertSwatch(std::make_unique<CColorSwatch>(i % 256, version * 40, 255 - i % 256, "Swatch " + std::to_string(i)), -1);
    return swatches.SaveFile(file.string());
}

bool WriteSettings(const fs::path& file, int version) {
    CProfileStore store(orv::PathToQString(file));
    return store.WriteProfileString(QStringLiteral("prefs"), QStringLiteral("Value"),
                                    QString(200000, QChar(version == 1 ? u'a' : u'b')));
}

const Writer kWriters[] = {
    {"a picture", "big.bmp", WritePicture},
    {"a cursor", "pointer.cur", WriteCursor},
    {"a library", "set.cul", WriteLibrary},
    {"the swatches", "SillaretSwatches", WriteSwatches},
    {"the settings", "Orvanet.ini", WriteSettings},
};

// Runs `write` in a child process that keeps its notes in `notes`, killed at its `killAt`th step
// of the save (never when killAt is INT_MAX); returns how many steps it took when it was not.
int RunSave(const Writer& writer, const fs::path& file, const fs::path& notes, int killAt) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        (void)orv::KeepWorkingFileNotesIn(notes);
        int steps = 0;
        orv::SetSaveStepHook([&] {
            if (++steps == killAt) ::kill(::getpid(), SIGKILL);
        });
        const bool saved = writer.write(file, 2);
        const int written = saved ? steps : -1;
        ::_exit(::write(pipeFds[1], &written, sizeof written) == sizeof written ? 0 : 1);
    }
    ::close(pipeFds[1]);
    int steps = -1;
    if (::read(pipeFds[0], &steps, sizeof steps) != sizeof steps) steps = -1;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (killAt != INT_MAX) EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed at step " << killAt;
    return steps;
}

// The next start, in a process of its own: what it could not put back.
size_t NextStart(const fs::path& notes) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return SIZE_MAX;
    const pid_t child = ::fork();
    if (child == 0) {
        const size_t kept = orv::KeepWorkingFileNotesIn(notes).size();
        ::_exit(::write(pipeFds[1], &kept, sizeof kept) == sizeof kept ? 0 : 1);
    }
    ::close(pipeFds[1]);
    size_t kept = SIZE_MAX;
    if (::read(pipeFds[0], &kept, sizeof kept) != sizeof kept) kept = SIZE_MAX;
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    return kept;
}

// Every one of the last steps (the file put in place), and steps spread over the rest.
std::set<int> StepsToKillAt(int total) {
    std::set<int> steps;
    for (int s = std::max(1, total - 24); s <= total; ++s) steps.insert(s);
    for (int i = 1; i <= 8; ++i) steps.insert(std::max(1, total * i / 9));
    return steps;
}

// Working files: hidden files beside the file, but for the lock that shared files keep.
std::vector<std::string> HiddenIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with('.') && !name.ends_with(".lock")) names.push_back(name);
    }
    return names;
}

}  // namespace

TEST(KilledSaves, TheFileIsOldOrNewWholeAndTheNextStartLeavesNothing) {
    orvtest::TempDir dir;
    const fs::path notes = dir / "profile/saving";
    for (const Writer& writer : kWriters) {
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(std::string(writer.what) + (inPlace ? ", written in place" : ", renamed into place"));
            const fs::path folder = dir / (std::string(writer.name) + (inPlace ? ".inplace" : ".renamed"));
            fs::create_directories(folder);
            const fs::path file = folder / writer.name;
            // The new content as the save makes it over the old.
            const fs::path reference = dir / (std::string("new-") + writer.name);
            ASSERT_TRUE(writer.write(reference, 1) && writer.write(reference, 2));
            const std::vector<uint8_t> newContent = orvtest::ReadAll(reference);
            ASSERT_TRUE(writer.write(file, 1));
            const std::vector<uint8_t> oldContent = orvtest::ReadAll(file);
            ASSERT_NE(oldContent, newContent);
            if (inPlace) fs::create_hard_link(file, dir / (std::string(writer.name) + ".other-name"));
            const int total = RunSave(writer, file, notes, INT_MAX);
            ASSERT_GT(total, 0) << "the save goes through when nothing stops it";
            for (const int step : StepsToKillAt(total)) {
                SCOPED_TRACE("killed at step " + std::to_string(step) + " of " + std::to_string(total));
                // Back to the old content, in place: the other name stays one.
                orvtest::WriteAll(file, oldContent);
                RunSave(writer, file, notes, step);
                if (!inPlace) {
                    const std::vector<uint8_t> now = orvtest::ReadAll(file);
                    EXPECT_TRUE(now == oldContent || now == newContent) << now.size() << " bytes at the name";
                }
                EXPECT_EQ(NextStart(notes), 0u) << "the start put every old content back";
                const std::vector<uint8_t> now = orvtest::ReadAll(file);
                EXPECT_TRUE(now == oldContent || now == newContent) << now.size() << " bytes at the name";
                if (inPlace) {
                    EXPECT_EQ(orvtest::ReadAll(dir / (std::string(writer.name) + ".other-name")), now);
                    EXPECT_EQ(fs::hard_link_count(file), 2u);
                }
                EXPECT_EQ(HiddenIn(folder), std::vector<std::string>{}) << "no working file is left beside it";
                EXPECT_FALSE(fs::exists(notes)) << "nor in the profile";
                if (HasFailure()) return;
            }
        }
    }
}

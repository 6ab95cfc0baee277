// Files two instances of the program share, written by two processes at the same moment: each
// save reads the file as it is now and writes it while no other instance does, so that both
// changes stay; a process that holds the file and is killed lets go of it, and one that holds it
// too long is told in words.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "platform/core/SharedFile.h"

namespace {

using Entries = std::vector<std::string>;

std::optional<Entries> ParseLines(std::span<const uint8_t> bytes) {
    Entries entries;
    std::string line;
    for (const uint8_t c : bytes) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        entries.push_back(line);
        line.clear();
    }
    if (!line.empty()) return std::nullopt;  // cut short
    return entries;
}

std::vector<uint8_t> Lines(const Entries& entries) {
    std::vector<uint8_t> bytes;
    for (const std::string& e : entries) {
        bytes.insert(bytes.end(), e.begin(), e.end());
        bytes.push_back('\n');
    }
    return bytes;
}

// A save of one more entry; the merge takes its time, as on a slow disk, so that two saves that
// start together overlap.
orv::SharedSaveResult AddEntry(const std::filesystem::path& file, const Entries& read, const std::string& entry) {
    Entries mine = read;
    mine.push_back(entry);
    return orv::SaveSharedFile<Entries>(
        file, read, mine, ParseLines,
        [](const Entries& r, const Entries& m, const Entries& now) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            return orv::MergedList(r, m, now);
        },
        Lines);
}

// Runs `work` in a child process that starts when the gate (a pipe) opens: when the parent closes
// it. The child's exit code is what `work` answers.
pid_t StartAtGate(const int gate[2], const std::function<int()>& work) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::close(gate[1]);
    char c;
    while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
    }
    std::_Exit(work());
}

int ExitCodeOf(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// Two instances end at the same moment and each saves the entry it added: the file holds both,
// round after round.
TEST(SharedFile, TwoProcessesThatSaveTogetherKeepBothChanges) {
    orvtest::TempDir dir;
    const std::filesystem::path file = dir / "SillaretSwatches";
    Entries read{"base"};
    orvtest::WriteText(file, "base\n");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        const std::string a = "ZedG" + std::to_string(round), b = "ZedH" + std::to_string(round);
        const pid_t first = StartAtGate(gate, [&] { return AddEntry(file, read, a) ? 0 : 1; });
        const pid_t second = StartAtGate(gate, [&] { return AddEntry(file, read, b) ? 0 : 1; });
        ::close(gate[0]);
        ::close(gate[1]);
        EXPECT_EQ(ExitCodeOf(first), 0);
        EXPECT_EQ(ExitCodeOf(second), 0);
        const std::vector<uint8_t> bytes = orvtest::ReadAll(file);
        const Entries now = ParseLines(bytes).value_or(Entries{});
        EXPECT_NE(std::find(now.begin(), now.end(), a), now.end()) << std::string(bytes.begin(), bytes.end());
        EXPECT_NE(std::find(now.begin(), now.end(), b), now.end()) << std::string(bytes.begin(), bytes.end());
        read = now;
    }
    // Nothing is left beside the file.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

// Another instance holds the file: a save waits for it; when it holds the file too long the save
// is refused in words and the file is left as it is; once that instance is killed, the save goes.
TEST(SharedFile, AHolderThatIsKilledLetsGoAndOneThatHoldsTooLongIsTold) {
    orvtest::TempDir dir;
    const std::filesystem::path file = dir / "SillaretSwatches";
    orvtest::WriteText(file, "base\n");
    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const orv::SharedFileLock lock(file);
        const char c = lock.Refusal().empty() ? 'y' : 'n';
        (void)!::write(held[1], &c, 1);
        for (;;) ::pause();
    }
    ::close(held[1]);
    char c = 0;
    ASSERT_EQ(::read(held[0], &c, 1), 1);
    ::close(held[0]);
    ASSERT_EQ(c, 'y');

    const orv::SharedSaveResult refused = AddEntry(file, {"base"}, "ZedF");
    EXPECT_EQ(refused.outcome, orv::SharedSaveResult::refused);
    EXPECT_NE(refused.cause.find("another instance of the program held it"), std::string::npos) << refused.cause;
    EXPECT_EQ(orvtest::ReadAll(file), Lines({"base"}));

    ::kill(holder, SIGKILL);
    EXPECT_EQ(ExitCodeOf(holder), 128 + SIGKILL);
    EXPECT_EQ(AddEntry(file, {"base"}, "ZedF").outcome, orv::SharedSaveResult::written);
    EXPECT_EQ(orvtest::ReadAll(file), Lines({"base", "ZedF"}));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u) << "the lock the killed process left goes with the next save";
}

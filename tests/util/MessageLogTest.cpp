/*
 * Checks the message log: the functions that add plain, warning and error lines, as direct text or
 * by string table id, and those that read, take and clear them. The log is shared by the whole
 * process, so each test clears it before counting on its contents. The format tests compare
 * finished lines, and the last test has several threads write at once and then checks that nothing
 * was lost or reordered.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/core/StringTable.h"
#include "util/MessageLog.h"

namespace {

using Lines = std::vector<std::string>;

struct OverrideGuard {
    // The destructor also runs when a test leaves early, so the override cannot leak into later
    // tests.
    ~OverrideGuard() { orv::SetStringOverride({}); }
};

TEST(MessageLog, EachFormAddsItsLine) {
    // 55928 is the warning prefix; 55236 the error prefix. 99001 stands for any text of the table.
    OverrideGuard guard;
    // The text holds %s on purpose: the plain forms must return it unchanged, while the format
    // forms fill it in. For the prefixes the function returns nullopt, which leaves them with
    // their usual text.
    orv::SetStringOverride([](uint32_t id) -> std::optional<std::string> {
        if (id == 99001) return std::string("Can't read \"%s\" in %s");
        return std::nullopt;
    });
    struct Case {
        const char* name;
        std::function<void()> add;
        const char* line;
    } cases[] = {
        {"line", [] { AddMessageLogLine("----------"); }, "----------"},
        {"line id", [] { AddMessageLogLineId(99001); }, "Can't read \"%s\" in %s"},
        {"format", [] { AddMessageLogFormat("Compiling \"%s\"...", "lib.cul"); }, "Compiling \"lib.cul\"..."},
        {"format id", [] { AddMessageLogFormatId(99001, "a.cur", "lib"); }, "Can't read \"a.cur\" in lib"},
        {"error line keeps %s", [] { AddErrorLine("50%s done"); }, "[ERROR]: 50%s done"},
        {"error line id", [] { AddErrorLineId(99001); }, "[ERROR]: Can't read \"%s\" in %s"},
        {"error format", [] { AddErrorFormat("Path %s", "C:\\x.exe"); }, "[ERROR]: Path C:\\x.exe"},
        {"error format id", [] { AddErrorFormatId(99001, "x", "y"); }, "[ERROR]: Can't read \"x\" in y"},
        {"warning line", [] { AddWarningLine("w %d"); }, "[WARNING]: w %d"},
        {"warning line id", [] { AddWarningLineId(99001); }, "[WARNING]: Can't read \"%s\" in %s"},
        {"warning format", [] { AddWarningFormat("%s-%s-%s-%s", "1", "2", "3", "4"); }, "[WARNING]: 1-2-3-4"},
        {"warning format id", [] { AddWarningFormatId(99001, "p", "q"); }, "[WARNING]: Can't read \"p\" in q"},
    };
    for (const auto& c : cases) {
        // Clearing before each case lets the comparison demand exactly one line, so a form that
        // adds two fails as well.
        ClearMessageLog();
        c.add();
        EXPECT_EQ(GetMessageLogLines(), Lines{c.line}) << c.name;
    }
}

TEST(MessageLog, ArgumentsAreNeverReadAsFormats) {
    ClearMessageLog();
    // Only the format is scanned for %s. The same characters inside an argument are copied as they
    // are, so a path such as this one cannot pull in the next argument.
    AddErrorFormat("Path %s and %s", "C:\\%s%s%d%n", "%s");
    AddMessageLogFormat("%s%s", "%", "s");
    // "%%" gives one percent sign, and "%d" is no placeholder: it stays and uses up no argument.
    // "x" fills the first %s, 1, 2 and 3 fill the next three, and the last one has no argument
    // left and becomes empty.
    AddMessageLogFormat("100%% of %s, %d kept, then %s%s%s%s", "x", "1", "2", "3");
    EXPECT_EQ(GetMessageLogLines(), (Lines{"[ERROR]: Path C:\\%s%s%d%n and %s", "%s",
                                           "100% of x, %d kept, then 123"}));
}

TEST(MessageLog, ClearTakeAndEmpty) {
    ClearMessageLog();
    EXPECT_TRUE(IsMessageLogEmpty());
    // A line break does not split an entry, and an empty text still makes one, so two entries come
    // back.
    AddMessageLogLine("one\ntwo");
    AddMessageLogLine("");
    EXPECT_FALSE(IsMessageLogEmpty());
    // Taking returns the lines and empties the log in one call, unlike GetMessageLogLines.
    EXPECT_EQ(TakeMessageLog(), (Lines{"one\ntwo", ""}));
    EXPECT_TRUE(IsMessageLogEmpty());
    AddWarningLine("x");
    ClearMessageLog();
    EXPECT_TRUE(GetMessageLogLines().empty());
}

TEST(MessageLog, WorkerThreadsWriteWithoutLosingLines) {
    ClearMessageLog();
    constexpr int kThreads = 8, kLines = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // Odd numbers go in as errors and even ones as plain lines, so both routes compete
                // for the log and the prefix can be checked against the number later.
                if (i % 2) AddErrorFormat("%s:%s", std::to_string(t), std::to_string(i));
                else AddMessageLogFormat("%s:%s", std::to_string(t), std::to_string(i));
                // Reading while others write must not disturb them; each thread does so at 0, 500,
                // 1000 and 1500.
                if (i % 500 == 0) (void)GetMessageLogLines();
            }
        });
    for (auto& th : threads) th.join();
    // All writers have been joined, so this is the final state: 8 times 2000 makes 16000 lines.
    Lines lines = GetMessageLogLines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    // Every thread's lines arrive whole and in the order it added them.
    std::vector<int> next(kThreads, 0);
    for (const auto& line : lines) {
        // The error prefix is 9 characters long; what remains is "thread:number".
        std::string body = line.rfind("[ERROR]: ", 0) == 0 ? line.substr(9) : line;
        size_t colon = body.find(':');
        ASSERT_NE(colon, std::string::npos) << line;
        int t = std::stoi(body.substr(0, colon));
        int i = std::stoi(body.substr(colon + 1));
        // Threads may interleave freely, but each thread's numbers must run 0, 1, 2 and so on. A
        // lost, doubled or swapped line breaks that run.
        ASSERT_EQ(i, next[t]) << line;
        ASSERT_EQ(line.rfind("[ERROR]: ", 0) == 0, i % 2 == 1) << line;
        ++next[t];
    }
}

}  // namespace

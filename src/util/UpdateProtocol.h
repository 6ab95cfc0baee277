#pragma once
// The online update's answers, versions, language letters and package paths, and the arithmetic
// of its download progress. Everything from the server is checked here: the version text goes
// into file names and request paths, so only "dd.dd" is taken.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A server answer: a three-digit code first (800 means yes); the version answer continues with a
// blank and the new version text.
struct UpdateAnswer {
    int code = 0;
    std::string word;  // the word after the code (may be empty)
};
inline constexpr size_t kUpdateAnswerMax = 4096;
// nullopt when the answer is shorter than three characters or they are not three digits. Only the
// first kUpdateAnswerMax bytes are looked at.
std::optional<UpdateAnswer> ParseUpdateAnswer(std::string_view body);

// "06.33" → 633; nullopt for anything but two digits, a point and two digits.
std::optional<int> UpdateVersionNumber(std::string_view text);
// Characters 1, 2, 4 and 5 of a checked version text ("06.33" gives "0633").
std::string UpdateVersionDigits(std::string_view text);
// The version as shown: a leading '0' dropped ("06.40" gives "6.40").
std::string UpdateVersionShown(std::string_view text);

// The two letters of an interface language code 0-13; empty for the others (they take the
// English paths without asking the language).
std::string UpdateLanguageLetters(int languageCode);

// The package paths in the order they are tried: with the language letters when given, then in
// English, then the full packages likewise.
std::vector<std::string> UpdatePackagePaths(std::string_view folder, std::string_view currentDigits,
                                            std::string_view newDigits, std::string_view letters);

// When the caption and the time-left line of a download change.
struct UpdateProgressStep {
    int percent = -1;          // >= 0: the new percentage for the caption and the bar
    int64_t secondsLeft = -1;  // >= 0: the time-left line is refreshed
};
class CUpdateProgressMeter {
public:
    CUpdateProgressMeter(int64_t startMs, int64_t total) : m_start(startMs), m_last(startMs), m_total(total) {}
    // After each block: `done` bytes so far at `nowMs`. The percentage when it changed (only when
    // the total is known), the time left at most once a second.
    UpdateProgressStep Step(int64_t nowMs, int64_t done);

private:
    int64_t m_start, m_last, m_total;
    int m_lastPercent = -1;
};

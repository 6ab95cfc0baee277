/*
 * Reads the update server's answer, checks and reformats version texts, lists the package paths to
 * request and decides when a download's progress display changes. An answer's word is copied out
 * unchecked, and UpdateVersionNumber is the test that proves it a version; UpdateVersionDigits
 * relies on that test and gives the form used in package names. Apart from the progress meter,
 * which remembers its last percentage and last refresh, everything here works on its arguments
 * alone.
 */
#include "util/UpdateProtocol.h"

#include <algorithm>
#include <iterator>

namespace {

bool UpdateIsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<UpdateAnswer> ParseUpdateAnswer(std::string_view body) {
    if (body.size() > kUpdateAnswerMax) body = body.substr(0, kUpdateAnswerMax);
    if (body.size() < 3 || !UpdateIsDigit(body[0]) || !UpdateIsDigit(body[1]) || !UpdateIsDigit(body[2]))
        return std::nullopt;
    UpdateAnswer a;
    a.code = (body[0] - '0') * 100 + (body[1] - '0') * 10 + (body[2] - '0');
    size_t i = 3;
    while (i < body.size() && (body[i] == ' ' || body[i] == '\t')) ++i;
    // The word ends at the first blank or control byte, so a trailing line break is dropped. The
    // cast keeps bytes above 0x7F in the word where char is signed.
    size_t end = i;
    while (end < body.size() && static_cast<unsigned char>(body[end]) > ' ') ++end;
    a.word.assign(body.substr(i, end - i));
    return a;
}

std::optional<int> UpdateVersionNumber(std::string_view t) {
    if (t.size() != 5 || t[2] != '.' || !UpdateIsDigit(t[0]) || !UpdateIsDigit(t[1]) || !UpdateIsDigit(t[3]) ||
        !UpdateIsDigit(t[4]))
        return std::nullopt;
    return (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[3] - '0') * 10 + (t[4] - '0');
}

std::string UpdateVersionDigits(std::string_view t) {
    if (!UpdateVersionNumber(t)) return {};
    return {t[0], t[1], t[3], t[4]};
}

std::string UpdateVersionShown(std::string_view t) {
    std::string s(t);
    if (!s.empty() && s[0] == '0') s.erase(0, 1);
    return s;
}

std::string UpdateLanguageLetters(int code) {
    static const char* const kLetters[] = {"**", "EN", "FR", "IT", "SP", "GE", "CZ",
                                           "DU", "NO", "FI", "DA", "PO", "RU", "SW"};
    if (code < 0 || code >= int(std::size(kLetters))) return {};
    return kLetters[code];
}

std::vector<std::string> UpdatePackagePaths(std::string_view folder, std::string_view cur, std::string_view next,
                                            std::string_view letters) {
    const std::string base = "updates/" + std::string(folder) + "/";
    const std::string part = std::string(cur) + "-" + std::string(next);
    const std::string full = "0000-" + std::string(next);
    // With "0633", "0640" and "FR" the names run 0633-0640-FR, 0633-0640, 0000-0640-FR, 0000-0640.
    std::vector<std::string> paths;
    if (!letters.empty()) paths.push_back(base + part + "-" + std::string(letters) + ".vtzb");
    paths.push_back(base + part + ".vtzb");
    if (!letters.empty()) paths.push_back(base + full + "-" + std::string(letters) + ".vtzb");
    paths.push_back(base + full + ".vtzb");
    return paths;
}

UpdateProgressStep CUpdateProgressMeter::Step(int64_t now, int64_t done) {
    UpdateProgressStep step;
    const bool known = m_total > 0;
    if (known) {
        // 128-bit product: a 2 GiB file times 100 fits 64 bits, but nothing here relies on it.
        const int percent = int(std::min<__int128>(100, static_cast<__int128>(done) * 100 / m_total));
        // The last percentage starts at -1, so the first step reports even 0.
        if (percent != m_lastPercent) step.percent = m_lastPercent = percent;
    }
    if (now - m_last <= 1000) return step;
    m_last = now;
    // 100 of 400 bytes after 2000 ms gives 2000 / 100 * 300 / 1000 = 6 seconds. Requiring done > 0
    // avoids dividing by zero.
    if (known && done > 0 && done <= m_total)
        step.secondsLeft = int64_t(double(now - m_start) / double(done) * double(m_total - done) / 1000.0);
    return step;
}

/*
 * Holds the text side of an FTP client: which logon command comes next, what it says, and how
 * replies are read. A caller starts at step 1 of FtpLogonSequence, builds the command with
 * FtpLogonCommand, and picks the next step by the first digit of the reply. The functions send
 * nothing themselves; only CFtpReplyReader keeps state between calls.
 */
#include "util/FtpProtocol.h"

#include <algorithm>

namespace {

// The nine sequences: each row holds up to six steps (command, next on 2, next on 3).
constexpr FtpLogonStep kFtpSequences[kFtpFirewallTypes][6] = {
    {{'A', kFtpDone, 2}, {'B', kFtpDone, 3}, {'C', kFtpDone, kFtpRefused}},
    {{'D', 3, 2}, {'E', 3, kFtpRefused}, {'F', kFtpRefused, 4}, {'A', kFtpDone, 5}, {'B', kFtpDone, 6}, {'C', kFtpDone, kFtpRefused}},
    {{'D', 3, 2}, {'E', 3, kFtpRefused}, {'G', kFtpDone, 4}, {'B', kFtpDone, 5}, {'C', kFtpDone, kFtpRefused}},
    {{'H', 2, 2}, {'A', kFtpDone, 3}, {'B', kFtpDone, 4}, {'C', kFtpDone, kFtpRefused}},
    {{'D', 3, 2}, {'E', 3, kFtpRefused}, {'A', kFtpDone, 4}, {'B', kFtpDone, 5}, {'C', kFtpDone, kFtpRefused}},
    {{'G', kFtpDone, 2}, {'B', kFtpDone, 3}, {'C', kFtpDone, kFtpRefused}},
    {{'I', 3, 2}, {'E', 3, kFtpRefused}, {'A', kFtpDone, 4}, {'B', kFtpDone, 5}, {'C', kFtpDone, kFtpRefused}},
    {{'J', kFtpRefused, 2}, {'B', kFtpDone, 3}, {'C', kFtpDone, kFtpRefused}},
    {{'K', kFtpDone, 2}, {'L', kFtpDone, 3}, {'C', kFtpDone, kFtpRefused}},
};

bool FtpIsDigit(char c) { return c >= '0' && c <= '9'; }

// C atol on a bounded text: blanks, a sign, digits; clamped.
int64_t FtpNumber(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int64_t n = 0;
    constexpr int64_t kCap = int64_t{1} << 62;
    // Once n reaches a tenth of the cap it jumps to the cap and stays there, so long digit strings
    // cannot overflow and the result can be negated.
    for (; i < t.size() && FtpIsDigit(t[i]); ++i) n = n >= kCap / 10 ? kCap : n * 10 + (t[i] - '0');
    return negative ? -n : n;
}

}  // namespace

FtpLogonStep FtpLogonSequence(int type, int step) {
    // Types count from 0, steps from 1. A step past the end of a shorter row gives the same
    // default step as one out of range.
    if (type < 0 || type >= kFtpFirewallTypes || step < 1 || step > 6) return {};
    // For type 0, step 1 is 'A': a 2 reply finishes the logon, a 3 reply leads to step 2, 'B'.
    return kFtpSequences[type][step - 1];
}

std::string FtpHostText(const FtpLogon& l) { return l.port == 21 ? l.host : l.host + ":" + std::to_string(l.port); }

// The host text comes from the caller, as FtpHostText makes it with the port when that is not 21.
// The command has no line end, and an unknown letter gives an empty string.
std::string FtpLogonCommand(char c, const FtpLogon& l, std::string_view hostText) {
    const std::string host(hostText);
    switch (c) {
        case 'A': return "USER " + l.user;
        case 'B': return "PASS " + l.password;
        case 'C': return "ACCT " + l.account;
        case 'D': return "USER " + l.firewallUser;
        case 'E': return "PASS " + l.firewallPassword;
        case 'F': return "SITE " + host;
        case 'G': return "USER " + l.user + "@" + host;
        case 'H': return "OPEN " + host;
        case 'I': return "USER " + l.firewallUser + "@" + host;
        case 'J': return "USER " + l.user + "@" + host + " " + l.firewallUser;
        case 'K': return "USER " + l.user + "@" + l.firewallUser + "@" + host;
        case 'L': return "PASS " + l.password + "@" + l.firewallPassword;
        default: return {};
    }
}

int FtpReplyDigit(std::string_view line) { return !line.empty() && FtpIsDigit(line[0]) ? line[0] - '0' : -1; }

// Returns true when the line completes the reply. The multi-line state is not cleared here, so the
// next reply needs a reader in its starting state.
bool CFtpReplyReader::Feed(std::string_view line) {
    line = line.substr(0, kFtpLineMax);
    m_last.assign(line);
    if (!m_multi) {
        m_first.assign(line);
        // A dash after the three-character code opens a multi-line reply; a shorter line is
        // complete by itself.
        if (line.size() <= 3 || line[3] != '-') return true;
        m_multi = true;
        m_number = std::to_string(FtpNumber(line));
        return false;
    }
    // After "230-Welcome" only a line starting with "230 " ends the reply; "230-more" and a bare
    // "230" do not.
    return line.size() >= 4 && line[3] == ' ' && line.substr(0, m_number.size()) == m_number;
}

std::optional<uint16_t> ParseFtpPasvPort(std::string_view reply) {
    const size_t open = reply.find('('), close = reply.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    std::string_view inner = reply.substr(open + 1, close - open - 1);
    const size_t lowComma = inner.rfind(',');
    if (lowComma == std::string_view::npos) return std::nullopt;
    const std::string_view rest = inner.substr(0, lowComma);
    const size_t highComma = rest.rfind(',');
    if (highComma == std::string_view::npos) return std::nullopt;
    // Only the last two numbers count, high byte first: "(h1,h2,h3,h4,19,137)" gives 19 * 256 +
    // 137 = 5001. The address in front is ignored.
    const int64_t low = FtpNumber(inner.substr(lowComma + 1)), high = FtpNumber(rest.substr(highComma + 1));
    if (low < 0 || low > 255 || high < 0 || high > 255) return std::nullopt;
    const int64_t port = high * 256 + low;
    if (port == 0) return std::nullopt;
    return uint16_t(port);
}

std::string FtpPortArgument(std::string_view ipv4, uint16_t port) {
    std::string a(ipv4);
    std::replace(a.begin(), a.end(), '.', ',');
    // The reverse of the split in ParseFtpPasvPort: port 5001 becomes "19,137".
    return a + "," + std::to_string(port / 256) + "," + std::to_string(port % 256);
}

int64_t FtpReplyTotal(std::string_view reply) {
    const size_t open = reply.find('(');
    if (open == std::string_view::npos) return -1;
    std::string_view t = reply.substr(open + 1);
    while (!t.empty() && (t[0] == ' ' || t[0] == '\t')) t.remove_prefix(1);
    // "(12345 bytes)" gives 12345, while "(file.txt)" gives -1 and not the 0 that FtpNumber would
    // return. Only the first bracket is looked at.
    if (t.empty() || !(FtpIsDigit(t[0]) || ((t[0] == '-' || t[0] == '+') && t.size() > 1 && FtpIsDigit(t[1])))) return -1;
    return FtpNumber(t);
}

int64_t FtpProgressValue(int64_t base, int64_t range, int64_t done, int64_t total) {
    // An unknown total, the -1 of FtpReplyTotal, leaves the progress at its base and avoids a
    // division by zero.
    if (total <= 0) return base;
    // The product is made in 128 bits because done * range can exceed 64. Base 10, range 80, done
    // 50 of 200 gives 10 + 20 = 30. A `done` above the total is not clamped.
    return base + int64_t(static_cast<__int128>(done) * range / total);
}

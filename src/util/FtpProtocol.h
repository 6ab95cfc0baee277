#pragma once
// The FTP client's protocol pieces: the nine log-on sequences through firewalls and proxies as
// one table, the commands they send, and the readers of the server's replies (multi-line
// replies, PASV's port, the size a transfer announces). Lines from the server are bounded.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr size_t kFtpLineMax = 4096;
inline constexpr int kFtpFirewallTypes = 9;

struct FtpLogon {
    std::string host;
    int port = 21;
    std::string user, password, account;
    std::string firewallHost, firewallUser, firewallPassword;
    int firewallPort = 21;
    int firewallType = 0;  // 0 none .. 8
};

// One step of a log-on: the command letter and where a 2 or a 3 reply leads (a step number from
// 1, kFtpDone or kFtpRefused).
inline constexpr int kFtpDone = 0;
inline constexpr int kFtpRefused = -1;
struct FtpLogonStep {
    char command = 0;
    int on2 = kFtpRefused, on3 = kFtpRefused;
};
// Step `step` (from 1) of a firewall type; a null command past the last one or for a bad type.
FtpLogonStep FtpLogonSequence(int firewallType, int step);
// The text of command 'A'..'L' ("USER ...", "PASS ...", ...); `hostText` is the host with ":port"
// when the port is not 21.
std::string FtpLogonCommand(char command, const FtpLogon& logon, std::string_view hostText);
std::string FtpHostText(const FtpLogon& logon);

// A reply line's code digit (0-9) from its first character; -1 for an empty line or a non-digit.
int FtpReplyDigit(std::string_view line);

// Collects the lines of one reply: Feed each line until it returns true (the reply is complete).
class CFtpReplyReader {
public:
    bool Feed(std::string_view line);
    const std::string& FirstLine() const { return m_first; }
    const std::string& LastLine() const { return m_last; }

private:
    bool m_multi = false;
    std::string m_first, m_last, m_number;
};

// The port of a PASV reply "... (h1,h2,h3,h4,p1,p2)": p1 * 256 + p2; nullopt when the brackets or
// the numbers are missing or the port is outside 1..65535. The address in it is not used: data
// goes to the peer of the control connection.
std::optional<uint16_t> ParseFtpPasvPort(std::string_view reply);
// The "PORT" command's argument: the address with "," for "." and the port's two bytes.
std::string FtpPortArgument(std::string_view ipv4, uint16_t port);
// The size after the first "(" of a transfer's 1xx reply; -1 when there is none.
int64_t FtpReplyTotal(std::string_view reply);
// base + done * range / total without overflow; base when total <= 0.
int64_t FtpProgressValue(int64_t base, int64_t range, int64_t done, int64_t total);

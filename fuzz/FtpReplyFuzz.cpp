// The FTP client's reply readers on arbitrary bytes: lines bounded, ports in range, sizes read
// without overflow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "util/FtpProtocol.h"

// Cuts the input at line feeds and hands each line to a reply reader that keeps state between
// lines, and to parsers that see that line alone. A finished reply gets a fresh reader, so one
// input can hold several replies.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CFtpReplyReader reader;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(from, end - from);
        const bool done = reader.Feed(line);
        if (reader.LastLine().size() > kFtpLineMax) abort();
        const int digit = FtpReplyDigit(line);
        if (digit < -1 || digit > 9) abort();
        if (const auto port = ParseFtpPasvPort(line); port && *port == 0) abort();
        const int64_t total = FtpReplyTotal(line);
        (void)FtpProgressValue(0, 1000000, total, total);
        if (done) reader = CFtpReplyReader();
        // Steps over the line feed; after an unterminated last line this passes the end and stops
        // the loop.
        from = end + 1;
    }
    return 0;
}

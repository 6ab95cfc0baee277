// The update server's answers on arbitrary bytes: a code of three digits or nothing, and a
// version taken only in the "dd.dd" form that may name files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "util/UpdateProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto answer = ParseUpdateAnswer(text);
    if (!answer) return 0;
    if (answer->code < 0 || answer->code > 999 || answer->word.size() > kUpdateAnswerMax) abort();
    if (const auto n = UpdateVersionNumber(answer->word)) {
        const std::string digits = UpdateVersionDigits(answer->word);
        if (digits.size() != 4 || *n < 0 || *n > 9999) abort();
        for (const std::string& path : UpdatePackagePaths("f", "0633", digits, UpdateLanguageLetters(size % 30)))
            if (path.find("..") != std::string::npos || path.find('\\') != std::string::npos) abort();
    }
    CUpdateProgressMeter meter(0, int64_t(size) - 5);
    const UpdateProgressStep s = meter.Step(int64_t(size) * 1000, int64_t(answer->code) * 1000);
    if (s.percent > 100) abort();
    return 0;
}

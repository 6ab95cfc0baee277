// The animated-cursor readers on arbitrary bytes (all steps and the first step only), then the
// steps written back and read again.
#include <cstdlib>

#include "cursor/AniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AniContents first;
    ParseAni(data, size, first, true);
    IconImageList steps;
    std::string title, author;
    int rate = 0;
    if (!ReadAniFromMemory(data, size, steps, title, author, rate) || steps.empty()) return 0;
    std::vector<uint8_t> written;
    if (!WriteAniToMemory(written, ImagePointers(steps), title, author)) std::abort();
    AniContents back;
    if (!ParseAni(written.data(), written.size(), back) || back.steps.size() != steps.size()) std::abort();
    return 0;
}

// Parses arbitrary bytes as the explorer's file-list clipboard text; what is accepted must
// encode and parse back to the same list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "browse/ExplorerFileOps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> paths;
    bool cut = false;
    if (!ParseFileListText(std::string_view(reinterpret_cast<const char*>(data), size), paths, cut)) return 0;
    std::vector<std::string> again;
    bool cutAgain = !cut;
    if (!ParseFileListText(EncodeFileListText(paths, cut), again, cutAgain) || again != paths || cutAgain != cut)
        std::abort();
    return 0;
}

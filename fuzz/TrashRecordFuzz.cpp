// Reads arbitrary bytes as a Deleted Items record and checks where its entry would be restored:
// an accepted target must lie inside the librarian root, outside the trash, with a plain name.
// The same bytes as an entry name must give a number that names itself again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "browse/ExplorerElement.h"
#include "librarian/core/Trash.h"

namespace {

struct FuzzRoot {
    std::string root, trash;
    FuzzRoot() {
        char tmpl[] = "/tmp/orv-trash-fuzz-XXXXXX";
        const char* made = mkdtemp(tmpl);
        if (!made) std::abort();
        root = std::string(made) + "/lib/";
        trash = root + "Deleted Items";
        std::filesystem::create_directories(trash);
        std::filesystem::create_directories(root + "Arrows");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot fuzzRoot;
    CExplorerElement record;
    if (record.ReadInfoBytes(std::vector<uint8_t>(data, data + size))) {
        const RestoreTargetCheck check =
            CheckOrigin(record.m_strFromFolder, record.m_strFormerName, fuzzRoot.root, fuzzRoot.trash);
        if (check == RestoreTargetCheck::Ok) {
            const std::string target = record.m_strFromFolder + "/" + record.m_strFormerName;
            if (target.compare(0, fuzzRoot.root.size(), fuzzRoot.root) != 0) std::abort();
            if (target.find("/../") != std::string::npos || target.find("//") != std::string::npos) std::abort();
            if (target.compare(0, fuzzRoot.trash.size() + 1, fuzzRoot.trash + "/") == 0) std::abort();
            if (record.m_strFormerName.find('/') != std::string::npos) std::abort();
        }
    }
    const std::string name(reinterpret_cast<const char*>(data), size);
    if (const uint32_t number = TrashNumberOfName(name)) {
        char again[32];
        std::snprintf(again, sizeof again, "file%08X", number);
        if (name.compare(0, 12, again) != 0) std::abort();
    }
    return 0;
}

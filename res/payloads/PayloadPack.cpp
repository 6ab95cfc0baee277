// The build's payload packer: packs a file into a VTZB block, or pads the stripped installer program
// to the stub size that packages are read from (its extent rounded up, InstallerStubSize).
//
//   orv_payload_pack pack <input> <output.vtzb>
//   orv_payload_pack stub <installer> <output>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "installer/core/PackageData.h"
#include "util/Vtzb.h"

namespace {

bool Save(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4 || (std::strcmp(argv[1], "pack") != 0 && std::strcmp(argv[1], "stub") != 0)) {
        std::fprintf(stderr, "usage: %s pack|stub <input> <output>\n", argv[0]);
        return 2;
    }
    std::optional<std::vector<uint8_t>> input = LoadFileToBuffer(argv[2]);
    if (!input) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[2]);
        return 1;
    }
    std::vector<uint8_t> output;
    if (std::strcmp(argv[1], "stub") == 0) {
        const uint64_t stub = InstallerStubSize(input->data(), input->size());
        if (stub < input->size()) {
            std::fprintf(stderr, "%s: %s is not an ELF program ending at its section headers\n", argv[0], argv[2]);
            return 1;
        }
        output = std::move(*input);
        output.resize(static_cast<size_t>(stub), 0);
    } else {
        std::optional<std::vector<uint8_t>> block = CompressToVtzb(input->data(), input->size());
        if (!block) {
            std::fprintf(stderr, "%s: cannot pack %s\n", argv[0], argv[2]);
            return 1;
        }
        output = std::move(*block);
    }
    if (!Save(argv[3], output)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}

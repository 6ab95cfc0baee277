// Writes vtlibico.dll, the librarian's folder icons, at build time: MakeVtLibIco OUT.dll
#include <cstdio>
#include <fstream>
#include <vector>

#include "librarian/core/LibrarianIcons.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeVtLibIco OUT.dll\n");
        return 2;
    }
    const std::vector<uint8_t> module = orv::librarian::BuildLibrarianIconModule();
    // Tested before the output is opened with truncation, so a failed build leaves an existing
    // file as it was.
    if (module.empty()) {
        std::fprintf(stderr, "MakeVtLibIco: the icon module could not be laid out\n");
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
    // The stream keeps its failure state, so this one test covers the open, the write and the
    // flush. Without the flush a late write error would pass unseen in the destructor.
    if (!out.flush()) {
        std::fprintf(stderr, "MakeVtLibIco: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

// ReadSizedString and ReadVtzbBlock over a file made of the input, read until they fail.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "util/BinaryIo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int fd = memfd_create("sized-block", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (size > 0 && !WriteFileExact(fd, data, size)) {
        close(fd);
        return 0;
    }
    for (int pass = 0; pass < 2; ++pass) {
        if (SeekFileBegin(fd, 0) != 0) break;
        // The first pass alternates the two readers, the second reads blocks only.
        for (int i = 0;; ++i) {
            bool ok;
            if (pass == 0 && i % 2 == 0) {
                std::string text;
                ok = ReadSizedString(fd, text);
            } else {
                std::vector<uint8_t> block;
                ok = ReadVtzbBlock(fd, block);
            }
            if (!ok) break;
        }
    }
    close(fd);
    return 0;
}

#include "library/BlankDll.h"

#include <cstring>
#include <string_view>

#include "library/LeBytes.h"
#include "library/PeImage.h"

namespace orv {

namespace {

constexpr uint32_t kPeOffset = 0x80;
constexpr uint32_t kFileAlignment = 0x200;
constexpr uint32_t kSectionAlignment = 0x1000;
constexpr uint32_t kCodeRva = 0x1000;
constexpr uint32_t kImageBase = 0x10000000;

// Real-mode stub run when the file is started under DOS: print the text, exit with code 1.
//   push cs / pop ds / mov dx, text / mov ah, 9 / int 21h / mov ax, 4C01h / int 21h
constexpr uint8_t kDosStub[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD,
                                0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
constexpr std::string_view kDosText = "Library made with Vantrel Orvanet\r\n$";

// DllMain(instance, reason, reserved): mov eax, 1 / ret 12
constexpr uint8_t kEntryCode[] = {0xB8, 0x01, 0x00, 0x00, 0x00, 0xC2, 0x0C, 0x00};

}  // namespace

std::vector<uint8_t> MakeBlankDll() {
    std::vector<uint8_t> dll(2 * kFileAlignment, 0);

    // MZ header: four paragraphs, the stub right after it, the PE header at kPeOffset.
    PutLe16(dll, 0x00, 0x5A4D);
    PutLe16(dll, 0x02, uint16_t(kPeOffset));  // bytes in the last (only) page of the DOS program
    PutLe16(dll, 0x04, 1);                    // pages
    PutLe16(dll, 0x08, 4);                    // header paragraphs
    PutLe16(dll, 0x0C, 0xFFFF);               // maximum extra paragraphs
    PutLe16(dll, 0x10, 0x00B8);               // initial SP
    PutLe16(dll, 0x18, 0x0040);               // relocation table offset
    PutLe32(dll, 0x3C, kPeOffset);
    std::memcpy(dll.data() + 0x40, kDosStub, sizeof kDosStub);
    std::memcpy(dll.data() + 0x40 + sizeof kDosStub, kDosText.data(), kDosText.size());
    static_assert(0x40 + sizeof kDosStub + 36 <= kPeOffset);

    // File header.
    const uint32_t fh = kPeOffset + 4;
    PutLe32(dll, kPeOffset, 0x00004550);
    PutLe16(dll, fh + 0, 0x014C);   // i386
    PutLe16(dll, fh + 2, 1);        // sections
    PutLe16(dll, fh + 16, 0xE0);    // SizeOfOptionalHeader
    PutLe16(dll, fh + 18, 0x210E);  // executable, no line numbers or local symbols, 32-bit, DLL

    // Optional header (PE32).
    const uint32_t opt = fh + 20;
    PutLe16(dll, opt + 0, 0x010B);
    dll[opt + 2] = 6;                          // linker version 6.0
    PutLe32(dll, opt + 4, kFileAlignment);     // SizeOfCode
    PutLe32(dll, opt + 16, kCodeRva);          // AddressOfEntryPoint
    PutLe32(dll, opt + 20, kCodeRva);          // BaseOfCode
    PutLe32(dll, opt + 24, 2 * kSectionAlignment);  // BaseOfData: where added data begins
    PutLe32(dll, opt + 28, kImageBase);
    PutLe32(dll, opt + 32, kSectionAlignment);
    PutLe32(dll, opt + 36, kFileAlignment);
    PutLe16(dll, opt + 40, 4);                 // operating system 4.0
    PutLe16(dll, opt + 48, 4);                 // subsystem 4.0
    PutLe32(dll, opt + 56, 2 * kSectionAlignment);  // SizeOfImage
    PutLe32(dll, opt + 60, kFileAlignment);    // SizeOfHeaders
    PutLe16(dll, opt + 68, 2);                 // Windows GUI
    PutLe32(dll, opt + 72, 0x100000);          // stack reserve
    PutLe32(dll, opt + 76, 0x1000);            // stack commit
    PutLe32(dll, opt + 80, 0x100000);          // heap reserve
    PutLe32(dll, opt + 84, 0x1000);            // heap commit
    PutLe32(dll, opt + 92, 16);                // data directories, all empty

    // The code section.
    const uint32_t sh = opt + 0xE0;
    std::memcpy(dll.data() + sh, ".text", 5);
    PutLe32(dll, sh + 8, sizeof kEntryCode);
    PutLe32(dll, sh + 12, kCodeRva);
    PutLe32(dll, sh + 16, kFileAlignment);
    PutLe32(dll, sh + 20, kFileAlignment);
    PutLe32(dll, sh + 36, 0x60000020);  // code, executable, readable
    std::memcpy(dll.data() + kFileAlignment, kEntryCode, sizeof kEntryCode);

    PutLe32(dll, opt + 64, ComputePeChecksum(dll, opt + 64));
    return dll;
}

}  // namespace orv

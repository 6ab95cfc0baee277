/*
 * Builds the blank module in memory, checks it with the project's own PE parser, then writes it to
 * a temporary folder so that outside programs can judge the same bytes. The checks with pefile and
 * objdump depend on those tools being installed. Without them the test still passes on the
 * in-process checks alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/TestSupport.h"
#include "library/BlankDll.h"
#include "library/ModuleFixtures.h"
#include "library/PeImage.h"

using namespace orv;
using namespace orvtest;

namespace {

// What an outside reader says about the module that libraries start from.
const char* kDescribe = R"(
import sys, pefile
pe = pefile.PE(sys.argv[1])
print("dll", int(pe.is_dll()))
print("machine", hex(pe.FILE_HEADER.Machine))
print("magic", hex(pe.OPTIONAL_HEADER.Magic))
print("base", hex(pe.OPTIONAL_HEADER.ImageBase))
print("imports", int(hasattr(pe, "DIRECTORY_ENTRY_IMPORT")))
print("exports", int(hasattr(pe, "DIRECTORY_ENTRY_EXPORT")))
print("resources", int(hasattr(pe, "DIRECTORY_ENTRY_RESOURCE")))
print("checksum", int(pe.verify_checksum()))
print("entry in", pe.get_section_by_rva(pe.OPTIONAL_HEADER.AddressOfEntryPoint).Name.rstrip(b"\0").decode())
)";

TEST(BlankDll, IsAMinimalResourceFreeDllThatOutsideToolsAccept) {
    const std::vector<uint8_t> dll = MakeBlankDll();
    EXPECT_EQ(dll.size(), 1024u);
    PeImage image;
    ASSERT_TRUE(image.Parse(dll));
    EXPECT_FALSE(image.m_bPe32Plus);
    // The image must end exactly at the last of the 1024 bytes, so no data trails behind the
    // sections.
    EXPECT_EQ(image.ImageEnd(), dll.size());
    // The checksum is computed again from the bytes and compared with the stored field, whose own
    // offset the computation needs.
    EXPECT_EQ(image.m_nCheckSum, ComputePeChecksum(dll, image.CheckSumOffset()));
    // The DOS stub says what the file is.
    EXPECT_NE(std::string(dll.begin(), dll.begin() + 0x80).find("Library made with Vantrel Orvanet\r\n$"),
              std::string::npos);

    TempDir dir;
    const auto path = dir / "blank.dll";
    WriteAll(path, dll);
    const std::string python = PythonWithPefile();
    if (!python.empty()) {
        WriteText(dir / "describe.py", kDescribe);
        std::string out;
        ASSERT_EQ(RunCommand(python + " '" + (dir / "describe.py").string() + "' '" + path.string() + "'", &out), 0);
        // 0x14c is the 32-bit x86 machine and 0x10b the PE32 magic, which agrees with m_bPe32Plus
        // being false above.
        EXPECT_EQ(out,
                  "dll 1\nmachine 0x14c\nmagic 0x10b\nbase 0x10000000\nimports 0\nexports 0\nresources 0\n"
                  "checksum 1\nentry in .text\n");
        const PefileReport report = RunPefile(path);
        EXPECT_TRUE(report.ok);
        EXPECT_EQ(report.warnings, "");
        EXPECT_EQ(report.sizeOfImage, report.computedImageSize);
    }
    if (HasProgram("objdump")) {
        // The entry point returns TRUE to the loader: mov eax, 1; ret 12.
        std::string out;
        // The address objdump prints is the image base plus the section's offset in memory:
        // 0x10000000 + 0x1000 = 0x10001000.
        ASSERT_EQ(RunCommand("objdump -d '" + path.string() + "'", &out), 0);
        EXPECT_NE(out.find("10001000:\tb8 01 00 00 00       \tmov    $0x1,%eax"), std::string::npos) << out;
        EXPECT_NE(out.find("c2 0c 00             \tret    $0xc"), std::string::npos) << out;
    }
}

}  // namespace

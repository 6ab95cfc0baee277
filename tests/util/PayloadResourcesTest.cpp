// Payload and other resources written out as files, and memory into temporary files.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <utility>

#include "common/TestSupport.h"
#include "platform/core/ResourceStore.h"
#include "util/CFile.h"
#include "util/PayloadResources.h"
#include "util/TempFiles.h"
#include "util/Vtzb.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Repeatable test bytes, reduced modulo 256. The i / 97 term matters: without it the sequence
// would repeat every 256 bytes, and a block copied from the wrong 256-byte offset would still
// compare equal. With seed 1, byte 97 is 1 + 3007 + 1 = 3009, stored as 193.
Bytes Pattern(size_t n, uint8_t seed = 1) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 31 + i / 97);
    return b;
}

Bytes Pack(const Bytes& data) { return *CompressToVtzb(data.data(), data.size()); }

using Table = std::map<std::pair<std::string, std::string>, Bytes>;

// The table is captured by reference, so it has to outlive the returned source, and entries
// changed later are seen. An absent key gives no value, which differs from a stored resource of
// zero bytes. Numeric ids are looked up as decimal text: id 7 finds the key "7".
ResourceSource SourceOf(const Table& table) {
    return [&table](const ResId& type, const ResId& name) -> std::optional<Bytes> {
        auto it = table.find({type.PathSegment(true), name.PathSegment(false)});
        if (it == table.end()) return std::nullopt;
        return it->second;
    };
}

// Gives each test its own temporary folder and two resource tables, one for the program and one
// for the language pack. The hooks set here are global to the process, so they are undone after
// each test.
class PayloadResources : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(m_dir / "tmp");
        orv::SetTempFolder((m_dir / "tmp").string());
        program[{"VTZB", "CULINSTALL"}] = Pack(installer);
        Bytes broken = Pack(installer);
        // One altered byte near the start is enough to make unpacking fail.
        broken[1] = 'X';
        program[{"VTZB", "BROKEN"}] = broken;
        program[{"VTZB", "PLUGIN"}] = Pack(Pattern(100, 9));
        // The same name sits in both tables with different bytes, so the output shows which table
        // was read.
        pack[{"VTZB", "PLUGIN"}] = Pack(translated);
        // The zero byte inside the data marks where the loaded text has to end; "xy" must not
        // appear.
        program[{"TXT", "DEFAULTEULA"}] = {'A', 'g', 'r', 'e', 'e', 0, 'x', 'y'};
        program[{"TXT", "PLAIN"}] = {'a', 'b', 'c'};
        program[{"PNG", "7"}] = Pattern(32768);
        program[{"PNG", "EMPTY"}] = {};
        program[{"RGBAZ", "ARROW"}] = Pack(Pattern(5000, 3));
        program[{"ANICURSORS", "12"}] = Pattern(300, 4);
        Bytes palette(768);
        // Three bytes per colour, 768 in total: entry i holds i, 0, 7, so a mix-up of channels or
        // entries changes the colour that is compared.
        for (size_t i = 0; i < 256; ++i) palette[3 * i] = static_cast<uint8_t>(i), palette[3 * i + 2] = 7;
        program[{"PALETTE", "3"}] = palette;
        // One byte short of 256 full entries, to be refused.
        program[{"PALETTE", "4"}] = Bytes(767);
        orv::SetProgramResources(SourceOf(program));
        orv::SetLanguagePackResources(SourceOf(pack));
    }
    void TearDown() override {
        // The installed sources refer to the tables in this fixture, so they are taken out before
        // those members are destroyed.
        orv::SetProgramResources({});
        orv::SetLanguagePackResources({});
        orv::SetTempFolder("");
    }
    // Counts regular files only, so a working sub-folder made by the temporary-file code does not
    // disturb the comparisons.
    size_t TempFileCount() const {
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(m_dir / "tmp")) n += entry.is_regular_file() ? 1 : 0;
        return n;
    }

    orvtest::TempDir m_dir;
    const Bytes installer = Pattern(70000);
    const Bytes translated = Pattern(1000, 5);
    Table program, pack;
};

}  // namespace

TEST_F(PayloadResources, VtzbPayloadsAreUnpackedLanguagePackFirst) {
    const fs::path out = m_dir / "Stowline";
    ASSERT_TRUE(ExtractVtzbResource("CULINSTALL", out.string()));
    EXPECT_EQ(orvtest::ReadAll(out), installer);
    ASSERT_TRUE(ExtractVtzbResource("PLUGIN", out.string()));
    EXPECT_EQ(orvtest::ReadAll(out), translated);

    // A payload that does not unpack, or none at all, leaves the old file and creates nothing.
    EXPECT_FALSE(ExtractVtzbResource("BROKEN", out.string()));
    EXPECT_FALSE(ExtractVtzbResource("MISSING", out.string()));
    EXPECT_EQ(orvtest::ReadAll(out), translated);
    EXPECT_FALSE(ExtractVtzbResource("BROKEN", (m_dir / "new").string()));
    EXPECT_FALSE(fs::exists(m_dir / "new"));
    // The two entries are "tmp" and "Stowline". A third would be a helper file left beside the
    // target by a failed extraction.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.path()), fs::directory_iterator()), 2);
}

TEST_F(PayloadResources, RawResourcesAreWrittenAsStored) {
    const fs::path out = m_dir / "plugin.vtzb";
    ASSERT_TRUE(WriteResourceToFile("VTZB", "PLUGIN", out.string()));
    // The bytes stay packed here, unlike with ExtractVtzbResource, but the language pack still
    // comes first.
    EXPECT_EQ(orvtest::ReadAll(out), (pack[{"VTZB", "PLUGIN"}]));
    ASSERT_TRUE(WriteResourceIdToFile("PNG", 7, out.string()));
    EXPECT_EQ(orvtest::ReadAll(out), (program[{"PNG", "7"}]));
    // A resource of zero bytes is a success and makes an empty file; only a missing one is a
    // failure.
    ASSERT_TRUE(WriteResourceToFile("PNG", "EMPTY", out.string()));
    EXPECT_TRUE(fs::exists(out));
    EXPECT_EQ(fs::file_size(out), 0u);
    EXPECT_FALSE(WriteResourceToFile("PNG", "NONE", out.string()));
    EXPECT_FALSE(WriteResourceToFile("PNG", "7", (m_dir / "no/such/folder/x").string()));
}

TEST_F(PayloadResources, TemporaryFilesFromResources) {
    std::string path = "stale";
    ASSERT_TRUE(ExtractResourceToTempFile("PNG", "7", path));
    EXPECT_EQ(fs::path(path).parent_path(), m_dir / "tmp");
    EXPECT_EQ(fs::path(path).extension(), ".tmp");
    EXPECT_EQ(orvtest::ReadAll(path), (program[{"PNG", "7"}]));

    ASSERT_TRUE(ExtractResourceIdToTempFile("PNG", 7, path));
    EXPECT_EQ(orvtest::ReadAll(path), (program[{"PNG", "7"}]));
    // This call unpacks the stored data, while the ANICURSORS one below copies it unchanged.
    ASSERT_TRUE(ExtractAniResourceToTempFile("RGBAZ", "ARROW", path));
    EXPECT_EQ(orvtest::ReadAll(path), Pattern(5000, 3));
    ASSERT_TRUE(ExtractAnicursorsResourceToTempFile(12, path));
    EXPECT_EQ(orvtest::ReadAll(path), Pattern(300, 4));
    // The private files are the user's alone.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask picks the permission bits of group and others, none of which may be set.
    EXPECT_EQ(st.st_mode & 077, 0u);

    // The files made so far stay on disk, so the failures are judged by an unchanged count, not by
    // an empty folder.
    const size_t before = TempFileCount();
    EXPECT_FALSE(ExtractResourceToTempFile("PNG", "NONE", path));
    // A failure clears the path, so the name of the previous file cannot be taken for a new
    // result.
    EXPECT_EQ(path, "");
    EXPECT_FALSE(ExtractAniResourceToTempFile("VTZB", "BROKEN", path));
    EXPECT_EQ(TempFileCount(), before);
}

TEST_F(PayloadResources, MemoryIntoTemporaryFiles) {
    const Bytes data = Pattern(40000);
    std::string path = CopyBufferToTempFile(data.data(), data.size(), "png");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).extension(), ".png");
    EXPECT_EQ(orvtest::ReadAll(path), data);
    EXPECT_EQ(CopyBufferToTempFile(nullptr, 10, "png"), "");

    // The last argument is how many bytes to copy, and it may not exceed the size before it: 1234
    // of 40000 is fine, 40001 is refused.
    path = CopyGlobalToTempFile(data.data(), data.size(), 1234);
    EXPECT_EQ(orvtest::ReadAll(path), Bytes(data.begin(), data.begin() + 1234));
    const size_t before = TempFileCount();
    EXPECT_EQ(CopyGlobalToTempFile(nullptr, 0, 0), "");
    EXPECT_EQ(CopyGlobalToTempFile(data.data(), data.size(), data.size() + 1), "");
    EXPECT_EQ(TempFileCount(), before);
}

TEST_F(PayloadResources, OpenFileIntoTemporaryFile) {
    const Bytes data = Pattern(70000);
    orvtest::WriteAll(m_dir / "source", data);
    CFile file;
    ASSERT_TRUE(file.Open(m_dir / "source", CFile::modeRead));
    // Copying starts at the current file position, so the expected bytes begin at offset 100.
    ASSERT_EQ(file.Seek(100, CFile::begin), 100);
    std::string path = CopyCFileToTempFile(file, 65536);
    EXPECT_EQ(orvtest::ReadAll(path), Bytes(data.begin() + 100, data.begin() + 100 + 65536));

    // A short read leaves no file behind.
    const size_t before = TempFileCount();
    // Only 1000 of the 70000 bytes remain after this position, fewer than the 2000 asked for.
    ASSERT_EQ(file.Seek(69000, CFile::begin), 69000);
    EXPECT_EQ(CopyCFileToTempFile(file, 2000), "");
    EXPECT_EQ(TempFileCount(), before);
}

TEST_F(PayloadResources, FailedWriteLeavesNoTemporaryFile) {
    // A file-size limit below the data makes the write fail part-way.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when the limit is passed; once ignored, the write
    // returns an error that the code can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be put
    // back without privileges.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Bytes data = Pattern(5000);
    const size_t before = TempFileCount();
    const std::string path = CopyBufferToTempFile(data.data(), data.size(), "tmp");
    std::string resourcePath;
    const bool extracted = ExtractResourceToTempFile("PNG", "7", resourcePath);
    const bool written = ExtractVtzbResource("CULINSTALL", (m_dir / "Stowline").string());
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    // Checked only after the limit is restored, because it holds for the whole process and could
    // also cut off a log file the test report goes to.
    EXPECT_EQ(path, "");
    EXPECT_FALSE(extracted);
    EXPECT_EQ(resourcePath, "");
    EXPECT_FALSE(written);
    EXPECT_EQ(TempFileCount(), before);
    EXPECT_FALSE(fs::exists(m_dir / "Stowline"));
}

TEST_F(PayloadResources, TextAndPaletteResources) {
    EXPECT_EQ(LoadTextResource("DEFAULTEULA"), "Agree");
    EXPECT_EQ(LoadTextResource("PLAIN"), "abc");
    EXPECT_EQ(LoadTextResource("NONE"), "");

    std::vector<COLORREF> colors;
    ASSERT_TRUE(LoadPaletteResource(3, colors));
    ASSERT_EQ(colors.size(), 256u);
    EXPECT_EQ(colors[200], RGB(200, 0, 7));
    // Failed loads must leave the caller's colours alone, so the list starts with a value no
    // palette here contains.
    colors.assign(1, 42);
    EXPECT_FALSE(LoadPaletteResource(4, colors));
    EXPECT_FALSE(LoadPaletteResource(5, colors));
    EXPECT_EQ(colors, std::vector<COLORREF>{42});
}

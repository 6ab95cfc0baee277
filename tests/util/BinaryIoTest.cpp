/*
 * Pins down the stored byte formats of the file helpers and the Windows-1252 text conversions.
 * Most writers are compared with literal bytes through Written, and most readers are fed literal
 * bytes through FileWith, so that a mistake made alike in a reader and its writer cannot cancel
 * out; round trips through one file then check the two together. Other tests feed short, damaged
 * or forged input and expect a refusal. Forged lengths are also watched with an AllocationProbe,
 * which must be created just before the read it measures.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "AllocationProbe.h"
#include "common/TestSupport.h"
#include "platform/core/Rect.h"
#include "util/BinaryIo.h"
#include "util/CFile.h"
#include "util/Cp1252.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps the control allocation of the probe test from being optimised away.
void* volatile benchmarkSink = nullptr;

// Runs `write` on a fresh file and returns what it left there.
Bytes Written(const std::function<bool(FileHandle)>& write) {
    orvtest::TempDir dir;
    FileHandle fd = CreateFileForWrite(dir / "f.bin");
    EXPECT_NE(fd, kInvalidFileHandle);
    EXPECT_TRUE(write(fd));
    // Closed before the file is read back. A failed step is recorded with EXPECT and does not stop
    // the function, so the caller's comparison still runs and shows the bytes that did arrive.
    CloseFileHandle(fd);
    return orvtest::ReadAll(dir / "f.bin");
}

// Opens a file holding `bytes` for the lifetime of the object.
class FileWith {
public:
    // The handle starts at offset 0, and successive reads through fd() move it on.
    explicit FileWith(const Bytes& bytes) {
        orvtest::WriteAll(m_dir / "f.bin", bytes);
        m_fd = OpenFileForRead(m_dir / "f.bin");
    }
    ~FileWith() { CloseFileHandle(m_fd); }
    FileHandle fd() const { return m_fd; }
    int64_t Position() const { return GetFilePosition(m_fd); }

private:
    // The destructor body closes the handle before the members are destroyed, so the file is no
    // longer open when `m_dir` goes away.
    orvtest::TempDir m_dir;
    FileHandle m_fd;
};

struct WriteCase {
    const char* name;
    std::function<bool(FileHandle)> write;
    Bytes expected;
};

TEST(BinaryIo, WritesExactByteLayouts) {
    // Numbers are little-endian. A sized string stores its length with the terminator counted, so
    // "abc" gives 4, while an empty string is a bare 0 with no terminator. The length is that of
    // the converted text: the accented word, space and euro sign are 9 bytes of UTF-8 but 6 in
    // Windows-1252, stored as 7. A character outside the code page becomes a single '?'.
    const WriteCase cases[] = {
        {"dword", [](FileHandle h) { return WriteFileDword(h, 0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
        {"word", [](FileHandle h) { return WriteFileWord(h, 0xABCD); }, {0xCD, 0xAB}},
        {"byte", [](FileHandle h) { return WriteFileByte(h, 0x9C); }, {0x9C}},
        {"bool 5 is 1", [](FileHandle h) { return WriteFileBool(h, 5); }, {0x01}},
        {"bool 0", [](FileHandle h) { return WriteFileBool(h, 0); }, {0x00}},
        {"colour", [](FileHandle h) { return WriteFileRgb(h, RGB(1, 2, 3)); }, {0x01, 0x02, 0x03}},
        {"rect", [](FileHandle h) { return WriteFileRect(h, Rect{-1, 2, 300, 4}); },
         {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0x2C, 0x01, 0, 0, 4, 0, 0, 0}},
        {"string abc", [](FileHandle h) { return WriteSizedString(h, "abc"); }, {4, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"empty string", [](FileHandle h) { return WriteSizedString(h, ""); }, {0, 0, 0, 0}},
        {"string in Windows-1252", [](FileHandle h) { return WriteSizedString(h, "caf\xC3\xA9 \xE2\x82\xAC"); },
         {7, 0, 0, 0, 'c', 'a', 'f', 0xE9, ' ', 0x80, 0}},
        {"character outside the code page", [](FileHandle h) { return WriteSizedString(h, "\xE4\xB8\xAD"); },
         {2, 0, 0, 0, '?', 0}},
        {"no packed data", [](FileHandle h) { return WriteVtzbBlock(h, nullptr, 0); }, {0, 0, 0, 0}},
        {"packed data of size 0", [](FileHandle h) { return WriteVtzbBlock(h, "x", 0); }, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Written(c.write), c.expected) << c.name;
}

TEST(BinaryIo, ReadsValuesBack) {
    // The 28 bytes hold, back to back, a dword, a word, a byte, two bools, a colour and a rect
    // (4+2+1+1+1+3+16), so the reads below must keep this order. A reader that took too many or
    // too few bytes would spoil each value after it.
    FileWith f({0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB, 0x9C, 0x7F, 0x00, 1, 2, 3,
                0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0x2C, 0x01, 0, 0, 4, 0, 0, 0});
    uint32_t dw = 0;
    uint16_t w = 0;
    uint8_t b = 0;
    // Each starts at the opposite of its expected value, so a reader that left it alone would be
    // noticed.
    int yes = 0, no = 1;
    COLORREF color = 0;
    Rect rc{};
    ASSERT_TRUE(ReadFileDword(f.fd(), dw));
    ASSERT_TRUE(ReadFileWord(f.fd(), w));
    ASSERT_TRUE(ReadFileByte(f.fd(), b));
    ASSERT_TRUE(ReadFileBool(f.fd(), yes));
    ASSERT_TRUE(ReadFileBool(f.fd(), no));
    ASSERT_TRUE(ReadFileRgb(f.fd(), color));
    ASSERT_TRUE(ReadFileRect(f.fd(), rc));
    EXPECT_EQ(dw, 0x12345678u);
    EXPECT_EQ(w, 0xABCD);
    EXPECT_EQ(b, 0x9C);
    EXPECT_EQ(yes, 1);  // any non-zero byte is true
    EXPECT_EQ(no, 0);
    EXPECT_EQ(color, RGB(1, 2, 3));
    EXPECT_EQ(rc.left, -1);
    EXPECT_EQ(rc.top, 2);
    EXPECT_EQ(rc.right, 300);
    EXPECT_EQ(rc.bottom, 4);
    EXPECT_FALSE(ReadFileByte(f.fd(), b));  // end of file
}

// The values set beforehand must survive, so a caller can keep a default when the read fails.
TEST(BinaryIo, ShortReadsFailAndLeaveTheDestination) {
    // Each reader meets a file one byte too short for its value.
    for (size_t size : {0u, 1u, 2u, 3u}) {
        FileWith f(Bytes(size, 0x5A));
        uint32_t dw = 7;
        EXPECT_FALSE(ReadFileDword(f.fd(), dw)) << size;
        EXPECT_EQ(dw, 7u);
    }
    {
        FileWith f({1});
        uint16_t w = 7;
        EXPECT_FALSE(ReadFileWord(f.fd(), w));
        EXPECT_EQ(w, 7);
    }
    {
        FileWith f({1, 2});
        COLORREF c = 7;
        EXPECT_FALSE(ReadFileRgb(f.fd(), c));
        EXPECT_EQ(c, 7u);
    }
    {
        // 15 of the 16 bytes are there. A reader that filled the rect field by field would already
        // have changed `left` before it failed at `bottom`.
        FileWith f(Bytes(15, 1));
        Rect rc{9, 9, 9, 9};
        EXPECT_FALSE(ReadFileRect(f.fd(), rc));
        EXPECT_EQ(rc.left, 9);
        EXPECT_EQ(rc.bottom, 9);
    }
    {
        FileWith f({});
        int v = 7;
        EXPECT_FALSE(ReadFileBool(f.fd(), v));
        EXPECT_EQ(v, 7);
    }
}

// The last stored byte is dropped as the terminator whatever it holds: length 3 with "abc" reads
// as "ab", and length 1 with 'z' as empty text. A zero before it ends the text early.
TEST(BinaryIo, SizedStringReads) {
    struct Case {
        const char* name;
        Bytes stored;
        bool ok;
        std::string text;
    } cases[] = {
        {"abc", {4, 0, 0, 0, 'a', 'b', 'c', 0}, true, "abc"},
        {"last stored byte is the terminator", {3, 0, 0, 0, 'a', 'b', 'c'}, true, "ab"},
        {"ends at the first zero", {5, 0, 0, 0, 'a', 0, 'b', 'c', 0}, true, "a"},
        {"empty", {0, 0, 0, 0}, true, ""},
        {"one byte", {1, 0, 0, 0, 'z'}, true, ""},
        {"Windows-1252 to UTF-8", {4, 0, 0, 0, 0xE9, 0x80, 0x9F, 0}, true, "\xC3\xA9\xE2\x82\xAC\xC5\xB8"},
        {"truncated text", {9, 0, 0, 0, 'a', 'b'}, false, ""},
        {"truncated length", {4, 0}, false, ""},
        {"no length", {}, false, ""},
    };
    for (const auto& c : cases) {
        FileWith f(c.stored);
        std::string text = "unchanged";
        EXPECT_EQ(ReadSizedString(f.fd(), text), c.ok) << c.name;
        // After a failed read the content of `text` is left open, so only the result is checked.
        if (c.ok) {
            EXPECT_EQ(text, c.text) << c.name;
        }
    }
}

TEST(BinaryIo, SizedStringsRoundTripAndKeepThePosition) {
    // The accented letters, dash and curly quotes all exist in Windows-1252; others would come
    // back as '?'.
    const std::string texts[] = {"Arrow", "", "\xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xE2\x80\x9Cquoted\xE2\x80\x9D", "x"};
    orvtest::TempDir dir;
    FileHandle fd = CreateFileForWrite(dir / "s.bin");
    for (const auto& t : texts) ASSERT_TRUE(WriteSizedString(fd, t));
    ASSERT_TRUE(WriteFileDword(fd, 0xCAFEF00D));
    // The same handle is used for reading, so CreateFileForWrite has to open the file for both
    // directions.
    ASSERT_EQ(SeekFileBegin(fd, 0), 0);
    for (const auto& t : texts) {
        std::string back;
        ASSERT_TRUE(ReadSizedString(fd, back));
        EXPECT_EQ(back, t);
    }
    uint32_t marker = 0;
    // The marker is found only if each string read stopped exactly at its own end, the empty one
    // included.
    EXPECT_TRUE(ReadFileDword(fd, marker));
    EXPECT_EQ(marker, 0xCAFEF00Du);
    CloseFileHandle(fd);
}

TEST(BinaryIo, ForgedLengthsAreRefusedBeforeAllocating) {
    if (orvtest::AllocationProbe::Available()) {  // the probe sees a real allocation
        orvtest::AllocationProbe probe;
        // First proves that the probe notices a 3 MiB allocation; otherwise the upper limits below
        // would hold even if it recorded nothing.
        std::vector<uint8_t> big(3u << 20);
        benchmarkSink = big.data();
        EXPECT_GE(probe.Largest(), 3u << 20);
    }
    // Lengths from the 32-bit maximum down to 100, which is modest but still more than the 50
    // bytes that follow it.
    for (uint32_t n : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000000u, 100u}) {
        Bytes stored = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                        static_cast<uint8_t>(n >> 24)};
        stored.resize(stored.size() + 50, 'a');
        {
            FileWith f(stored);
            std::string text;
            // Created after the file is written and opened, so that only allocations made by the
            // read are counted.
            orvtest::AllocationProbe probe;
            EXPECT_FALSE(ReadSizedString(f.fd(), text)) << n;
            EXPECT_ALLOCATED_LESS_THAN(probe, 1024u);
        }
        {
            FileWith f(stored);
            Bytes data;
            // For a packed block the first four 'a' bytes also stand where the unpacked size
            // belongs, giving 0x61616161. That size must not be allocated either.
            orvtest::AllocationProbe probe;
            EXPECT_FALSE(ReadVtzbBlock(f.fd(), data)) << n;
            EXPECT_ALLOCATED_LESS_THAN(probe, 1024u);
        }
    }
}

// A pipe has no size to hold the length against, so the reader may refuse only after running out
// of data. Its buffer must then follow what arrives: the limit allows one allocation of up to 64
// KiB, although the length claims almost 4 GiB.
TEST(BinaryIo, ForgedLengthOnAPipeReadsOnlyWhatArrives) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const uint8_t stored[] = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'};
    ASSERT_EQ(write(fds[1], stored, sizeof stored), static_cast<ssize_t>(sizeof stored));
    // Without closing the write end the read would wait for more bytes instead of meeting the end
    // of the data.
    close(fds[1]);
    std::string text;
    orvtest::AllocationProbe probe;
    EXPECT_FALSE(ReadSizedString(fds[0], text));
    EXPECT_ALLOCATED_LESS_THAN(probe, 64u * 1024u + 1);
    close(fds[0]);
}

TEST(BinaryIo, PackedBlocksRoundTrip) {
    // The fixed seed gives the same bytes on each run. Random data hardly compresses, while the
    // pattern repeating every 13 bytes shrinks a lot, so both kinds of stream are covered.
    std::mt19937 rng(7);
    Bytes random(5000);
    for (auto& b : random) b = static_cast<uint8_t>(rng());
    Bytes repetitive(200000, 0);
    for (size_t i = 0; i < repetitive.size(); ++i) repetitive[i] = static_cast<uint8_t>(i % 13);

    orvtest::TempDir dir;
    FileHandle fd = CreateFileForWrite(dir / "p.bin");
    ASSERT_TRUE(WriteVtzbBlock(fd, random.data(), random.size()));
    ASSERT_TRUE(WriteVtzbBlock(fd, nullptr, 0));
    ASSERT_TRUE(WriteVtzbBlock(fd, repetitive.data(), repetitive.size()));
    ASSERT_TRUE(WriteFileByte(fd, 0xEE));
    ASSERT_EQ(SeekFileBegin(fd, 0), 0);

    // The stored form: n, then the unpacked size and the zlib stream (no magic).
    uint32_t n = 0, declared = 0;
    ASSERT_TRUE(ReadFileDword(fd, n));
    ASSERT_TRUE(ReadFileDword(fd, declared));
    EXPECT_EQ(declared, random.size());
    ASSERT_EQ(SeekFileBegin(fd, 0), 0);

    // `b` starts with a byte in it, so the empty block must clear the destination and not merely
    // leave it.
    Bytes a, b = {1}, c;
    ASSERT_TRUE(ReadVtzbBlock(fd, a));
    ASSERT_TRUE(ReadVtzbBlock(fd, b));
    ASSERT_TRUE(ReadVtzbBlock(fd, c));
    EXPECT_EQ(a, random);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(c, repetitive);
    uint8_t after = 0;
    EXPECT_TRUE(ReadFileByte(fd, after));  // each block read exactly its own bytes
    EXPECT_EQ(after, 0xEE);
    CloseFileHandle(fd);
}

TEST(BinaryIo, DamagedPackedBlockFails) {
    Bytes data(3000, 'q');
    Bytes file = Written([&](FileHandle h) { return WriteVtzbBlock(h, data.data(), data.size()); });
    // Keeps the first damage within the file: for 13 bytes the index is 13 / 2 + 6 = 12, the last
    // one. It also always lies behind the 8 bytes of length and unpacked size, so the flip hits
    // the zlib stream.
    ASSERT_GT(file.size(), 12u);
    // The true unpacked size is 3000, stored as B8 0B 00 00. The leading length counts those four
    // bytes and the stream together, so 4 means a size with no stream and 2 cuts the size itself.
    // The last byte of the file belongs to the zlib checksum.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"stream byte flipped", [](Bytes& f) { f[f.size() / 2 + 6] ^= 0x55; }},
        {"checksum broken", [](Bytes& f) { f.back() ^= 1; }},
        {"declared size too small", [](Bytes& f) { f[4] = 10, f[5] = 0; }},
        {"only the size", [](Bytes& f) { f = {4, 0, 0, 0, 0xB8, 0x0B, 0, 0}; }},
        {"shorter than a size", [](Bytes& f) { f = {2, 0, 0, 0, 0xB8, 0x0B}; }},
    };
    for (const auto& c : cases) {
        // Each case damages a fresh copy, so the faults do not add up.
        Bytes damaged = file;
        c.damage(damaged);
        FileWith f(damaged);
        Bytes out;
        EXPECT_FALSE(ReadVtzbBlock(f.fd(), out)) << c.name;
    }
}

TEST(BinaryIo, SeeksBeyondFourGigabytes) {
    orvtest::TempDir dir;
    FileHandle fd = CreateFileForWrite(dir / "sparse.bin");
    // 5 GiB plus 3, an offset that does not fit in 32 bits. Seeking there before writing leaves a
    // hole, which a file system with sparse files does not store.
    const int64_t far = (int64_t{5} << 30) + 3;
    ASSERT_EQ(SeekFileBegin(fd, far), far);
    ASSERT_TRUE(WriteFileDword(fd, 0xA1B2C3D4));
    EXPECT_EQ(GetFilePosition(fd), far + 4);
    EXPECT_EQ(SeekFileEnd(fd, -4), far);
    // The dword lies on disk as D4 C3 B2 A1, so two bytes in the word B2 A1 is read, which is
    // 0xA1B2.
    EXPECT_EQ(SeekFileCurrent(fd, 2), far + 2);
    uint16_t w = 0;
    ASSERT_TRUE(ReadFileWord(fd, w));
    EXPECT_EQ(w, 0xA1B2);
    // The position is now `far` + 4, so this would land at -96, before the start of the file, and
    // must fail.
    EXPECT_EQ(SeekFileCurrent(fd, -(far + 100)), -1);
    CloseFileHandle(fd);
}

TEST(BinaryIo, OpenFailuresAndInvalidHandles) {
    orvtest::TempDir dir;
    EXPECT_EQ(OpenFileForRead(dir / "missing"), kInvalidFileHandle);
    EXPECT_EQ(OpenFileForReadWrite(dir / "missing"), kInvalidFileHandle);
    // The file's parent folder does not exist, and creating the file does not create it.
    EXPECT_EQ(CreateFileForWrite(dir / "no" / "folder"), kInvalidFileHandle);
    uint32_t v = 3;
    EXPECT_FALSE(ReadFileDword(kInvalidFileHandle, v));
    EXPECT_FALSE(WriteFileDword(kInvalidFileHandle, v));
    EXPECT_EQ(GetFilePosition(kInvalidFileHandle), -1);

    // CreateFileForWrite truncates; a read-only descriptor refuses writes.
    orvtest::WriteAll(dir / "old.bin", Bytes(100, 1));
    FileHandle fd = CreateFileForWrite(dir / "old.bin");
    ASSERT_TRUE(WriteFileByte(fd, 2));
    CloseFileHandle(fd);
    // Only the new byte is left of the earlier 100.
    EXPECT_EQ(orvtest::ReadAll(dir / "old.bin"), Bytes{2});
    fd = OpenFileForRead(dir / "old.bin");
    EXPECT_FALSE(WriteFileByte(fd, 3));
    CloseFileHandle(fd);
}

TEST(BinaryIo, BigEndianValuesThroughCFile) {
    orvtest::TempDir dir;
    {
        // The inner block ends the writer's life before the file is read back.
        CFile f;
        ASSERT_TRUE(f.Open(dir / "be.bin", CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        ASSERT_TRUE(WriteBigEndianWord(f, 0x1234));
        ASSERT_TRUE(WriteBigEndianDword(f, 0x89ABCDEF));
    }
    EXPECT_EQ(orvtest::ReadAll(dir / "be.bin"), (Bytes{0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF}));
    CFile f;
    ASSERT_TRUE(f.Open(dir / "be.bin", CFile::modeRead));
    EXPECT_EQ(f.GetLength(), 6);
    EXPECT_EQ(ReadBigEndianWord(f), 0x1234);
    EXPECT_EQ(ReadBigEndianDword(f), 0x89ABCDEFu);
    // Seek returns the new position: one byte before the end of 6 is 5.
    EXPECT_EQ(f.Seek(-1, CFile::end), 5);
    // Only EF is left; it is taken as the high byte.
    EXPECT_EQ(ReadBigEndianWord(f), 0xEF00);  // the missing byte counts as 0
    EXPECT_FALSE(f.Write("x", 1));
}

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    // Starts at 1, so zero is not covered. The bytes the code page leaves unassigned are included
    // and must survive too.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    // Malformed UTF-8 (a lone continuation byte, a cut sequence, an over-long form) becomes '?'.
    EXPECT_EQ(Utf8ToCp1252("a\x80" "b\xE2\x82" "c\xC0\xAF"), "a?b??c??");
}

// Text the code page holds is stored byte for byte as before; other text as UTF-8 behind a mark,
// cut between characters; both read back, and so do the code-page bytes of older files.
TEST(Cp1252, WindowsTextKeepsEveryScript) {
    const struct {
        const char* utf8;
        // The limit is in stored bytes and includes the three of the mark. With 8, the mark and
        // two Cyrillic letters take 3 + 2 + 2 = 7; a third letter would need 9 and is left out
        // whole.
        size_t limit;
        std::string stored;
        const char* readBack;
    } cases[] = {
        {"Arrow \u00e9\u20ac", 255, "Arrow \xE9\x80", "Arrow \u00e9\u20ac"},
        {"\u0421\u0442\u0440\u0435\u043b\u043a\u0430", 255, "\xEF\xBB\xBF\u0421\u0442\u0440\u0435\u043b\u043a\u0430",
         "\u0421\u0442\u0440\u0435\u043b\u043a\u0430"},
        {"abcdef", 4, "abcd", "abcd"},
        {"\u0421\u0442\u0440", 8, "\xEF\xBB\xBF\u0421\u0442", "\u0421\u0442"},
        // Code-page text that begins like the mark takes the UTF-8 form, so it reads back as it was.
        {"\u00ef\u00bb\u00bfx", 255, "\xEF\xBB\xBF\u00ef\u00bb\u00bfx", "\u00ef\u00bb\u00bfx"},
        {"a\xC0z\u4e2d", 255, "\xEF\xBB\xBF" "a?z\u4e2d", "a?z\u4e2d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        // A malformed byte in text that needs the UTF-8 form is stored as '?', as in the code-page
        // form, so the stored bytes stay valid UTF-8.
        EXPECT_EQ(Utf8ToWindowsText(c.utf8, c.limit), c.stored);
        EXPECT_EQ(WindowsTextToUtf8(c.stored), c.readBack);
    }
    // A character cut off at the end is dropped; a mark before bytes that are not UTF-8 is code-page text.
    EXPECT_EQ(WindowsTextToUtf8("\xEF\xBB\xBF\xD0\xA1\xD1"), "\u0421");
    // E9 followed by 't' is not valid UTF-8, so the mark itself is also read as three code-page
    // characters.
    EXPECT_EQ(WindowsTextToUtf8("\xEF\xBB\xBF\xE9t\xE9"), "\u00ef\u00bb\u00bf\u00e9t\u00e9");
    // This limit counts characters of the result: 2 keeps two letters, which are four bytes behind
    // the mark.
    EXPECT_EQ(WindowsTextToUtf8("\xEF\xBB\xBF\u0421\u0442\u0440", 2), "\u0421\u0442");
    EXPECT_EQ(WindowsTextToUtf8("abc\xE9", 3), "abc");
}

TEST(Cp1252, AgreesWithPythonsCodec) {
    // Python's codec leaves the five unassigned bytes undefined; compare the other 251.
    std::string out;
    // Needs python3 at this path; a missing interpreter fails the test here instead of comparing
    // against empty output.
    ASSERT_EQ(orvtest::RunCommand("/usr/bin/python3 -c \"import sys; "
                                  "b=bytes(x for x in range(1,256) if x not in (0x81,0x8d,0x8f,0x90,0x9d)); "
                                  "sys.stdout.buffer.write(b.decode('cp1252').encode('utf-8'))\"",
                                  &out),
              0);
    // The same bytes in the same order as the Python side, zero left out as there, so the two
    // results can be compared whole.
    std::string mine;
    for (int b = 1; b < 256; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) mine += static_cast<char>(b);
    EXPECT_EQ(Cp1252ToUtf8(mine), out);
}

}  // namespace

// The media-type list and its file "MediaFiles.vtd": defaults, duplicates, damaged files, the
// association rules, and the file as an independent reader written from the format sees it.
#include <gtest/gtest.h>

#include "desktop/MediaTypes.h"
#include "common/EventWait.h"
#include "common/TestSupport.h"
#include "platform/core/Archive.h"
#include "util/FileTypes.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <fstream>

namespace {

namespace fs = std::filesystem;

const std::string kProgram = "/opt/orvanet/Orvanet";

// The desktop as the list reads it: png already belongs to a viewer.
void FakeDesktop(CMediaType& t) {
    // Every extension but png ends up without an association, whatever the record held before.
    // Only the current association is touched, not the program's own or the prior one.
    t.m_strProgId = t.m_strTypeName = t.m_strIconFile = t.m_strEditCommand = t.m_strOpenCommand = {};
    t.m_nIconIndex = 0;
    // The first extension decides, so a record passed here needs at least one.
    if (t.m_arrExtensions.front() == "png") {
        t.m_strProgId = "viewer-png.desktop";
        t.m_strTypeName = "PNG image";
        t.m_strOpenCommand = "viewer %f";
        t.m_strEditCommand = "painter %f";
    }
}

std::vector<int> Kinds(const std::vector<CMediaType>& records) {
    std::vector<int> kinds;
    for (const CMediaType& t : records) kinds.push_back(t.m_nFileKind);
    return kinds;
}

// The positions matter too: the tests below index the defaults by them, such as 15 for png (kind
// 15) and 2 for cul (kind 23).
const std::vector<int> kDefaultKinds = {4, 2, 23, 25, 3, 20, 7, 24, 9, 10, 36, 11, 12, 13, 14, 15, 19, 21, 16, 17};

// An independent reader of the file, written from its layout: one line per record.
QStringList ReadWithPython(const fs::path& file) {
    // Numbers are little-endian. A string has a length byte, widened to 16 bits after 0xFF and to
    // 32 bits after 0xFFFF, so "cur" is 03 63 75 72. Each record holds the current, the program's
    // and the prior association; the program's has one text fewer, as it carries no edit command.
    // Bytes missing or left over end the script with an error.
    static const char* const script = R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
pos = 0
def take(n):
    global pos
    if pos + n > len(data): raise SystemExit('short file')
    b = data[pos:pos + n]; pos += n; return b
def u32(): return struct.unpack('<I', take(4))[0]
def i32(): return struct.unpack('<i', take(4))[0]
def text():
    n = take(1)[0]
    if n == 0xFF:
        n = struct.unpack('<H', take(2))[0]
        if n == 0xFFFF: n = u32()
    return take(n).decode('cp1252')
assert text() == 'VTOV'
for _ in range(u32()):
    kind = u32(); exts = [text() for _ in range(u32())]
    cur = [text(), text(), text(), i32(), text(), text()]
    app = [text(), text(), text(), i32(), text()]
    old = [text(), text(), text(), i32(), text(), text()]
    print(kind, ','.join(exts), '|'.join(map(str, cur)), '|'.join(map(str, app)), '|'.join(map(str, old)), sep=';')
assert pos == len(data), 'trailing bytes'
)PY";
    QProcess python;
    // With -c, the file's path becomes sys.argv[1] in the script.
    python.start(QString::fromLocal8Bit(orvtest::kPython3), {QStringLiteral("-c"), QString::fromUtf8(script),
                                                             QString::fromStdString(file.string())});
    EXPECT_TRUE(python.waitForFinished(orvtest::kEventWaitMs));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The file must exist, since the result is dereferenced directly.
std::vector<uint8_t> FileBytes(const fs::path& p) { return *CArchive::LoadFile(p); }

}  // namespace

TEST(MediaTypes, FirstStartWritesTheTwentyDefaultsInOrder) {
    orvtest::TempDir dir;
    const fs::path file = dir / kMediaTypesFileName;
    // The directory is new, so there is no file to read, and the load itself has to write one.
    const std::vector<CMediaType> list = LoadMediaTypes(file, kProgram, FakeDesktop);
    EXPECT_EQ(Kinds(list), kDefaultKinds);

    const QStringList lines = ReadWithPython(file);
    ASSERT_EQ(lines.size(), 20);
    // The fields are kind, extensions, current, program's and prior association. Nothing owns cur
    // on the fake desktop, so its current and prior groups are five empty texts around icon index
    // 0.
    EXPECT_EQ(lines[0].toStdString(), "4;cur;|||0||;curfile|" + GetFileTypeText("toto.cur") + "|" + kProgram +
                                          "|-1|\"" + kProgram + "\" %1;|||0||");
    EXPECT_TRUE(lines[4].startsWith("3;bmp,rle,dib;")) << lines[4].toStdString();
    EXPECT_TRUE(lines[7].startsWith("24;htm,html,htx,alx,stm,shtml,shtm,dhtml;"));
    // An existing association is taken over as the program's ProgID and kept as the prior one.
    EXPECT_EQ(lines[15].toStdString(),
              "15;png;viewer-png.desktop|PNG image||0|painter %f|viewer %f;viewer-png.desktop|PNG image|" + kProgram +
                  "|16|\"" + kProgram + "\" %1;viewer-png.desktop|PNG image||0|painter %f|viewer %f");
}

TEST(MediaTypes, StoredRecordsKeepTheirOrderDuplicatesGoAndMissingDefaultsFollow) {
    orvtest::TempDir dir;
    const fs::path file = dir / kMediaTypesFileName;
    // The third record repeats the first except for its program ProgID, which tells the two apart
    // after loading.
    std::vector<CMediaType> stored(3);
    stored[0].m_nFileKind = 15;
    stored[0].m_arrExtensions = {"png"};
    stored[0].m_strAppProgId = "kept";
    stored[1].m_nFileKind = 4;
    stored[1].m_arrExtensions = {"cur"};
    stored[2] = stored[0];
    stored[2].m_strAppProgId = "dropped";
    ASSERT_TRUE(SaveMediaTypes(file, stored));

    const std::vector<CMediaType> list = LoadMediaTypes(file, kProgram, FakeDesktop);
    // Two distinct stored records and the 18 defaults they do not cover make 20.
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list[0].m_nFileKind, 15);
    EXPECT_EQ(list[0].m_strAppProgId, "kept");
    // The stored record had no current ProgID, so this value can only come from FakeDesktop.
    EXPECT_EQ(list[0].m_strProgId, "viewer-png.desktop") << "the current association is read again";
    EXPECT_EQ(list[1].m_nFileKind, 4);
    // The default order starts 4, 2; kind 4 is already stored, so kind 2 is the first one
    // appended.
    EXPECT_EQ(list[2].m_nFileKind, 2);
    EXPECT_EQ(ReadWithPython(file).size(), 20) << "rewritten without the duplicate";
}

TEST(MediaTypes, DamagedFilesKeepWhatWasReadAndAreRewritten) {
    std::vector<CMediaType> two(2);
    two[0].m_nFileKind = 4;
    two[0].m_arrExtensions = {"cur"};
    two[0].m_strAppProgId = "first";
    two[1].m_nFileKind = 2;
    two[1].m_arrExtensions = {"ani"};
    const std::vector<uint8_t> good = WriteMediaTypes(two);
    // The header has the same size for one record as for two, so this length is also the offset
    // where the second record starts.
    const size_t firstEnd = WriteMediaTypes({two[0]}).size();

    // keptRecords counts the records that can be read whole before the damage is met.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t keptRecords;
    };
    // Seven bytes reach past the second record's 4-byte kind and stop inside its extension count.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(firstEnd + 7));
    std::vector<uint8_t> hugeCount = good;
    // The magic takes 5 bytes, a length byte and four letters, so the count is in bytes 5 to 8.
    // Both records are still read before the data runs out.
    hugeCount[5] = hugeCount[6] = hugeCount[7] = hugeCount[8] = 0xFF;  // record count
    std::vector<uint8_t> hugeExtensions = good;
    const size_t extCount = 5 + 4 + 4;  // magic, count, kind
    // This is the high byte of a little-endian count, turning 1 into 0x7F000001.
    hugeExtensions[extCount + 3] = 0x7F;
    std::vector<uint8_t> hugeString = good;
    hugeString[extCount + 4] = 0xFF;  // first extension: 0xFF 0xFFFF then a 32-bit length
    // After the 0xFF set above, these bytes give 0xFFFF and then the length 0x7FFFFFF0.
    hugeString.insert(hugeString.begin() + static_cast<std::ptrdiff_t>(extCount + 5), {0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F});
    std::vector<uint8_t> badMagic = good;
    // Byte 0 is the length, so this changes the first letter.
    badMagic[1] = 'X';
    const Case cases[] = {
        {"whole", good, 2},
        {"truncated in the second record", truncated, 1},
        {"record count beyond the bytes", hugeCount, 2},
        {"extension count beyond the bytes", hugeExtensions, 0},
        {"string length beyond the bytes", hugeString, 0},
        {"other magic", badMagic, 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MediaTypesRead read = ReadMediaTypes(c.bytes);
        EXPECT_EQ(read.records.size(), c.keptRecords);
        // Completeness is separate from the number kept: the oversized record count yields both
        // records and still counts as incomplete.
        EXPECT_EQ(read.complete, c.bytes == good);
        if (c.keptRecords > 0) {
            EXPECT_EQ(read.records[0].m_strAppProgId, "first");
        }

        orvtest::TempDir dir;
        const fs::path file = dir / kMediaTypesFileName;
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                    static_cast<std::streamsize>(c.bytes.size()));
        std::string unread;
        // Missing defaults fill the list to 20 whether 0, 1 or 2 records were kept.
        EXPECT_EQ(LoadMediaTypes(file, kProgram, FakeDesktop, {}, &unread).size(), 20u);
        // A file not read whole is left as it is and said; a whole one is brought up to date.
        if (c.bytes == good) {
            EXPECT_TRUE(unread.empty()) << unread;
            EXPECT_TRUE(ReadMediaTypes(FileBytes(file)).complete);
        } else {
            EXPECT_EQ(unread, "it is damaged or cut short");
            EXPECT_EQ(FileBytes(file), c.bytes);
        }
    }
}

TEST(MediaTypes, AssociationRules) {
    // Default 15 is png, the one type FakeDesktop gives to a viewer, so there is a prior
    // association to restore later.
    CMediaType t = MakeDefaultMediaType(DefaultMediaTypes()[15], kProgram, FakeDesktop);
    EXPECT_FALSE(t.IsAssociatedWithProgram());
    t.AssociateWithProgram();
    EXPECT_EQ(t.m_strOpenCommand, "\"" + kProgram + "\" %1");
    EXPECT_EQ(t.m_strEditCommand, "painter %f") << "the edit command stays";
    EXPECT_EQ(t.m_strIconFile, kProgram);
    EXPECT_EQ(t.m_nIconIndex, 16);
    t.m_strOpenCommand = "\"/OPT/ORVANET/ORVANET\" %1";
    EXPECT_TRUE(t.IsAssociatedWithProgram()) << "compared regardless of case";
    // The prior association was recorded when the record was made, and AssociateWithProgram leaves
    // it alone, so the viewer's command can come back.
    t.RestorePriorAssociation();
    EXPECT_EQ(t.m_strOpenCommand, "viewer %f");
    EXPECT_FALSE(t.IsAssociatedWithProgram());

    const CMediaType cul = MakeDefaultMediaType(DefaultMediaTypes()[2], kProgram, FakeDesktop);
    // With no ProgID on the desktop to take over, the name is the extension followed by "file", as
    // with "curfile" above.
    EXPECT_EQ(cul.m_strAppProgId, "culfile");
    EXPECT_EQ(cul.m_nAppIconIndex, 5);
}

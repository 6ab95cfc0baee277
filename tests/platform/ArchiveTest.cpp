/*
 * Pins the exact bytes CArchive writes for numbers, counts, strings and object graphs, and checks
 * what it accepts and refuses when reading. One table of cases drives two tests: the first
 * compares the written bytes and reads them back, the second reads shortened copies of the same
 * bytes. The remaining tests mostly feed hand-built streams to a loading archive and expect a
 * particular exception cause or value. Three small serialisable classes supply the objects, so
 * their names, schema numbers and field order are part of the expected bytes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/core/Archive.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the text without a terminator or length, so a caller embedding a class name must put its
// length in the prefix itself, such as 0x0A 0x00 for the ten letters of "CTestPoint".
Bytes Concat(Bytes a, const std::string& s, Bytes b = {}) {
    a.insert(a.end(), s.begin(), s.end());
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Serialisable classes used by the tests (global, as the program's own classes are).
class CTestPoint : public CObject {
    ORV_DECLARE_SERIAL(CTestPoint)
public:
    int32_t m_x = 0;
    int16_t m_y = 0;
    void Serialize(CArchive& ar) override {
        // Four bytes of m_x, then two of m_y: the byte tables below spell out this order, and the
        // load branch has to mirror it.
        if (ar.IsStoring()) ar << m_x << m_y;
        else ar >> m_x >> m_y;
    }
};
// The 3 appears in streams as 0x03 0x00, straight after the 0xFF 0xFF that introduces a new class.
// A stream carrying 4 is refused with badSchema.
ORV_IMPLEMENT_SERIAL(CTestPoint, CObject, 3)

class CTestNode : public CObject {
    ORV_DECLARE_SERIAL(CTestNode)
public:
    std::shared_ptr<CTestNode> m_child;
    void Serialize(CArchive& ar) override {
        // Recurses through the archive, one level per child. A null child is stored as the tag
        // 0x00 0x00, which ends the chain.
        if (ar.IsStoring()) ar.WriteObject(m_child.get());
        else m_child = ar.ReadObject<CTestNode>();
    }
};
ORV_IMPLEMENT_SERIAL(CTestNode, CObject, 1)

class CTestVersioned : public CObject {
    ORV_DECLARE_SERIAL(CTestVersioned)
public:
    uint32_t m_seenSchema = 0;
    void Serialize(CArchive& ar) override {
        // No fields are stored, so an object of this class is nothing but its class header. The
        // schema found in the stream is noted here for the test to inspect.
        if (ar.IsLoading()) m_seenSchema = ar.GetObjectSchema();
    }
};
// With the VERSIONABLE_SCHEMA bit a differing stored schema reaches Serialize instead of raising
// badSchema, as it does for CTestPoint.
ORV_IMPLEMENT_SERIAL(CTestVersioned, CObject, VERSIONABLE_SCHEMA | 2)

namespace {

// One row of the table. readAndCheck must consume exactly the expected bytes, since the round-trip
// test requires nothing to remain.
struct LayoutCase {
    const char* name;
    std::function<void(CArchive&)> write;
    std::function<void(CArchive&)> readAndCheck;
    Bytes expected;
};

std::vector<LayoutCase> LayoutCases() {
    // The argument's type selects the archive operator and so the width: int16_t{-2} takes two
    // bytes, int32_t{-2} four. The lambdas capture by copy because they run after this helper has
    // returned.
    auto num = [](auto value, Bytes bytes, const char* name) {
        using T = decltype(value);
        return LayoutCase{name, [=](CArchive& ar) { ar << value; },
                          [=](CArchive& ar) {
                              T v{};
                              ar >> v;
                              EXPECT_EQ(v, value);
                          },
                          bytes};
    };
    // A count below 0xFFFF takes two bytes. From there on 0xFFFF is an escape to a 32-bit count,
    // and 0xFFFFFFFF in that field a further escape to 64 bits, so 0x100000000 takes 2 + 4 + 8 =
    // 14 bytes.
    auto count = [](uint64_t n, Bytes bytes, const char* name) {
        return LayoutCase{name, [=](CArchive& ar) { ar.WriteCount(n); },
                          [=](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), n); }, bytes};
    };
    // Lengths up to 254 fit in one byte; 0xFF escapes to a word and 0xFFFF there to a dword.
    // Length 0xFFFE already needs the dword, because that word value marks a Unicode string. For
    // example 70000 is 0x11170, stored as 0x70 0x11 0x01 0x00 after three 0xFF bytes.
    auto str = [](size_t len, Bytes prefix, const char* name) {
        std::string s(len, 'x');
        // Cycling letters make a shifted or misplaced block show up, which a run of one character
        // would hide.
        for (size_t i = 0; i < len; ++i) s[i] = static_cast<char>('a' + i % 26);
        return LayoutCase{name, [=](CArchive& ar) { ar.WriteString(s); },
                          [=](CArchive& ar) { EXPECT_EQ(ar.ReadString(), s); }, Concat(prefix, s)};
    };
    return {
        num(uint8_t{0x12}, {0x12}, "u8"),
        num(int8_t{-2}, {0xFE}, "i8"),
        num(uint16_t{0x1234}, {0x34, 0x12}, "u16"),
        num(int16_t{-2}, {0xFE, 0xFF}, "i16"),
        num(uint32_t{0x12345678}, {0x78, 0x56, 0x34, 0x12}, "u32"),
        num(int32_t{-2}, {0xFE, 0xFF, 0xFF, 0xFF}, "i32"),
        num(uint64_t{0x0102030405060708}, {8, 7, 6, 5, 4, 3, 2, 1}, "u64"),
        num(1.0f, {0x00, 0x00, 0x80, 0x3F}, "float"),
        num(-2.5, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}, "double"),
        count(0, {0, 0}, "count 0"),
        count(0xFFFE, {0xFE, 0xFF}, "count 0xFFFE"),
        count(0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, "count 0xFFFF"),
        count(0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}, "count 32-bit"),
        count(0x100000000ull, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0}, "count 64-bit"),
        str(0, {0x00}, "string empty"),
        str(3, {0x03}, "string short"),
        str(254, {0xFE}, "string 254, byte prefix"),
        str(255, {0xFF, 0xFF, 0x00}, "string 255, word prefix"),
        str(0xFFFD, {0xFF, 0xFD, 0xFF}, "string 0xFFFD, word prefix"),
        str(0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}, "string 0xFFFE, dword prefix"),
        str(70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}, "string 70000, dword prefix"),
        LayoutCase{"null object", [](CArchive& ar) { ar.WriteObject(nullptr); },
                   [](CArchive& ar) { EXPECT_EQ(ar.ReadObject<CTestPoint>(), nullptr); }, {0, 0}},
        LayoutCase{"new class, class reference, object reference",
                   [](CArchive& ar) {
                       CTestPoint a, b;
                       a.m_x = 5, a.m_y = -1, b.m_x = 0x01020304, b.m_y = 7;
                       ar.WriteObject(&a);
                       ar.WriteObject(&b);
                       // The same address a second time costs only the two-byte tag 0x02 0x00; the
                       // fields are not written again.
                       ar.WriteObject(&a);
                   },
                   [](CArchive& ar) {
                       auto a = ar.ReadObject<CTestPoint>();
                       auto b = ar.ReadObject<CTestPoint>();
                       auto again = ar.ReadObject<CTestPoint>();
                       ASSERT_TRUE(a && b);
                       EXPECT_EQ(a->m_x, 5);
                       EXPECT_EQ(a->m_y, -1);
                       EXPECT_EQ(b->m_x, 0x01020304);
                       // Compares pointers, not fields: a reference must give back the same
                       // object, not an equal copy.
                       EXPECT_EQ(again, a);
                   },
                   // class tag 1, object a index 2, class reference 0x8001, object b index 3,
                   // reference to object 2.
                   Concat({0xFF, 0xFF, 0x03, 0x00, 0x0A, 0x00}, "CTestPoint",
                          {5, 0, 0, 0, 0xFF, 0xFF, 0x01, 0x80, 4, 3, 2, 1, 7, 0, 0x02, 0x00})},
    };
}

TEST(Archive, ByteLayoutsAndRoundTrips) {
    for (const LayoutCase& c : LayoutCases()) {
        SCOPED_TRACE(c.name);
        CArchive out(CArchive::store);
        c.write(out);
        EXPECT_EQ(out.GetBuffer(), c.expected);

        // Loads the expected bytes rather than the ones just written, so matching mistakes in
        // writer and reader cannot cancel out.
        CArchive in(CArchive::load, c.expected);
        c.readAndCheck(in);
        EXPECT_EQ(in.GetRemaining(), 0u);
    }
}

TEST(Archive, EveryTruncationThrowsEndOfFileOrBadData) {
    for (const LayoutCase& c : LayoutCases()) {
        // Each cut is read from the start, so the work grows with the square of the size. The
        // limit still admits the 254 and 255 character strings, 255 and 258 bytes long, and drops
        // the three longer ones.
        if (c.expected.size() > 300) continue;  // the long strings add nothing here
        SCOPED_TRACE(c.name);
        // Stops one short of the full size, as the complete buffer would read without an
        // exception.
        for (size_t cut = 0; cut < c.expected.size(); ++cut) {
            CArchive in(CArchive::load, Bytes(c.expected.begin(), c.expected.begin() + static_cast<ptrdiff_t>(cut)));
            try {
                c.readAndCheck(in);
                ADD_FAILURE() << "no exception at length " << cut;
            } catch (const CArchiveException& e) {
                EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << "length " << cut;
            }
        }
    }
    // Raw blocks: Read copies what is there, ReadExact and ReadBytes refuse.
    CArchive in(CArchive::load, Bytes{1, 2, 3});
    uint8_t buf[8] = {};
    EXPECT_THROW(in.ReadExact(buf, 4), CArchiveException);
    EXPECT_THROW(in.ReadBytes(4), CArchiveException);
    EXPECT_THROW(in.Skip(4), CArchiveException);
    // Getting all three bytes here also shows that the refused calls above did not advance the
    // read position.
    EXPECT_EQ(in.Read(buf, 8), 3u);
    EXPECT_EQ(buf[2], 3);
    EXPECT_EQ(in.Read(buf, 8), 0u);
}

TEST(Archive, UnicodeStringFormIsReadAsUtf8) {
    // 0xFF 0xFFFE marker, then the character count; "h", "é", U+1F600 as a surrogate pair.
    CArchive in(CArchive::load, Bytes{0xFF, 0xFE, 0xFF, 4, 'h', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE});
    bool unicode = false;
    // The stored count of 4 is in UTF-16 units, the surrogate pair counting as two. The result has
    // 1 + 2 + 4 = 7 bytes of UTF-8.
    EXPECT_EQ(in.ReadString(&unicode), "h\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_TRUE(unicode);
}

TEST(Archive, HugeDeclaredLengthsAreRefusedBeforeAllocating) {
    // Were these lengths allocated first, the read would fail with bad_alloc or length_error
    // (or the sanitizer would stop), not with the archive's own exception.
    const std::vector<Bytes> inputs = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'},                                // u32 length
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},  // u64
        {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    // In the first row 0xFF and then 0xFFFF lead to a dword length of 0x7FFFFFFF, with only two
    // bytes of text behind it.
    for (const Bytes& b : inputs) {
        CArchive in(CArchive::load, b);
        try {
            in.ReadString();
            ADD_FAILURE() << "accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
    // The count decodes to 0x7FFFFFFF with four bytes left. The argument brings about the refusal:
    // without one, the table above reads 0x12345678 with nothing following.
    CArchive counts(CArchive::load, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4});
    EXPECT_THROW(counts.ReadCount(4), CArchiveException);
}

TEST(Archive, BadObjectStreamsAreRefused) {
    // A complete valid point: its class takes index 1 and the object index 2, so a later tag
    // 0x0001 names a class where an object is needed.
    const Bytes pointClass = Concat({0xFF, 0xFF, 0x03, 0x00, 0x0A, 0x00}, "CTestPoint", {1, 0, 0, 0, 2, 0});
    struct Case {
        const char* name;
        Bytes bytes;
        CArchiveException::Cause cause;
    };
    // Tags are little-endian: 0x01 0x80 is 0x8001, a reference to class 1. The tag 0x7FFF
    // announces a four-byte one, here 0x80000001, with the class bit moved to the top.
    const std::vector<Case> cases = {
        {"class reference before any class", {0x01, 0x80}, CArchiveException::badIndex},
        {"object reference to nothing", {0x05, 0x00}, CArchiveException::badIndex},
        {"big class reference to nothing", {0xFF, 0x7F, 0x01, 0x00, 0x00, 0x80}, CArchiveException::badIndex},
        {"unknown class", Concat({0xFF, 0xFF, 1, 0, 7, 0}, "CNobody"), CArchiveException::badClass},
        {"schema differs", Concat({0xFF, 0xFF, 4, 0, 0x0A, 0}, "CTestPoint", {1, 0, 0, 0, 2, 0}),
         CArchiveException::badSchema},
        {"class name too long", Concat({0xFF, 0xFF, 3, 0, 200, 0}, std::string(200, 'C')), CArchiveException::badClass},
        {"object reference that names a class", Concat(pointClass, "", {0x01, 0x00}), CArchiveException::badIndex},
        {"object of another class", Concat({0xFF, 0xFF, 1, 0, 9, 0}, "CTestNode", {0, 0}), CArchiveException::badClass},
        {"CObject itself", Concat({0xFF, 0xFF, 0xFF, 0xFF, 7, 0}, "CObject"), CArchiveException::badClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive in(CArchive::load, c.bytes);
        try {
            // Read everything as points: the first valid object passes, the fault comes after.
            while (in.GetRemaining() > 0) in.ReadObject<CTestPoint>();
            ADD_FAILURE() << "accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
    }
}

TEST(Archive, SelfReferenceAndDeepNestingAreRefused) {
    // A node whose child is a reference to itself (object index 2): would form a cycle.
    const Bytes self = Concat({0xFF, 0xFF, 1, 0, 9, 0}, "CTestNode", {0x02, 0x00});
    CArchive in(CArchive::load, self);
    EXPECT_THROW(in.ReadObject<CTestNode>(), CArchiveException);

    // A chain far deeper than any real file: refused instead of exhausting the stack.
    Bytes deep = Concat({0xFF, 0xFF, 1, 0, 9, 0}, "CTestNode");
    // Each pair is the tag 0x8001, a further CTestNode opening inside the previous one, so every
    // two bytes of input ask for one more level of recursion.
    for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {0x01, 0x80});
    CArchive deepIn(CArchive::load, deep);
    EXPECT_THROW(deepIn.ReadObject<CTestNode>(), CArchiveException);

    // A chain of a few nodes round-trips.
    auto root = std::make_shared<CTestNode>();
    root->m_child = std::make_shared<CTestNode>();
    root->m_child->m_child = std::make_shared<CTestNode>();
    CArchive out(CArchive::store);
    out.WriteObject(root.get());
    CArchive back(CArchive::load, out.DetachBuffer());
    auto loaded = back.ReadObject<CTestNode>();
    ASSERT_TRUE(loaded && loaded->m_child && loaded->m_child->m_child);
    // The last node's null child must come back as null, not as a reference to an earlier node.
    EXPECT_EQ(loaded->m_child->m_child->m_child, nullptr);
}

TEST(Archive, VersionableSchemaAcceptsAnyStoredSchema) {
    CArchive out(CArchive::store);
    CTestVersioned v;
    out.WriteObject(&v);
    EXPECT_EQ(out.GetBuffer()[2], 2);  // the schema without the versionable bit
    Bytes old = out.GetBuffer();
    // Bytes 0 and 1 are the new-class marker, so byte 2 is the low byte of the schema. Changing it
    // from 2 to 1 imitates a stream stored under an earlier schema.
    old[2] = 1;
    CArchive in(CArchive::load, old);
    auto loaded = in.ReadObject<CTestVersioned>();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->m_seenSchema, 1u);
}

TEST(Archive, WrongDirectionThrows) {
    // The direction is fixed at construction, and using the opposite operator is a run-time
    // exception, not a compile error.
    CArchive out(CArchive::store);
    uint8_t b;
    EXPECT_THROW(out >> b, CArchiveException);
    CArchive in(CArchive::load, Bytes{1});
    EXPECT_THROW(in << uint8_t{1}, CArchiveException);
}

TEST(Archive, SaveToFileReplacesWholeOrNothing) {
    orvtest::TempDir dir;
    const auto target = dir / "data.bin";
    // The existing content differs from the new in both length and value, so neither appending nor
    // a skipped write could pass.
    orvtest::WriteAll(target, Bytes{9, 9});
    CArchive out(CArchive::store);
    out << uint32_t{0xA1B2C3D4};
    ASSERT_TRUE(out.SaveToFile(target));
    EXPECT_EQ(orvtest::ReadAll(target), (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(CArchive::LoadFile(target), (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));

    // A target that cannot be replaced (a folder) stays as it was, and no temporary is left.
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(out.SaveToFile(dir / "folder"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_FALSE(out.SaveToFile(dir / "missing" / "x.bin"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // Just data.bin and the folder: a leftover temporary, or a "missing" folder created on the
    // way, would raise the count.
    EXPECT_EQ(entries, 2u);
    // A file that does not exist gives a result that tests false, not an exception.
    EXPECT_FALSE(CArchive::LoadFile(dir / "nothing-here"));
}

}  // namespace

// The cursor document: new projects from the request, a source image or a container, opening
// .cur, .ico and .ani files (and refusing bad ones), and the format queries.

#include <gtest/gtest.h>

#include "CursorUiFixtures.h"
#include "common/TestSupport.h"
#include "cursor/AniFile.h"
#include "cursor/CursorFormatFiles.h"
#include "cursor/ui/CursorUiStrings.h"
#include "platform/core/StringTable.h"

using namespace cursorui;
using cursortest::MakeImage;
using orvtest::TempDir;

namespace {

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Makes a test picture whose blue value tells which cell a pixel came from. In a 64 x 64 strip of
// 2 x 2 cells, pixel (40, 10) is in row 10 * 2 / 64 = 0 and column 40 * 2 / 64 = 1, so in cell 1
// with blue 80. More than six cells would overflow the byte, since 40 * 7 is 280.
PackedDib Strip(int w, int h, int columns, int rows) {
    // Cell k filled with colour k + 1 (blue channel), opaque.
    PackedDib dib = CreateDib(w, h, 32);
    uint8_t* bits = GetDibBits(dib.Data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cell = (y * rows / h) * columns + x * columns / w;
            // DIB rows run from the bottom up, so the top row y = 0 is stored last. At 32 bits a
            // row needs no padding, which is why w alone serves as the stride.
            uint8_t* p = bits + 4 * (static_cast<size_t>(h - 1 - y) * w + x);
            // The bytes of a pixel are blue, green, red and alpha.
            p[0] = static_cast<uint8_t>(40 * (cell + 1));
            p[3] = 255;
        }
    return dib;
}

// Raw pixels keep blue in the low byte, unlike the values of GetPixel, where that byte is red.
uint32_t BlueAt(const CCursorObject& f, int x, int y) { return f.m_bmpImage.GetRaw(x, y) & 0xFF; }

// Bits come first, then width and height. That is the order of CCursorObject's constructor but not
// of MakeImage, so take care when adding expected values.
std::vector<std::tuple<int, int, int>> Formats(const CCursorDoc& doc) {
    std::vector<std::tuple<int, int, int>> out;
    for (const auto& f : doc.m_arrImages) out.emplace_back(f->m_nBitCount, f->m_nWidth, f->m_nHeight);
    return out;
}

}  // namespace

TEST(CursorDocNew, BlankStaticProjectFromTheRequest) {
    DocHooksScope scope;
    // NewCursorRequest is a global that OnNewDocument reads, so it must be filled in before the
    // call. Its settings last from one document to the next within a test.
    NewCursorRequest.m_bUseRequest = true;
    NewCursorRequest.m_strName = "Pointer";
    NewCursorRequest.m_nWidth = 48;
    NewCursorRequest.m_nHeight = 48;
    NewCursorRequest.m_nBitCount = 8;
    NewCursorRequest.m_bIndexed = true;
    CCursorDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(Formats(doc), (std::vector<std::tuple<int, int, int>>{{8, 48, 48}}));
    EXPECT_EQ(doc.GetTitle(), "Pointer");
    // A blank project holds nothing that could be lost, so it starts unmodified, unlike the one
    // made from an image in the next test.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.m_bAnimated);
    EXPECT_EQ(doc.m_nDefaultRate, 10);

    // A cursor file that does not exist becomes a new project with that path.
    NewCursorRequest.m_strPath = "/nowhere/hand.cur";
    CCursorDoc missing;
    ASSERT_TRUE(missing.OnNewDocument());
    EXPECT_EQ(missing.GetPathName(), "/nowhere/hand.cur");
    // The title comes from the file name in the path and not from the request's name.
    EXPECT_EQ(missing.GetTitle(), "hand.cur");
}

TEST(CursorDocNew, StaticProjectFromAnImage) {
    DocHooksScope scope;
    // One cell gives a picture of a single colour, blue 40, so resizing should leave the value
    // where it is.
    NewCursorRequest.m_pSourceImage = Strip(64, 64, 1, 1);
    // The flags are indexes into a list of standard formats. The three chosen come out as three
    // images in sorted order.
    NewCursorRequest.m_bCreateFormat[0] = true;  // 48 x 48 at 32 bits
    NewCursorRequest.m_bCreateFormat[1] = true;  // 32 x 32 at 32 bits
    NewCursorRequest.m_bCreateFormat[4] = true;  // 32 x 32 at 8 bits
    CCursorDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(Formats(doc), (std::vector<std::tuple<int, int, int>>{{32, 48, 48}, {32, 32, 32}, {8, 32, 32}}));
    // The pictures exist only in memory so far, so the project counts as modified.
    EXPECT_TRUE(doc.IsModified());
    // The tolerance of 1 leaves room for rounding in the resampling.
    EXPECT_NEAR(int(BlueAt(*doc.m_arrImages[0], 10, 10)), 40, 1);  // resampled 64 -> 48
    // The global switch used while resizing must be off again once the project is made.
    EXPECT_FALSE(ResizeFilterActive);

    // The custom format wins over the flags, once.
    NewCursorRequest.m_bCustomFormat = true;
    NewCursorRequest.m_nWidth = 20;
    NewCursorRequest.m_nHeight = 24;
    NewCursorRequest.m_nBitCount = 24;
    CCursorDoc custom;
    ASSERT_TRUE(custom.OnNewDocument());
    // Flags 0, 1 and 4 were set above, yet only the custom format is made.
    EXPECT_EQ(Formats(custom), (std::vector<std::tuple<int, int, int>>{{24, 20, 24}}));
    EXPECT_FALSE(NewCursorRequest.m_bCustomFormat);
}

TEST(CursorDocNew, AnimatedProjectsFromFilmstrips) {
    DocHooksScope scope;
    NewCursorRequest.m_bUseRequest = true;
    NewCursorRequest.m_bAnimated = true;
    NewCursorRequest.m_nFrames = 4;
    NewCursorRequest.m_nAniWidth = 32;
    NewCursorRequest.m_nAniHeight = 32;
    NewCursorRequest.m_nAniBitCount = 32;
    NewCursorRequest.m_nJiffies = 7;
    NewCursorRequest.m_nColumns = 2;
    NewCursorRequest.m_nRows = 2;
    // Four cells of 32 x 32, exactly the size of a frame, so the frames are cut out without
    // resampling and can be compared exactly.
    NewCursorRequest.m_pSourceImage = Strip(64, 64, 2, 2);
    CCursorDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_EQ(doc.GetImageCount(), 4);
    EXPECT_TRUE(doc.m_bAnimated);
    for (int i = 0; i < 4; ++i) {
        // Frames are taken row by row. Frame 2 is the left cell of the lower row, with blue 40 * 3
        // = 120.
        EXPECT_EQ(BlueAt(*doc.m_arrImages[static_cast<size_t>(i)], 16, 16), 40u * static_cast<uint32_t>(i + 1));
        EXPECT_EQ(doc.m_arrImages[static_cast<size_t>(i)]->m_iconImage.m_wRate, 7);
    }
    EXPECT_EQ(doc.m_nAniWidth, 32);
    EXPECT_EQ(doc.m_nAniHotSpotX, 0);

    // A 1 x 1 grid gives every frame the whole picture (resampled into the frame).
    NewCursorRequest.m_nColumns = 1;
    NewCursorRequest.m_nRows = 1;
    CCursorDoc whole;
    ASSERT_TRUE(whole.OnNewDocument());
    for (const auto& frame : whole.m_arrImages) {
        // Opposite corners show that the frame spans the whole picture: top left is cell 0 with
        // 40, bottom right is cell 3 with 160. Both points are well away from the cell borders,
        // where resampling mixes colours.
        EXPECT_EQ(BlueAt(*frame, 0, 0), 40u);
        EXPECT_EQ(BlueAt(*frame, 31, 31), 160u);
    }
    // Without a picture the frames are blank.
    NewCursorRequest.m_pSourceImage.Reset();
    CCursorDoc blank;
    ASSERT_TRUE(blank.OnNewDocument());
    EXPECT_EQ(blank.GetImageCount(), 4);
    EXPECT_FALSE(blank.IsModified());
}

TEST(CursorDocNew, ContainerCursorsLinkedOrCopied) {
    DocHooksScope scope;
    FakeContainer library(CCursorContainer::CursorLibrary);
    auto& item = library.m_items[5];
    item.name = "Busy";
    // The smaller 8-bit image goes in first, so the linked document has to sort it behind the
    // 32-bit one. The hot spot check below then shows that each hot spot moved with its image.
    item.images.push_back(MakeImage(16, 16, 8, 1, 2, 3));
    item.images.push_back(MakeImage(32, 32, 32, 2, 4, 6));

    // The values are the name, the item's number, the container and whether to link. With false in
    // the last place the document gets a copy.
    ContainerHandOver = {QStringLiteral("Busy"), 5, &library, true};
    CCursorDoc linked;
    ASSERT_TRUE(linked.OnNewDocument());
    EXPECT_TRUE(linked.IsLinked());
    EXPECT_EQ(linked.m_nItem, 5);
    EXPECT_EQ(linked.GetTitle(), "Busy");
    EXPECT_EQ(Formats(linked), (std::vector<std::tuple<int, int, int>>{{32, 32, 32}, {8, 16, 16}}));
    EXPECT_EQ(linked.m_arrImages[0]->m_iconImage.m_wHotSpotX, 4);
    // A linked cursor that has just been loaded matches its container, so there is nothing to save
    // yet.
    EXPECT_FALSE(linked.IsModified());
    EXPECT_EQ(ContainerHandOver.m_pContainerWnd, nullptr);  // the hand-over is emptied
    // The source title is read from the container when asked for, so changes made after linking
    // show up.
    library.m_title.clear();
    EXPECT_EQ(linked.GetSourceTitle(), "Untitled");  // the container's document has no title
    library.m_title = "mine.cul";
    EXPECT_EQ(linked.GetSourceTitle(), "mine.cul");

    // The hand-over was emptied by the first document and must be filled again, or the next one
    // would not come from the container.
    ContainerHandOver = {QString(), 5, &library, false};
    library.m_items[5].name.clear();
    CCursorDoc copy;
    ASSERT_TRUE(copy.OnNewDocument());
    EXPECT_FALSE(copy.IsLinked());
    EXPECT_EQ(copy.GetTitle(), "Untitled");
    // The copy has no place of its own yet, neither a file nor an item, so it starts modified.
    EXPECT_TRUE(copy.IsModified());
    EXPECT_EQ(copy.GetImageCount(), 2);

    // A container that has no such item gives no cursor: nothing opens.
    ContainerHandOver = {QStringLiteral("Gone"), 9, &library, true};
    // Item 9 does not exist in the library, which holds only item 5.
    CCursorDoc gone;
    EXPECT_FALSE(gone.OnNewDocument());
}

// A program file's cursors have no names; its list calls each by its place: the cursor's window
// takes that name, not "Untitled", and follows it.
TEST(CursorDocNew, AProgramsCursorIsTitledAsItsListNamesIt) {
    DocHooksScope scope;
    // A container that, like a program file, has a label for an item whose own name is empty. The
    // label is a plain field, so the test can change it as a renumbered list would.
    struct Program : FakeContainer {
        Program() : FakeContainer(ProgramFile) {}
        QString GetItemName(int item) override { return m_items.count(item) ? listed : QString(); }
        QString listed = QStringLiteral("Cursor 4");
    } program;
    program.m_title = "user32.dll";
    program.m_items[7].images.push_back(MakeImage(32, 32, 32, 1));
    // The hand-over carries the file's name, but the title must come from the list's label for
    // item 7.
    ContainerHandOver = {QStringLiteral("user32.dll"), 7, &program, true};
    CCursorDoc linked;
    ASSERT_TRUE(linked.OnNewDocument());
    EXPECT_EQ(linked.GetTitle(), "Cursor 4");
    EXPECT_TRUE(linked.m_strName.isEmpty()) << "no name is written back into the program";
    program.listed = "Cursor 3";
    // The title changes when the document asks the container again; until this call it is still
    // the earlier label.
    linked.FollowContainerName();
    EXPECT_EQ(linked.GetTitle(), "Cursor 3");
}

TEST(CursorDocOpen, NamesFormatsAndAnimations) {
    DocHooksScope scope;
    MessageRecorder messages;
    TempDir dir;
    // The images are in just the reverse of the document's order, so opening must turn the whole
    // list round. Hot spot x 7 of the last image is then found at index 0, and y 2 of the first at
    // index 3.
    std::vector<std::unique_ptr<CIconImage>> images;
    images.push_back(MakeImage(16, 16, 8, 1, 1, 2));
    images.push_back(MakeImage(32, 32, 8, 2, 3, 4));
    images.push_back(MakeImage(16, 16, 32, 3, 5, 6));
    images.push_back(MakeImage(32, 32, 32, 4, 7, 8));
    const std::vector<uint8_t> bytes = CurBytes(images);
    orvtest::WriteAll(dir / "arrow.cur", bytes);
    // Taking the extension off this name would leave nothing, so the document keeps the whole
    // name.
    orvtest::WriteAll(dir / ".cur", bytes);

    CCursorDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(Q(dir / "arrow.cur")));
    EXPECT_EQ(doc.m_strName, "arrow");
    EXPECT_EQ(Formats(doc),
              (std::vector<std::tuple<int, int, int>>{{32, 32, 32}, {32, 16, 16}, {8, 32, 32}, {8, 16, 16}}));
    EXPECT_EQ(doc.m_arrImages[0]->m_iconImage.m_wHotSpotX, 7);
    EXPECT_EQ(doc.m_arrImages[3]->m_iconImage.m_wHotSpotY, 2);
    EXPECT_FALSE(doc.m_bAnimated);
    CCursorDoc dotted;
    ASSERT_TRUE(dotted.OnOpenDocument(Q(dir / ".cur")));
    EXPECT_EQ(dotted.m_strName, ".cur");

    // An icon file opens as a static cursor whose hot spots are the entries' planes and bits.
    std::vector<cursortest::RawEntry> entries(1);
    // The image data is reused, but the two words of the directory entry are set by hand. In an
    // icon they hold planes and bit count; in a cursor file the same two words are the hot spot.
    entries[0].data = cursortest::BlockBytes(*images[3]);
    entries[0].word4 = 1;
    entries[0].word6 = 32;
    orvtest::WriteAll(dir / "icon.ico", cursortest::BuildCurIco(1, entries));
    CCursorDoc icon;
    ASSERT_TRUE(icon.OnOpenDocument(Q(dir / "icon.ico")));
    EXPECT_EQ(icon.m_arrImages[0]->m_iconImage.m_wHotSpotX, 1);
    EXPECT_EQ(icon.m_arrImages[0]->m_iconImage.m_wHotSpotY, 32);

    // An animated cursor: frames with rates and hot spots, title, author, default rate.
    images[0]->m_wRate = 5;
    images[1]->m_wRate = 9;
    std::vector<uint8_t> ani;
    // Frames are not sorted: the 16 x 16 image stays first, though in a static cursor it would
    // come after the 32 x 32 one. The document's animation size and hot spot come from it.
    const std::vector<const CIconImage*> frames{images[0].get(), images[1].get()};
    ASSERT_TRUE(WriteAniToMemory(ani, frames, "Title", "Author"));
    orvtest::WriteAll(dir / "walk.ani", ani);
    CCursorDoc walk;
    ASSERT_TRUE(walk.OnOpenDocument(Q(dir / "walk.ani")));
    EXPECT_TRUE(walk.m_bAnimated);
    EXPECT_EQ(walk.m_strCursorTitle, "Title");
    EXPECT_EQ(walk.m_strAuthor, "Author");
    EXPECT_EQ(walk.m_nDefaultRate, 5);
    ASSERT_EQ(walk.GetImageCount(), 2);
    EXPECT_EQ(walk.m_arrImages[1]->m_iconImage.m_wRate, 9);
    EXPECT_EQ(walk.m_nAniWidth, 16);
    EXPECT_EQ(walk.m_nAniHotSpotX, 1);

    // Steps follow the sequence: two frames shown four times, each step with its own rate.
    std::vector<uint8_t> chunks, fram;
    // The header says two frames, four steps and a default rate of 6.
    cursortest::PutChunk(chunks, "anih", cursortest::AnihData(2, 4, 6));
    cursortest::PutChunk(chunks, "rate", cursortest::Le32s({1, 2, 3, 4}));
    cursortest::PutChunk(chunks, "seq ", cursortest::Le32s({0, 1, 0, 1}));
    // Frame 0 is 8 wide with hot spot x 0, frame 1 is 16 wide with hot spot x 1, so a step shows
    // which frame it was made from.
    for (int i = 0; i < 2; ++i)
        cursortest::PutChunk(fram, "icon", cursortest::IconChunkData(*MakeImage(8 + 8 * i, 8, 4, 1, uint16_t(i))));
    cursortest::PutChunk(chunks, "LIST", cursortest::ListChunkData("fram", fram));
    orvtest::WriteAll(dir / "seq.ani", cursortest::Riff(chunks));
    CCursorDoc steps;
    ASSERT_TRUE(steps.OnOpenDocument(Q(dir / "seq.ani")));
    // One image is made per step and not per frame, so a frame shown twice is in the list twice
    // with its own rate.
    ASSERT_EQ(steps.GetImageCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(steps.m_arrImages[size_t(i)]->m_nWidth, i % 2 ? 16 : 8);
        EXPECT_EQ(steps.m_arrImages[size_t(i)]->m_iconImage.m_wHotSpotX, i % 2);
        EXPECT_EQ(steps.m_arrImages[size_t(i)]->m_iconImage.m_wRate, i + 1);
    }
    // The default comes from the header, although the rates in the file override it for all four
    // steps.
    EXPECT_EQ(steps.m_nDefaultRate, 6);
    EXPECT_TRUE(messages.texts.empty());
}

TEST(CursorDocOpen, DamagedFilesDoNotOpen) {
    DocHooksScope scope;
    TempDir dir;
    const auto good = cursortest::BlockBytes(*MakeImage(16, 16, 4));
    // Differs from the good block only in its first byte, the low byte of the header size.
    std::vector<uint8_t> bad = good;
    bad[0] = 12;  // no 40-byte header
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<cursortest::RawEntry> three(3);
    three[0].data = good;
    three[1].data = bad;
    three[2].data = good;
    // In turn: a type that is neither icon nor cursor, a cursor with no entries, a bad image
    // between two good ones, a file that ends 2 bytes into its first 16-byte entry, an empty file,
    // an .ani without a RIFF header and a RIFF without frames.
    std::vector<Case> cases = {
        {"type3.cur", cursortest::BuildCurIco(3, {cursortest::RawEntry{good}})},
        {"empty.cur", cursortest::BuildCurIco(2, {})},
        {"second.cur", cursortest::BuildCurIco(2, three)},
        {"short.cur", std::vector<uint8_t>{0, 0, 2, 0, 1, 0, 16, 16}},
        {"nothing.cur", {}},
        {"notriff.ani", good},
        {"noframes.ani", cursortest::Riff({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder for each case, so that exactly one message can be expected every time.
        MessageRecorder messages;
        orvtest::WriteAll(dir / c.name, c.bytes);
        CCursorDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(Q(dir / c.name)));
        EXPECT_TRUE(doc.m_bLoadError);
        // In second.cur the first image is good, yet it is not kept: a file loads completely or
        // not at all.
        EXPECT_EQ(doc.GetImageCount(), 0);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], QString::fromStdString(orv::LoadString(IDS_CURSOR_LOAD_ERROR)));
    }
    MessageRecorder messages;
    CCursorDoc missing;
    EXPECT_FALSE(missing.OnOpenDocument(Q(dir / "missing.cur")));
    EXPECT_EQ(messages.texts.size(), 1u);
    CCursorDoc none;
    // An empty path is not a failure: there is nothing to read, and no error is reported.
    EXPECT_TRUE(none.OnOpenDocument(QString()));
}

TEST(CursorDocOpen, EntriesSharingOneLargeStreamAreRefusedWithBoundedMemory) {
    // About 11 KB whose 300 entries name one 1024 x 1024 PNG stream: 4.3 GB of formats if each
    // entry got its own.
    DocHooksScope scope;
    TempDir dir;
    orvtest::WriteAll(dir / "many.cur", cursortest::ManyEntriesOneLargePng());
    // The shared stream is decoded once on its own, to learn what a single format costs in memory.
    const std::vector<uint8_t> png = cursortest::LargePngStream();
    CIconImage image;
    ASSERT_TRUE(image.ReadFromMemory(png.data(), png.size(), png.size(), 0));
    const uint64_t oneFormat = FormatImageBytes(CCursorObject(image));

    MessageRecorder messages;
    // The result is dropped. The call takes away any reading from earlier work, so that the one
    // below belongs to this open.
    orv::TakeLargestCursorImageReading();
    CCursorDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(Q(dir / "many.cur")));
    EXPECT_TRUE(doc.m_bLoadError);
    EXPECT_EQ(doc.GetImageCount(), 0);
    ASSERT_EQ(messages.texts.size(), 1u);
    // Refused for its size, and said so.
    EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("\"%1\" is too large to open: its images take ").arg(Q(dir / "many.cur"))))
        << messages.texts[0].toStdString();
    const uint64_t built = orv::TakeLargestCursorImageReading();
    // The total must pass the limit before the file is refused, but by no more than one format. So
    // the sum has to be checked after each image is built, not once at the end.
    EXPECT_GT(built, orv::kMaxDecodedCursorBytes);
    EXPECT_LE(built, orv::kMaxDecodedCursorBytes + oneFormat);
}

TEST(CursorDocFormats, QueriesOfStandardFormats) {
    CCursorDoc doc;
    // Formats are asked for by index. Size 0 is 32 x 32, 1 is 16 x 16 and 2 is 48 x 48; depth 0 is
    // 32 bits, 2 is 8, 3 is 4 and 4 is 1 bit.
    doc.m_arrImages.push_back(std::make_unique<CCursorObject>(32, 32, 32, 0, true));
    doc.m_arrImages.push_back(std::make_unique<CCursorObject>(8, 32, 32, 0, false));
    doc.m_arrImages.push_back(std::make_unique<CCursorObject>(4, 32, 32, 0, false));
    // The start value of -1 is no valid index, so a result left unset would be noticed.
    int size = -1, depth = -1;
    ASSERT_TRUE(doc.FindMissingFormatIndexes(size, depth));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(depth, 4);
    int width = 0, bits = 0;
    // The same answer as above, given as pixels and bits instead of indexes.
    ASSERT_TRUE(doc.FindMissingFormat(width, bits));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(doc.FindFormatIndex(0, 2), 1);
    EXPECT_EQ(doc.FindFormatIndex(-3, 9), -1);  // clamped to 32 x 32 mono: missing
    EXPECT_EQ(doc.FindFormatIndex(0, 3), 2);

    CCursorDoc two;
    two.m_arrImages.push_back(std::make_unique<CCursorObject>(32, 32, 32, 0, true));
    two.m_arrImages.push_back(std::make_unique<CCursorObject>(8, 16, 16, 0, false));
    EXPECT_EQ(two.FindBestSourceFormat(1, 3), 1);  // 16 x 16 at 4 bits: the 16 x 16 8-bit format
    EXPECT_EQ(two.FindBestSourceFormat(2, 0), 0);  // 48 x 48 at 32 bits: the largest 32-bit format
    // The lowest score wins. The 20 x 20 format gets 16 + 8 = 24, the 4-bit one 16 and the mono
    // one 31, so index 1 is chosen.
    CCursorDoc scored;
    scored.m_arrImages.push_back(std::make_unique<CCursorObject>(24, 20, 20, 0, false));
    scored.m_arrImages.push_back(std::make_unique<CCursorObject>(4, 16, 16, 0, false));
    scored.m_arrImages.push_back(std::make_unique<CCursorObject>(1, 16, 16, 0, false));
    EXPECT_EQ(scored.FindBestSourceFormat(1, 2), 1);  // scores 16 + 8, 16 and 31 for 16 x 16 at 8 bits
    EXPECT_EQ(CCursorDoc().FindBestSourceFormat(0, 0), -1);

    CursorObjectList nearest;
    // An empty list has no nearest format, which is reported as -1.
    EXPECT_EQ(FindNearestSizeFormat(nearest, 40), -1);
    nearest.push_back(std::make_unique<CCursorObject>(8, 32, 32, 0, false));
    EXPECT_EQ(FindNearestSizeFormat(nearest, 96), 0);
    nearest.push_back(std::make_unique<CCursorObject>(32, 48, 48, 0, true));
    // 40 is 8 away from both 32 and 48, and the tie goes to the 48 pixel format. At 39 the
    // distances are 7 and 9, so the smaller one wins.
    EXPECT_EQ(FindNearestSizeFormat(nearest, 40), 1);
    EXPECT_EQ(FindNearestSizeFormat(nearest, 39), 0);

    // The frames of an animation share one format, so no standard format counts as missing and
    // both searches give frame 0 whatever indexes are asked for.
    CCursorDoc animated(true);
    animated.m_arrImages.push_back(std::make_unique<CCursorObject>(8, 32, 32, 0, false));
    EXPECT_FALSE(animated.FindMissingFormatIndexes(size, depth));
    EXPECT_EQ(animated.FindFormatIndex(3, 3), 0);
    EXPECT_EQ(animated.FindBestSourceFormat(3, 3), 0);

    // AddFormat derives the new format from a source and keeps the list sorted.
    ASSERT_TRUE(two.AddFormat(48, 48, 32, false, 0, false));
    EXPECT_EQ(Formats(two), (std::vector<std::tuple<int, int, int>>{{32, 48, 48}, {32, 32, 32}, {8, 16, 16}}));
    // Three formats have the indexes 0 to 2. Anything outside gives null, so callers must test the
    // result.
    EXPECT_EQ(two.GetImage(3), nullptr);
    EXPECT_EQ(two.GetImage(-1), nullptr);
}

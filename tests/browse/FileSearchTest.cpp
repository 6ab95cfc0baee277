// The computer and librarian search walkers and their tests, on fixture folders.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "BrowseFixtures.h"
#include "browse/ExplorerElement.h"
#include "browse/FileSearch.h"

namespace fs = std::filesystem;

namespace {

// Sorts because the order of a folder walk is not fixed. The sort is by bytes, so expected lists
// put upper case before lower case: "MyArrow.ani" comes before "beside.cur". Folders are dropped,
// which works because file names in the fixtures are unique.
std::vector<std::string> FoundNames(CSearchState& state) {
    std::vector<std::string> names;
    for (const std::string& p : state.TakeFound()) names.push_back(fs::path(p).filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// root: ARROW.CUR (10,240 bytes), MyArrow.ani, pic.png, notes.txt, sub/deep.ico (11,263 bytes),
// sub/sub2/sub3/far.cur, lib/inlib.cur (the librarian), loop -> root.
struct SearchTree {
    // Declared before root, which is initialised from it.
    orvtest::TempDir dir;
    fs::path root = dir.path();
    SearchTree() {
        fs::create_directories(root / "sub" / "sub2" / "sub3");
        fs::create_directories(root / "lib");
        // "library" begins with the librarian's name "lib". Its beside.cur must be found, which
        // fails if the librarian is excluded by comparing plain text prefixes.
        fs::create_directories(root / "library");
        orvtest::WriteAll(root / "ARROW.CUR", std::vector<uint8_t>(10240, 1));
        orvtest::WriteText(root / "MyArrow.ani", "x");
        orvtest::WriteText(root / "pic.png", "x");
        orvtest::WriteText(root / "notes.txt", "x");
        orvtest::WriteAll(root / "sub" / "deep.ico", std::vector<uint8_t>(11263, 1));
        orvtest::WriteText(root / "sub" / "sub2" / "sub3" / "far.cur", "x");
        orvtest::WriteText(root / "lib" / "inlib.cur", "x");
        orvtest::WriteText(root / "library" / "beside.cur", "x");
        // A walker that follows this link would meet the whole tree again inside itself.
        fs::create_directory_symlink(root, root / "loop");
    }
    // Start values for each case: the whole tree with "lib" as the librarian. Both folders end in
    // a slash; the missing-folder and librarian tests pass theirs without one.
    ComputerSearchCriteria Criteria() const {
        ComputerSearchCriteria c;
        c.folder = root.string() + "/";
        c.librarianRoot = (root / "lib").string() + "/";
        return c;
    }
};

}  // namespace

TEST(ComputerSearch, CriteriaTable) {
    SearchTree tree;
    const std::time_t now = std::time(nullptr);
    browsetest::AgeFile(tree.root / "MyArrow.ani", 3600);
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas in the table capture nothing. Each
        // changes only the criteria its case is about.
        void (*set)(ComputerSearchCriteria&);
        std::vector<std::string> expected;
    };
    // The sizes sit on the borders: 10,240 is exactly 10 x 1024, and 11,263 is one less than 11 x
    // 1024. The last case asks for "*.*" and still leaves out notes.txt, because the pattern
    // narrows the supported types and does not widen them.
    const std::vector<Case> cases = {
        {"all supported, subfolders, no librarian, no link loop", [](ComputerSearchCriteria&) {},
         {"ARROW.CUR", "MyArrow.ani", "beside.cur", "deep.ico", "far.cur", "pic.png"}},
        {"pattern ignores case", [](ComputerSearchCriteria& c) { c.text = "*.cur"; },
         {"ARROW.CUR", "beside.cur", "far.cur"}},
        {"substring", [](ComputerSearchCriteria& c) { c.text = "Arr"; }, {"ARROW.CUR", "MyArrow.ani"}},
        {"start folder only", [](ComputerSearchCriteria& c) { c.subfolders = false; },
         {"ARROW.CUR", "MyArrow.ani", "pic.png"}},
        {"cursors", [](ComputerSearchCriteria& c) { c.typeIndex = 1; },
         {"ARROW.CUR", "MyArrow.ani", "beside.cur", "far.cur"}},
        {"icons", [](ComputerSearchCriteria& c) { c.typeIndex = 3; }, {"deep.ico"}},
        {"images", [](ComputerSearchCriteria& c) { c.typeIndex = 4; }, {"pic.png"}},
        {"at least 9 KB", [](ComputerSearchCriteria& c) { c.sizeOn = true; c.sizeKB = 9; },
         {"ARROW.CUR", "deep.ico"}},
        {"at least 10 KB: 10,240 and 11,263 bytes", [](ComputerSearchCriteria& c) { c.sizeOn = true; c.sizeKB = 10; },
         {"ARROW.CUR", "deep.ico"}},
        {"at least 11 KB: 11,263 bytes are a byte short", [](ComputerSearchCriteria& c) { c.sizeOn = true; c.sizeKB = 11; },
         {}},
        {"at most 10 KB: 10,240 bytes and less", [](ComputerSearchCriteria& c) { c.sizeOn = true; c.sizeMode = 1; c.sizeKB = 10; c.text = "*.*"; },
         {"ARROW.CUR", "MyArrow.ani", "beside.cur", "far.cur", "pic.png"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ComputerSearchCriteria c = tree.Criteria();
        k.set(c);
        // A new state for each case, so names found by one search cannot show up in the next.
        CSearchState state;
        RunComputerSearch(c, state);
        EXPECT_TRUE(state.IsFinished());
        EXPECT_EQ(FoundNames(state), k.expected);
    }

    // Dates: both ends included, to the second.
    std::error_code ec;
    // File times have their own clock, so the value is converted to system time and rounded down
    // to whole seconds, the unit of the date criteria.
    const auto mtime = fs::file_time_type::clock::to_sys(fs::last_write_time(tree.root / "MyArrow.ani"));
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(mtime));
    // The range t to t holds just the file's own second and must match. The ranges that start one
    // second later or end one second earlier must not.
    for (const auto& [from, to, found] : {std::tuple{t, t, true}, std::tuple{t - 10, t, true},
                                          std::tuple{t + 1, now + 10, false}, std::tuple{t - 10, t - 1, false}}) {
        ComputerSearchCriteria c = tree.Criteria();
        // Narrows the search to the one aged file. The other files were just written and could
        // fall into the range that ends at now + 10.
        c.text = "myarrow";
        c.dateOn = true;
        c.dateFrom = from;
        c.dateTo = to;
        CSearchState state;
        RunComputerSearch(c, state);
        EXPECT_EQ(state.FoundCount(), found ? 1u : 0u) << from - t << " " << to - t;
    }
}

// The size test compares whole bytes with N x 1024, on 64-bit sizes.
TEST(ComputerSearch, SizeMatcherTable) {
    constexpr int kAtLeast = 0, kAtMost = 1;
    struct Case {
        uint64_t bytes;
        int mode;
        uint32_t kb;
        bool matches;
    };
    // Nothing is rounded: 4938 bytes are about 4.8 KB, so they pass "at least 4", fail "at most 4"
    // and pass "at most 5". In the large cases 5u << 20 KB is 5 GB, and 0xFFFFFFFF KB only works
    // if N x 1024 is multiplied in 64 bits.
    const Case cases[] = {
        {4095, kAtLeast, 4, false},        {4096, kAtLeast, 4, true},      {4938, kAtLeast, 4, true},
        {5119, kAtLeast, 4, true},         {0, kAtLeast, 0, true},         {4096, kAtMost, 4, true},
        {4097, kAtMost, 4, false},         {4938, kAtMost, 4, false},      {4938, kAtMost, 5, true},
        {0, kAtMost, 0, true},             {1, kAtMost, 0, false},
        // Above 4 GB: the high bits count (5 GB + 1 KB would look like 1 KB on its low 32 bits).
        {(5ull << 30) + 1024, kAtLeast, 2, true},
        {(5ull << 30) + 1024, kAtMost, 2, false},
        {(5ull << 30), kAtLeast, 5u << 20, true},
        {(5ull << 30) - 1, kAtLeast, 5u << 20, false},
        {uint64_t{0xFFFFFFFFu} * 1024, kAtMost, 0xFFFFFFFFu, true},
        {uint64_t{0xFFFFFFFFu} * 1024 + 1, kAtMost, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchSizeMatches(c.bytes, c.mode, c.kb), c.matches)
            << c.bytes << (c.mode == kAtLeast ? " at least " : " at most ") << c.kb << " KB";
}

TEST(ComputerSearch, CountsFoldersToDepthTwoAndMissingFolderFindsNothing) {
    SearchTree tree;
    CSearchState state;
    ComputerSearchCriteria c = tree.Criteria();
    // The folder total does not depend on this switch: subfolders are counted even when only the
    // start folder is searched.
    c.subfolders = false;
    RunComputerSearch(c, state);
    // root, sub, sub2, library (lib is the librarian; sub3 is at depth 3; the link is not a folder)
    EXPECT_EQ(state.Read().total, 4);

    CSearchState none;
    c.folder = (tree.root / "missing").string();
    RunComputerSearch(c, none);
    // A missing folder still has to end in the finished state, or whoever waits for the search
    // would wait forever.
    EXPECT_TRUE(none.IsFinished());
    EXPECT_EQ(none.FoundCount(), 0u);
}

TEST(ComputerSearch, StopWhilePausedEndsTheWorker) {
    SearchTree tree;
    CSearchState state;
    // Paused before the thread exists, so the worker cannot find anything first.
    state.Pause();
    std::thread worker([&] { RunComputerSearch(tree.Criteria(), state); });
    // Gives the worker time to reach the pause. The checks below hold on a slow machine too, since
    // a worker that has not started is not finished either. They are EXPECT and not ASSERT,
    // because leaving the test with an unjoined thread would terminate the program.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(state.IsFinished());
    EXPECT_EQ(state.FoundCount(), 0u);
    // Stop has to wake a paused worker, otherwise the join would never return.
    state.Stop();
    worker.join();
    EXPECT_TRUE(state.IsFinished());
    EXPECT_EQ(state.FoundCount(), 0u);

    CSearchState resumed;
    resumed.Pause();
    std::thread again([&] { RunComputerSearch(tree.Criteria(), resumed); });
    // Resume may come before or after the worker reaches the pause. Either way the search must run
    // to its end and find the six files of the unrestricted case.
    resumed.Resume();
    again.join();
    EXPECT_EQ(resumed.FoundCount(), 6u);
}

// A folder contains itself, with or without a closing slash. "/a/library" shares the letters of
// "/a/lib" but not the component, and an empty folder contains nothing.
TEST(SearchPredicates, PathInFolderComparesWholeComponents) {
    EXPECT_TRUE(IsPathInFolder("/a/lib", "/a/lib/"));
    EXPECT_TRUE(IsPathInFolder("/a/lib/x", "/a/lib"));
    EXPECT_FALSE(IsPathInFolder("/a/library", "/a/lib"));
    EXPECT_FALSE(IsPathInFolder("/a", "/a/lib"));
    EXPECT_FALSE(IsPathInFolder("/a/x", ""));
}

TEST(LibrarianSearch, InformationFileTexts) {
    browsetest::CacheScope scope;
    orvtest::TempDir dir;
    const fs::path root = dir.path();
    fs::create_directories(root / "Cursors" / "Arrows");
    fs::create_directories(root / "Deleted Items");
    // Creates an item and, unless author is null, its information file. Null means there is no .ii
    // file at all, while "" gives one whose author is empty; the cases below need both.
    auto item = [&](const fs::path& path, const char* author, const char* keywords) {
        orvtest::WriteText(path, "x");
        if (!author) return;
        CExplorerElement e;
        e.m_strPath = path.string();
        e.m_strAuthor = author;
        e.m_strKeywords = keywords;
        e.m_strDescription = "A pointer";
        ASSERT_TRUE(e.WriteInfoFile());
    };
    item(root / "Cursors" / "Arrows" / "Big.cur", "Ann Smith", "arrow, big");
    item(root / "Cursors" / "hand.ani", "", "hand");
    item(root / "Cursors" / "bare.cur", nullptr, nullptr);
    item(root / "Deleted Items" / "gone.cur", "Ann Smith", "arrow");
    item(root / "pic.png", "Bob", "arrow");
    struct Case {
        const char* what;
        LibrarianSearchCriteria c;
        std::vector<std::string> expected;
    };
    // An empty text leaves that criterion out; those given must all match. The folder has no
    // closing slash here and the librarian root has one.
    auto crit = [&](const char* name, const char* author, const char* keyword, int type = 0) {
        LibrarianSearchCriteria c;
        c.name = name;
        c.author = author;
        c.keyword = keyword;
        c.typeIndex = type;
        c.folder = root.string();
        c.librarianRoot = root.string() + "/";
        return c;
    };
    // bare.cur shows both sides of a missing information file: it is found by name alone, but a
    // keyword rules it out. In the case "hand", the name matches hand.ani and the empty author
    // rejects it.
    const std::vector<Case> cases = {
        {"author, any case; deleted items skipped", crit("", "ann", ""), {"Big.cur"}},
        {"keyword", crit("", "", "ARROW"), {"Big.cur", "pic.png"}},
        {"keyword, cursors only", crit("", "", "arrow", 1), {"Big.cur"}},
        {"no information file: found by its name", crit("*.cur", "", ""), {"Big.cur", "bare.cur"}},
        {"no information file: its texts are empty", crit("bare", "", "arrow"), {}},
        {"empty author does not hold a given author", crit("hand", "a", ""), {}},
        {"name substring", crit("han", "", ""), {"hand.ani"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CSearchState state;
        RunLibrarianSearch(k.c, state);
        EXPECT_EQ(FoundNames(state), k.expected);
        // Big, hand and pic have information files that count, whatever the criteria. The one for
        // gone.cur lies in Deleted Items, and bare.cur has none.
        EXPECT_EQ(state.Read().total, 3);  // the .ii files outside Deleted Items
    }
    LibrarianSearchCriteria sub = crit("", "ann", "");
    // Only the start folder moves down; the librarian root stays, and the folder shown is given
    // relative to it.
    sub.folder = (root / "Cursors").string();
    CSearchState state;
    RunLibrarianSearch(sub, state);
    // The name is shown without its extension. The folder below is "/Cursors", although Big.cur
    // itself lies in Cursors/Arrows.
    EXPECT_EQ(state.Read().file, "Big");
    EXPECT_EQ(state.Read().folder, "/Cursors");
}

// The search text is escaped before it goes into the address: a space becomes "+", "&" becomes %26
// and a quote %22. A bare "&" would end the query value early and start a new parameter. An index
// outside the list, 6 or -1, gives an empty address.
TEST(SearchPredicates, ImageSearchAddresses) {
    EXPECT_EQ(ImageSearchAddress(0, "Star Wars"), "https://www.google.com/images?q=Star+Wars&hl=en");
    EXPECT_EQ(ImageSearchAddress(2, "a&b"), "https://www.altavista.com/image/results?q=a%26b&stype=simage");
    EXPECT_EQ(ImageSearchAddress(5, "\"x\""), "https://www.flickr.com/photos/tags/%22x%22");
    EXPECT_EQ(ImageSearchAddress(6, "x"), "");
    EXPECT_EQ(ImageSearchAddress(-1, "x"), "");
}

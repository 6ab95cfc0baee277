// The thumbnail cache trim over a cache folder made by the test.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <utime.h>

#include "desktop/TempCacheTrim.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

// A cache file of `size` bytes last written `minutesAgo` minutes before a fixed moment.
void MakeCacheFile(const fs::path& root, char folder, const std::string& name, uint64_t size, int minutesAgo) {
    fs::create_directories(root / std::string(1, folder));
    const fs::path p = root / std::string(1, folder) / name;
    { std::ofstream(p, std::ios::binary); }
    fs::resize_file(p, size);
    const time_t t = 1700000000 - static_cast<time_t>(minutesAgo) * 60;
    utimbuf times{t, t};
    utime(p.c_str(), &times);
}

std::string CacheName(const std::string& file, int n) {
    return "5A1C4E20_" + file + "_" + std::to_string(n);
}

}  // namespace

TEST(TempCacheTrim, LimitsClampAndDoNotOverflow) {
    EXPECT_EQ(TempCacheLimit(11), 110 * kMiB);
    EXPECT_EQ(TempCacheLimit(0), 10 * kMiB);
    EXPECT_EQ(TempCacheLimit(500), 210 * kMiB);
    EXPECT_EQ(TempCacheLimit(11) + TempCacheLimit(11) / 10, 126877696u);
    EXPECT_EQ(TempCacheLimit(11) - TempCacheLimit(11) / 10, 103809024u);
}

TEST(TempCacheTrim, ThresholdsAndOldestFirst) {
    struct Case {
        uint64_t total;   // in MiB, as 1 MiB files
        int expectDeleted;
    };
    // 115 MiB lies between the limit and the limit plus a tenth: untouched. 121 MiB (the
    // threshold) goes down to 99 MiB; 120 MiB stays.
    for (const Case c : {Case{115, 0}, Case{120, 0}, Case{121, 22}, Case{130, 31}}) {
        QTemporaryDir tmp;
        const fs::path root = tmp.path().toStdString();
        for (uint64_t i = 0; i < c.total; ++i) MakeCacheFile(root, 'A' + i % 26, CacheName("a", int(i)), kMiB, int(i));
        const TempCacheTrimResult r = TrimTempCache(root.string(), TempCacheLimit(11), nullptr);
        EXPECT_EQ(r.sizeBefore, c.total * kMiB) << c.total;
        EXPECT_EQ(r.deleted, c.expectDeleted) << c.total;
        if (c.expectDeleted) {
            EXPECT_LE(r.sizeAfter, 103809024u);
        }
        // The newest files stay, the oldest went.
        for (uint64_t i = 0; i < c.total; ++i) {
            const bool kept = fs::exists(root / std::string(1, char('A' + i % 26)) / CacheName("a", int(i)));
            EXPECT_EQ(kept, i < c.total - uint64_t(c.expectDeleted)) << c.total << " file " << i;
        }
    }
}

TEST(TempCacheTrim, SameMinuteSmallerFirstOnlyCacheFilesAndNoLinks) {
    QTemporaryDir tmp, outside;
    const fs::path root = tmp.path().toStdString();
    const uint64_t limit = 10 * kMiB;  // start at 11 MiB, end at 9 MiB or below
    // Two old files in one minute: the smaller goes first, and that is enough.
    MakeCacheFile(root, 'R', "5A1C4E20_r_big", 3 * kMiB, 100);
    MakeCacheFile(root, 'R', "5A1C4E20_r_small", 2 * kMiB, 100);
    MakeCacheFile(root, '@', "5A1C4E20__x", 5 * kMiB, 10);
    // Not cache files: the root, a deeper folder, a folder outside the 37.
    MakeCacheFile(root, 'a', "old", 50 * kMiB, 1000);
    fs::create_directories(root / "B" / "deep");
    { std::ofstream(root / "B" / "deep" / "f"); }
    fs::resize_file(root / "B" / "deep" / "f", 50 * kMiB);
    { std::ofstream(root / "rootfile"); }
    fs::resize_file(root / "rootfile", 50 * kMiB);
    // Links: a file link in a sub-folder and a sub-folder that is a link; neither counts nor goes.
    const fs::path victim = fs::path(outside.path().toStdString()) / "victim";
    { std::ofstream(victim) << "keep"; }
    fs::create_symlink(victim, root / "R" / "00000000_link");
    fs::create_directories(fs::path(outside.path().toStdString()) / "Z");
    MakeCacheFile(fs::path(outside.path().toStdString()), 'Z', "00000000_z", 20 * kMiB, 5000);
    fs::create_directory_symlink(fs::path(outside.path().toStdString()) / "Z", root / "Z");
    MakeCacheFile(root, 'C', "5A1C4E20_c", 1 * kMiB, 5);

    const TempCacheTrimResult r = TrimTempCache(root.string(), limit, nullptr);
    EXPECT_EQ(r.sizeBefore, 11 * kMiB);
    EXPECT_EQ(r.deleted, 1);
    EXPECT_FALSE(fs::exists(root / "R" / "5A1C4E20_r_small"));
    EXPECT_TRUE(fs::exists(root / "R" / "5A1C4E20_r_big"));
    EXPECT_TRUE(fs::exists(root / "@" / "5A1C4E20__x"));
    EXPECT_TRUE(fs::exists(root / "C" / "5A1C4E20_c"));
    EXPECT_TRUE(fs::exists(root / "a" / "old"));
    EXPECT_TRUE(fs::exists(root / "B" / "deep" / "f"));
    EXPECT_TRUE(fs::exists(root / "rootfile"));
    EXPECT_TRUE(fs::is_symlink(root / "R" / "00000000_link"));
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_TRUE(fs::exists(fs::path(outside.path().toStdString()) / "Z" / "00000000_z"));
}

TEST(TempCacheTrim, StopFlagEndsThePassAndWorkerRuns) {
    QTemporaryDir tmp;
    const fs::path root = tmp.path().toStdString();
    for (int i = 0; i < 30; ++i) MakeCacheFile(root, 'K', CacheName("k", i), kMiB, i);
    std::atomic<bool> stop{true};
    const TempCacheTrimResult stopped = TrimTempCache(root.string(), 10 * kMiB, &stop);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.deleted, 0);

    CTempCacheTrimmer worker;
    worker.Start(root.string(), 1);
    worker.Wait();
    EXPECT_FALSE(worker.IsRunning());
    int left = 0;
    for (const auto& e : fs::directory_iterator(root / "K")) left += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(left, 9);
    worker.Stop();
}

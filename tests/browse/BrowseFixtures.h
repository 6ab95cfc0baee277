#pragma once
// Fixture files and settings for the explorer core tests.

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>

#include <filesystem>
#include <string>

#include "browse/BrowseSettings.h"
#include "common/TestSupport.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFixtures.h"

namespace browsetest {

// A cache folder of its own and the settings back to their defaults for each test.
struct CacheScope {
    orvtest::TempDir cache;
    BrowseSettings saved = g_browseSettings;
    CacheScope() {
        g_browseSettings = BrowseSettings{};
        g_browseSettings.strPreviewTempDir = cache.path().string();
    }
    ~CacheScope() { g_browseSettings = saved; }
};

// A static cursor file with `formats` images of 32, 16, 48 ... pixels.
inline void WriteCursorFile(const std::filesystem::path& path, int formats) {
    IconImageList images;
    static const int sides[] = {32, 16, 48, 24};
    for (int i = 0; i < formats; ++i) images.push_back(cursortest::MakeImage(sides[i % 4], sides[i % 4], 32, i + 1));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(WriteCurToMemory(bytes, ImagePointers(images)));
    orvtest::WriteAll(path, bytes);
}

// Sets the file's modification time `secondsAgo` in the past.
inline void AgeFile(const std::filesystem::path& path, int secondsAgo) {
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= secondsAgo;
    times[1] = times[0];
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace browsetest

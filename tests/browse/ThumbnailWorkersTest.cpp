/*
 * Runs the background thumbnail workers against real picture files in a temporary folder and
 * checks what they hand back. The tests share one pattern: readers are registered, files written
 * and wrapped in explorer elements, jobs submitted under an id, and finished ones collected with
 * TakeDone once Pending has fallen. One test loads a file on its own thread while the workers
 * decode the same files, another clears the queue during a decode, and the last bounds the default
 * thread count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browse/BrowseFixtures.h"
#include "common/EventWait.h"
#include "browse/ExplorerFill.h"
#include "browse/ThumbnailWorkers.h"
#include "formats/ImageLoadGlobals.h"
#include "formats/ImageLoading.h"
#include "formats/JpegFile.h"
#include "formats/PngFile.h"
#include "image/Cdib.h"

namespace fs = std::filesystem;
using namespace browsetest;

namespace {

constexpr int kWidth = 1600, kHeight = 1200;

// The seed shifts the blue channel by 40 a picture, so the files differ; the cast wraps sums above
// 255, as 228 + 200 = 428 becomes 172.
PackedDib Photo(int seed) {
    PackedDib dib = CreateDib(kWidth, kHeight, 24);
    uint8_t* bits = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(kWidth, 24);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = bits + stride * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
            p[0] = static_cast<uint8_t>(x / 7 + seed * 40);
            p[1] = static_cast<uint8_t>(y / 5);
            p[2] = static_cast<uint8_t>((x / 64 + y / 64) % 2 ? 220 : 30);
        }
    return dib;
}

}  // namespace

// The thumbnail workers decode JPEG files small; the interface opening one of the same files at
// the same moment must still get the whole picture, and each thumbnail its own file's size.
TEST(ThumbnailWorkers, InterfaceLoadsKeepTheirFullSizeWhileThumbnailsBuild) {
    RegisterImageFormatReaders();
    CacheScope cache;
    g_browseSettings.UseTempFiles = 0;  // every round decodes again
    orvtest::TempDir files;
    std::vector<std::unique_ptr<CExplorerElement>> elements;
    for (int i = 0; i < 6; ++i) {
        const fs::path file = files / ("photo" + std::to_string(i) + ".jpg");
        ASSERT_EQ(WriteJpegFile(Photo(i), file.string(), 80), 0);
        AgeFile(file, 100);
        elements.push_back(CreateExplorerElementForPath(file.string(), ExplorerFillOptions{}));
        ASSERT_TRUE(elements.back());
    }
    const std::string opened = (files / "photo0.jpg").string();

    // Declared last, so the workers are destroyed before the elements, the files and the cache
    // scope.
    CThumbnailWorkers workers(4);
    EXPECT_EQ(workers.Threads(), 4);
    uint64_t nextId = 0;
    int built = 0;
    // An ASSERT in a lambda leaves only the lambda. A failed thumbnail is then not counted, and
    // the final comparison of built with nextId fails too.
    auto check = [&] {
        for (CThumbnailWorkers::Done& done : workers.TakeDone()) {
            const CExplorerElement& e = *done.element;
            ASSERT_TRUE(e.m_bLoaded && !e.m_bLoadError) << e.m_strName;
            EXPECT_EQ(e.m_nSrcWidth, kWidth) << e.m_strName;
            EXPECT_EQ(e.m_nSrcHeight, kHeight) << e.m_strName;
            EXPECT_EQ(e.m_nSrcBitCount, 24) << e.m_strName;
            // The 4:3 shape is kept: 63 x 1200 / 1600 = 47.25, cut to 47.
            EXPECT_EQ(e.m_nThumbWidth, 63) << e.m_strName;
            EXPECT_EQ(e.m_nThumbHeight, 47) << e.m_strName;
            ++built;
        }
    };
    for (int round = 0; round < 40; ++round) {
        // Tops the queue up by six, so no more than 11 + 6 = 17 jobs are outstanding.
        if (workers.Pending() < 12)
            for (const auto& e : elements) workers.Submit(nextId++, 0, *e, false);
        CDIB image;
        image.LoadFromFile(opened);
        ASSERT_EQ(image.GetWidth(), kWidth) << "round " << round;
        ASSERT_EQ(image.GetHeight(), kHeight) << "round " << round;
        // This global is what a load leaves behind for the interface; a worker's small decode must
        // not show in it.
        EXPECT_EQ(g_lastLoadedImage.nWidth, kWidth);
        EXPECT_EQ(g_lastLoadedImage.nHeight, kHeight);
        check();
    }
    while (workers.Pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Pending does not count finished jobs, so the last ones are still to be collected here.
    check();
    EXPECT_EQ(built, static_cast<int>(nextId));
    // Rounds 0 and 1 both submit, since at most six jobs are pending by then: at least 12 in all.
    EXPECT_GE(built, 12);
}

namespace {

// Waits (polling, up to the longest event wait) until the condition holds.
bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(orvtest::kEventWaitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

// Leaving a folder stops the thumbnail being decoded there: nothing of it comes back and nothing
// is cached, and the next job is built as usual.
TEST(ThumbnailWorkers, ClearingStopsTheRunningDecode) {
    RegisterImageFormatReaders();
    CacheScope cache;
    orvtest::TempDir files;
    // A picture that takes long to decode but is written quickly: one colour, well compressed.
    const fs::path big = files / "big.png";
    {
        PackedDib dib = CreateDib(16000, 12000, 24);
        ASSERT_TRUE(dib);
        ASSERT_EQ(WritePngFile(dib, big.string()), 0);
    }
    const fs::path small = files / "small.png";
    ASSERT_EQ(WritePngFile(Photo(0), small.string()), 0);
    for (const fs::path& file : {big, small}) AgeFile(file, 100);
    const auto bigElement = CreateExplorerElementForPath(big.string(), ExplorerFillOptions{});
    const auto smallElement = CreateExplorerElementForPath(small.string(), ExplorerFillOptions{});
    ASSERT_TRUE(bigElement && smallElement);

    CThumbnailWorkers workers(1);
    workers.Submit(1, 1, *bigElement, false);
    // Without this wait the queue might be cleared while the job is still queued, and no running
    // decode would be stopped.
    ASSERT_TRUE(WaitFor([&] { return workers.Running() == 1; }));
    workers.ClearQueue();
    ASSERT_TRUE(WaitFor([&] { return workers.Pending() == 0; }));
    EXPECT_TRUE(workers.TakeDone().empty());
    EXPECT_TRUE(fs::is_empty(cache.cache.path()));

    workers.Submit(2, 2, *smallElement, false);
    ASSERT_TRUE(WaitFor([&] { return workers.Pending() == 0; }));
    std::vector<CThumbnailWorkers::Done> done = workers.TakeDone();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].id, 2u);
    EXPECT_TRUE(done[0].element->m_bLoaded && !done[0].element->m_bLoadError);
    EXPECT_EQ(done[0].element->m_nSrcWidth, kWidth);
}

TEST(ThumbnailWorkers, OneThreadPerCoreAtMost) {
    const int threads = CThumbnailWorkers::DefaultThreadCount();
    EXPECT_GE(threads, 1);
    // hardware_concurrency may return 0 when the count is unknown; the bound is then 1.
    EXPECT_LE(threads, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

// Large blocks are kept and handed out again after a free: a reused block must come back zeroed,
// resize like any other and never be given to two owners at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "image/PackedDib.h"

namespace {

bool AllZero(const PackedDib& dib) {
    return std::all_of(dib.Data(), dib.Data() + dib.Size(), [](uint8_t b) { return b == 0; });
}

}  // namespace

TEST(PackedDibReuse, AFreedLargeBlockComesBackZeroedAtEverySize) {
    // Same size, a little smaller (reused), much smaller and larger (fresh), and below the
    // kept range: each new block is all zero whatever the freed one held.
    const size_t base = size_t{6} << 20;
    for (size_t next : {base, base - 4096, base / 4, base * 2, size_t{4096}}) {
        SCOPED_TRACE(next);
        {
            PackedDib old = PackedDib::Allocate(base);
            ASSERT_TRUE(old);
            std::memset(old.Data(), 0xAB, old.Size());
        }
        PackedDib dib = PackedDib::Allocate(next);
        ASSERT_TRUE(dib);
        EXPECT_EQ(dib.Size(), next);
        EXPECT_TRUE(AllZero(dib));
        // A block that may be a kept one grows and shrinks as any other.
        dib.Data()[next - 1] = 7;
        ASSERT_TRUE(dib.Resize(next + 1000));
        EXPECT_EQ(dib.Data()[next - 1], 7);
        EXPECT_EQ(dib.Data()[next + 999], 0);
        ASSERT_TRUE(dib.Resize(100));
        EXPECT_EQ(dib.Size(), 100u);
    }
}

TEST(PackedDibReuse, PicturesMadeAndDroppedOnManyThreadsStayTheirOwn) {
    // Each thread fills its blocks with its own byte and checks them before dropping them; a
    // block handed to two owners, or reused unzeroed, shows up as a foreign byte.
    std::vector<std::thread> threads;
    std::vector<int> faults(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &faults] {
            for (int i = 0; i < 40; ++i) {
                const size_t bytes = (size_t{2} << 20) + static_cast<size_t>((i % 3) * 4096);
                PackedDib dib = PackedDib::Allocate(bytes);
                if (!dib || !AllZero(dib)) {
                    ++faults[static_cast<size_t>(t)];
                    continue;
                }
                std::memset(dib.Data(), t + 1, bytes);
                std::this_thread::yield();
                if (std::any_of(dib.Data(), dib.Data() + bytes, [t](uint8_t b) { return b != t + 1; }))
                    ++faults[static_cast<size_t>(t)];
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(faults, std::vector<int>(4, 0));
}

TEST(PackedDibReuse, BitmapsForRowsHaveTheHeaderTableAndPaddingOfCreateDib) {
    // After a dirty block of about the same size is freed, a bitmap for rows may reuse it: its
    // header, colour table and the padding at each row's end must still be those of CreateDib.
    struct Case {
        int width, height, bits;
    };
    for (const Case& c : {Case{1001, 400, 24}, Case{1001, 1100, 8}, Case{700, 400, 32}, Case{3, 2, 24}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits));
        const PackedDib clean = CreateDib(c.width, c.height, static_cast<uint16_t>(c.bits));
        ASSERT_TRUE(clean);
        {
            PackedDib dirty = PackedDib::Allocate(clean.Size());
            std::memset(dirty.Data(), 0xCD, dirty.Size());
        }
        const PackedDib rows = CreateDibForRows(c.width, c.height, static_cast<uint16_t>(c.bits));
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows.Size(), clean.Size());
        const size_t head = static_cast<size_t>(GetDibBits(clean.Data()) - clean.Data());
        EXPECT_EQ(std::memcmp(rows.Data(), clean.Data(), head), 0);
        const size_t stride = DibRowBytes(c.width, c.bits), used = static_cast<size_t>(c.width) * c.bits / 8;
        for (int y = 0; y < c.height; ++y)
            for (size_t i = used; i < stride; ++i) ASSERT_EQ(rows.Data()[head + stride * y + i], 0) << y;
    }
}

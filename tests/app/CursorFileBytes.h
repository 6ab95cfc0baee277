#pragma once
// The bytes of a cursor file of one 32-bit format per side given (seeded in turn), as the
// program's own writer makes them.

#include <QByteArray>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "cursor/CurIcoFile.h"
#include "cursor/CursorFixtures.h"

namespace apptest {

inline QByteArray CursorFileBytes(std::initializer_list<int> sides, uint32_t seed) {
    std::vector<std::unique_ptr<CIconImage>> images;
    std::vector<const CIconImage*> pointers;
    for (int side : sides) images.push_back(cursortest::MakeImage(side, side, 32, seed++));
    for (auto& i : images) pointers.push_back(i.get());
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(WriteCurToMemory(bytes, pointers));
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace apptest

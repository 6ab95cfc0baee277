#pragma once
// Cursors for the library tests: static and animated icon groups made of the cursor tests'
// pattern images, and a text form of a group that tells every field a library keeps.

#include <memory>
#include <string>
#include <vector>

#include "cursor/IconGroup.h"

namespace orvtest {

struct ImageRecipe {
    int w = 32, h = 32, bits = 32;
    uint16_t hotX = 0, hotY = 0, rate = 10;
};

std::unique_ptr<CIconGroup> StaticCursor(const std::string& name, const std::vector<ImageRecipe>& images,
                                         uint32_t seed = 1);
std::unique_ptr<CIconGroup> AnimatedCursor(const std::string& name, const std::string& title,
                                           const std::string& author, const std::vector<ImageRecipe>& frames,
                                           uint32_t seed = 1);

// "name|static" or "name|animated|title|author", then per image
// " WxH/bits@x,y~rate#<checksum of the block>"; hot spots and rates only when asked.
std::string DescribeGroup(const CIconGroup& group, bool hotSpotsAndRates = true);

}  // namespace orvtest

/*
 * Builds icon groups from short image recipes and turns a group into one line of text, so that a
 * test can compare what it wrote with what it read back. Both builders share one helper that makes
 * the pattern images; the text form ends each image with a checksum of its block, so changed
 * pixels show up as well as changed fields.
 */
#include "library/CursorGroupFixtures.h"

#include <cstdio>

#include "cursor/CursorFixtures.h"

namespace orvtest {

namespace {

// 32-bit FNV-1a over the block. An image without a block skips the loop and gives the starting
// value, 811c9dc5.
std::string Checksum(const CIconImage& image) {
    uint32_t sum = 2166136261u;
    const uint8_t* p = image.m_hResource.Data();
    for (uint64_t i = 0; p && i < image.m_dwResourceSize; ++i) sum = (sum ^ p[i]) * 16777619u;
    char text[16];
    std::snprintf(text, sizeof text, "%08x", sum);
    return text;
}

// Each image takes the next seed, so seed 10 with two recipes uses 10 and 11. Static images go
// through AddImage, which puts them in the group's order; animation frames are appended as given,
// because their sequence is the animation.
void AddImages(CIconGroup& group, const std::vector<ImageRecipe>& images, uint32_t seed, bool sorted) {
    for (const ImageRecipe& s : images) {
        auto image = cursortest::MakeImage(s.w, s.h, s.bits, seed++, s.hotX, s.hotY, s.rate);
        if (sorted)
            group.AddImage(*image);
        else
            group.m_arrImages.push_back(std::move(image));
    }
}

}  // namespace

std::unique_ptr<CIconGroup> StaticCursor(const std::string& name, const std::vector<ImageRecipe>& images, uint32_t seed) {
    auto group = std::make_unique<CIconGroup>();
    group->m_strName = name;
    AddImages(*group, images, seed, true);
    return group;
}

std::unique_ptr<CIconGroup> AnimatedCursor(const std::string& name, const std::string& title, const std::string& author,
                                           const std::vector<ImageRecipe>& frames, uint32_t seed) {
    auto group = std::make_unique<CIconGroup>();
    group->m_strName = name;
    group->m_bAnimated = true;
    group->m_strTitle = title;
    group->m_strAuthor = author;
    AddImages(*group, frames, seed, false);
    return group;
}

std::string DescribeGroup(const CIconGroup& group, bool hotSpotsAndRates) {
    std::string out = group.m_strName + (group.m_bAnimated ? "|animated|" + group.m_strTitle + "|" + group.m_strAuthor
                                                           : std::string("|static"));
    // A 16x16 image of 4 bits with hot spot 1,2 and rate 10 adds " 16x16/4@1,2~10#" and eight hex
    // digits.
    for (const auto& image : group.m_arrImages) {
        out += " " + std::to_string(image->m_nWidth) + "x" + std::to_string(image->m_nHeight) + "/" +
               std::to_string(image->GetBitCount());
        if (hotSpotsAndRates)
            out += "@" + std::to_string(image->m_wHotSpotX) + "," + std::to_string(image->m_wHotSpotY) + "~" +
                   std::to_string(image->m_wRate);
        out += "#" + Checksum(*image);
    }
    return out;
}

}  // namespace orvtest

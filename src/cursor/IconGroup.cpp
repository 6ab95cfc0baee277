/*
 * Holds one icon or cursor as a list of owned images and moves it between cursor documents, files,
 * archives and a reduced thumbnail form. Adding an image or copying from a document or another
 * group ends in SortImages, while loading from a file or archive keeps the stored order until a
 * caller sorts. m_arrDisplayOrder holds positions in m_arrImages, so it has to be cleared whenever
 * images move or go; BuildDisplayOrder refills it only when it is empty.
 */
#include "cursor/IconGroup.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <new>

#include "cursor/AniFile.h"
#include "cursor/CursorFileIo.h"
#include "cursor/CursorStrings.h"
#include "image/MaskConversions.h"
#include "image/Resample.h"
#include "platform/core/Archive.h"
#include "platform/core/StringTable.h"
#include "util/Texts.h"

ORV_IMPLEMENT_SERIAL(CIconGroup, CObject, 2)

int NewIconGroupId() {
    // The first key handed out is 2. The atomic increment gives groups created on different
    // threads different keys.
    static std::atomic<int> counter{1};
    return ++counter;
}

int IconGroupDepth(const CIconImage& image) {
    switch (image.m_nColors) {
        case 0:
            return image.m_bAlpha ? 32 : 24;
        case 2:
            return 1;
        case 256:
            return 8;
        default:
            return 4;
    }
}

namespace {

// The colour class FindBestFormat compares: the colour count, 32 for 256 colours, 48 for 24
// bits, 64 for alpha.
int ColorClass(const CIconImage& image) {
    switch (image.m_nColors) {
        case 0:
            return image.m_bAlpha ? 64 : 48;
        case 256:
            return 32;
        default:
            return image.m_nColors;
    }
}

// Repeated passes of adjacent swaps: equal images keep their order.
template <typename Seq, typename Before>
void BubbleSort(Seq& seq, Before before) {
    // Ends after a pass without a swap, so the comparison must be strict: if it held for equal
    // items both ways, they would swap forever. Writing the bound as i + 1 < size also copes with
    // an empty sequence.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < seq.size(); ++i) {
            if (before(seq[i + 1], seq[i])) {
                std::swap(seq[i], seq[i + 1]);
                swapped = true;
            }
        }
    }
}

// Compares two present images by depth (ascending or descending), then width and height
// descending; an empty entry sorts as equal to everything.
bool DepthThenSizeBefore(const CIconImage* a, const CIconImage* b, bool depthDescending) {
    // An empty entry never swaps, so it stays in place and the images on either side of it are
    // sorted separately. This is not the strict weak ordering std::sort requires, so the
    // adjacent-swap sort can't simply be exchanged for it.
    if (!a || !b) return false;
    const int da = IconGroupDepth(*a), db = IconGroupDepth(*b);
    if (da != db) return depthDescending ? da > db : da < db;
    if (a->m_nWidth != b->m_nWidth) return a->m_nWidth > b->m_nWidth;
    return a->m_nHeight > b->m_nHeight;
}

// Returns null when CopyFrom fails, and the callers decide what that means: the copy constructor
// and CopyImagesFrom throw, AddImage returns false.
std::unique_ptr<CIconImage> CopyImage(const CIconImage& image) {
    auto copy = std::make_unique<CIconImage>();
    if (!copy->CopyFrom(image)) return nullptr;
    return copy;
}

}  // namespace

CIconGroup::CIconGroup() : m_nId(NewIconGroupId()) {}

CIconGroup::CIconGroup(const CursorImageSource* document) : CIconGroup() {
    if (!document) return;
    CopyImagesFrom(*document);
    SortImages();
    m_strName = document->GetCursorTitle();
    m_bAnimated = document->IsAnimatedCursor();
}

// Empty entries are dropped and the rest sorted, so an index into the source may name a different
// image here.
CIconGroup::CIconGroup(const CIconGroup& source) : CObject(source), m_nId(NewIconGroupId()) {
    for (const auto& image : source.m_arrImages) {
        if (!image) continue;
        auto copy = CopyImage(*image);
        if (!copy) throw std::bad_alloc();
        m_arrImages.push_back(std::move(copy));
    }
    SortImages();
    m_strName = source.m_strName;
    m_bAnimated = source.m_bAnimated;
    m_strTitle = source.m_strTitle;
    m_strAuthor = source.m_strAuthor;
    m_strResourceName = source.m_strResourceName;
    m_nResourceId = source.m_nResourceId;
    m_nResourceLanguage = source.m_nResourceLanguage;
    m_bModified = source.m_bModified;
}

CIconGroup::~CIconGroup() { RemoveAllImages(); }

void CIconGroup::RemoveAllImages() {
    m_arrImages.clear();
    m_arrDisplayOrder.clear();
}

CIconImage* CIconGroup::GetImage(int index) const {
    // A null result can also mean an empty entry at a valid index, so callers have to test for it
    // even inside the range.
    if (index < 0 || index >= GetImageCount()) return nullptr;
    return m_arrImages[static_cast<size_t>(index)].get();
}

std::string CIconGroup::GetName() const { return m_strName.empty() ? orv::LoadString(IDS_CURSOR_UNTITLED) : m_strName; }

std::string CIconGroup::GetDescription(int number) const {
    const int n = GetImageCount();
    if (number != 0)
        return n == 1 ? orv::FormatText(orv::LoadString(IDS_GROUP_NUMBER_ONE_FORMAT), {number})
                      : orv::FormatText(orv::LoadString(IDS_GROUP_NUMBER_FORMATS), {number, n});
    // An empty group takes the plural text, "(0 formats)".
    return n == 1 ? orv::LoadString(IDS_GROUP_ONE_FORMAT) : orv::FormatText(orv::LoadString(IDS_GROUP_FORMATS), {n});
}

bool CIconGroup::AddImage(const CIconImage& image) {
    try {
        auto copy = CopyImage(image);
        if (!copy) {
            m_bModified = true;
            return false;
        }
        m_arrImages.push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        m_bModified = true;
        return false;
    }
    // The new image moves to its sorted place, so it need not be the last one and indices taken
    // before the call may name other images.
    SortImages();
    return true;
}

// Appends in document order without sorting, which is left to the callers. When a copy fails it
// throws, and the images appended before that stay in the list.
void CIconGroup::CopyImagesFrom(const CursorImageSource& document) {
    for (int i = 0; i < document.GetFormatCount(); ++i) {
        const CIconImage* image = document.GetFormatIconImage(i);
        if (!image) continue;
        auto copy = CopyImage(*image);
        if (!copy) throw std::bad_alloc();
        m_arrImages.push_back(std::move(copy));
    }
}

void CIconGroup::SetFromCursorDoc(const CursorImageSource* document) {
    if (!document) return;
    RemoveAllImages();
    CopyImagesFrom(*document);
    SortImages();
    // The name is the container's: a rename there while the cursor's window was open stands.
    m_nDisplayImage = -1;
    m_bModified = true;
}

void CIconGroup::FreeCompressedData() {
    m_nDisplayImage = -1;
    for (auto& image : m_arrImages)
        if (image) image->m_dibCache.Clear();
}

int CIconGroup::FindBestFormatBySize(int size, int colorClass) const {
    int best = -1;
    int bestCost = 0;
    for (int i = 0; i < GetImageCount(); ++i) {
        const CIconImage* image = m_arrImages[static_cast<size_t>(i)].get();
        if (!image) continue;
        // The cost adds the width and height differences to twice the class difference. For size
        // 32 and class 49, a 32 x 32 24-bit image costs 2 x 1 = 2, a 32 x 32 alpha image 2 x 15 =
        // 30 and a 48 x 48 24-bit image 16 + 16 + 2 = 34, so the first wins. On a tie the earlier
        // image stays.
        const int cost = std::abs(size - image->m_nWidth) + std::abs(size - image->m_nHeight) +
                         2 * std::abs(ColorClass(*image) - colorClass);
        if (best < 0 || cost < bestCost) {
            best = i;
            bestCost = cost;
        }
    }
    return best;
}

int CIconGroup::FindBestFormat(int sizeIndex, int colorIndex) const {
    static constexpr int kSizes[] = {16, 32, 48};
    static constexpr int kClasses[] = {1, 18, 33, 49};
    // Indices outside the tables are clamped to the nearest end, so a size index of 7 means 48.
    return FindBestFormatBySize(kSizes[std::clamp(sizeIndex, 0, 2)], kClasses[std::clamp(colorIndex, 0, 3)]);
}

void CIconGroup::SortImages(int) {
    // The stored positions would point at other images after the sort, so they are dropped first.
    m_arrDisplayOrder.clear();
    BubbleSort(m_arrImages, [](const std::unique_ptr<CIconImage>& a, const std::unique_ptr<CIconImage>& b) {
        return DepthThenSizeBefore(a.get(), b.get(), false);
    });
}

void CIconGroup::BuildDisplayOrder() {
    // An order that is already there is taken as current. The images themselves stay put and only
    // their positions are sorted, deepest first: 8-bit 32, 32-bit 48 and 32-bit 16 in the list
    // give the order 1, 2, 0.
    if (!m_arrDisplayOrder.empty() || m_arrImages.empty()) return;
    for (uint32_t i = 0; i < m_arrImages.size(); ++i) m_arrDisplayOrder.push_back(i);
    BubbleSort(m_arrDisplayOrder, [this](uint32_t a, uint32_t b) {
        return DepthThenSizeBefore(m_arrImages[a].get(), m_arrImages[b].get(), true);
    });
}

bool CIconGroup::SaveAsCurFile(const std::filesystem::path& path) const {
    std::vector<const CIconImage*> images;
    for (const auto& image : m_arrImages)
        if (image) images.push_back(image.get());
    return SaveCurFile(path, images);
}

bool CIconGroup::SaveAsAniFile(const std::filesystem::path& path) const {
    // Frames are passed on in list order. Sorting after a load therefore changes the sequence when
    // frames differ in depth or size; frames alike in both keep their order.
    std::vector<const CIconImage*> images;
    for (const auto& image : m_arrImages)
        if (image) images.push_back(image.get());
    return SaveAniFile(path, images, m_strTitle, m_strAuthor);
}

bool CIconGroup::LoadFromFile(const std::filesystem::path& path) {
    // The old contents go before the file is opened, so a failed load loses them too. The name, id
    // and modified flag are left alone.
    RemoveAllImages();
    m_bAnimated = false;
    m_strTitle.clear();
    m_strAuthor.clear();
    std::vector<uint8_t> bytes;
    if (!orv::ReadCursorFileBytes(path, bytes)) return false;
    bool ok = false;
    // The content decides, not the extension: anything that does not begin with RIFF goes to the
    // icon and cursor reader.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        AniContents contents;
        ok = ParseAni(bytes.data(), bytes.size(), contents) && !contents.steps.empty();
        if (ok) {
            m_arrImages = std::move(contents.steps);
            m_strTitle = contents.title;
            m_strAuthor = contents.author;
            m_bAnimated = true;
        }
    } else {
        ok = ReadCurIcoFromMemory(bytes.data(), bytes.size(), m_arrImages);
    }
    // The icon reader fills m_arrImages directly, so whatever it stored before failing is removed
    // here.
    if (!ok) RemoveAllImages();
    m_nDisplayImage = -1;
    return ok;
}

void CIconGroup::ShrinkLargeImages() {
    for (auto& image : m_arrImages) {
        // One side above 48 is enough, so a 64 x 32 image is replaced as well. The replacement is
        // swapped in only after every step has worked; otherwise the loop moves on and the large
        // image stays.
        if (!image || (image->m_nWidth <= 48 && image->m_nHeight <= 48)) continue;
        PackedDib rendered = image->RenderDib32();
        PackedDib small = rendered ? ResampleDib(rendered, 48, 48) : PackedDib{};
        DeviceBitmap colour, alpha;
        auto replacement = std::make_unique<CIconImage>();
        if (!small || !Dib32ToImageAndAlpha(small, colour, alpha, true)) continue;
        replacement->SetFormat(48, 48, 0, true);
        if (!replacement->FromBitmaps(colour, alpha)) continue;
        image = std::move(replacement);
    }
}

int CIconGroup::ReduceToThumbnailFormats() {
    if (m_arrImages.size() > 1) {
        // Picks the nearest image to 16, 32 and 48 pixels at class 49. A duplicate choice becomes
        // -1, which matches no index.
        int b16 = FindBestFormat(0, 3), b32 = FindBestFormat(1, 3), b48 = FindBestFormat(2, 3);
        if (b16 == b32) b16 = -1;
        if (b32 == b48) b32 = -1;
        if (b16 == b48) b16 = -1;
        // Erasing from the back keeps the lower indices valid. The loop stops at 1, so the first
        // image stays whatever was chosen: with six images and choices 5, 5 and 4, images 0, 4 and
        // 5 remain.
        for (int i = GetImageCount() - 1; i >= 1; --i)
            if (i != b16 && i != b32 && i != b48) m_arrImages.erase(m_arrImages.begin() + i);
        m_arrDisplayOrder.clear();
    }
    ShrinkLargeImages();
    return GetImageCount();
}

int CIconGroup::ReduceToOneFormat() {
    // Keeps the first image in the current order: after a sort that is the largest of the lowest
    // depth, after a file load the file's first. The size test matters because resizing an empty
    // list to 1 would add a null entry.
    if (m_arrImages.size() > 1) m_arrImages.resize(1);
    m_arrDisplayOrder.clear();
    ShrinkLargeImages();
    return GetImageCount();
}

void CIconGroup::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << static_cast<uint16_t>(m_arrImages.size());
        for (const auto& image : m_arrImages) {
            if (!image || !image->HasBlock()) {
                // The zero keeps the number of entries equal to the count written above, which the
                // loading loop depends on.
                ar << uint32_t{0};
                continue;
            }
            const auto n = static_cast<uint32_t>(image->m_dwResourceSize);
            ar << n;
            ar.Write(image->m_hResource.Data(), n);
        }
        return;
    }
    RemoveAllImages();
    uint16_t count = 0;
    ar >> count;
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t n = 0;
        ar >> n;
        if (n == 0) continue;
        // The entry's bytes are taken from the archive before they are parsed, so a bad image is
        // skipped without shifting the start of the next one. The group can therefore end up with
        // fewer images than the count.
        const std::vector<uint8_t> bytes = ar.ReadBytes(n);
        auto image = std::make_unique<CIconImage>();
        if (image->ReadFromMemory(bytes.data(), bytes.size(), n, 0)) m_arrImages.push_back(std::move(image));
    }
}

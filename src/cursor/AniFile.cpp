/*
 * Reads and writes animated cursors, which are RIFF data of the form ACON, and tells from the
 * first bytes which kind of cursor some data holds. Reading takes two passes: ParseChunks collects
 * the header, tables, texts and places of the frames, then BuildSteps decodes the frames and makes
 * an image per step within a budget. The places found point into the caller's bytes, which must
 * stay alive until ParseAni returns. Writing works out the sizes first, because a chunk's size
 * stands before its data, and then appends the chunks in the order they were counted.
 */
#include "cursor/AniFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "cursor/CursorFileIo.h"
#include "cursor/CursorHooks.h"
#include "platform/core/Progress.h"
#include "util/Cp1252.h"
#include "util/FileBytes.h"

namespace {

// The first character goes into the lowest byte, so the result equals what ReadLe32 gives for the
// same four bytes in a file: "RIFF" becomes 0x46464952. The inner cast to uint8_t keeps a negative
// char from spreading its sign over the higher bytes.
constexpr uint32_t FourCC(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24);
}

constexpr uint32_t kRiff = FourCC("RIFF");
constexpr uint32_t kAcon = FourCC("ACON");
constexpr uint32_t kList = FourCC("LIST");
constexpr uint32_t kInfo = FourCC("INFO");
constexpr uint32_t kInam = FourCC("INAM");
constexpr uint32_t kIart = FourCC("IART");
constexpr uint32_t kAnih = FourCC("anih");
constexpr uint32_t kRate = FourCC("rate");
constexpr uint32_t kSeq = FourCC("seq ");
constexpr uint32_t kFram = FourCC("fram");
constexpr uint32_t kIcon = FourCC("icon");
constexpr size_t kAnihBytes = 36;
constexpr size_t kIconFileHeaderBytes = kCursorDirHeaderBytes + kCursorDirEntryBytes;  // 22

// A view that owns nothing; it is valid only as long as the bytes it was cut from.
struct Span {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// One chunk at `pos` of a region ending at `end`: false when fewer than 8 bytes remain.
// `cut` tells that its data runs past the end; `next` is where the chunk after it (and its pad
// byte) begins, which may lie past the end.
struct Chunk {
    uint32_t id = 0;
    Span body;
    bool cut = false;
    size_t next = 0;
};

bool NextChunk(const uint8_t* base, size_t pos, size_t end, Chunk& c) {
    // Testing `pos > end` first keeps the subtraction from wrapping, since the `next` of a cut or
    // padded chunk may lie past the end.
    if (pos > end || end - pos < 8) return false;
    c.id = orv::ReadLe32(base + pos);
    const uint32_t size = orv::ReadLe32(base + pos + 4);
    const size_t body = pos + 8;
    // Compared with the bytes left rather than by adding the size to the position, which could
    // overflow for a huge size.
    c.cut = size > end - body;
    c.body = {base + body, c.cut ? end - body : size};
    // An odd size is followed by one pad byte that the size does not count: a chunk at 12 with 5
    // bytes of data has its body at 20 and the next chunk at 26.
    c.next = body + size_t{size} + (size & 1u);
    return true;
}

std::string ReadInfoText(const Span& body) {
    // Enough bytes for kAniTextLimit characters in either stored form.
    const size_t n = std::min(body.size, 3 + 4 * kAniTextLimit);
    // The text ends at its first zero byte; one stored without a zero is taken up to the `n` bytes
    // looked at, so nothing past the chunk is read.
    const auto* zero = static_cast<const uint8_t*>(std::memchr(body.data, 0, n));
    const size_t len = zero ? static_cast<size_t>(zero - body.data) : n;
    return WindowsTextToUtf8(std::string_view(reinterpret_cast<const char*>(body.data), len), kAniTextLimit);
}

// What the first pass found. The two tables may be shorter than the header's step count, or empty;
// BuildSteps fills in for the entries they lack.
struct AniParseState {
    bool haveAnih = false;
    AniHeader anih;
    std::vector<uint32_t> rates;
    std::vector<uint32_t> sequence;
    std::vector<Span> frames;
    std::string title;
    std::string author;
};

// Reads at most `limit` little-endian values. The bytes present bound the table too, so a header
// claiming billions of steps cannot cause a large allocation; 10 bytes with a limit of 5 give 2
// values, and the odd 2 bytes are ignored.
std::vector<uint32_t> ReadTable(const Span& body, uint32_t limit) {
    const size_t n = std::min<size_t>(body.size / 4, limit);
    std::vector<uint32_t> table(n);
    for (size_t i = 0; i < n; ++i) table[i] = orv::ReadLe32(body.data + 4 * i);
    return table;
}

// The sub-chunks of a LIST; false when one of them runs past the list.
template <typename Visit>
bool WalkList(const Span& list, Visit&& visit) {
    // Positions count from the list's own start. The caller must have checked that the list holds
    // at least the 4 bytes of its type.
    size_t pos = 4;  // after the list type
    Chunk c;
    while (NextChunk(list.data, pos, list.size, c)) {
        if (c.cut) return false;
        visit(c);
        pos = c.next;
    }
    return true;
}

bool ParseChunks(const uint8_t* data, size_t size, AniParseState& s) {
    // The chunks begin after "RIFF", the size and "ACON". The size stored there is not consulted:
    // the length of the data given bounds the walk.
    size_t pos = 12;
    Chunk c;
    while (NextChunk(data, pos, size, c)) {
        // A cut chunk refuses the whole file only when its contents matter here; an unknown one
        // that is cut just ends the walk, and what was read before it stands.
        const bool read = c.id == kAnih || c.id == kRate || c.id == kSeq || c.id == kList;
        if (c.cut) {
            if (read) return false;
            break;  // a chunk we skip anyway, cut short at the end of the data
        }
        if (c.id == kAnih) {
            if (c.body.size < kAnihBytes) return false;
            AniHeader h;
            // The order of the pointers is the order of the fields in the chunk: nine values of 4
            // bytes, which make up the 36 bytes checked above.
            uint32_t* fields[] = {&h.cbSize, &h.nFrames, &h.nSteps, &h.iWidth, &h.iHeight,
                                  &h.iBitCount, &h.nPlanes, &h.iDispRate, &h.bfAttributes};
            for (size_t i = 0; i < 9; ++i) *fields[i] = orv::ReadLe32(c.body.data + 4 * i);
            // Without the icon flag the frames are raw bitmap data instead of icon or cursor
            // files, which DecodeFrame cannot read.
            if ((h.bfAttributes & kAniFlagIcon) == 0 || h.nFrames == 0) return false;
            s.anih = h;
            s.haveAnih = true;
            // The tables were cut to the step count of the header before them, so a further header
            // drops them and only tables that follow it count.
            s.rates.clear();
            s.sequence.clear();
        } else if (c.id == kRate) {
            // A table that comes before the header is skipped, since the step count that limits it
            // is not known yet.
            if (s.haveAnih) s.rates = ReadTable(c.body, s.anih.nSteps);
        } else if (c.id == kSeq) {
            if (s.haveAnih) s.sequence = ReadTable(c.body, s.anih.nSteps);
        } else if (c.id == kList) {
            if (c.body.size < 4) return false;
            const uint32_t type = orv::ReadLe32(c.body.data);
            if (type == kFram) {
                if (!WalkList(c.body, [&](const Chunk& sub) {
                        // Only the place of the frame is noted; frames of several such lists join
                        // into one numbering, in file order.
                        if (sub.id == kIcon) s.frames.push_back(sub.body);
                    }))
                    return false;
            } else if (type == kInfo) {
                if (!WalkList(c.body, [&](const Chunk& sub) {
                        if (sub.id == kInam) s.title = ReadInfoText(sub.body);
                        if (sub.id == kIart) s.author = ReadInfoText(sub.body);
                    }))
                    return false;
            }
        }
        pos = c.next;
    }
    // A header is enough for success here, even with no frame found; BuildSteps then makes no
    // steps.
    return s.haveAnih;
}

// The frame's other directory entries, after its first: each kept as its bytes when they lie in
// the chunk and read as an image by themselves, else as the image read from its offset as the
// first one is; an entry that reads neither way is left out, as it always was. Every one counts
// against the budget, the image read to check it and the bytes kept.
bool ReadOtherImages(const Span& frame, uint16_t type, CIconImage& image, orv::CursorImageBudget& budget) {
    const uint16_t count = orv::ReadLe16(frame.data + 4);
    // The directory's own count is not relied on: a frame of 60 bytes has room for (60 - 6) / 16 =
    // 3 entries, whatever it claims. DecodeFrame has checked that the frame holds at least 22
    // bytes, so the subtraction cannot wrap.
    const size_t fit = (frame.size - kCursorDirHeaderBytes) / kCursorDirEntryBytes;
    auto others = std::make_shared<FrameOtherImages>();
    for (size_t i = 1; i < std::min<size_t>(count, fit); ++i) {
        const uint8_t* raw = frame.data + kCursorDirHeaderBytes + kCursorDirEntryBytes * i;
        const CursorDirEntry entry = ReadCursorDirEntry(raw);
        if (entry.imageOffset >= frame.size) continue;
        FrameOtherImage other;
        std::copy(raw, raw + other.entry.size(), other.entry.begin());
        CIconImage check;
        const uint8_t* at = frame.data + entry.imageOffset;
        // The first try ends the readable data at the entry's own end, so the image must be
        // complete within the bytes it declares. The second try reads up to the end of the frame
        // and keeps the image as AppendTo writes it, so the kept bytes may differ in length from
        // the size in the entry.
        if (entry.bytesInRes > 0 && entry.bytesInRes <= frame.size - entry.imageOffset &&
            ReadCursorDirImage(frame.data, entry.imageOffset + size_t{entry.bytesInRes}, type, entry, check)) {
            other.bytes.assign(at, at + entry.bytesInRes);
        } else if (!ReadCursorDirImage(frame.data, frame.size, type, entry, check) || !check.AppendTo(other.bytes)) {
            continue;
        }
        // False means that the budget is spent and fails the whole frame, unlike an unreadable
        // entry, which is merely passed over.
        if (!budget.Take(check.m_dwResourceSize) || !budget.Take(other.bytes.size())) return false;
        others->push_back(std::move(other));
    }
    // Left null when there are no others, which the size count and the writer both treat as an
    // empty list.
    if (!others->empty()) image.m_pOtherImages = std::move(others);
    return true;
}

// The image of a frame: a cursor (or icon) file whose first entry gives the hot spot and the
// image; its other entries go along with it. Null (and `ok` false) when the budget is spent.
std::unique_ptr<CIconImage> DecodeFrame(const Span& frame, orv::CursorImageBudget& budget, bool& ok) {
    // A null result with `ok` still true means that this frame cannot be read; the caller then
    // skips its steps and goes on. Only a spent budget ends the read.
    ok = true;
    if (frame.size < kIconFileHeaderBytes) return nullptr;
    // Any type word other than the icon's is read as a cursor.
    const uint16_t type = orv::ReadLe16(frame.data + 2) == kIconFileType ? kIconFileType : kCursorFileType;
    const CursorDirEntry entry = ReadCursorDirEntry(frame.data + kCursorDirHeaderBytes);
    auto image = std::make_unique<CIconImage>();
    if (!ReadCursorDirImage(frame.data, frame.size, type, entry, *image)) return nullptr;
    ok = budget.Take(image->m_dwResourceSize) && ReadOtherImages(frame, type, *image, budget);
    if (ok && type == kIconFileType) {
        // An icon's directory holds planes and bit count where a cursor's holds the hot spot: the
        // hot spot of an icon shown as a cursor is its centre, for each of its sizes.
        image->m_wHotSpotX = static_cast<uint16_t>(image->m_nWidth / 2);
        image->m_wHotSpotY = static_cast<uint16_t>(image->m_nHeight / 2);
        image->ScaleHotSpotToOtherImages();
    }
    return ok ? std::move(image) : nullptr;
}

// Turns the parsed tables into images, one per step that names a readable frame. A frame is
// decoded at its first use, copied while later steps still need it, and moved out at its last.
// False when the budget is spent or the read was stopped; `out` may then be partly filled, and
// ParseAni clears it.
bool BuildSteps(const AniParseState& s, AniContents& out, bool firstStepOnly, bool progress) {
    const size_t frameCount = s.frames.size();
    // A step past both the sequence and the frames can name no frame.
    const uint64_t steps = std::min<uint64_t>(s.anih.nSteps, std::max(s.sequence.size(), frameCount));
    // A step past the sequence shows the frame with its own number. With 6 steps declared, the
    // sequence {2, 0} and 4 frames, 4 steps are walked and show the frames 2, 0, 2 and 3.
    auto frameOf = [&](uint64_t j) -> uint64_t { return j < s.sequence.size() ? s.sequence[j] : j; };

    // Counted before anything is decoded, so that the loop below knows at each step whether the
    // frame is needed again.
    std::vector<uint32_t> uses(frameCount, 0);
    uint32_t valid = 0;
    for (uint64_t j = 0; j < steps; ++j) {
        const uint64_t f = frameOf(j);
        if (f >= frameCount) continue;
        ++valid;
        ++uses[f];
    }

    std::vector<std::unique_ptr<CIconImage>> decoded(frameCount);
    // Keeps a frame that cannot be read from being decoded again for each step that names it.
    std::vector<bool> tried(frameCount, false);
    std::vector<uint64_t> frameBytes(frameCount, 0);
    // Every image made counts: the decoded frames kept for later steps and each copy of one.
    orv::CursorImageBudget built;
    // Refused for its size: the copies the steps left would make are counted, not made, so that
    // the refusal tells what the file asks for (a frame not read yet counts nothing).
    auto refuseFrom = [&](uint64_t next) {
        // Follows the main loop's count: the last use of a frame would move it and so adds
        // nothing. A frame with 3 uses left counts as 2 copies.
        for (uint64_t k = next; k < steps; ++k)
            if (const uint64_t f = frameOf(k); f < frameCount && --uses[f] != 0) built.CountUnmade(frameBytes[f]);
        return false;
    };
    AniStepsProgress shown(progress && !firstStepOnly, steps);
    for (uint64_t j = 0; j < steps; ++j) {
        shown.Done(j);
        if (orv::ReadStopped()) return false;
        const uint64_t f = frameOf(j);
        if (f >= frameCount) continue;
        if (!tried[f]) {
            tried[f] = true;
            bool ok = true;
            decoded[f] = DecodeFrame(s.frames[f], built, ok);
            if (decoded[f]) frameBytes[f] = decoded[f]->m_dwResourceSize + decoded[f]->OtherImageBytes();
            if (!ok) {
                // The current step's use is taken off first, because the count of the copies not
                // made starts at the step after it.
                --uses[f];
                return refuseFrom(j + 1);
            }
        }
        --uses[f];
        // The step is left out of the images but was counted as valid above, so `stepCount` can be
        // larger than the number of images.
        if (!decoded[f]) continue;
        const uint64_t copyBytes = frameBytes[f];
        // Past the first step, the first step's read only counts what the whole read would make,
        // so that a file the whole read refuses is refused here too.
        if (firstStepOnly && !out.steps.empty()) {
            // All frames are still decoded in this mode, and the copies are charged just as the
            // whole read charges them.
            if (uses[f] != 0 && !built.Take(copyBytes)) return refuseFrom(j + 1);
            continue;
        }
        std::unique_ptr<CIconImage> step;
        if (uses[f] == 0 && !firstStepOnly) {
            step = std::move(decoded[f]);
        } else {
            step = std::make_unique<CIconImage>();
            // A failed copy is treated as lack of memory; ParseAni catches the exception, warns
            // and gives no contents.
            if (!step->CopyFrom(*decoded[f])) throw std::bad_alloc();
            // At a frame's last use the whole read moves the image, so the copy made there for the
            // first step alone is not charged; otherwise the two reads could differ on which files
            // they refuse.
            if (uses[f] != 0 && !built.Take(copyBytes)) return refuseFrom(j + 1);
        }
        // A rate beyond what a frame holds is the longest one, not its low 16 bits.
        const uint32_t rate = j < s.rates.size() ? s.rates[j] : s.anih.iDispRate;
        step->m_wRate = static_cast<uint16_t>(std::min<uint32_t>(rate, 0xFFFF));
        out.steps.push_back(std::move(step));
    }
    out.stepCount = valid;
    out.frameCount = static_cast<uint32_t>(frameCount);
    out.title = s.title;
    out.author = s.author;
    out.defaultRate = static_cast<int>(s.anih.iDispRate);
    return true;
}

// Needs 12 bytes: the RIFF mark, the size, which is not checked, and the form type.
bool IsRiffAcon(const uint8_t* data, size_t size) {
    return data && size >= 12 && orv::ReadLe32(data) == kRiff && orv::ReadLe32(data + 8) == kAcon;
}

size_t Pad(size_t n) { return n + (n & 1); }

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    orv::WriteLe32(b, v);
    out.insert(out.end(), b, b + 4);
}

// The stored size counts the closing zero but not the pad byte: "ab" is stored with size 3 and
// takes 8 + 3 + 1 = 12 bytes, the amount ComputeSizes reckons for it.
void PutText(std::vector<uint8_t>& out, uint32_t id, const std::string& text) {
    Put32(out, id);
    Put32(out, static_cast<uint32_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    if ((text.size() + 1) & 1) out.push_back(0);
}

// Values for the size fields: each counts the 4-byte type that follows the field, but not the 8
// bytes of the chunk's mark and size.
struct AniSizes {
    uint64_t info = 0;  // 0: no INFO list
    uint64_t fram = 0;
    uint64_t riff = 0;
};

// The data of a frame's "icon" chunk: the directory of its image and its other images, then
// their bytes.
uint64_t IconChunkBytes(const CIconImage* image) {
    // A null image counts as a bare header, so sizes can be asked for a list with gaps;
    // WriteAniToMemory refuses such a list.
    if (!image) return kIconFileHeaderBytes;
    const uint64_t others = image->m_pOtherImages ? image->m_pOtherImages->size() : 0;
    return kIconFileHeaderBytes + kCursorDirEntryBytes * others + image->m_dwResourceSize + image->OtherImageBytes();
}

AniSizes ComputeSizes(std::span<const CIconImage* const> images, const std::string& title, const std::string& author) {
    AniSizes z;
    if (!title.empty() || !author.empty()) {
        z.info = 4;
        if (!title.empty()) z.info += 8 + Pad(title.size() + 1);
        if (!author.empty()) z.info += 8 + Pad(author.size() + 1);
    }
    z.fram = 4;
    for (const CIconImage* image : images) z.fram += 8 + Pad(static_cast<size_t>(IconChunkBytes(image)));
    const uint64_t n = images.size();
    // In order: form type, INFO list, header, rates, sequence and frame list. One image of 1000
    // bytes without texts gives a 1022-byte icon chunk, `fram` 4 + 8 + 1022 = 1034 and `riff` 4 +
    // 44 + 12 + 12 + 8 + 1034 = 1114. Any change to what WriteAniToMemory writes must be made here
    // as well.
    z.riff = 4 + (z.info ? 8 + z.info : 0) + 8 + kAnihBytes + (8 + 4 * n) + (8 + 4 * n) + 8 + z.fram;
    return z;
}

}  // namespace

// Judges by the leading bytes alone, so a positive answer does not mean that the images can be
// read. A still cursor or icon needs a zero first word, a known type and at least one entry.
CursorContent CursorContentOf(const uint8_t* data, size_t size) {
    if (IsRiffAcon(data, size)) return CursorContent::animated;
    if (data && size >= kCursorDirHeaderBytes && orv::ReadLe16(data) == 0 && orv::ReadLe16(data + 4) > 0 &&
        (orv::ReadLe16(data + 2) == kIconFileType || orv::ReadLe16(data + 2) == kCursorFileType))
        return CursorContent::cursor;
    return CursorContent::none;
}

CursorContent CursorFileContent(const std::filesystem::path& path) {
    std::vector<uint8_t> head;
    // 12 bytes are the most that CursorContentOf looks at; a file that neither way can read counts
    // as holding no cursor.
    if (!orv::ReadFileRange(path, 0, 12, head) && !orv::ReadFileBytes(path, head, 12)) return CursorContent::none;
    return CursorContentOf(head.data(), head.size());
}

// Whether progress is shown is settled once, here, so the destructor ends exactly what was begun,
// also when BuildSteps returns early or throws, and even if the global setting changes meanwhile.
AniStepsProgress::AniStepsProgress(bool wanted, uint64_t steps)
    : m_shown(wanted && g_bShowProgress && steps >= kStepsShown), m_total(steps) {
    if (m_shown) BeginProgress(std::string());
}

AniStepsProgress::~AniStepsProgress() {
    if (m_shown) EndProgress();
}

void AniStepsProgress::Done(uint64_t steps) {
    if (m_shown) SetProgress(static_cast<uint32_t>(steps), static_cast<uint32_t>(m_total));
}

// `out` is replaced in every case and is empty after a failure, be it a malformed file, a spent
// budget, a stopped read or lack of memory. Success does not promise any steps: a file whose
// frames are all unreadable still parses.
bool ParseAni(const uint8_t* data, size_t size, AniContents& out, bool firstStepOnly, bool progress) {
    out = AniContents{};
    if (!IsRiffAcon(data, size)) return false;
    try {
        AniParseState state;
        if (ParseChunks(data, size, state) && BuildSteps(state, out, firstStepOnly, progress)) return true;
    } catch (const std::bad_alloc&) {
        orv::CursorWarnOutOfMemory();
    }
    // BuildSteps may have added steps before it gave up; they must not reach the caller.
    out = AniContents{};
    return false;
}

bool ReadAniFromMemory(const uint8_t* data, size_t size, IconImageList& images, std::string& title,
                       std::string& author, int& defaultRate) {
    AniContents contents;
    if (!data || size == 0 || !ParseAni(data, size, contents)) return false;
    // The steps are added after those already in the list; on failure the list, the texts and the
    // rate are left as they were.
    for (auto& step : contents.steps) images.push_back(std::move(step));
    title = contents.title;
    author = contents.author;
    defaultRate = contents.defaultRate;
    return true;
}

bool ReadAniImagesFromHandle(FileHandle handle, IconImageList& images, std::string& title, std::string& author,
                             int& defaultRate) {
    std::vector<uint8_t> bytes;
    // The result tells only that at least 8 bytes were read. Data that is not an animated cursor
    // also gives true, with the outputs unchanged, so a caller has to look at the list to see
    // whether images came.
    if (!orv::ReadRestOfHandle(handle, bytes) || bytes.size() < 8) return false;
    AniContents contents;
    if (ParseAni(bytes.data(), bytes.size(), contents)) {
        for (auto& step : contents.steps) images.push_back(std::move(step));
        title = contents.title;
        author = contents.author;
        defaultRate = contents.defaultRate;
    }
    return true;
}

// Returns the number of valid steps in the file, even when `firstStepOnly` puts at most one image
// into the list; 0 on failure. Each of the three output pointers may be null.
int ReadAniFileImages(const std::filesystem::path& path, IconImageList* images, bool firstStepOnly,
                      std::string* title, std::string* author) {
    std::vector<uint8_t> bytes;
    AniContents contents;
    if (!orv::ReadCursorFileBytes(path, bytes) || !ParseAni(bytes.data(), bytes.size(), contents, firstStepOnly))
        return 0;
    if (images)
        for (auto& step : contents.steps) images->push_back(std::move(step));
    if (title) *title = contents.title;
    if (author) *author = contents.author;
    return static_cast<int>(std::min<uint32_t>(contents.stepCount, INT32_MAX));
}

// The value of the RIFF size field; the file itself is 8 bytes longer. The texts are converted
// first, as in the writer, because their stored length can differ from the UTF-8 length.
uint64_t AniRiffSize(std::span<const CIconImage* const> images, const std::string& title, const std::string& author) {
    return ComputeSizes(images, Utf8ToWindowsText(title), Utf8ToWindowsText(author)).riff;
}

// Appends to `out` and keeps what is there. When it returns false `out` may already hold part of
// the file, so the caller must discard it.
bool WriteAniToMemory(std::vector<uint8_t>& out, std::span<const CIconImage* const> images, const std::string& title,
                      const std::string& author) {
    try {
        const std::string t = Utf8ToWindowsText(title), a = Utf8ToWindowsText(author);
        // The images are checked before the first byte is written: none may be null or without its
        // block, and each chunk's size must fit its 32-bit field.
        for (const CIconImage* image : images)
            if (!image || !image->HasBlock() || IconChunkBytes(image) > UINT32_MAX) return false;
        const AniSizes z = ComputeSizes(images, t, a);
        // Leaves room for the 8 bytes before the counted part, so the whole file stays within 32
        // bits as well.
        if (z.riff > UINT32_MAX - 8) return false;

        out.reserve(out.size() + 8 + static_cast<size_t>(z.riff));
        Put32(out, kRiff);
        Put32(out, static_cast<uint32_t>(z.riff));
        Put32(out, kAcon);
        if (z.info) {
            Put32(out, kList);
            Put32(out, static_cast<uint32_t>(z.info));
            Put32(out, kInfo);
            if (!t.empty()) PutText(out, kInam, t);
            if (!a.empty()) PutText(out, kIart, a);
        }

        // The header describes the first image; an empty list gets zero sizes, 4 bits and a rate
        // of 10 instead.
        const CIconImage* first = images.empty() ? nullptr : images.front();
        Put32(out, kAnih);
        Put32(out, static_cast<uint32_t>(kAnihBytes));
        const uint32_t n = static_cast<uint32_t>(images.size());
        // The same field order as ParseChunks reads. Frames and steps are equal in number, because
        // each step is written as a frame of its own.
        const uint32_t anih[9] = {36,
                                  n,
                                  n,
                                  first ? static_cast<uint32_t>(first->m_nWidth) : 0,
                                  first ? static_cast<uint32_t>(first->m_nHeight) : 0,
                                  first ? static_cast<uint32_t>(first->GetBitCount()) : 4,
                                  1,
                                  first ? first->m_wRate : 10u,
                                  kAniFlagIcon | kAniFlagSequence};
        for (uint32_t v : anih) Put32(out, v);

        Put32(out, kRate);
        Put32(out, 4 * n);
        for (const CIconImage* image : images) Put32(out, image->m_wRate);
        Put32(out, kSeq);
        Put32(out, 4 * n);
        // The sequence simply counts up; frames that several steps shared when the file was read
        // are written once per step.
        for (uint32_t i = 0; i < n; ++i) Put32(out, i);

        Put32(out, kList);
        Put32(out, static_cast<uint32_t>(z.fram));
        Put32(out, kFram);
        for (const CIconImage* image : images) {
            const auto chunk = static_cast<uint32_t>(IconChunkBytes(image));
            const FrameOtherImages none;
            const FrameOtherImages& others = image->m_pOtherImages ? *image->m_pOtherImages : none;
            Put32(out, kIcon);
            Put32(out, chunk);
            // The vector starts zeroed, which leaves the directory's first word at the 0 that the
            // format asks for.
            std::vector<uint8_t> head(kIconFileHeaderBytes + kCursorDirEntryBytes * others.size());
            // Written as a cursor even if the frame was read from an icon; DecodeFrame has given
            // such an image a hot spot by then.
            orv::WriteLe16(head.data() + 2, kCursorFileType);
            orv::WriteLe16(head.data() + 4, static_cast<uint16_t>(1 + others.size()));
            // Offsets count from the start of the icon chunk's data. With one other image the
            // directory takes 22 + 16 = 38 bytes, so a first image of 1000 bytes lies at 38 and
            // the other at 1038.
            auto offset = static_cast<uint32_t>(head.size());
            WriteCursorDirEntry(head.data() + kCursorDirHeaderBytes, MakeCursorDirEntry(*image, offset));
            offset += static_cast<uint32_t>(image->m_dwResourceSize);
            for (size_t i = 0; i < others.size(); ++i) {
                uint8_t* entry = head.data() + kIconFileHeaderBytes + kCursorDirEntryBytes * i;
                std::copy(others[i].entry.begin(), others[i].entry.end(), entry);
                // The kept entry still has the size and offset of the file it was read from, so
                // both are replaced; its remaining fields go out unchanged.
                orv::WriteLe32(entry + 8, static_cast<uint32_t>(others[i].bytes.size()));
                orv::WriteLe32(entry + 12, offset);
                offset += static_cast<uint32_t>(others[i].bytes.size());
            }
            out.insert(out.end(), head.begin(), head.end());
            // This has to add exactly `m_dwResourceSize` bytes, since the chunk size and the
            // offsets written above were reckoned from that value.
            if (!image->AppendTo(out)) return false;
            for (const FrameOtherImage& other : others) out.insert(out.end(), other.bytes.begin(), other.bytes.end());
            if (chunk & 1) out.push_back(0);
        }
        return true;
    } catch (const std::bad_alloc&) {
        orv::CursorWarnOutOfMemory();
        return false;
    }
}

// Nothing is written to the handle unless the whole file could be built. An empty list is written
// here, although ParseAni refuses a header with no frames; SaveAniFile turns it away.
bool WriteAniImagesToHandle(FileHandle handle, std::span<const CIconImage* const> images, const std::string& title,
                            const std::string& author) {
    std::vector<uint8_t> bytes;
    return WriteAniToMemory(bytes, images, title, author) && WriteFileExact(handle, bytes.data(), bytes.size());
}

bool SaveAniFile(const std::filesystem::path& path, std::span<const CIconImage* const> images,
                 const std::string& title, const std::string& author) {
    // No reader takes an animated cursor without frames: none is written.
    if (images.empty()) return false;
    // The file is built in memory first, so a failure there leaves whatever is at `path`
    // untouched.
    std::vector<uint8_t> bytes;
    return WriteAniToMemory(bytes, images, title, author) && orv::SaveCursorFileBytes(path, bytes);
}

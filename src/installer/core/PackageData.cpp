#include "installer/core/PackageData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "installer/core/CursorInstall.h"
#include "installer/core/InstallerLanguage.h"
#include "util/Cp1252.h"
#include "util/Vtzb.h"

namespace {

// Reads from [data, data + size) and fails, for good, on the first read past the end.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Failed() const { return m_failed; }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_size - m_pos; }

    uint32_t Le32() {
        if (!Need(4)) return 0;
        const uint8_t* p = m_data + m_pos;
        m_pos += 4;
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    // n bytes, or null after a failure.
    const uint8_t* Bytes(size_t n) {
        if (!Need(n)) return nullptr;
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    // A counted string's text: its bytes up to the first zero, as stored.
    std::string CountedString() {
        const uint32_t n = Le32();
        const uint8_t* p = Bytes(n);
        if (p == nullptr) return {};
        const void* zero = std::memchr(p, 0, n);
        const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) : n;
        return std::string(reinterpret_cast<const char*>(p), length);
    }

private:
    bool Need(size_t n) {
        if (m_failed || n > m_size - m_pos) {
            m_failed = true;
            return false;
        }
        return true;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

bool ReadAt(int fd, uint64_t offset, uint8_t* buffer, size_t n) {
    while (n > 0) {
        const ssize_t got = ::pread(fd, buffer, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buffer += got;
        n -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

}  // namespace

namespace orv {
void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendCountedString(std::vector<uint8_t>& out, const std::string& utf8) {
    const std::string text = Utf8ToWindowsText(utf8);
    AppendLe32(out, static_cast<uint32_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}
}  // namespace orv

std::optional<std::vector<uint8_t>> UnpackPackageBlock(const uint8_t* block, size_t blockSize,
                                                       size_t* unpackedSize) {
    std::optional<std::vector<uint8_t>> data = orv::UncompressVtzbBody(block, blockSize);
    if (data && unpackedSize) *unpackedSize = data->size();
    return data;
}

std::optional<std::vector<CursorEntry>> ParseCursorList(const uint8_t* part, size_t size, uint32_t background,
                                                        PreviewBudget* budget) {
    PreviewBudget own;
    if (budget == nullptr) budget = &own;
    Reader in(part, size);
    const uint32_t count = in.Le32();
    std::vector<CursorEntry> list;
    // Every entry takes at least 8 bytes, so a count beyond that fails on the way.
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        CursorEntry entry;
        entry.name = WindowsTextToUtf8(in.CountedString(), kMaxCursorNameChars);
        const uint32_t dataSize = in.Le32();
        const uint8_t* data = in.Bytes(dataSize);
        if (data == nullptr) break;
        entry.data.assign(data, data + dataSize);
        entry.animated = dataSize >= 4 && std::memcmp(data, "RIFF", 4) == 0;
        const size_t before = budget->used;
        entry.images = entry.animated ? DecodeAniImages(entry.data.data(), entry.data.size(), background, budget)
                                      : DecodeCurImages(entry.data.data(), entry.data.size(), background, budget);
        if (budget->exceeded) return std::nullopt;
        // Only the list preview's pixels stay; the nodes stay too.
        budget->used = before + KeepListPreview(entry.images) + entry.images.size() * sizeof(ImageNode);
        // A cursor without a picture is neither shown nor installed.
        if (entry.images.empty()) continue;
        list.push_back(std::move(entry));
    }
    if (in.Failed()) return std::nullopt;
    return list;
}

std::optional<InstallerPackage> ParsePackageData(const uint8_t* data, size_t size, int language,
                                                 uint32_t background, PreviewBudget* budget) {
    Reader in(data, size);
    const uint32_t settingsSize = in.Le32();
    const uint32_t cursorSize = in.Le32();
    if (in.Failed() || settingsSize > in.Remaining() || cursorSize > in.Remaining() - settingsSize)
        return std::nullopt;

    Reader settings(data + 8, settingsSize);
    InstallerPackage package;
    std::string* fields[7] = {&package.title,   &package.copyright,   &package.author, &package.webAddress,
                              &package.comment, &package.information, &package.licence};
    for (std::string* field : fields) *field = WindowsTextToUtf8(settings.CountedString());
    if (settings.Failed()) return std::nullopt;
    FilterLanguageBlocks(package.information, language);
    FilterLanguageBlocks(package.licence, language);
    if (package.title.empty()) package.title = kDefaultPackageTitle;

    std::optional<std::vector<CursorEntry>> cursors =
        ParseCursorList(data + 8 + settingsSize, cursorSize, background, budget);
    if (!cursors) return std::nullopt;
    package.cursors = std::move(*cursors);
    package.cursorPartSize = cursorSize;
    return package;
}

std::optional<InstallerPackage> LoadPackageData(const std::filesystem::path& path, int language, uint32_t background) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::vector<uint8_t>> data;
    uint8_t head[64];
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const uint64_t stub = regular && ReadAt(fd, 0, head, sizeof head) ? InstallerStubSize(head, sizeof head) : 0;
    if (stub > 0 && static_cast<uint64_t>(st.st_size) >= stub + 4) {
        const uint64_t available = static_cast<uint64_t>(st.st_size) - stub - 4;
        uint8_t count[4];
        if (ReadAt(fd, stub, count, 4)) {
            const uint64_t blockSize = static_cast<uint64_t>(count[0]) | (static_cast<uint64_t>(count[1]) << 8) |
                                       (static_cast<uint64_t>(count[2]) << 16) |
                                       (static_cast<uint64_t>(count[3]) << 24);
            if (blockSize <= available) {
                std::vector<uint8_t> block(static_cast<size_t>(blockSize));
                if (ReadAt(fd, stub + 4, block.data(), block.size()))
                    data = UnpackPackageBlock(block.data(), block.size());
            }
        }
    }
    ::close(fd);
    if (!data) return std::nullopt;
    return ParsePackageData(data->data(), data->size(), language, background);
}

std::string BuildDefaultDestination(const std::string& documents, const std::string& myCursors,
                                    const std::string& title) {
    std::string folder = documents;
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder += myCursors;
    folder += '/';
    folder += MakeSafeFileName(title);
    return folder;
}

/*
 * Stores and loads numbers, strings and object graphs in a byte buffer, little-endian, in one
 * direction per archive. Storing appends to m_data; loading moves m_pos through it and throws
 * CArchiveException when the data runs out or makes no sense. Classes and objects share one
 * numbering: both sides take the next index for each new class and then for each new object, in
 * the same order, so a later mention is just an index. Files are read whole before parsing and
 * written whole from the buffer.
 */
#include "platform/core/Archive.h"

#include "platform/core/AtomicSave.h"
#include "platform/core/RegularFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

[[noreturn]] void Throw(CArchiveException::Cause cause, const char* what) { throw CArchiveException(cause, what); }

// The lead byte tells the length and each further byte carries six bits: U+20AC gives E2 82 AC.
// Surrogates are not checked here; the caller replaces them first.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16LE to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    const size_t n = bytes.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        uint32_t u = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < n) {
            uint32_t lo = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
            if (lo >= 0xDC00 && lo < 0xE000) {
                // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        // Catches a high half with no low half after it as well as a low half on its own.
        AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
    }
    return out;
}

}  // namespace

CArchive::CArchive(Mode mode, std::vector<uint8_t> data) : m_mode(mode), m_data(std::move(data)) {
    // Bytes passed to a storing archive are dropped, so it starts empty.
    if (m_mode == store) m_data.clear();
    else m_loadMap.push_back(LoadEntry{});  // index 0: the null object
}

void CArchive::NeedLoading() const {
    if (m_mode != load) Throw(CArchiveException::writeOnly, "archive: reading from a storing archive");
}

void CArchive::NeedStoring() const {
    if (m_mode != store) Throw(CArchiveException::readOnly, "archive: writing to a loading archive");
}

void CArchive::Need(size_t n) const {
    NeedLoading();
    // Compares with what is left instead of adding to m_pos, so a huge n cannot wrap round.
    // Reading exactly up to the end is allowed.
    if (n > GetRemaining()) Throw(CArchiveException::endOfFile, "archive: read past the end of the data");
}

void CArchive::Skip(size_t n) {
    Need(n);
    m_pos += n;
}

// ---- raw blocks and numbers ------------------------------------------------------------------

void CArchive::Write(const void* p, size_t n) {
    NeedStoring();
    // Returns before p is used, so an empty block may come with a null pointer.
    if (n == 0) return;
    const auto* b = static_cast<const uint8_t*>(p);
    m_data.insert(m_data.end(), b, b + n);
}

size_t CArchive::Read(void* p, size_t n) {
    NeedLoading();
    // Asking for too much gives a short read, down to 0 at the end; ReadExact throws instead.
    n = std::min(n, GetRemaining());
    if (n) std::memcpy(p, m_data.data() + m_pos, n);
    m_pos += n;
    return n;
}

void CArchive::ReadExact(void* p, size_t n) {
    Need(n);
    Read(p, n);
}

std::vector<uint8_t> CArchive::ReadBytes(size_t n) {
    Need(n);
    std::vector<uint8_t> out(m_data.begin() + static_cast<ptrdiff_t>(m_pos),
                             m_data.begin() + static_cast<ptrdiff_t>(m_pos + n));
    m_pos += n;
    return out;
}

// Lowest byte first: 0x1234 in 2 bytes is stored as 34 12. Bits above the given width are dropped.
CArchive& CArchive::PutLE(uint64_t v, int bytes) {
    NeedStoring();
    for (int i = 0; i < bytes; ++i) m_data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

uint64_t CArchive::GetLE(int bytes) {
    // The whole width is checked first, so a failed read leaves m_pos where it was.
    Need(static_cast<size_t>(bytes));
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t{m_data[m_pos + i]} << (8 * i);
    m_pos += static_cast<size_t>(bytes);
    return v;
}

CArchive& CArchive::operator<<(float v) {
    // The bit pattern is copied as an integer, so the value comes back exactly and gets the same
    // byte order as the integers.
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return PutLE(u, 4);
}

CArchive& CArchive::operator<<(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    return PutLE(u, 8);
}

CArchive& CArchive::operator>>(float& v) {
    uint32_t u = static_cast<uint32_t>(GetLE(4));
    std::memcpy(&v, &u, 4);
    return *this;
}

CArchive& CArchive::operator>>(double& v) {
    uint64_t u = GetLE(8);
    std::memcpy(&v, &u, 8);
    return *this;
}

// ---- counts and strings ------------------------------------------------------------------------

void CArchive::WriteCount(uint64_t count) {
    // An all-ones field means that a wider one follows, so that value itself needs the wider form:
    // 65534 takes two bytes, 65535 is stored as FF FF and then FF FF 00 00.
    if (count < 0xFFFF) {
        PutLE(count, 2);
        return;
    }
    PutLE(0xFFFF, 2);
    if (count < 0xFFFFFFFFu) {
        PutLE(count, 4);
        return;
    }
    PutLE(0xFFFFFFFFu, 4);
    PutLE(count, 8);
}

uint64_t CArchive::ReadCount() {
    uint64_t n = GetLE(2);
    // Mirrors WriteCount: each all-ones field sends the read on to the next width.
    if (n != 0xFFFF) return n;
    n = GetLE(4);
    if (n != 0xFFFFFFFFu) return n;
    return GetLE(8);
}

uint64_t CArchive::ReadCount(size_t minItemBytes) {
    const uint64_t n = ReadCount();
    // Stops a damaged count before the caller reserves memory for it: with 100 bytes left and
    // items of at least 8, a count above 12 throws. A minimum of 0 turns the check off. Dividing
    // avoids the overflow a product could have.
    if (minItemBytes != 0 && n > GetRemaining() / minItemBytes)
        Throw(CArchiveException::endOfFile, "archive: count larger than the data");
    return n;
}

void CArchive::WriteString(std::string_view bytes) {
    const uint64_t len = bytes.size();
    // The length prefix grows as in WriteCount but starts at one byte: 300 bytes are announced by
    // FF 2C 01.
    if (len < 0xFF) {
        PutLE(len, 1);
    } else {
        PutLE(0xFF, 1);
        // The limit is 0xFFFE, not 0xFFFF, because ReadString takes FFFE in this place for its
        // UTF-16 marker. A string of 65534 bytes therefore uses the four-byte form.
        if (len < 0xFFFE) {
            PutLE(len, 2);
        } else {
            PutLE(0xFFFF, 2);
            if (len < 0xFFFFFFFFu) {
                PutLE(len, 4);
            } else {
                PutLE(0xFFFFFFFFu, 4);
                PutLE(len, 8);
            }
        }
    }
    Write(bytes.data(), bytes.size());
}

std::string CArchive::ReadString(bool* wasUnicode) {
    bool unicode = false;
    uint64_t len = GetLE(1);
    if (len == 0xFF) {
        len = GetLE(2);
        if (len == 0xFFFE) {  // UTF-16 marker, then the length prefix proper
            unicode = true;
            len = GetLE(1);
            if (len == 0xFF) {
                len = GetLE(2);
                if (len == 0xFFFE) Throw(CArchiveException::genericException, "archive: doubled string marker");
            }
        }
        // Reached with either kind of string; a length that fitted a shorter field passes through
        // unchanged.
        if (len == 0xFFFF) {
            len = GetLE(4);
            if (len == 0xFFFFFFFFu) len = GetLE(8);
        }
    }
    // Checked against the data before anything is allocated.
    const uint64_t units = unicode ? 2 : 1;
    if (len > GetRemaining() / units) Throw(CArchiveException::endOfFile, "archive: string longer than the data");
    // Cannot overflow, since len was just held to the remaining bytes divided by the unit size.
    const size_t byteCount = static_cast<size_t>(len * units);
    std::span<const uint8_t> raw(m_data.data() + m_pos, byteCount);
    m_pos += byteCount;
    // Only marked strings are converted; others come back byte for byte, and this flag lets the
    // caller tell them apart.
    if (wasUnicode) *wasUnicode = unicode;
    if (unicode) return Utf16ToUtf8(raw);
    return std::string(reinterpret_cast<const char*>(raw.data()), raw.size());
}

// ---- class tags and objects --------------------------------------------------------------------

uint32_t CArchive::NextIndex() {
    // Classes and objects count towards the same limit, when storing and when loading.
    if (m_mapCount >= kMaxMapCount) Throw(CArchiveException::genericException, "archive: too many objects");
    return m_mapCount++;
}

void CArchive::WriteIndex(uint32_t index, bool isClass) {
    // Small indexes take two bytes; larger ones are announced by kBigObjectTag and take four. The
    // class bit of the matching width tells a class from an object.
    if (index < kBigObjectTag) {
        PutLE(isClass ? (kClassTag | index) : index, 2);
    } else {
        PutLE(kBigObjectTag, 2);
        PutLE(isClass ? (kBigClassTag | index) : index, 4);
    }
}

void CArchive::WriteClass(const CRuntimeClass* rc) {
    NeedStoring();
    // The versionable bit is masked out first, so a schema of 0xFFFF is refused with or without
    // it.
    if (rc == nullptr || (rc->m_wSchema & ~VERSIONABLE_SCHEMA) == 0xFFFF)
        Throw(CArchiveException::badClass, "archive: class is not serialisable");
    if (auto it = m_storeMap.find(rc); it != m_storeMap.end()) {
        WriteIndex(it->second, true);
        return;
    }
    const std::string_view name(rc->m_lpszClassName);
    // The same limit as in ReadTag, so a name accepted here can be read back.
    if (name.size() >= kMaxClassName) Throw(CArchiveException::badClass, "archive: class name too long");
    PutLE(kNewClassTag, 2);
    PutLE(rc->m_wSchema & 0xFFFF, 2);
    PutLE(name.size(), 2);
    Write(name.data(), name.size());
    m_storeMap[rc] = NextIndex();
}

void CArchive::WriteObject(const CObject* object) {
    NeedStoring();
    if (object == nullptr) {
        PutLE(kNullTag, 2);
        return;
    }
    // Objects are known by address: one met again is stored as its index, not its contents. They
    // must stay alive while the archive is storing, or a new object at a reused address would be
    // taken for the old one.
    if (auto it = m_storeMap.find(object); it != m_storeMap.end()) {
        WriteIndex(it->second, false);
        return;
    }
    WriteClass(object->GetRuntimeClass());
    // Numbered after its class and before its contents, the order ReadObject follows. It also
    // keeps an object that reaches itself from being serialised again without end.
    m_storeMap[object] = NextIndex();
    // Serialize is not const because the same method also loads.
    const_cast<CObject*>(object)->Serialize(*this);
}

// Returns the class when a new object or a class reference follows, and sets `schema`. Returns
// null when the tag refers to an object already read, and sets `objectIndex` instead.
const CRuntimeClass* CArchive::ReadTag(const CRuntimeClass* requested, uint32_t* schema, uint32_t* objectIndex) {
    const auto w = static_cast<uint16_t>(GetLE(2));
    if (w == kNewClassTag) {
        const auto storedSchema = static_cast<uint32_t>(GetLE(2));
        const auto len = static_cast<size_t>(GetLE(2));
        if (len >= kMaxClassName) Throw(CArchiveException::badClass, "archive: class name too long");
        Need(len);
        const std::string name(reinterpret_cast<const char*>(m_data.data() + m_pos), len);
        m_pos += len;
        const CRuntimeClass* rc = CRuntimeClass::FromName(name);
        // A class that FromName does not find is still accepted when the caller asked for it by
        // that very name.
        if (rc == nullptr && requested != nullptr && name == requested->m_lpszClassName) rc = requested;
        if (rc == nullptr) Throw(CArchiveException::badClass, "archive: unknown class");
        // A class without the versionable bit must match the stored schema exactly; a versionable
        // one gets the stored number and can adapt to it.
        if ((rc->m_wSchema & VERSIONABLE_SCHEMA) == 0 && rc->m_wSchema != storedSchema)
            Throw(CArchiveException::badSchema, "archive: unexpected schema");
        NextIndex();
        m_loadMap.push_back(LoadEntry{rc, nullptr, storedSchema, true, true});
        *schema = storedSchema;
        return rc;
    }
    uint32_t tag;
    // Widens a two-byte tag to the four-byte layout by moving the class bit up 16 places, so the
    // checks below serve both sizes.
    if (w == kBigObjectTag) tag = static_cast<uint32_t>(GetLE(4));
    else tag = (static_cast<uint32_t>(w & kClassTag) << 16) | static_cast<uint32_t>(w & 0x7FFF);

    if (tag & kBigClassTag) {
        const uint32_t index = tag & ~kBigClassTag;
        if (index == 0 || index >= m_loadMap.size() || !m_loadMap[index].isClass)
            Throw(CArchiveException::badIndex, "archive: bad class reference");
        *schema = m_loadMap[index].schema;
        return m_loadMap[index].cls;
    }
    // An object still being loaded is refused too, so nobody receives one that is half filled.
    if (tag >= m_loadMap.size() || m_loadMap[tag].isClass || !m_loadMap[tag].complete)
        Throw(CArchiveException::badIndex, "archive: bad object reference");
    *objectIndex = tag;
    return nullptr;
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, uint32_t* schema) {
    NeedLoading();
    uint32_t storedSchema = 0, objectIndex = 0;
    const CRuntimeClass* rc = ReadTag(requested, &storedSchema, &objectIndex);
    if (rc == nullptr) Throw(CArchiveException::badIndex, "archive: object where a class was expected");
    if (requested != nullptr && !rc->IsDerivedFrom(requested))
        Throw(CArchiveException::badClass, "archive: class of another kind");
    if (schema) *schema = storedSchema;
    return rc;
}

std::shared_ptr<CObject> CArchive::ReadObject(const CRuntimeClass* requested) {
    NeedLoading();
    uint32_t storedSchema = 0, objectIndex = 0;
    const CRuntimeClass* rc = ReadTag(requested, &storedSchema, &objectIndex);
    if (rc == nullptr) {
        // Shares the object made earlier. The null entry gives an empty pointer, which passes
        // without a check of its kind.
        std::shared_ptr<CObject> seen = m_loadMap[objectIndex].object;
        if (seen && requested != nullptr && !seen->IsKindOf(requested))
            Throw(CArchiveException::badClass, "archive: object of another kind");
        return seen;
    }
    // Checked before creation, so no object of a wrong kind is made or run.
    if (requested != nullptr && !rc->IsDerivedFrom(requested))
        Throw(CArchiveException::badClass, "archive: object of another kind");
    std::shared_ptr<CObject> object = rc->CreateObject();
    if (!object) Throw(CArchiveException::badClass, "archive: class cannot be created");
    // Each nested object is a further recursion through Serialize; the limit keeps crafted or
    // damaged data from exhausting the stack.
    if (m_objectDepth >= kMaxObjectDepth) Throw(CArchiveException::genericException, "archive: objects nested too deeply");
    NextIndex();
    // Kept as an index because objects read inside Serialize may grow m_loadMap and move its
    // entries.
    const size_t entry = m_loadMap.size();
    m_loadMap.push_back(LoadEntry{rc, object, storedSchema, false, false});

    // Restores the depth and the outer object's schema also when Serialize throws; otherwise the
    // outer object would go on reading with the schema of its member.
    struct DepthGuard {
        CArchive& ar;
        uint32_t savedSchema;
        ~DepthGuard() { --ar.m_objectDepth, ar.m_objectSchema = savedSchema; }
    } guard{*this, m_objectSchema};
    ++m_objectDepth;
    m_objectSchema = storedSchema;
    object->Serialize(*this);
    m_loadMap[entry].complete = true;
    return object;
}

// ---- files -----------------------------------------------------------------------------------

std::optional<std::vector<uint8_t>> CArchive::LoadFile(const std::filesystem::path& path) {
    std::FILE* in = orv::OpenRegularFileStream(path);
    if (!in) {
        // EINVAL and EISDIR give no result without a note; other errors are noted, as EIO when
        // errno holds nothing.
        if (errno != EINVAL && errno != EISDIR) orv::NoteFileError(errno ? errno : EIO, path, false);
        return std::nullopt;
    }
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) data.insert(data.end(), buf, buf + got);
    // Fread returns 0 at the end and on an error alike. The stream must be asked before it is
    // closed, and a partial read is not handed out.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) return std::nullopt;
    return data;
}

bool CArchive::SaveToFile(const std::filesystem::path& path) const {
    // Writes the whole buffer whatever the mode or read position, so a loading archive saves the
    // bytes it was given.
    return orv::WriteFileAtomically(path, m_data);
}

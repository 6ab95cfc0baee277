#pragma once
// CArchive: the program's binary archive format over an in-memory byte buffer.
//
// Byte layout (all integers little-endian):
//  - integers of 1, 2, 4 or 8 bytes, float and double as their IEEE bytes;
//  - counts: u16 below 0xFFFF, else 0xFFFF and a u32 (0xFFFFFFFF then a u64);
//  - strings: a length prefix, then the bytes without terminator. The prefix is one byte below
//    255; else 0xFF and a u16 below 0xFFFE; else 0xFF, 0xFFFF and a u32 (0xFFFFFFFF then a u64).
//    A prefix starting 0xFF 0xFFFE marks UTF-16LE characters; it is accepted when loading;
//  - objects: u16 0 for none; a new class as 0xFFFF, schema u16, name length u16, name; a class
//    seen before as 0x8000 | index; an object seen before as its index; indexes of 0x7FFF and
//    above as 0x7FFF and a u32 (classes with bit 31 set). Classes and objects share one index
//    sequence starting at 1.
//
// Loading never reads outside the buffer: any read past its end throws CArchiveException, and no
// length read from the data is used to allocate before it has been checked against the bytes
// that remain. Strings are stored as the bytes given (Windows-1252 for files shared with
// Windows; callers convert at their boundary).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"

class CArchiveException : public std::runtime_error {
public:
    enum Cause {
        genericException,
        endOfFile,     // a read past the end of the data
        badIndex,      // an object or class reference to nothing, or to the wrong kind of entry
        badClass,      // an unknown class name, or an object of another class than expected
        badSchema,     // a stored schema the class does not accept
        readOnly,      // storing into a loading archive
        writeOnly,     // loading from a storing archive
    };
    CArchiveException(Cause cause, const char* what) : std::runtime_error(what), m_cause(cause) {}
    Cause m_cause;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // A storing archive starts empty; a loading one reads `data` from its start.
    explicit CArchive(Mode mode, std::vector<uint8_t> data = {});
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }

    // The file this archive is bound to (documents use it to decide the format); may be empty.
    void SetFilePath(std::filesystem::path path) { m_filePath = std::move(path); }
    const std::filesystem::path& GetFilePath() const { return m_filePath; }

    // The whole buffer (stored bytes, or the data being loaded) and the read position.
    const std::vector<uint8_t>& GetBuffer() const { return m_data; }
    std::vector<uint8_t> DetachBuffer() { return std::move(m_data); }
    size_t GetPosition() const { return m_pos; }
    size_t GetRemaining() const { return m_data.size() - m_pos; }
    std::span<const uint8_t> PeekRemaining() const { return {m_data.data() + m_pos, GetRemaining()}; }
    // Moves the read position forward; throws endOfFile when fewer bytes remain.
    void Skip(size_t n);

    // Raw blocks. Read copies at most n bytes and returns how many it copied (fewer at the end);
    // ReadExact and ReadBytes throw endOfFile instead.
    void Write(const void* p, size_t n);
    size_t Read(void* p, size_t n);
    void ReadExact(void* p, size_t n);
    std::vector<uint8_t> ReadBytes(size_t n);

    // Fixed-width numbers.
    CArchive& operator<<(uint8_t v) { return PutLE(v, 1); }
    CArchive& operator<<(int8_t v) { return PutLE(static_cast<uint8_t>(v), 1); }
    CArchive& operator<<(uint16_t v) { return PutLE(v, 2); }
    CArchive& operator<<(int16_t v) { return PutLE(static_cast<uint16_t>(v), 2); }
    CArchive& operator<<(uint32_t v) { return PutLE(v, 4); }
    CArchive& operator<<(int32_t v) { return PutLE(static_cast<uint32_t>(v), 4); }
    CArchive& operator<<(uint64_t v) { return PutLE(v, 8); }
    CArchive& operator<<(int64_t v) { return PutLE(static_cast<uint64_t>(v), 8); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator>>(uint8_t& v) { return v = static_cast<uint8_t>(GetLE(1)), *this; }
    CArchive& operator>>(int8_t& v) { return v = static_cast<int8_t>(GetLE(1)), *this; }
    CArchive& operator>>(uint16_t& v) { return v = static_cast<uint16_t>(GetLE(2)), *this; }
    CArchive& operator>>(int16_t& v) { return v = static_cast<int16_t>(GetLE(2)), *this; }
    CArchive& operator>>(uint32_t& v) { return v = static_cast<uint32_t>(GetLE(4)), *this; }
    CArchive& operator>>(int32_t& v) { return v = static_cast<int32_t>(GetLE(4)), *this; }
    CArchive& operator>>(uint64_t& v) { return v = GetLE(8), *this; }
    CArchive& operator>>(int64_t& v) { return v = static_cast<int64_t>(GetLE(8)), *this; }
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);

    // Counts. ReadCount(minItemBytes) also refuses a count whose items, at minItemBytes each,
    // could not fit in the bytes that remain (endOfFile), so callers may reserve that many.
    void WriteCount(uint64_t count);
    uint64_t ReadCount();
    uint64_t ReadCount(size_t minItemBytes);

    // Strings (bytes as given). ReadString converts the UTF-16 form to UTF-8 and then tells so
    // through *wasUnicode.
    void WriteString(std::string_view bytes);
    std::string ReadString(bool* wasUnicode = nullptr);
    CArchive& operator<<(const std::string& s) { return WriteString(s), *this; }
    CArchive& operator>>(std::string& s) { return s = ReadString(), *this; }

    // Tagged objects. WriteObject writes a null tag, a reference to an object already written, or
    // the class tag and the object's own Serialize. ReadObject returns null for the null tag, the
    // same object again for a reference, else a new object of the stored class (which must be
    // registered, or be `requested`), and throws badClass when it is not a kind of `requested`.
    // A reference to an object whose own reading has not finished is refused (badIndex): loaded
    // objects can then never form ownership cycles.
    void WriteObject(const CObject* object);
    std::shared_ptr<CObject> ReadObject(const CRuntimeClass* requested);
    template <class T>
    std::shared_ptr<T> ReadObject() {
        std::shared_ptr<CObject> object = ReadObject(&T::ThisClass());
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(object);
        if (object && !typed) throw CArchiveException(CArchiveException::badClass, "archive: object of another type");
        return typed;
    }

    // Class tags alone. ReadClass returns the class and its stored schema; an object reference
    // where a class is expected throws badIndex.
    void WriteClass(const CRuntimeClass* rc);
    const CRuntimeClass* ReadClass(const CRuntimeClass* requested = nullptr, uint32_t* schema = nullptr);

    // The schema stored with the object being loaded (for classes with VERSIONABLE_SCHEMA).
    uint32_t GetObjectSchema() const { return m_objectSchema; }

    // Whole files. LoadFile reads a file completely (nullopt when it cannot be read);
    // SaveToFile writes the stored bytes to a temporary file beside `path` and renames it over
    // `path` only when complete.
    static std::optional<std::vector<uint8_t>> LoadFile(const std::filesystem::path& path);
    [[nodiscard]] bool SaveToFile(const std::filesystem::path& path) const;

private:
    static constexpr uint16_t kNullTag = 0;
    static constexpr uint16_t kNewClassTag = 0xFFFF;
    static constexpr uint16_t kClassTag = 0x8000;
    static constexpr uint16_t kBigObjectTag = 0x7FFF;
    static constexpr uint32_t kBigClassTag = 0x80000000u;
    static constexpr uint32_t kMaxMapCount = 0x3FFFFFFE;
    static constexpr size_t kMaxClassName = 64;

    struct LoadEntry {
        const CRuntimeClass* cls = nullptr;  // for an object: its class
        std::shared_ptr<CObject> object;     // null for a class entry (and for index 0)
        uint32_t schema = 0;                 // for a class: the schema stored with it
        bool isClass = false;
        bool complete = true;                // false while the object is still being read
    };
    static constexpr int kMaxObjectDepth = 256;

    CArchive& PutLE(uint64_t v, int bytes);
    uint64_t GetLE(int bytes);
    void NeedLoading() const;
    void NeedStoring() const;
    void Need(size_t n) const;
    void WriteIndex(uint32_t index, bool isClass);
    uint32_t NextIndex();
    // Reads one tag: a class (returned) or an object index (*objectIndex, class null).
    const CRuntimeClass* ReadTag(const CRuntimeClass* requested, uint32_t* schema, uint32_t* objectIndex);

    Mode m_mode;
    std::vector<uint8_t> m_data;
    size_t m_pos = 0;
    std::filesystem::path m_filePath;
    uint32_t m_mapCount = 1;
    uint32_t m_objectSchema = 0xFFFFFFFFu;
    int m_objectDepth = 0;
    std::unordered_map<const void*, uint32_t> m_storeMap;
    std::vector<LoadEntry> m_loadMap;
};

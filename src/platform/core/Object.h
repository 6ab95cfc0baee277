#pragma once
// Serialisable objects: a run-time class record (name, schema number, factory, base class) and
// the CObject base that archives write and read back by class name.

#include <cstdint>
#include <memory>
#include <string_view>

class CArchive;
class CObject;

// A schema number with this bit set accepts any stored schema when loading; the object reads the
// stored one with CArchive::GetObjectSchema.
inline constexpr uint32_t VERSIONABLE_SCHEMA = 0x80000000u;

struct CRuntimeClass {
    const char* m_lpszClassName;
    uint32_t m_wSchema;                     // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();        // null: not dynamically creatable
    const CRuntimeClass* m_pBaseClass;      // null for CObject

    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // A new object of this class, or null when the class has no factory.
    std::unique_ptr<CObject> CreateObject() const;

    // Makes the class known to archives that read it back by name. Called by ORV_IMPLEMENT_SERIAL.
    static bool Register(const CRuntimeClass& rc);
    static const CRuntimeClass* FromName(std::string_view name);
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &ThisClass(); }
    virtual void Serialize(CArchive&) {}

    bool IsKindOf(const CRuntimeClass* rc) const { return GetRuntimeClass()->IsDerivedFrom(rc); }
    static const CRuntimeClass& ThisClass();

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// In the class body (public section): the run-time class query.
#define ORV_DECLARE_SERIAL(cls)                    \
public:                                            \
    static const CRuntimeClass& ThisClass();       \
    const CRuntimeClass* GetRuntimeClass() const override { return &ThisClass(); }

// In one .cpp: the class record with its schema, a factory using the default constructor, and
// registration by name.
#define ORV_IMPLEMENT_SERIAL(cls, base, schema)                                                    \
    const CRuntimeClass& cls::ThisClass() {                                                       \
        static const CRuntimeClass rc{#cls, (schema), []() -> CObject* { return new cls; },       \
                                      &base::ThisClass()};                                        \
        return rc;                                                                                \
    }                                                                                             \
    [[maybe_unused]] static const bool orv_registered_##cls = CRuntimeClass::Register(cls::ThisClass());

/*
 * Keeps one table from class name to class record, filled by Register and read by FromName under
 * one mutex, and answers kinship by walking the base links.
 */
#include "platform/core/Object.h"

#include <map>
#include <mutex>
#include <string>

namespace {
// Built on first use, so registrations run by static initialisers of other source files find it
// ready.
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, const CRuntimeClass*, std::less<>>& Registry() {
    static std::map<std::string, const CRuntimeClass*, std::less<>> classes;
    return classes;
}
}  // namespace

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* rc = this; rc != nullptr; rc = rc->m_pBaseClass)
        if (rc == base) return true;
    return false;
}

std::unique_ptr<CObject> CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? std::unique_ptr<CObject>(m_pfnCreateObject()) : nullptr;
}

bool CRuntimeClass::Register(const CRuntimeClass& rc) {
    std::lock_guard lock(RegistryMutex());
    // The first record under a name stays; a duplicate is ignored. Only the pointer is stored, so
    // the record must outlive its lookups.
    Registry().emplace(rc.m_lpszClassName, &rc);
    return true;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name) {
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

const CRuntimeClass& CObject::ThisClass() {
    static const CRuntimeClass rc{"CObject", 0xFFFF, nullptr, nullptr};
    return rc;
}

// Reads arbitrary bytes as a thumbnail cache record (plain and version 3) and as an item
// information file; what is accepted must write and read back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "browse/ExplorerElement.h"
#include "browse/ThumbnailCacheName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    for (bool v03 : {false, true}) {
        CExplorerElement e;
        if (!e.ReadCacheRecordBytes(bytes, v03) || e.m_bLoadError) continue;
        CArchive out(CArchive::store);
        e.m_nSerializeMode = 1;
        if (v03) e.SerializeCacheV03(out);
        else e.Serialize(out);
        CExplorerElement back;
        if (!back.ReadCacheRecordBytes(out.GetBuffer(), v03)) std::abort();
        if (back.m_nImageCount != e.m_nImageCount || bool(back.m_pIconGroup) != bool(e.m_pIconGroup)) std::abort();
    }
    CExplorerElement info;
    if (info.ReadInfoBytes(bytes)) {
        CArchive out(CArchive::store);
        info.Serialize(out);
        CExplorerElement back;
        if (!back.ReadInfoBytes(out.GetBuffer()) || back.m_strKeywords != info.m_strKeywords) std::abort();
    }
    const std::string name(reinterpret_cast<const char*>(data), size);
    if (auto parts = ParseThumbnailCacheName(name)) (void)parts->mangledName.size();
    return 0;
}

// Reads numbers, counts, strings, class tags and tagged objects from arbitrary bytes. Each step's
// kind is chosen by one byte of the input itself.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Archive.h"

// Runs one loading archive through a mix of reads until its bytes run out or a read throws. The
// serializable leaf and node classes below give the object reads something to build. A node's
// children are objects again, so the input decides how deep the nesting goes.
class CFuzzLeaf : public CObject {
    ORV_DECLARE_SERIAL(CFuzzLeaf)
public:
    std::string m_name;
    uint32_t m_value = 0;
    void Serialize(CArchive& ar) override {
        if (ar.IsLoading()) {
            m_name = ar.ReadString();
            ar >> m_value;
        }
    }
};
ORV_IMPLEMENT_SERIAL(CFuzzLeaf, CObject, 1)

class CFuzzNode : public CObject {
    ORV_DECLARE_SERIAL(CFuzzNode)
public:
    std::vector<std::shared_ptr<CObject>> m_children;
    void Serialize(CArchive& ar) override {
        if (!ar.IsLoading()) return;
        const uint64_t n = ar.ReadCount(2);
        // Children are asked for by the base class, so a node can hold leaves as well as other
        // nodes.
        for (uint64_t i = 0; i < n; ++i) m_children.push_back(ar.ReadObject(&CObject::ThisClass()));
    }
};
ORV_IMPLEMENT_SERIAL(CFuzzNode, CObject, VERSIONABLE_SCHEMA | 2)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CArchive ar(CArchive::load, std::vector<uint8_t>(data, data + size));
    try {
        while (ar.GetRemaining() > 0) {
            uint8_t op;
            ar >> op;
            // The low three bits pick the read. Case 7 takes its length from the high four: 0x57
            // reads 5 bytes, and the largest length, 15, fits the buffer.
            switch (op % 8) {
                case 0: { uint16_t v; ar >> v; break; }
                case 1: { double v; ar >> v; break; }
                case 2: ar.ReadCount(); break;
                case 3: ar.ReadString(); break;
                case 4: ar.ReadClass(); break;
                case 5: ar.ReadObject(&CObject::ThisClass()); break;
                case 6: ar.ReadObject<CFuzzLeaf>(); break;
                case 7: { uint8_t buf[16]; ar.ReadExact(buf, op >> 4); break; }
            }
        }
    } catch (const CArchiveException&) {
    }
    return 0;
}

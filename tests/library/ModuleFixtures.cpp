/*
 * Builds small PE files and resource trees byte by byte for tests, and lists the resources of a
 * finished module with outside tools. StoredTree measures a tree, fills it through RawTree and
 * returns its bytes, which PeWithTree places in a .rsrc section through BuildTestPe. RunPefile and
 * WrestoolList run a command and turn its text output into plain lines that tests can compare. The
 * tree must be built for the address at which its section is placed, since its data entries hold
 * image addresses.
 */
#include "library/ModuleFixtures.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "common/TestSupport.h"

namespace orvtest {

namespace {

// at() is called only for its check: it throws if the last byte lies outside, before anything is
// written.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b.at(at + 1);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b.at(at + 3);
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Rounds up to a multiple of `a`, which need not be a power of two: 0x201 with 0x200 gives 0x400,
// and 0 stays 0.
uint32_t Align(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

// Each fact is printed as one line with a tag in front, which RunPefile picks apart, so tags and
// parser must change together. COMPUTED works out the image size from the section ends for
// comparison with the header's own figure. Line breaks inside warnings become spaces to keep one
// warning to a line, and text names are put in quotes to set them apart from numbers.
const char* kPefileScript = R"(
import sys, pefile
try:
    pe = pefile.PE(sys.argv[1])
except Exception as e:
    print("ERROR", e)
    sys.exit(1)
print("CHECKSUM", int(pe.verify_checksum()))
print("SIZEOFIMAGE", pe.OPTIONAL_HEADER.SizeOfImage)
sa = pe.OPTIONAL_HEADER.SectionAlignment
end = max([s.VirtualAddress + (s.Misc_VirtualSize or s.SizeOfRawData) for s in pe.sections] + [0])
print("COMPUTED", (end + sa - 1) // sa * sa)
for w in pe.get_warnings():
    if not (w.startswith("Byte 0x") and "makes up" in w):
        print("WARNING", w.replace("\n", " "))
def d(e):
    return '"%s"' % str(e.name) if e.name is not None else str(e.id)
if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
    for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for n in t.directory.entries:
            for l in n.directory.entries:
                print("RES", d(t), d(n), l.id, pe.get_offset_from_rva(l.data.struct.OffsetToData), l.data.struct.Size)
)";

}  // namespace

// Zero fields in a section mean "choose for me". `sizeOfHeaders` must leave room for all headers
// and for 40 bytes per section, because the section table is written into that space.
std::vector<uint8_t> BuildTestPe(const TestPe& pe) {
    const uint32_t peOffset = 0x80, fileAlign = 0x200, sectionAlign = 0x1000;
    std::vector<uint8_t> b(pe.sizeOfHeaders, 0);
    Put16(b, 0, 0x5A4D);
    Put32(b, 0x3C, peOffset);
    Put32(b, peOffset, 0x00004550);
    const uint32_t fh = peOffset + 4, opt = fh + 20;
    // 224 is 96 bytes of fields plus 16 directories of 8 bytes, and 240 is 112 plus the same.
    // Extra bytes move the section table further back, as `table` is counted from this size.
    const uint16_t optSize = uint16_t((pe.pe32Plus ? 240 : 224) + pe.extraOptionalHeader);
    Put16(b, fh, pe.pe32Plus ? 0x8664 : 0x014C);
    Put16(b, fh + 2, uint16_t(pe.sections.size()));
    Put16(b, fh + 16, optSize);
    Put16(b, fh + 18, pe.pe32Plus ? 0x2022 : 0x2102);
    Put16(b, opt, pe.pe32Plus ? 0x20B : 0x10B);
    // PE32+ has no BaseOfData field, so its eight-byte image base starts at 24; in PE32 the base
    // is four bytes at 28.
    if (pe.pe32Plus) {
        Put32(b, opt + 28, 0x1);  // image base 0x1'80000000
        Put32(b, opt + 24, 0x80000000);
    } else {
        Put32(b, opt + 28, 0x10000000);
    }
    Put32(b, opt + 32, sectionAlign);
    Put32(b, opt + 36, fileAlign);
    Put16(b, opt + 40, 6);
    Put16(b, opt + 48, 6);
    Put32(b, opt + 60, pe.sizeOfHeaders);
    Put16(b, opt + 68, 2);
    Put32(b, opt + (pe.pe32Plus ? 108 : 92), 16);
    const uint32_t dirs = opt + (pe.pe32Plus ? 112 : 96);
    const uint32_t table = opt + optSize;

    uint32_t va = sectionAlign, filePos = Align(pe.sizeOfHeaders, fileAlign), imageEnd = sectionAlign;
    for (size_t i = 0; i < pe.sections.size(); ++i) {
        const TestSection& s = pe.sections[i];
        const uint32_t at = table + 40 * uint32_t(i);
        // A section without an address goes to the next free page. 16 bytes at 0x1000 take 0x200
        // in the file, and the next section lands at 0x2000.
        const uint32_t address = s.virtualAddress ? s.virtualAddress : va;
        const uint32_t vsize = s.virtualSize ? s.virtualSize : uint32_t(s.data.size());
        const uint32_t raw = Align(uint32_t(s.data.size()), fileAlign);
        std::memcpy(b.data() + at, s.name.data(), std::min<size_t>(8, s.name.size()));
        Put32(b, at + 8, vsize);
        Put32(b, at + 12, address);
        Put32(b, at + 16, raw);
        Put32(b, at + 20, raw ? filePos : 0);
        Put32(b, at + 36, s.characteristics);
        // Fills the gap between the headers and the first section when `sizeOfHeaders` is not a
        // multiple of 0x200.
        b.resize(filePos, 0);
        b.insert(b.end(), s.data.begin(), s.data.end());
        b.resize(filePos + raw, 0);
        filePos += raw;
        // Even an empty section counts as one byte, so the next one does not get the same address.
        va = Align(address + std::max<uint32_t>(vsize, 1), sectionAlign);
        // Given addresses may be out of order, so the end is the highest one seen and not the
        // last.
        imageEnd = std::max(imageEnd, va);
    }
    Put32(b, opt + 56, imageEnd);
    if (!pe.sections.empty()) Put32(b, opt + 16, pe.sections[0].virtualAddress ? pe.sections[0].virtualAddress : sectionAlign);
    for (const auto& [slot, value] : pe.directories) {
        Put32(b, dirs + 8 * slot, value.first);
        Put32(b, dirs + 8 * slot + 4, value.second);
    }
    // Slot 4 holds a file offset and not an image address. It has to be taken before the trailing
    // bytes are appended, while the size of the buffer is still the place where they will start.
    if (pe.certificateInTrailing) {
        Put32(b, dirs + 8 * 4, uint32_t(b.size()));
        Put32(b, dirs + 8 * 4 + 4, uint32_t(pe.trailing.size()));
    }
    b.insert(b.end(), pe.trailing.begin(), pe.trailing.end());
    return b;
}

// The counts are written as given and not compared with `entries`, so a table can state something
// other than it holds.
void RawTree::Directory(uint32_t at, uint16_t named, uint16_t numbered,
                        const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    Put16(m_bytes, at + 12, named);
    Put16(m_bytes, at + 14, numbered);
    for (size_t i = 0; i < entries.size(); ++i) {
        Put32(m_bytes, at + 16 + 8 * uint32_t(i), entries[i].first);
        Put32(m_bytes, at + 20 + 8 * uint32_t(i), entries[i].second);
    }
}

// Sets only the address and the size; the other eight bytes of the 16-byte entry are left as they
// were.
void RawTree::DataEntry(uint32_t at, uint32_t rva, uint32_t size) {
    Put32(m_bytes, at, rva);
    Put32(m_bytes, at + 4, size);
}

// The length counts UTF-16 units, not bytes, and no terminator follows: "HAND" takes 2 + 8 = 10
// bytes.
void RawTree::Text(uint32_t at, const std::u16string& text) {
    Put16(m_bytes, at, uint16_t(text.size()));
    for (size_t i = 0; i < text.size(); ++i) Put16(m_bytes, at + 2 + 2 * uint32_t(i), text[i]);
}

void RawTree::Bytes(uint32_t at, const std::vector<uint8_t>& bytes) {
    m_bytes.at(at + bytes.size() - 1);
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + at);
}

// Entries are stored in the order given and are not sorted, so a caller who wants a regular tree
// must put text names before numbers. The data byte of each leaf is its running number, which
// tells a test which leaf it has reached.
std::vector<uint8_t> StoredTree(const std::vector<TreeType>& types, uint32_t sectionRva) {
    // Sizes first: tables, then leaves, then texts, then one data byte per leaf.
    uint32_t tables = 16 + 8 * uint32_t(types.size()), leaves = 0, texts = 0;
    for (const TreeType& t : types) {
        tables += 16 + 8 * uint32_t(t.names.size());
        texts += t.type.IsText() ? 2 + 2 * uint32_t(t.type.Utf16().size()) : 0;
        for (const TreeName& n : t.names) {
            tables += 16 + 8 * uint32_t(n.languages.size());
            leaves += uint32_t(n.languages.size());
            texts += n.name.IsText() ? 2 + 2 * uint32_t(n.name.Utf16().size()) : 0;
        }
    }
    // One numbered type with one numbered name and one language needs three tables of 24 bytes, so
    // the leaf is at 72, the data at 88 and the tree is 89 bytes long.
    const uint32_t leafAt = tables, textAt = leafAt + 16 * leaves, dataAt = Align(textAt + texts, 8);
    RawTree tree(dataAt + leaves);
    uint32_t nextTable = 16 + 8 * uint32_t(types.size()), nextLeaf = 0, nextText = textAt;
    // Gives the first word of an entry: the number itself, or the offset of the text with the top
    // bit set. It also writes the text and moves `nextText` on, so it must be called just once for
    // each id.
    auto field = [&](const orv::ResourceId& id) {
        if (!id.IsText()) return uint32_t(id.Id());
        tree.Text(nextText, id.Utf16());
        const uint32_t at = nextText;
        nextText += 2 + 2 * uint32_t(id.Utf16().size());
        return 0x80000000u | at;
    };
    auto countTexts = [](const auto& items, auto idOf) {
        return uint16_t(std::count_if(items.begin(), items.end(), [&](const auto& i) { return idOf(i).IsText(); }));
    };
    std::vector<std::pair<uint32_t, uint32_t>> rootEntries;
    for (const TreeType& t : types) {
        const uint32_t typeTable = nextTable;
        // The place is reserved before the children take theirs, but the table is written only
        // after them, when their offsets are known.
        nextTable += 16 + 8 * uint32_t(t.names.size());
        rootEntries.push_back({field(t.type), 0x80000000u | typeTable});
        std::vector<std::pair<uint32_t, uint32_t>> nameEntries;
        for (const TreeName& n : t.names) {
            const uint32_t languageTable = nextTable;
            nextTable += 16 + 8 * uint32_t(n.languages.size());
            nameEntries.push_back({field(n.name), 0x80000000u | languageTable});
            std::vector<std::pair<uint32_t, uint32_t>> languageEntries;
            for (uint16_t language : n.languages) {
                const uint32_t leaf = leafAt + 16 * nextLeaf;
                // A data entry holds an image address, hence `sectionRva`; the other offsets count
                // from the start of the tree.
                tree.DataEntry(leaf, sectionRva + dataAt + nextLeaf, 1);
                tree.Bytes(dataAt + nextLeaf, {uint8_t(nextLeaf)});
                ++nextLeaf;
                // The top bit stays clear here, which marks a leaf and not a further table.
                languageEntries.push_back({language, leaf});
            }
            tree.Directory(languageTable, 0, uint16_t(n.languages.size()), languageEntries);
        }
        const uint16_t named = countTexts(t.names, [](const TreeName& n) { return n.name; });
        tree.Directory(typeTable, named, uint16_t(t.names.size() - named), nameEntries);
    }
    const uint16_t named = countTexts(types, [](const TreeType& t) { return t.type; });
    tree.Directory(0, named, uint16_t(types.size() - named), rootEntries);
    return tree.bytes();
}

// Slot 2 is the resource directory. The tree has to be built with kTreeRva as its section address,
// or its data entries point elsewhere.
std::vector<uint8_t> PeWithTree(const std::vector<uint8_t>& tree) {
    TestPe pe;
    pe.sections = {{".text", 0x1000, std::vector<uint8_t>(16, 0xC3)}, {".rsrc", kTreeRva, tree}};
    pe.directories[2] = {kTreeRva, uint32_t(tree.size())};
    return BuildTestPe(pe);
}

std::vector<uint8_t> NeLibraryHeader() {
    static const char* rows[] = {
        "4d5a50000200000004000f00ffff0000", "b8000000000000004000000000000000",
        "00000000000000000000000000000000", "00000000000000000000000090000000",
        "ba10000e1fb409cd21b8014ccd219090", "546869732070726f6772616d206d7573",
        "742062652072756e20756e646572204d", "6963726f736f66742057696e646f7773",
        "2e0d0a24000000000000000000000000", "4e45050ab2000a000000000009830300",
        "00040000000001000000000003000100", "1a00400058009800a800aa004c010000",
        "01000900000002000000000000000003", "0100990f501d990f0a001000501d1000",
        "0b001003710d1003"};
    std::vector<uint8_t> out;
    for (const char* row : rows) {
        std::string hex(row);
        hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
        for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Tries to import the module, since having Python alone is not enough. The first one that works is
// returned, or an empty string if none does.
std::string PythonWithPefile() {
    for (const char* py : {"/usr/bin/python3", "python3"}) {
        if (RunCommand(std::string(py) + " -c 'import pefile' >/dev/null 2>&1") == 0) return py;
    }
    return {};
}

PefileReport RunPefile(const std::filesystem::path& module) {
    PefileReport report;
    const std::string python = PythonWithPefile();
    if (python.empty()) return report;
    TempDir scratch;
    const auto script = scratch / "list_resources.py";
    WriteText(script, kPefileScript);
    std::string output;
    // Error output is joined to the normal output, so after a failure `warnings` tells why. The
    // paths stand in single quotes and must not contain one.
    if (RunCommand(python + " '" + script.string() + "' '" + module.string() + "' 2>&1", &output) != 0) {
        report.warnings = output;
        return report;
    }
    report.ok = true;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // rfind with position 0 tests for a prefix, and each substr skips the tag and its space.
        // Lines with other tags are ignored.
        if (line.rfind("RES ", 0) == 0) report.resources.push_back(line.substr(4));
        else if (line.rfind("CHECKSUM ", 0) == 0) report.checksumValid = line.substr(9) == "1";
        else if (line.rfind("SIZEOFIMAGE ", 0) == 0) report.sizeOfImage = uint32_t(std::stoul(line.substr(12)));
        else if (line.rfind("COMPUTED ", 0) == 0) report.computedImageSize = uint32_t(std::stoul(line.substr(9)));
        else if (line.rfind("WARNING ", 0) == 0) report.warnings += line.substr(8) + "\n";
    }
    return report;
}

std::vector<std::string> WrestoolList(const std::filesystem::path& module) {
    std::string output;
    // The exit status is not looked at: a failed run gives the lines it managed to print, or an
    // empty list.
    RunCommand("wrestool -l '" + module.string() + "' 2>/dev/null", &output);
    // Lines look like: --type=1 --name='NAME' --language=1033 [...]
    auto field = [](const std::string& line, const std::string& key) -> std::string {
        const size_t at = line.find(key);
        if (at == std::string::npos) return {};
        const size_t begin = at + key.size();
        // Quoted values come back in double quotes, so the text '1' stays different from the
        // number 1. A missing key or closing quote gives an empty string.
        if (line.compare(begin, 1, "'") == 0) {
            const size_t end = line.find('\'', begin + 1);
            return end == std::string::npos ? std::string() : "\"" + line.substr(begin + 1, end - begin - 1) + "\"";
        }
        size_t end = begin;
        while (end < line.size() && isdigit(uint8_t(line[end]))) ++end;
        return line.substr(begin, end - begin);
    };
    std::vector<std::string> out;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string type = field(line, "--type="), name = field(line, "--name="),
                          language = field(line, "--language=");
        // A line without a type or a name is not a resource. The sample line above becomes 1
        // "NAME" 1033, and a missing language is simply left off.
        if (type.empty() || name.empty()) continue;
        out.push_back(type + " " + name + (language.empty() ? "" : " " + language));
    }
    return out;
}

}  // namespace orvtest

/*
 * Reorders the pages of a PDF by working on its text alone, without decoding what the pages draw.
 * CPdfReader must first succeed in following the cross-reference tables, since looking up objects,
 * walking the page tree and the trailer all depend on what that pass stores. The walk flattens the
 * tree into leaves, each pairing a page's own entries with the attributes gathered from the nodes
 * above it. PdfWithPageSequence then appends a new tree, a new catalog and one page object per
 * place, followed by a table and trailer that chain back to the old ones. Values travel as raw
 * text throughout, and a failure at any stage yields an empty result.
 */
#include "browse/web/PdfPageSequence.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace {

// A dictionary's entries: the key ("/Name") and the value as the file writes it.
using Entries = std::vector<std::pair<std::string, std::string>>;

constexpr size_t npos = std::string_view::npos;
// Nesting deeper than this, or more pages than this, is no file of the engine's.
constexpr int kMostDepth = 64;
constexpr size_t kMostPages = 200000;
// The attributes a page takes from the page-tree nodes above it when it has none of its own.
constexpr const char* kInherited[] = {"/Resources", "/MediaBox", "/CropBox", "/Rotate"};

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
// strchr also matches the terminating zero of its list, so without the first test a zero byte,
// which counts as white space here, would pass for a delimiter too.
bool IsDelimiter(char c) { return c != '\0' && std::strchr("()<>[]{}/%", c) != nullptr; }

// The whole text has to be one non-negative number: "12" gives 12, while "", "12a", "1.5", "-3"
// and a value too large for long give nothing. Callers rely on this when they cast the result to
// size_t.
std::optional<long> ToNumber(std::string_view text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// With a repeated key the first entry wins. The pointer leads into `entries` and holds only until
// that list changes.
const std::string* Find(const Entries& entries, std::string_view key) {
    for (const auto& [k, v] : entries)
        if (k == key) return &v;
    return nullptr;
}

// Replaces the value in place, so the key keeps its position and is not doubled; an unknown key
// goes to the end.
void Put(Entries& entries, const std::string& key, const std::string& value) {
    for (auto& [k, v] : entries)
        if (k == key) {
            v = value;
            return;
        }
    entries.emplace_back(key, value);
}

// Generation 0 matches the "0 obj" headers and the 00000 column written for the new objects.
std::string Reference(long number) { return std::to_string(number) + " 0 R"; }

// Walks the bytes of one file; every position it returns lies within them (npos when not).
class CPdfReader {
public:
    // Only a view is kept: the bytes must outlive the reader.
    explicit CPdfReader(std::string_view data) : d(data) {}

    size_t SkipSpace(size_t p) const {
        while (p < d.size()) {
            if (IsSpace(d[p])) {
                ++p;
            } else if (d[p] == '%') {
                while (p < d.size() && d[p] != '\n' && d[p] != '\r') ++p;
            } else {
                break;
            }
        }
        return p;
    }
    // The end of the name, number or keyword at `p`.
    size_t TokenEnd(size_t p) const {
        // A slash is itself a delimiter, so the leading one is stepped over first; the next one
        // ends the name, which splits "/Type/Page" into two tokens.
        if (p < d.size() && d[p] == '/') ++p;
        while (p < d.size() && !IsSpace(d[p]) && !IsDelimiter(d[p])) ++p;
        return p;
    }
    // Moves `p` past the token. At a delimiter or the end of the data the token is empty, which
    // ToNumber refuses, so loops that read numbers stop there.
    std::string_view Token(size_t& p) const {
        p = SkipSpace(p);
        const size_t end = TokenEnd(p);
        const std::string_view token = d.substr(p, end - p);
        p = end;
        return token;
    }
    // The end of the value that starts at `p` (a reference "n g R" is one value); npos when it
    // does not end within the file.
    size_t ValueEnd(size_t p, int depth = 0) const {
        if (depth > kMostDepth || p >= d.size()) return npos;
        const char c = d[p];
        if (c == '(') return StringEnd(p);
        // Has to come before the test for a single '<', which would take a dictionary for a
        // hexadecimal string.
        if (c == '<' && d.substr(p, 2) == "<<") return ListEnd(p + 2, ">>", depth);
        if (c == '<') {
            const size_t end = d.find('>', p);
            return end == npos ? npos : end + 1;
        }
        if (c == '[') return ListEnd(p + 1, "]", depth);
        // A stray closing bracket is no value. Failing here keeps the callers' loops from standing
        // still on it.
        if (IsDelimiter(c) && c != '/') return npos;
        const size_t end = TokenEnd(p);
        if (end == p) return npos;
        // Looks ahead on a copy of the position. In "[12 0 R 5 6]" the 12 is followed by a number
        // and R, so the value ends after R; the 5 is followed by 6 but then by "]", so it ends
        // right after itself.
        if (ToNumber(d.substr(p, end - p))) {
            size_t q = end;
            const std::string_view generation = Token(q);
            if (!generation.empty() && ToNumber(generation) && Token(q) == "R") return q;
        }
        return end;
    }
    // The entries of the dictionary at `p`.
    std::optional<Entries> Dict(size_t p) const {
        p = SkipSpace(p);
        if (d.substr(p, 2) != "<<") return std::nullopt;
        p += 2;
        Entries entries;
        for (;;) {
            p = SkipSpace(p);
            // At the end of the data substr gives an empty view, so an unclosed dictionary falls
            // through to the next test and is refused.
            if (d.substr(p, 2) == ">>") return entries;
            if (p >= d.size() || d[p] != '/') return std::nullopt;
            const size_t keyEnd = TokenEnd(p);
            const size_t value = SkipSpace(keyEnd);
            const size_t valueEnd = ValueEnd(value);
            if (valueEnd == npos) return std::nullopt;
            entries.emplace_back(std::string(d.substr(p, keyEnd - p)), std::string(d.substr(value, valueEnd - value)));
            p = valueEnd;
        }
    }
    // The values of the array written as `text`.
    static std::optional<std::vector<std::string>> Array(std::string_view text) {
        // The reader here covers just this text and has no cross-references, which is enough for
        // finding where values end. "[3 0 R 4 0 R]" gives "3 0 R" and "4 0 R".
        const CPdfReader reader(text);
        size_t p = reader.SkipSpace(0);
        if (p >= text.size() || text[p] != '[') return std::nullopt;
        ++p;
        std::vector<std::string> items;
        for (;;) {
            p = reader.SkipSpace(p);
            if (p < text.size() && text[p] == ']') return items;
            const size_t end = reader.ValueEnd(p);
            if (end == npos) return std::nullopt;
            items.emplace_back(text.substr(p, end - p));
            p = end;
        }
    }
    // The object number of the reference written as `text` ("12 0 R").
    static std::optional<long> ReferenceNumber(std::string_view text) {
        const CPdfReader reader(text);
        size_t p = 0;
        const std::optional<long> number = ToNumber(reader.Token(p));
        // The tests run left to right, each Token call moving `p` on, so their order matters. The
        // generation must be a number but is not returned, and anything but space or a comment
        // after the R is refused.
        if (!number || !ToNumber(reader.Token(p)) || reader.Token(p) != "R" || reader.SkipSpace(p) != text.size())
            return std::nullopt;
        return number;
    }

    // Where the value of object `number` starts, from the cross-reference table.
    std::optional<size_t> ObjectValue(long number) const {
        const auto at = m_offsets.find(number);
        if (at == m_offsets.end()) return std::nullopt;
        size_t p = at->second;
        // The offset is believed only if "number generation obj" really stands there; a table
        // pointing elsewhere gives nothing rather than some other object's value.
        if (ToNumber(Token(p)) != number || !ToNumber(Token(p)) || Token(p) != "obj") return std::nullopt;
        return SkipSpace(p);
    }
    std::optional<Entries> ObjectDict(long number) const {
        const std::optional<size_t> value = ObjectValue(number);
        return value ? Dict(*value) : std::nullopt;
    }

    // Reads the cross-reference tables, the last one first: the newest offset of each object and
    // the last trailer. False for a file that keeps them otherwise.
    bool ReadCrossReferences() {
        // Each update appends its own startxref, so the last one leads to the newest table.
        const size_t start = d.rfind("startxref");
        if (start == npos) return false;
        size_t p = start + 9;
        const std::optional<long> first = ToNumber(Token(p));
        if (!first) return false;
        m_nLastTable = static_cast<size_t>(*first);
        std::set<size_t> seen;
        for (size_t table = m_nLastTable; seen.size() < static_cast<size_t>(kMostDepth);) {
            // A table met twice means the /Prev links run in a circle.
            if (table >= d.size() || !seen.insert(table).second) return false;
            p = SkipSpace(table);
            // A cross-reference stream begins with an object header instead of this word, so such
            // a file is refused here.
            if (d.substr(p, 4) != "xref") return false;
            p += 4;
            for (;;) {
                p = SkipSpace(p);
                if (d.substr(p, 7) == "trailer") break;
                // A section starts with its first object number and its row count: "0 6" covers
                // objects 0 to 5. Anything else, the end of the file included, fails the test
                // below and ends the loop.
                const std::optional<long> from = ToNumber(Token(p));
                const std::optional<long> count = ToNumber(Token(p));
                // Each row takes at least 18 bytes.
                if (!from || !count || static_cast<size_t>(*count) > d.size() / 18) return false;
                for (long k = 0; k < *count; ++k) {
                    const std::optional<long> offset = ToNumber(Token(p));
                    const std::optional<long> generation = ToNumber(Token(p));
                    const std::string_view kind = Token(p);
                    if (!offset || !generation || (kind != "n" && kind != "f")) return false;
                    // emplace leaves an existing entry alone. As the newest table is read first,
                    // older tables only fill in numbers not yet known.
                    if (kind == "n" && static_cast<size_t>(*offset) < d.size()) m_offsets.emplace(*from + k, *offset);
                }
            }
            const std::optional<Entries> trailer = Dict(p + 7);
            if (!trailer) return false;
            if (table == m_nLastTable) m_trailer = *trailer;
            const std::string* previous = Find(*trailer, "/Prev");
            if (!previous) return true;
            const std::optional<long> next = ToNumber(*previous);
            if (!next) return false;
            table = static_cast<size_t>(*next);
        }
        // Reached when the chain has more tables than the limit allows.
        return false;
    }

    // A page's own entries stay apart from those of its ancestors, so that the page's own can take
    // precedence when the two are merged.
    struct Leaf {
        Entries entries;
        Entries inherited;
    };
    // The pages under the page-tree node `number`, in order.
    bool CollectPages(long number, Entries inherited, int depth, std::set<long>& met, std::vector<Leaf>& pages) const {
        // `met` refuses a node reached twice, which stops cycles. On failure `pages` may already
        // hold some leaves, so the caller must drop it.
        if (depth > kMostDepth || pages.size() > kMostPages || !met.insert(number).second) return false;
        const std::optional<Entries> node = ObjectDict(number);
        if (!node) return false;
        const std::string* type = Find(*node, "/Type");
        const std::string* kids = Find(*node, "/Kids");
        if (type && *type == "/Page") {
            pages.push_back({*node, std::move(inherited)});
            return true;
        }
        if (!kids || (type && *type != "/Pages")) return false;
        // The nearest node wins, and as `inherited` is passed by value, siblings don't affect each
        // other: with /Rotate 90 on the root and /Rotate 0 on one child node, pages below that
        // child get 0 and the others 90.
        for (const char* key : kInherited)
            if (const std::string* value = Find(*node, key)) Put(inherited, key, *value);
        const std::optional<std::vector<std::string>> items = Array(*kids);
        if (!items) return false;
        for (const std::string& item : *items) {
            const std::optional<long> kid = ReferenceNumber(item);
            if (!kid || !CollectPages(*kid, inherited, depth + 1, met, pages)) return false;
        }
        return true;
    }

    const Entries& Trailer() const { return m_trailer; }
    size_t LastTable() const { return m_nLastTable; }

private:
    // Starts on the opening parenthesis and counts nesting: in "(a(b)c)" the count goes 1, 2, 1, 0
    // and the result is 7. A backslash skips the character after it, so an escaped parenthesis
    // isn't counted.
    size_t StringEnd(size_t p) const {
        int open = 0;
        for (; p < d.size(); ++p) {
            if (d[p] == '\\') {
                ++p;
            } else if (d[p] == '(') {
                ++open;
            } else if (d[p] == ')' && --open == 0) {
                return p + 1;
            }
        }
        return npos;
    }
    // Starts just past the opening bracket. Dictionary keys are skipped as values like the rest,
    // and a missing close ends in npos because ValueEnd fails at the end of the data.
    size_t ListEnd(size_t p, std::string_view close, int depth) const {
        for (;;) {
            p = SkipSpace(p);
            if (d.substr(p, close.size()) == close) return p + close.size();
            p = ValueEnd(p, depth + 1);
            if (p == npos) return npos;
        }
    }

    std::string_view d;
    // Object number to byte offset; ObjectValue checks what stands there before using it.
    std::map<long, size_t> m_offsets;
    Entries m_trailer;
    size_t m_nLastTable = 0;
};

std::string DictText(const Entries& entries) {
    std::string text = "<<";
    for (const auto& [key, value] : entries) text += key + " " + value + "\n";
    return text + ">>";
}

}  // namespace

// For 3 pages and 2 copies: 1 2 3 1 2 3 collated, 1 1 2 2 3 3 not collated, and 3 2 1 3 2 1
// collated with the last page first. No pages give an empty sequence.
std::vector<int> PrintedPageSequence(int count, int copies, bool collate, bool lastFirst) {
    std::vector<int> sequence;
    copies = std::max(copies, 1);
    const int runs = collate ? copies : 1, each = collate ? 1 : copies;
    for (int run = 0; run < runs; ++run)
        for (int k = 0; k < count; ++k)
            for (int copy = 0; copy < each; ++copy) sequence.push_back(lastFirst ? count - k : k + 1);
    return sequence;
}

std::string PdfWithPageSequence(std::string_view pdf, const std::vector<int>& sequence) {
    CPdfReader reader(pdf);
    if (sequence.empty() || sequence.size() > kMostPages || !reader.ReadCrossReferences()) return {};
    const Entries& trailer = reader.Trailer();
    const std::string* root = Find(trailer, "/Root");
    const std::string* size = Find(trailer, "/Size");
    const std::optional<long> catalogNumber = root ? CPdfReader::ReferenceNumber(*root) : std::nullopt;
    // /Size is one above the highest object number in use, so numbering from it collides with
    // nothing. With /Size 20 and three places, the tree is 20, the catalog 21 and the pages 22 to
    // 24.
    const std::optional<long> firstFree = size ? ToNumber(*size) : std::nullopt;
    if (!catalogNumber || !firstFree) return {};
    std::optional<Entries> catalog = reader.ObjectDict(*catalogNumber);
    const std::string* tree = catalog ? Find(*catalog, "/Pages") : nullptr;
    const std::optional<long> treeNumber = tree ? CPdfReader::ReferenceNumber(*tree) : std::nullopt;
    if (!treeNumber) return {};
    std::vector<CPdfReader::Leaf> pages;
    std::set<long> met;
    if (!reader.CollectPages(*treeNumber, {}, 0, met, pages)) return {};
    for (const int page : sequence)
        if (page < 1 || static_cast<size_t>(page) > pages.size()) return {};

    // The new objects: the page tree, the catalog that names it, a copy of a page for each place.
    const long treeId = *firstFree, catalogId = treeId + 1, firstPageId = treeId + 2;
    // The old bytes stay in front unchanged, which keeps every offset in the old tables valid.
    std::string out(pdf);
    if (out.empty() || out.back() != '\n') out += '\n';
    std::vector<size_t> offsets;
    // Notes the offset before appending. Calls must follow the order of the ids without gaps,
    // because the table below lists the offsets as one consecutive run starting at treeId.
    const auto write = [&](long id, const Entries& entries) {
        offsets.push_back(out.size());
        out += std::to_string(id) + " 0 obj\n" + DictText(entries) + "\nendobj\n";
    };
    std::string kids = "[";
    for (size_t k = 0; k < sequence.size(); ++k) kids += (k ? " " : "") + Reference(firstPageId + static_cast<long>(k));
    kids += "]";
    write(treeId, {{"/Type", "/Pages"}, {"/Count", std::to_string(sequence.size())}, {"/Kids", kids}});
    // Only /Pages changes; the catalog's other entries go into the new one as they were.
    Put(*catalog, "/Pages", Reference(treeId));
    write(catalogId, *catalog);
    for (size_t k = 0; k < sequence.size(); ++k) {
        // The index is in range because every number was checked against the page count above.
        const CPdfReader::Leaf& leaf = pages[static_cast<size_t>(sequence[k] - 1)];
        Entries copy;
        for (const auto& entry : leaf.entries)
            if (entry.first != "/Parent") copy.push_back(entry);
        // The new tree node carries none of these attributes, so they are written into the page
        // itself, but only where it has no value of its own.
        for (const auto& [key, value] : leaf.inherited)
            if (!Find(copy, key)) copy.emplace_back(key, value);
        copy.emplace_back("/Parent", Reference(treeId));
        write(firstPageId + static_cast<long>(k), copy);
    }

    // Taken before the word xref is appended, since startxref must point at that word.
    const size_t table = out.size();
    out += "xref\n" + std::to_string(treeId) + " " + std::to_string(offsets.size()) + "\n";
    for (const size_t offset : offsets) {
        char row[32];
        // Each row is exactly 20 bytes, as the format demands: offset 1234 becomes "0000001234
        // 00000 n " and a newline.
        std::snprintf(row, sizeof row, "%010zu 00000 n \n", offset);
        out += row;
    }
    // /Prev names the table that was newest before, through which a reader still finds all the old
    // objects. In the example above the new /Size is 20 + 5 = 25.
    Entries next = {{"/Size", std::to_string(treeId + static_cast<long>(offsets.size()))},
                    {"/Root", Reference(catalogId)},
                    {"/Prev", std::to_string(reader.LastTable())}};
    for (const char* kept : {"/Info", "/ID"})
        if (const std::string* value = Find(trailer, kept)) next.emplace_back(kept, *value);
    out += "trailer\n" + DictText(next) + "\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    return out;
}

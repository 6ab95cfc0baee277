/*
 * Reads template description files into plain values by searching for literal tag text, with no
 * XML parser behind it. LoadTemplateText supplies the text, the tag searches cut values out of it,
 * and TemplateNumber turns the numeric ones into clamped integers. ParseTemplateText takes the
 * TEMPLATE body apart but keeps each FORMAT value as raw text, in the form ParseTemplateFormat
 * reads. The lookup by number needs just REF, so it skips that full parse.
 */
#include "util/SlTemplateText.h"

#include "platform/core/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace {

std::string TemplateLower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool TemplateRequired(std::string_view text, std::string_view name, std::string& out) {
    return GetXmlTag(text, name, {}, out) && !out.empty();
}

}  // namespace

std::string LoadTemplateText(const std::filesystem::path& path) {
    // The marker text holds no tag, so the searches find no TEMPLATE in it, while a readable empty
    // file gives an empty text.
    if (!orv::IsRegularFilePath(path)) return std::string(1, '\xFF');
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string(1, '\xFF');
    std::string text, line;
    while (text.size() <= kTemplateTextMax && std::getline(in, line)) {
        // getline removes the line feed alone; dropping the carriage return too gives files with
        // LF and with CR LF ends the same text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line without an end still counts, but no single line may run past the limit.
        if (line.size() > kTemplateTextMax) line.resize(kTemplateTextMax + 1);
        text += line;
        text += "\r\n";
    }
    return text;
}

bool GetXmlTag(std::string_view text, std::string_view name, std::string_view def, std::string& out) {
    const std::string open = "<" + std::string(name) + ">", close = "</" + std::string(name) + ">";
    const size_t a = text.find(open), b = text.find(close);
    if (a == std::string_view::npos || b == std::string_view::npos || b < a + open.size()) {
        out.assign(def);
        return false;
    }
    out.assign(text.substr(a + open.size(), b - a - open.size()));
    return true;
}

bool GetXmlTagList(std::string_view text, std::string_view name, std::vector<std::string>* out) {
    if (!out) return false;
    const std::string open = "<" + std::string(name) + ">", close = "</" + std::string(name) + ">";
    size_t from = 0;
    for (;;) {
        const size_t a = text.find(open, from), b = text.find(close, from);
        if (a == std::string_view::npos || b == std::string_view::npos) break;
        // A closing tag that comes before the opening one yields no value. The search resumes
        // behind it, so a stray one does not end the list.
        if (b >= a + open.size()) out->emplace_back(text.substr(a + open.size(), b - a - open.size()));
        from = b + close.size();
    }
    return true;
}

int32_t TemplateNumber(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int64_t n = 0;
    // The cap at 2^32 keeps n * 10 far inside 64 bits however many digits follow, yet lies beyond
    // both 32-bit limits: 99999999999 is held at 4294967296 and comes out as 2147483647. Text
    // without digits gives 0.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) n = std::min<int64_t>(n * 10 + (t[i] - '0'), int64_t{1} << 32);
    n = negative ? -n : n;
    return int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

bool ParseTemplateFormat(std::string_view text, SlTemplateFormatValues& f) {
    std::string v;
    if (!TemplateRequired(text, "WIDTH", v)) return false;
    // Numbers out of range are pulled in, not refused: 5 becomes 8, 5000 becomes 1024, and a word
    // without digits counts as 0 and so becomes 8 as well.
    f.width = std::clamp(TemplateNumber(v), 8, 1024);
    if (!TemplateRequired(text, "HEIGHT", v)) return false;
    f.height = std::clamp(TemplateNumber(v), 8, 1024);
    if (!TemplateRequired(text, "BPP", v)) return false;
    const int32_t bpp = TemplateNumber(v);
    // Rounds up to the next depth in the list: 0 gives 1, 16 gives 24, and anything above 24 gives
    // 32.
    f.bitsPerPixel = bpp <= 1 ? 1 : bpp <= 4 ? 4 : bpp <= 8 ? 8 : bpp <= 24 ? 24 : 32;
    // COMPRESSION is optional: when it is missing, v is emptied and the choice below falls to 0,
    // as for an unknown name.
    GetXmlTag(text, "COMPRESSION", {}, v);
    v = TemplateLower(v);
    f.compression = v == "png" ? 1 : (v == "j2k" || v == "jpeg2000" || v == "jpeg2k") ? 2 : 0;
    if (!TemplateRequired(text, "X_POS", v)) return false;
    f.x = std::clamp(TemplateNumber(v), 0, 4096);
    if (!TemplateRequired(text, "Y_POS", v)) return false;
    f.y = std::clamp(TemplateNumber(v), 0, 4096);
    return true;
}

bool ParseTemplateText(std::string_view text, SlTemplateValues& t) {
    if (text.empty()) return false;
    std::string body, v;
    // A missing TEMPLATE leaves body empty, so the REF check that follows fails and this result
    // needs no test.
    GetXmlTag(text, "TEMPLATE", {}, body);
    if (!TemplateRequired(body, "REF", v)) return false;
    t.number = TemplateNumber(v);
    if (!TemplateRequired(body, "NAME", t.name)) return false;
    if (!TemplateRequired(body, "TYPE", v)) return false;
    v = TemplateLower(v);
    if (v == "icon") t.type = 1;
    else if (v == "project") t.type = 2;
    else return false;
    if (!TemplateRequired(body, "TARGET_OS", v)) return false;
    v = TemplateLower(v);
    if (v == "windows") t.target = 1;
    else if (v == "macintosh") t.target = 2;
    else if (v == "linux") t.target = 3;
    else return false;
    GetXmlTagList(body, "FORMAT", &t.formats);
    return !t.formats.empty();
}

namespace {

int32_t TemplateRefOfText(std::string_view text) {
    std::string v;
    if (text.empty() || !GetXmlTag(text, "TEMPLATE", {}, v)) return -1;
    if (!TemplateRequired(text, "REF", v)) return -1;
    return TemplateNumber(v);
}

}  // namespace

bool IsTemplateFile(const std::filesystem::path& path) {
    const std::string text = LoadTemplateText(path);
    std::string v;
    return GetXmlTag(text, "TEMPLATE", {}, v) && TemplateRequired(text, "REF", v);
}

int32_t GetTemplateRef(const std::filesystem::path& path) { return TemplateRefOfText(LoadTemplateText(path)); }

std::filesystem::path FindTemplateFileByRef(const std::filesystem::path& folder, int32_t number) {
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an end iterator instead of an exception, so
    // the result is the empty path.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        if (it->is_directory(ec) || TemplateLower(p.extension().string()) != ".xml") continue;
        if (GetTemplateRef(p) == number) return p;
    }
    return {};
}

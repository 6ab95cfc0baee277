/*
 * Turns string-table entries into QString for the interface: AppFormat converts its arguments to
 * std::string, then lets the loaded text decide which of two formatters fills them in, and
 * MakerSitePage builds an address on AppText.
 */
#include "settings/AppTexts.h"

#include <string>
#include <vector>

#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "util/Texts.h"

QString AppText(uint32_t id) { return orv::ToQString(orv::LoadString(id)); }

QString AppFormat(uint32_t id, std::initializer_list<QString> args) {
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const QString& a : args) texts.push_back(orv::ToStdString(a));
    const std::string format = orv::LoadString(id);
    // The table holds both kinds of texts: printf conversions and numbered markers ("%1 of %2").
    if (!orv::HasFormatConversion(format)) {
        // The views point into texts, which therefore has to stay alive and unchanged until the
        // text is filled in.
        std::vector<std::string_view> views(texts.begin(), texts.end());
        switch (views.size()) {
            case 0: return orv::ToQString(orv::FillNumberedText(format, {}));
            case 1: return orv::ToQString(orv::FillNumberedText(format, {views[0]}));
            case 2: return orv::ToQString(orv::FillNumberedText(format, {views[0], views[1]}));
            // A fourth and any later argument is dropped, here and in the printf branch below.
            default: return orv::ToQString(orv::FillNumberedText(format, {views[0], views[1], views[2]}));
        }
    }
    switch (texts.size()) {
        case 0: return orv::ToQString(orv::FormatText(format, {}));
        case 1: return orv::ToQString(orv::FormatText(format, {texts[0]}));
        case 2: return orv::ToQString(orv::FormatText(format, {texts[0], texts[1]}));
        default: return orv::ToQString(orv::FormatText(format, {texts[0], texts[1], texts[2]}));
    }
}

QString MakerSitePage(const char* path) {
    // All trailing slashes go, so "x//" and "/a" join as "x/a".
    QString site = AppText(1004);
    while (site.endsWith(QLatin1Char('/'))) site.chop(1);
    return site + QString::fromLatin1(path);
}

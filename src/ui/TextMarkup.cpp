/*
 * Reads the compact markup of template texts by scanning for separators anew on each call; nothing
 * is stored. A field that is missing reads the same as one that is empty, and the caption parser
 * relies on that to find its end.
 */
#include "ui/TextMarkup.h"

namespace orv::ui {

QString TextField(const QString& text, int index, QChar separator) {
    if (index < 0) return {};
    qsizetype start = 0;
    for (int field = 0; field < index; ++field) {
        const qsizetype sep = text.indexOf(separator, start);
        if (sep < 0) return {};
        start = sep + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

CaptionMarkup ParseCaptionMarkup(const QString& caption, int footerMode) {
    CaptionMarkup markup;
    markup.footerMode = footerMode;
    markup.title = TextField(caption, 0, u'/');
    for (int i = 1;; ++i) {
        const QString field = TextField(caption, i, u'/');
        // "Title//t:Name" stops at the empty field 1, so its heading is never read.
        if (field.isEmpty()) break;
        if (field.size() < 2 || field[1] != u':') continue;
        const QString rest = field.mid(2);
        switch (field[0].unicode()) {
        case u'l': markup.logoName = rest; break;
        case u't': markup.heading = rest; break;
        // Only the first character after "d:" counts: "d:12" gives 1, while "d:0" keeps the
        // caller's value.
        case u'd':
            if (rest.startsWith(u'1')) markup.footerMode = 1;
            else if (rest.startsWith(u'2')) markup.footerMode = 2;
            break;
        default: break;
        }
    }
    return markup;
}

UiFont FontForPrefix(QChar c) {
    switch (c.unicode()) {
    case u'@': return UiFont::DialogBold;
    case u'!': return UiFont::Caption12Bold;
    case u'$': return UiFont::SectionBold;
    case u'#': return UiFont::Caption14Bold;
    case u'}': return UiFont::Title;
    case u'*':
    case 0x00A3: return UiFont::Small;
    default: return UiFont::None;
    }
}

}  // namespace orv::ui

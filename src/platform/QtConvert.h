#pragma once
// The one place where core values meet their Qt forms: rectangles (exclusive right/bottom edges
// against QRect's inclusive ones), UTF-8 strings, file system paths (every byte kept), file URLs
// and window titles.

#include <QRect>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/Rect.h"

namespace orv {

inline QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// QRect's right() is left + width - 1; an empty QRect maps to an empty Rect of the same origin.
inline Rect ToRect(const QRect& r) {
    Rect out(r.x(), r.y(), r.x(), r.y());
    out.right = static_cast<int>(std::clamp<int64_t>(int64_t{r.x()} + r.width(), INT_MIN, INT_MAX));
    out.bottom = static_cast<int>(std::clamp<int64_t>(int64_t{r.y()} + r.height(), INT_MIN, INT_MAX));
    return out;
}

namespace detail {

// Length of the valid UTF-8 sequence at `i` (no overlong forms, no surrogates, at most U+10FFFF),
// 0 when the byte there does not start one; `code` receives its code point.
inline size_t Utf8SequenceAt(std::string_view s, size_t i, char32_t& code) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07, min = 0x10000;
    else return 0;
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace detail

// The program's texts are UTF-8, but a file name may hold any bytes. A byte that is not part of
// valid UTF-8 becomes the lone surrogate U+DC80..U+DCFF and ToStdString turns it back, so that a
// name read from a folder and handed back to the file system keeps its bytes.
inline QString ToQString(std::string_view utf8) {
    size_t i = 0;
    char32_t code = 0;
    while (i < utf8.size()) {
        const size_t n = detail::Utf8SequenceAt(utf8, i, code);
        if (n == 0) break;
        i += n;
    }
    if (i == utf8.size()) return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QString out = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(i));
    while (i < utf8.size()) {
        const size_t n = detail::Utf8SequenceAt(utf8, i, code);
        if (n == 0) {
            out += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(utf8[i])));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out += QChar(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out += QChar(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out += QChar(static_cast<char16_t>(code));
        }
        i += n;
    }
    return out;
}

inline std::string ToStdString(const QString& s) {
    const qsizetype size = s.size();
    const auto escapedByteAt = [&](qsizetype k) {
        const char16_t c = s.at(k).unicode();
        return c >= 0xDC80 && c <= 0xDCFF && (k == 0 || !QChar::isHighSurrogate(s.at(k - 1).unicode()));
    };
    qsizetype first = 0;
    while (first < size && !escapedByteAt(first)) ++first;
    if (first == size) return s.toUtf8().toStdString();
    std::string out = s.left(first).toUtf8().toStdString();
    for (qsizetype k = first; k < size; ++k) {
        if (escapedByteAt(k)) {
            out += static_cast<char>(s.at(k).unicode() - 0xDC00);
            continue;
        }
        // The run up to the next escaped byte converts as Qt does.
        qsizetype end = k;
        while (end < size && !escapedByteAt(end)) ++end;
        out += s.mid(k, end - k).toUtf8().toStdString();
        k = end - 1;
    }
    return out;
}

inline QString PathToQString(const std::filesystem::path& p) { return ToQString(p.native()); }
inline std::filesystem::path QStringToPath(const QString& s) { return std::filesystem::path(ToStdString(s)); }

// A local path as a file URL and back, byte for byte (names that are not UTF-8 included).
inline QUrl LocalFileUrl(const std::string& path) {
    return QUrl::fromEncoded(QByteArray("file://") + QByteArray::fromStdString(path).toPercentEncoding("/"), QUrl::StrictMode);
}
inline std::string LocalFilePath(const QUrl& url) {
    if (!url.isLocalFile() || (!url.host().isEmpty() && url.host() != QStringLiteral("localhost"))) return {};
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

// Qt takes "[*]" in a window title for the place of the modified mark and drops it. No title of
// the program marks that way, so every "[*]" in one is text: Qt shows "[*][*]" as one "[*]".
inline QString ToWindowTitle(QString text) { return text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")); }
// The title a window set with ToWindowTitle shows.
inline QString FromWindowTitle(QString title) { return title.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]")); }

}  // namespace orv

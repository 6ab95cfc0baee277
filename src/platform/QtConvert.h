#pragma once
// The one place where core values meet their Qt forms: rectangles (exclusive right/bottom edges
// against QRect's inclusive ones), UTF-8 strings, file system paths and window titles.

#include <QRect>
#include <QString>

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

inline QString ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string ToStdString(const QString& s) { return s.toUtf8().toStdString(); }

inline QString PathToQString(const std::filesystem::path& p) {
    const std::u8string u8 = p.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(u8.data()), static_cast<qsizetype>(u8.size()));
}
inline std::filesystem::path QStringToPath(const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()),
                                               static_cast<size_t>(utf8.size())));
}

// Qt takes "[*]" in a window title for the place of the modified mark and drops it. No title of
// the program marks that way, so every "[*]" in one is text: Qt shows "[*][*]" as one "[*]".
inline QString ToWindowTitle(QString text) { return text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")); }
// The title a window set with ToWindowTitle shows.
inline QString FromWindowTitle(QString title) { return title.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]")); }

}  // namespace orv

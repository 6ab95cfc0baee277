#pragma once
// String-table texts as QString, filled in with orv::FormatText (a translated text can never read
// beyond its arguments).

#include <QString>

#include <cstdint>
#include <initializer_list>

QString AppText(uint32_t id);
QString AppFormat(uint32_t id, std::initializer_list<QString> args);

// A page of the maker's web site: its address (string 1004, without a trailing '/') and a path
// that starts with '/'.
QString MakerSitePage(const char* path);

#pragma once
// The names of a numbered series of library cursors: the base name (leading white space dropped)
// followed by 1, 2, ... n, zero-padded to the series width when asked. An empty base names
// nothing: every name is empty. The explorer's SeriesName builds each name (never a format).

#include <string>
#include <vector>

std::vector<std::string> CursorSeriesNames(const std::string& base, bool addZeros, size_t count);

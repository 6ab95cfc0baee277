#pragma once
// String-table texts of the librarian.

#include <QString>

#include <cstdint>

#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"

inline QString LibStr(uint32_t id) { return orv::ToQString(orv::LoadString(id)); }

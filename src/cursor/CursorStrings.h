#pragma once
// String-table ids of the cursor model's own texts (res/strings/cursor.txt).

#include <cstdint>

constexpr uint32_t IDS_GROUP_NUMBER_FORMATS = 55145;    // "(#%d, %d formats)"
constexpr uint32_t IDS_GROUP_NUMBER_ONE_FORMAT = 55146;  // "(#%d, 1 format)"
constexpr uint32_t IDS_GROUP_FORMATS = 55551;            // "(%d formats)"
constexpr uint32_t IDS_GROUP_ONE_FORMAT = 55631;         // "(1 format)"
constexpr uint32_t IDS_CURSOR_UNTITLED = 55916;          // "Untitled"

#pragma once
// String-table ids of the library code's own texts (res/strings/library.txt).

#include <cstdint>

constexpr uint32_t IDS_LIBRARY_LOADING = 55073;      // "Loading ..."
constexpr uint32_t IDS_LIBRARY_SAVING = 55195;       // "Saving ..."
constexpr uint32_t IDS_LIBRARY_SAVE_FAILED = 55776;  // "Unable to save changes in library "%s"."

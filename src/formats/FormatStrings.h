#pragma once
// String ids of the format readers and writers (texts in res/strings/formats.txt).

#include <cstdint>

namespace orv {
constexpr uint32_t IDS_WRITING_JPEG = 55189;
constexpr uint32_t IDS_WRITING_PNG = 55190;
constexpr uint32_t IDS_JPEG_CREATE_FAILED = 55223;
constexpr uint32_t IDS_READING = 55518;
constexpr uint32_t IDS_READING_JPEG = 55521;
}  // namespace orv

#pragma once
// String-table ids of the cursor document's texts (res/strings/cursor_doc.txt).

#include <cstdint>

constexpr uint32_t IDS_CREATING_IMAGES = 55147;          // "Creating Images..."
constexpr uint32_t IDS_CREATE_FOLDER_QUESTION = 55135;   // "The folder "%s" does not exist..."
constexpr uint32_t IDS_CURSOR_LOAD_ERROR = 55228;        // "Error while reading the specified cursor file..."
constexpr uint32_t IDS_STATIC_CURSOR_FILTER = 55435;     // "Static Cursor Files (*.cur)|*.cur|"
constexpr uint32_t IDS_ANIMATED_CURSOR_FILTER = 55436;   // "Animated Cursor Files (*.ani)|*.ani|"
constexpr uint32_t IDS_SAVE_CURSOR = 55773;              // "Save Cursor..."
constexpr uint32_t IDS_SAVE_CURSOR_AS = 55774;           // "Save Cursor As..."
constexpr uint32_t IDS_UNABLE_TO_SAVE_DOCUMENT = 55911;  // "Unable to save the document "%s"."
constexpr uint32_t IDS_UNABLE_TO_CREATE_FOLDER = 55912;  // "Unable to create the folder "%s"."
constexpr uint32_t IDS_SIZE_LABEL = 55981;               // "Size:"
constexpr uint32_t IDS_DATE_MODIFIED_LABEL = 55982;      // "Date Modified:"
constexpr uint32_t IDS_INVERSE_WITHOUT_WHITE = 62745;    // "The color table of the format "%s" has no room for white..."
constexpr uint32_t IDS_STATIC_FROM_ANIMATION = 63451;   // "A static cursor holds one image of each size..."
constexpr uint32_t IDS_FRAME_NUMBER = 55329;             // "Frame %d"

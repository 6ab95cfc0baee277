#pragma once
// The application's values that the editable formats read while they convert, paste and compose
// images, and the two questions they ask the interface (the colour bar's background colour and
// whether Ctrl or Alt is held). The values are those of the program's stored settings, which
// register themselves here (SetCursorModelSettings), so what is loaded at start or changed in
// Preferences is what the conversions read; core code and tools without them see the defaults.

#include <cstdint>
#include <functional>

#include "image/ColorCodes.h"

struct CCursorModelSettings {
    // section "specs"
    int TransparentCopy = 1;                  // Preserve Transparency when a floating selection is dropped
    int DitheringWhileCopyNewformatIcon = 1;  // dithering of pasted images (256, 16 and mono formats)
    int ApplyDitheringToCreateCursorFromImage = 1;
    int ApplyFilterToCreateCursorFromImage = 0;
    int ApplyFilterToCreateCursorFromImageValue = 10;  // 0..20, 10 = no filter
    int UseTransparentColorToCreateCursorFromImage = 0;
    COLORREF UseTransparentColorToCreateCursorFromImageValue = 16449791;
};

// The values in force.
CCursorModelSettings& CursorModelSettings();
// Makes `settings` (kept alive by the caller) the values in force; null: the defaults again.
void SetCursorModelSettings(CCursorModelSettings* settings);

// Set only while formats are built from a source image for a new cursor: the image-to-format
// conversion applies the resize filter only then.
extern bool ResizeFilterActive;

// Sets ResizeFilterActive for the lifetime of the object and clears it afterwards.
class CResizeFilterScope {
public:
    CResizeFilterScope() { ResizeFilterActive = true; }
    ~CResizeFilterScope() { ResizeFilterActive = false; }
    CResizeFilterScope(const CResizeFilterScope&) = delete;
    CResizeFilterScope& operator=(const CResizeFilterScope&) = delete;
};

namespace orv {

struct CursorEditHooks {
    // The colour bar's background colour code (GetBackgroundColor with 0); transparent without
    // a colour bar.
    std::function<ColorCode()> backgroundColor;
    // True while the Ctrl or the Alt key is held down.
    std::function<bool()> ctrlOrAltDown;
};

void SetCursorEditHooks(CursorEditHooks hooks);
ColorCode CursorBackgroundColor();
bool CursorCtrlOrAltDown();

}  // namespace orv

#pragma once
// What the cursor view's image commands share: the values they remember for the run, the
// adjustment arithmetic applied by the live preview and the final command alike, and the
// geometry of putting back results of another size.

#include "image/DeviceBitmap.h"
#include "platform/core/Rect.h"

// For the whole run, shared by every cursor view.
extern int g_nLastFilter;        // 1..12, or -1 before the first filter
extern int g_nRotateDirection;   // 0 left, 1 right
extern int g_nRotateChoice;      // 0 90°, 1 180°, 2 270°, 3 free
extern int g_nRotateFreeAngle;   // 1..359

// Applies the adjustment of a live-preview kind (1 hue/saturation/brightness/colorize,
// 2 brightness/contrast, 3 opacity on the grey alpha) with its record values.
void ApplyAdjustmentValues(int kind, const int* values, DeviceBitmap& image, DeviceBitmap& mask);

// The counter-clockwise angle of the rotate dialog's choice: 90, 180, 270 or the free angle,
// turned into 360 - angle for the direction Right.
int RotationAngleOf(int direction, int choice, int freeAngle);

// The part of a result of another size that takes the place of the old size: centred, with
// left = (new - old) / 2 and top likewise.
Rect CentredPart(int newWidth, int newHeight, int oldWidth, int oldHeight);

// A floating selection (inclusive edges) that now holds a picture of the new size, kept on
// the old centre.
Rect RecentredSelection(const Rect& selection, int newWidth, int newHeight);

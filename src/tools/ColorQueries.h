#pragma once
// The editor's two current colours, asked of the one colour-bar model (ColorBarModel). Each
// answers 0 (and each setter does nothing) while no model is installed.

#include "image/ColorCodes.h"

class ColorBarModel;

// The model the queries reach (the main frame installs its own, null removes it).
void SetColorBarModel(ColorBarModel* model);
ColorBarModel* GetColorBarModel();

ColorCode GetForegroundColor();
int GetForegroundOpacity();
ColorCode GetForegroundRgb();
// depth 0: the background code; 8 and 1: from the saved palette / monochrome index; any other
// depth: the saved true-colour background.
ColorCode GetBackgroundColor(int depth);
int GetBackgroundOpacity();
ColorCode GetBackgroundRgb();
// Opacity -1 keeps the current one.
void SetForegroundColor(ColorCode color, int opacity);
void SetBackgroundColor(ColorCode color, int opacity);

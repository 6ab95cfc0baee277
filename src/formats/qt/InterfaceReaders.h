#pragma once
// What only the program itself installs for the image loader and the capture: icon files and
// animated cursors read through the cursor model, and the screen through Qt.

#include "image/DeviceBitmap.h"

// The screen as Qt shows it: the primary screen's pixels through QScreen::grabWindow. A screen
// the platform does not give (no screen, an empty grab) gives a null bitmap.
class CQtScreenSource : public ScreenSource {
public:
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    DeviceBitmap Grab(const Rect& rect) override;
};

// Makes ReadIconFileBestDib the reader of the ICO kind for CDIB::LoadFromFile and the thumbnails,
// the animated-cursor steps (each rendered with alpha) the frame reader of the ANI kind for the
// filmstrips, and a CQtScreenSource the screen of the capture. Called once at start, after
// RegisterImageFormatReaders.
void RegisterInterfaceImageReaders();

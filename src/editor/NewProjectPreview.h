#pragma once
// Painting of the previews of the from-image dialogs: a format centred in a box, and the
// animated preview's background and frame.

#include <QRect>

class CCursorObject;
class QPainter;

namespace newproject {

// The format centred in `box` over `background` (0xRRGGBB): 32-bit formats blended through
// their alpha, others through their mask.
void DrawFormatCentred(QPainter& p, const QRect& box, const CCursorObject& format, unsigned background);
// The animated preview: RGB 245, 245, 245, a 1-pixel frame of RGB 150, 180, 210 and the frame
// (null: only the background).
void DrawAnimatedPreview(QPainter& p, const QRect& rect, const CCursorObject* frame);

}  // namespace newproject

#pragma once
// A new animated cursor from several images or from the frames of an animation.

#include "editor/AnimatedFromSource.h"

// Dialogs 1517 (several images) and 1518 (an animation): a strip of m_nFrames frames; the caller
// sets m_nColumns to the same count and m_nRows to 1.
class CDialAnimatedCursorFromImages : public CDialAnimatedFromSource {
    Q_OBJECT
public:
    CDialAnimatedCursorFromImages(const PackedDib& source, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    CDialAnimatedCursorFromImages(const orv::ui::DialogTemplate& tpl, const PackedDib& source, QWidget* parent);
    int FrameCount() const override { return m_nFrames; }
};
class CDialAnimatedCursorFromAnimation : public CDialAnimatedCursorFromImages {
    Q_OBJECT
public:
    CDialAnimatedCursorFromAnimation(const PackedDib& source, QWidget* parent = nullptr);
};

#pragma once
// A new animated cursor from one image.

#include "editor/AnimatedFromSource.h"

// Dialog 1490: every frame receives the whole image.
class CDialAnimatedCursorFromImage : public CDialAnimatedFromSource {
    Q_OBJECT
public:
    CDialAnimatedCursorFromImage(const PackedDib& source, QWidget* parent = nullptr);
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    int FrameCount() const override { return 1; }
    bool IsGrid() const override { return false; }
};

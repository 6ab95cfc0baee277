#pragma once
// A new animated cursor from a filmstrip.

#include "editor/AnimatedFromSource.h"

// Dialog 1516: frame i receives cell i of a grid of columns x rows.
class CDialAnimatedCursorFromFilmstrip : public CDialAnimatedFromSource {
    Q_OBJECT
public:
    CDialAnimatedCursorFromFilmstrip(const PackedDib& source, QWidget* parent = nullptr);
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
    int FrameCount() const override { return m_nColumns * m_nRows; }
};

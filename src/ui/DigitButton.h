#pragma once
// A caption and a value shown as a digital counter (five digits) or clock (h:mm:ss), drawn from
// the skin cells of the interface graphics.

#include "ui/VtWnd.h"

#include <QString>
#include <vector>

class QPainter;

// One glyph of the display: its x offset from the first glyph and its code (0 to 9 a digit,
// 10 an unlit digit, 11 a blank separator, 12 a colon).
struct DigitGlyph {
    int x;
    int code;
};

class CDigitButton : public CVtWnd {
    Q_OBJECT
public:
    explicit CDigitButton(QObject* parent = nullptr);
    void SetActive(bool active);
    void SetValue(int value);
    void SetTimeMode(bool timeMode);

    // The glyphs the display shows for a value (-1: none).
    static std::vector<DigitGlyph> Glyphs(int value, bool timeMode, bool active);

    int m_nValue = -1;
    bool m_bTimeMode = false;
    QString m_strCaption;
    bool m_bActive = false;

protected:
    bool WindowProc(QEvent* event) override;

private:
    void Draw(QPainter& p);
};

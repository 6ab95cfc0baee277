#pragma once
// The Color Picker's four child windows: the colour field, which holds the colour model and
// signals every change; the slider of the third component; the new colour over the starting one;
// and the recently chosen colours. The field and the slider paint rows computed in fixed point.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "tools/ColorConversions.h"

// The colour field ("ColorClickWnd").
class CColorClickWnd : public QWidget {
    Q_OBJECT
public:
    explicit CColorClickWnd(QWidget* parent = nullptr);
    const orv::color::ColorFieldModel& Model() const { return m_model; }
    uint32_t GetColor() const { return m_model.color; }
    // Takes the colour's components; when they change, recomputes, notifies and repaints.
    void SetColor(uint32_t color);
    void SetMode(int mode);
    // The slider's value became the field's third component.
    void OnSliderValue(int value);
    QRect ColorArea() const { return rect().adjusted(3, 3, -3, -3); }

signals:
    void colorChanged();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TrackPoint(QPoint p);
    void MoveTo(int x, int y);
    orv::color::ColorFieldModel m_model;
    bool m_bDragging = false;
    QImage m_buffer;
};

// The slider of the third component ("ColorScrollWnd"), maximum at the top.
class CColorScrollWnd : public QWidget {
    Q_OBJECT
public:
    explicit CColorScrollWnd(QWidget* parent = nullptr);
    int GetValue() const { return m_model.z; }
    void SetMode(int mode);
    // The field's components: its x and y fix the strip, its z is the value.
    void OnFieldChange(const orv::color::ColorFieldModel& field);
    // The strip between the markers (client coordinates, right and bottom exclusive).
    QRect Strip() const;

signals:
    void valueChanged(int value);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TrackPoint(int py);
    void SetValue(int value);
    orv::color::ColorFieldModel m_model;
    bool m_bDragging = false;
    QImage m_buffer;
};

// The new colour over the starting one ("ColorPreviewWnd").
class CColorPreviewWnd : public QWidget {
    Q_OBJECT
public:
    explicit CColorPreviewWnd(QWidget* parent = nullptr);
    void SetColors(uint32_t current, uint32_t start);
    void SetCurrent(uint32_t current);

signals:
    void startColorClicked(uint32_t start);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    uint32_t m_crCurrent = 0;
    uint32_t m_crStart = 0;
};

// The recently chosen colours ("ColorRecentWnd"): 24 cells a row, two rows.
class CColorRecentWnd : public QWidget {
    Q_OBJECT
public:
    explicit CColorRecentWnd(QWidget* parent = nullptr);
    void SetColors(const std::vector<uint32_t>& colors);
    int CellSize() const { return (width() - 4) / 24; }
    QRect CellRect(int index) const;
    // The colour index under the point, -1 for none.
    int HitTest(QPoint p) const;

signals:
    void colorClicked(uint32_t color);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::vector<uint32_t> m_colors;
};

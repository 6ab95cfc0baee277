#pragma once
// The Color Picker's four child windows: the colour field, which holds the colour model and
// signals every change; the slider of the third component; the new colour over the starting one;
// and the recently chosen colours. The field and the slider paint rows computed in fixed point.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "tools/ColorConversions.h"

// What the colour field and the slider share: the colour model they show, the buffer their rows
// are painted into, a drag that follows the pointer, keys that step and a double-click that
// accepts the dialog.
class CColorTrackWnd : public QWidget {
    Q_OBJECT
public:
    explicit CColorTrackWnd(QWidget* parent);

signals:
    void doubleClicked();

protected:
    // Whether a press of this button at this point starts a drag.
    virtual bool StartsDrag(Qt::MouseButton button, QPoint p) const = 0;
    virtual void TrackPoint(QPoint p) = 0;
    // The drag ended: the window reports where it stopped.
    virtual void DragEnded() = 0;
    // A key pressed outside a drag.
    virtual void StepKey(QKeyEvent* event) = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    orv::color::ColorFieldModel m_model;
    bool m_bDragging = false;
    QImage m_buffer;
};

// The colour field ("ColorClickWnd").
class CColorClickWnd : public CColorTrackWnd {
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

protected:
    void paintEvent(QPaintEvent* event) override;
    bool StartsDrag(Qt::MouseButton button, QPoint p) const override;
    void TrackPoint(QPoint p) override;
    void DragEnded() override;
    void StepKey(QKeyEvent* event) override;

private:
    void MoveTo(int x, int y);
};

// The slider of the third component ("ColorScrollWnd"), maximum at the top.
class CColorScrollWnd : public CColorTrackWnd {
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

protected:
    void paintEvent(QPaintEvent* event) override;
    bool StartsDrag(Qt::MouseButton button, QPoint p) const override;
    void TrackPoint(QPoint p) override;
    void DragEnded() override;
    void StepKey(QKeyEvent* event) override;

private:
    void SetValue(int value);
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

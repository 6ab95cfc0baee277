#pragma once
// A small stand-in for the colour bar until its window is built: the two current colours of the
// model and a grid of the first swatches (or palette entries); a left click takes a cell as the
// foreground colour, a right click as the background colour.

#include <QWidget>

class ColorBarModel;

class CColorStateBox : public QWidget {
    Q_OBJECT
public:
    explicit CColorStateBox(ColorBarModel* model, QWidget* parent = nullptr);
    ~CColorStateBox() override;
    QSize sizeHint() const override;
    // The grid index under a point of the widget, or -1.
    int CellAt(const QPoint& p) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ColorBarModel* m_pModel;
};

#pragma once
// An HSV colour picker: a hue ring (hue growing clockwise from the right) around a square of
// saturation (rightwards) and value (upwards). A drag that starts on the square changes
// saturation and value, any other drag the hue; each change is reported at once with the
// alpha of the starting colour. It follows "changeColor" notifications posted elsewhere.

#include <QtCore/QPointF>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>

namespace WheelMath {
struct Hsv {
    double hue = 0;        // degrees, [0, 360)
    double saturation = 0; // [0, 1]
    double value = 0;      // [0, 1]
};
// Degrees of a vector from the centre, 0 to the right, growing clockwise on screen.
double vectorToHue(QPointF v);
// The point at `radians` on a circle of `radius` around `centre`.
QPointF hueToVector(double radians, double radius, QPointF centre);
// Hexcone conversion, each 8-bit channel rounded from its fraction; alpha from `alpha` (0..1).
QColor toColor(const Hsv &hsv, double alpha = 1);
// Grey gives hue 0, black saturation 0.
Hsv fromColor(const QColor &c);
double wheelRadius(QSizeF box);
double squareRadius(double wheelRadius);
// Saturation and value for a vector from the centre inside a square of half-side q.
Hsv squarePick(QPointF v, double q, double hue);
bool insideSquare(QPointF v, double q);
} // namespace WheelMath

class ColorWheelPicker : public QWidget
{
    Q_OBJECT
public:
    ColorWheelPicker(const QColor &color, std::function<void(const QColor &)> onChanged,
                     QWidget *parent = nullptr);
    ~ColorWheelPicker() override;

    WheelMath::Hsv hsv() const { return m_hsv; }
    // Takes hue, saturation and value from the colour.
    void updateColor(const QColor &c);
    // The parent's colour: only its alpha is read again.
    void setColor(const QColor &c) { m_color = c; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void pick(QPointF local, bool start);
    const QPixmap &ring();

    QColor m_color;
    std::function<void(const QColor &)> m_onChanged;
    WheelMath::Hsv m_hsv;
    bool m_isSquare = false;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPos;
    int m_observer = -1;
    QPixmap m_ring;
};

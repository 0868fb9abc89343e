#pragma once
// The ink area of the application's buttons: turns pointer input on a box into the owner's
// callbacks (tap, double tap, secondary tap and its release position, hover, pressed
// highlight) and paints the hover highlight, the pressed highlight and a clipped splash. It
// never takes keyboard focus. When a double tap is wanted, a single tap waits for the
// double-click interval first, so a double tap never also counts as a tap.

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

#include <functional>

class QTimer;
class QVariantAnimation;

namespace InkMath {
// The splash radius for a tap at `tap` in a box of `box` size: the caller's radius when given
// (> 0), 35 when the ink is not contained, else the distance to the farthest corner, rounded up.
double splashTargetRadius(QSizeF box, QPointF tap, bool contained, double givenRadius = 0);
} // namespace InkMath

class MyInkWell : public QAbstractButton
{
    Q_OBJECT
public:
    explicit MyInkWell(QWidget *child = nullptr, QWidget *parent = nullptr);
    ~MyInkWell() override;

    std::function<void()> onTap;
    std::function<void()> onDoubleTap;
    std::function<void()> onSecondaryTap;
    // Window position and local position of the secondary release.
    std::function<void(QPointF global, QPointF local)> onSecondaryTapUp;
    std::function<void(bool)> onHighlightChanged;
    std::function<void(bool)> onHover;

    QColor hoverColor = Qt::transparent;
    QColor highlightColor = Qt::transparent;
    QColor splashColor = Qt::transparent;
    // Corner radius of the shape that clips the ink (not scaled, as the toolkit's own shape).
    double shapeRadius = 0;
    // No splash at all: only the highlights show.
    bool noSplash = false;

    // Enabled only with a tap or a double-tap callback.
    bool isInkEnabled() const { return bool(onTap) || bool(onDoubleTap); }
    bool isHovering() const { return m_hovering; }
    bool isPressedHighlight() const { return m_pressed; }
    bool hasSplash() const { return m_splashAlpha > 0; }
    // Keyboard or accessibility activation: a splash at the centre, then the tap.
    void simulateTap();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    // Painting of the surface below the ink (the material button's fill).
    virtual void paintSurface(QPainter &) {}
    virtual void pressedChanged(bool) {}
    virtual void hoveredChanged(bool) {}

private:
    void startSplash(QPointF local);
    void confirmSplash();
    void cancelSplash();
    void setPressed(bool on);
    void setHovered(bool on);
    void deliverTap();

    QWidget *m_child;
    bool m_hovering = false;
    bool m_pressed = false;
    bool m_secondaryDown = false;
    bool m_primaryDown = false;
    bool m_secondTap = false;
    bool m_swallowRelease = false;
    QPointF m_splashCentre;
    double m_splashRadius = 0;
    double m_splashAlpha = 0;
    double m_hoverLevel = 0;
    double m_pressLevel = 0;
    QVariantAnimation *m_hoverFade;
    QVariantAnimation *m_pressFade;
    QVariantAnimation *m_splashFade;
    QTimer *m_tapTimer;
};

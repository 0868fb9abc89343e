#pragma once
// The application's general push button: an ink area on a flat surface with the button's
// shape and fill, a minimum size in design units times the global scale, and an elevation that
// rises on hover and press. It owns its content widget.

#include "app/controls/ink_response.h"

#include <QtCore/QMarginsF>

#include <optional>

class MyMaterialButton : public MyInkWell
{
    Q_OBJECT
public:
    struct Args {
        std::function<void()> onDoubleTap;
        std::function<void()> onSecondaryTap;
        std::function<void(QPointF global, QPointF local)> onSecondaryTapUp;
        std::function<void(bool)> onHover;
        std::optional<QColor> color;
        std::optional<QColor> hoverColor, highlightColor, splashColor;
        std::optional<double> hoverElevation, highlightElevation, focusElevation;
        // Not scaled, as the toolkit's own padding; the theme's 16 at the sides without one.
        std::optional<QMarginsF> padding;
        // Corner radius of the shape (not scaled).
        double radius = 4;
        // Design units, multiplied by the global scale; the theme's 88 x 36 without them.
        std::optional<double> minWidth, height;
    };
    MyMaterialButton(QWidget *child, std::function<void()> onPressed, const Args &args,
                     QWidget *parent = nullptr);
    MyMaterialButton(QWidget *child, std::function<void()> onPressed, QWidget *parent = nullptr);

    // Rest 0, else pressed, hovered (in that precedence); 0 while disabled.
    double effectiveElevation() const;
    double minWidthScaled() const { return m_minW; }
    double minHeightScaled() const { return m_minH; }
    bool isButtonEnabled() const { return bool(onTap); }

protected:
    void paintSurface(QPainter &p) override;
    void pressedChanged(bool) override { update(); }
    void hoveredChanged(bool) override { update(); }

private:
    Args m_args;
    double m_minW = 0, m_minH = 0;
};

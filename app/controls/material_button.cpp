/*
 * Sets up the push button on MyInkWell. The constructor moves the callbacks into the ink well's
 * handlers, picks the ink colours and radius, fixes a minimum size and pads the content layout.
 * paintSurface draws the shadow and fill under the ink, sized by effectiveElevation, and each
 * press or hover change requests a repaint.
 */
#include "app/controls/material_button.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/paint_util.h"
#include "app/controls/base/scaled.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLayout>

#include <cmath>

// Default Args have no fill colour, so paintSurface draws no shadow or fill.
MyMaterialButton::MyMaterialButton(QWidget *child, std::function<void()> onPressed,
                                   QWidget *parent)
    : MyMaterialButton(child, std::move(onPressed), Args{}, parent)
{
}

MyMaterialButton::MyMaterialButton(QWidget *child, std::function<void()> onPressed,
                                   const Args &args, QWidget *parent)
    : MyInkWell(child, parent), m_args(args)
{
    onTap = std::move(onPressed);
    onDoubleTap = args.onDoubleTap;
    onSecondaryTap = args.onSecondaryTap;
    onSecondaryTapUp = args.onSecondaryTapUp;
    onHover = args.onHover;
    // The theme's ink: a faint dark wash for hover and press, no visible splash colour of its
    // own beyond the pressed wash.
    hoverColor = args.hoverColor.value_or(QColor(0, 0, 0, 0x0A));
    highlightColor = args.highlightColor.value_or(QColor(0, 0, 0, 0x14));
    splashColor = args.splashColor.value_or(QColor(0, 0, 0, 0x14));
    shapeRadius = args.radius;
    // Without values, 88 and 36 are used as they are, without scaling.
    m_minW = args.minWidth ? Scaled::v(*args.minWidth) : 88;
    m_minH = args.height ? Scaled::v(*args.height) : 36;
    // The 1e-9 tolerance keeps float noise from adding a pixel; for example, 44.000000000000007
    // becomes 44, not 45.
    setMinimumSize(static_cast<int>(std::ceil(m_minW - 1e-9)),
                   static_cast<int>(std::ceil(m_minH - 1e-9)));
    // The padding and alignment apply only when the button has a layout.
    if (layout()) {
        const QMarginsF pad = args.padding.value_or(QMarginsF(16, 0, 16, 0));
        layout()->setContentsMargins(pad.toMargins());
        layout()->setAlignment(Qt::AlignCenter);
    }
}

double MyMaterialButton::effectiveElevation() const
{
    // A button without onTap counts as disabled.
    if (!isButtonEnabled())
        return 0;
    if (isPressedHighlight())
        return m_args.highlightElevation.value_or(8);
    if (isHovering())
        return m_args.hoverElevation.value_or(4);
    return 0;
}

void MyMaterialButton::paintSurface(QPainter &p)
{
    const double elevation = effectiveElevation();
    // The body is shortened at the bottom by a quarter of the elevation, capped at 2: 1 px on
    // hover (4) and 2 px on press (8). The shadow is offset by the same amount.
    const QRectF body = QRectF(rect()).adjusted(0, 0, 0, -std::min(elevation / 4, 2.0));
    if (elevation > 0 && m_args.color)
        PaintUtil::drawShadow(p, body, m_args.radius,
                              ControlsEnv::skin(ControlsEnv::SkinColor::ShadowS), elevation,
                              QPointF(0, elevation / 4));
    // A disabled button shows no fill.
    if (isButtonEnabled() && m_args.color) {
        p.setPen(Qt::NoPen);
        p.setBrush(*m_args.color);
        p.drawRoundedRect(body, m_args.radius, m_args.radius);
    }
}

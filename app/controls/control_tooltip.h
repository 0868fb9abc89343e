#pragma once
// A tooltip of one control: after the pointer rests on the child for the wait (or on a long
// press) a box with the message appears in the window's overlay, placed by an alignment around
// the child's centre with a vertical gap; it fades in over 150 ms and out over 75 ms, never
// takes a click, and goes at once on any press in the application. It stays inside the window.
// The box is an overlay layer owned by the window; the tooltip removes it when done.

#include <QtCore/QMarginsF>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QTimer;
class QVariantAnimation;
class ToolTipBox;

namespace ToolTipMath {
// The box's top-left for a target point, the box size, the alignment (-1..1 per axis) and the
// scaled vertical gap: centred on the target, moved by half the box along the alignment and by
// the gap vertically.
QPointF position(QPointF target, QSizeF box, QPointF alignment, double verticalOffset);
// The box moved inside the area (its top-left edge wins when it is larger than the area).
QPointF clampInto(QPointF topLeft, QSizeF box, QSizeF area);
} // namespace ToolTipMath

class MyToolTip : public QWidget
{
    Q_OBJECT
public:
    struct Args {
        QString message;
        // Design units, multiplied by the global scale when the box is made.
        std::optional<double> height;          // 24 without one
        std::optional<QMarginsF> padding;      // 8 at the sides without one
        double verticalOffset = 20;
        std::optional<QColor> background;      // none: no background
        double radius = 0;
        std::optional<QColor> textColor;       // the skin's text colour without one
        std::optional<double> textPixelSize;   // the default size without one
        int waitMs = 0;
        int showMs = 10000;
        QPointF alignment = QPointF(0, -1);
    };
    MyToolTip(QWidget *child, const Args &args, QWidget *parent = nullptr);
    ~MyToolTip() override;

    // Shows the box at once; true when a new box was made.
    bool ensureTooltipVisible();
    // The box while it exists (fading included).
    QWidget *box() const;
    bool isShowing() const { return box() != nullptr; }
    double opacity() const { return m_opacity; }

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTooltip();
    void hideTooltip(bool immediately = false);
    void removeEntry();
    void createNewEntry();
    void handleLongPress();
    void fade(bool in);

    Args m_args;
    QPointer<ToolTipBox> m_box;
    QTimer *m_showTimer;
    QTimer *m_hideTimer;
    QTimer *m_longPressTimer;
    QVariantAnimation *m_fade;
    double m_opacity = 0;
    bool m_longPress = false;
    bool m_filtering = false;
};

#pragma once
// The short toast: one text in a dark rounded box, centred on a point given from the left
// and bottom edges of the home page's window, faded in, kept two seconds from its start and
// faded out. A new toast replaces the one on screen at once. Shows nothing without a home page.

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QTimer;
class QVariantAnimation;

class CustomToast : public QWidget
{
    Q_OBJECT
public:
    static void showCenterTips(const QString &text, QPointF offset);
    // Top-left of the box in a window area.
    using Placer = std::function<QPoint(QSize area, QSize box)>;
    // Shows `box` as the window's toast where `place` puts it (the window's centre when empty).
    static void showWidget(QWidget *box, Placer place, int stayMs = 2000);
    static CustomToast *current();

    QWidget *box() const { return m_box; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    CustomToast(QWidget *box, Placer place, int stayMs, QWidget *window);
    void place();

    QWidget *m_box;
    Placer m_place;
    QVariantAnimation *m_fade;
    QGraphicsOpacityEffect *m_opacity;
    QTimer *m_timer;
    static QPointer<CustomToast> s_holder;
};

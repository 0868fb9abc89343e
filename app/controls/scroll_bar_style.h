#pragma once
// The application's scrollbar: a thumb in the skin's outline colour with rounded ends, a fixed
// thickness, at least 48 long, with no arrows and no visible track. Every user keeps it shown;
// one that is not always shown fades the thumb in while the view scrolls and out over 300 ms
// once 600 ms have passed without scrolling, hovering or dragging.

#include <QtWidgets/QScrollBar>

class QAbstractScrollArea;
class QTimer;
class QVariantAnimation;

// What the data table hands its two bars.
struct ScrollbarStyle {
    bool alwaysShown = true;
    double thickness = 6;
};

class MyScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    MyScrollBar(Qt::Orientation o, double thickness = 4, QWidget *parent = nullptr);
    double thickness() const { return m_thickness; }
    // The thumb's rectangle as painted.
    QRect thumbRect() const;
    QSize sizeHint() const override;
    bool isAlwaysShown() const { return m_alwaysShown; }
    void setAlwaysShown(bool shown);
    // The thumb's opacity as painted: 1 when always shown, else as it fades.
    double thumbOpacity() const { return m_opacity; }

    // Gives both bars of the area this look.
    static void install(QAbstractScrollArea *area, double thickness = 4);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void fadeTo(double target);
    void showForActivity();
    void maybeStartFadeTimer();

    double m_thickness;
    bool m_alwaysShown = true;
    bool m_hovered = false;
    double m_opacity = 1;
    QTimer *m_fadeDelay = nullptr;
    QVariantAnimation *m_fade = nullptr;
};

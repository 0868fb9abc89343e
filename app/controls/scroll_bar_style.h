#pragma once
// The application's scrollbar: a thumb in the skin's outline colour with rounded ends, a fixed
// thickness, at least 48 long, with no arrows and no visible track. Every user keeps it shown.

#include <QtWidgets/QScrollBar>

class QAbstractScrollArea;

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

    // Gives both bars of the area this look.
    static void install(QAbstractScrollArea *area, double thickness = 4);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double m_thickness;
};

#pragma once
// A small framed button showing one swatch of a fixed twelve-colour palette; a tap opens the
// palette just below the button, centred on it, and a tap on a colour makes it the button's
// colour, reports colour and index, and closes the palette. The button keeps only the index.

#include "app/controls/ink_response.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <functional>

class MyPopupRoute;

namespace ColourPalette {
// The palette, in order.
const QList<QColor> &colours();
// Index of a colour in the palette, 0 when it is not there.
int indexOf(const QColor &c);
// The palette's top-left in window coordinates for a button at `button` (window coordinates,
// laid out size): centred under the button on half the palette's scaled width, hanging from
// the button's point at `alignment` (bottom centre (0, 1) at every use), kept inside the
// window's sides.
QPointF palettePosition(const QRectF &button, QPointF alignment, double paletteWidth,
                        double windowWidth);
} // namespace ColourPalette

class SelectColorButton : public MyInkWell
{
    Q_OBJECT
public:
    struct Args {
        std::function<void(const QColor &, int)> onSelect;
        int selectIndex = 0;
        QList<QColor> colors = ColourPalette::colours();
        double width = 56; // design units
        double height = 32;
        double swatchWidth = 16;
        double swatchHeight = 16;
        QPointF alignment = QPointF(0, 1);
    };
    explicit SelectColorButton(const Args &args, QWidget *parent = nullptr);

    int selectTag() const { return m_tag; }
    QColor shownColour() const;
    // The open palette's route, if any.
    MyPopupRoute *paletteRoute() const;
    // What a tap on palette cell i does.
    void choose(int index);

protected:
    void paintSurface(QPainter &p) override;

private:
    void openPalette();

    Args m_args;
    int m_tag;
    QPointer<MyPopupRoute> m_route;
};

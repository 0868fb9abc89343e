#pragma once
// The compact selector: a bordered box 32 high (design units) that shows the item at the
// owner's index with a drop-down arrow, and opens its list as wide as the box just under it,
// or above it when the window has no room below. It keeps no selection of its own: a choice is
// reported to the owner, which sets the new index.

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtWidgets/QComboBox>

#include <functional>
#include <optional>

namespace DropDownMath {
// The list's rectangle in window coordinates for a box `box` (margin included) and a list
// height already scaled: at the box's left, as wide as the box, 1 below it; above it (1 clear
// of its top) when it would pass the window's bottom and there is more room above.
QRectF popupRect(const QRectF &box, double popHeight, QSizeF window);
// The largest whole pixel size from `start` down to `minimum` at which `width` fits the text.
double fittedFontSize(const QString &text, const QString &family, double start, double minimum,
                      double width);
} // namespace DropDownMath

class KSDropDownMenu : public QComboBox
{
    Q_OBJECT
public:
    struct Args {
        QColor boxColor;
        std::function<void(int)> onSelected;
        double popHeight = 0; // design units; the number of items times 32 at every use
        int selectIndex = -1;
        QStringList items;
        QColor borderColor;
        bool bTouch = true;
        std::optional<double> fCircular;
        std::optional<QColor> tBgColor;
    };
    explicit KSDropDownMenu(const Args &args, QWidget *parent = nullptr);

    // The owner's new values; an index outside the items keeps the text shown before.
    void rebuild(const Args &args);
    QString shownText() const { return m_text; }
    double radius() const { return m_radius; }
    // The list's geometry while it is open, in window coordinates.
    QRectF popupWindowRect() const { return m_popupRect; }

    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void applyItems();

    Args m_args;
    QString m_text = QStringLiteral("---");
    double m_radius = 0;
    QRectF m_popupRect;
};

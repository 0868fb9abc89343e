#pragma once
// The guided tour: a host at the root of a screen runs an ordered list of step keys; each step
// is a Showcase wrapping a target control. For the active step the window's overlay gets a
// dark layer with a rounded hole over the target, a tap area 8 beyond the target, and an
// orange tooltip with an arrow above or below the target that bobs slowly. A tap on the target
// or the dark layer ends the step; a tap on the tooltip does nothing. The host owns nothing of
// its content; the layer belongs to the window's overlay and is removed when the step ends.

#include <QtCore/QMarginsF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class TourLayer;

namespace TourMath {
// Where the tooltip of a step goes in a window of `window` size for a target rectangle and
// the one-line width of its text plus the side padding (t).
struct TipPlacement {
    bool above = false;
    double left = 0;       // the box's left edge
    double width = 0;      // the box's width
    double arrowLeft = 0;  // the arrow's left edge (18 wide), inside the box
    double arrowTop = 0;   // at rest
    double boxTop = 0;     // at rest
    double extent = 0;     // height of the whole tooltip (paddings, arrow and box)
    double bobFrom = 0;    // bobbing range, in fractions of `extent`
    double bobTo = 0.1;
};
TipPlacement placeTip(QSizeF window, const QRectF &target, double textWidthWithPadding,
                      double boxHeight);
// The target's tap area: 8 beyond the target on every side.
QRectF tapArea(const QRectF &target);
// A Gaussian blur of sigma in both directions (edges repeat); sigma 0 returns the image.
QImage gaussianBlur(const QImage &image, double sigma);
} // namespace TourMath

class ShowCaseWidget;

// One possible step: the target control, shown unchanged, and the step's tooltip look.
class Showcase : public QWidget
{
    Q_OBJECT
public:
    struct Args {
        QString key;
        QString tipText;
        QColor tipTextColor = Qt::white;
        std::optional<double> tipTextPixelSize; // the big size without one
        QMarginsF tipPadding = QMarginsF(8, 8, 8, 8);
        QColor layerColor = QColor(0, 0, 0, 0x73);
        double layerOpacity = 0.5;
        QColor tipColor = QColor(0xFF, 0x72, 0x41);
        int tipDurationMs = 2000;
        QMarginsF cutoutPadding;
    };
    Showcase(QWidget *child, const Args &args, QWidget *parent = nullptr);
    const Args &args() const { return m_args; }
    QString key() const { return m_args.key; }

private:
    Args m_args;
};

class ShowCaseWidget : public QWidget
{
    Q_OBJECT
public:
    ShowCaseWidget(QWidget *content, std::function<void(int, const QString &)> onComplete,
                   QWidget *parent = nullptr);
    ~ShowCaseWidget() override;

    // Runs a tour over the keys, replacing one that runs (without completing it).
    void startShowCase(const QStringList &keys);
    // Ends the active step when `key` is its key.
    void completed(const QString &key);
    QString activeKey() const;
    bool isRunning() const { return !m_keys.isEmpty(); }
    // The active step's layer in the overlay, if any.
    TourLayer *layer() const { return m_layer.data(); }

    // The nearest host above a widget.
    static ShowCaseWidget *of(QWidget *w);
    // Sigma of the blur behind the dark layer; 0 means none.
    double blurValue() const { return m_blurValue; }
    void setBlurValue(double sigma) { m_blurValue = sigma; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showStep();
    void clearLayer();
    Showcase *find(const QString &key) const;

    std::function<void(int, const QString &)> m_onComplete;
    QStringList m_keys;
    int m_index = -1;
    QPointer<TourLayer> m_layer;
    QPointer<Showcase> m_target;
    double m_blurValue = 1.0;
};

// The active step's layer: window-sized, in the overlay.
class TourLayer : public QWidget
{
    Q_OBJECT
public:
    TourLayer(ShowCaseWidget *host, Showcase *step, QWidget *parent);
    void setTarget(const QRectF &target);
    QRectF target() const { return m_target; }
    TourMath::TipPlacement placement() const { return m_tip; }
    QRectF tipBox() const;
    double bob() const { return m_bob; }
    // What lies behind the layer, blurred; taken again whenever the layer is laid out.
    QImage backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void relayout();
    void captureBackdrop();
    QFont tipFont() const;

    QPointer<ShowCaseWidget> m_host;
    Showcase::Args m_args;
    QRectF m_target;
    TourMath::TipPlacement m_tip;
    double m_bob = 0;
    bool m_pressed = false;
    QImage m_backdrop;
    bool m_capturing = false;
    bool m_capturePending = false;
};

#pragma once
// The tab strip: tabs at their natural width in a strip that always scrolls sideways, the
// selected tab brought to the middle in 300 ms, a short round-ended underline that slides with
// the controller's value, label colours and sizes that follow the selection, and a wheel that
// moves the strip by 20. MyTabController holds the selection (count, index, previous index and
// an animated value); the strip does not own it.

#include <QtCore/QMarginsF>
#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QVector>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVariantAnimation;
class TabStripRow;

// The short underline under a tab: `width` long including its round ends, `stroke` thick, at
// the bottom of the tab's rectangle shrunk by `insets`.
struct MyUnderlineTabIndicator {
    QColor color = QColor(0xFF, 0x72, 0x41);
    double stroke = 2;
    double width = 20;
    QMarginsF insets;
};

namespace TabMath {
// The rectangle the line occupies under a tab rectangle.
QRectF underlineRect(const QRectF &tab, const MyUnderlineTabIndicator &ind);
// The centre of tab i from the list of tab boundaries (count + 1 values).
double centerOf(const QVector<double> &offsets, int i);
// The scroll offset that centres tab i in a viewport, limited to the scroll extents.
double centredOffset(const QVector<double> &offsets, int i, double viewport, double minExtent,
                     double maxExtent);
// The indicator's horizontal span for the controller's index and value.
QRectF indicatorRect(const QVector<double> &offsets, int index, double value, double height);
// The new scroll offset after a wheel event: 20 towards the content's end when the delta
// points down (or right), 20 back otherwise; the vertical delta decides, the horizontal one
// when there is none; no delta moves nothing.
double wheelOffset(QPoint angleDelta, double pixels, double maxExtent);
// How far tab i shows the selected look (1) rather than the unselected one (0).
double selectedness(int i, int index, int previous, double value, bool changing, int count);
} // namespace TabMath

class MyTabController : public QObject
{
    Q_OBJECT
public:
    MyTabController(int count, int initialIndex = 0, QObject *parent = nullptr);
    int length() const { return m_count; }
    int index() const { return m_index; }
    int previousIndex() const { return m_previous; }
    double value() const { return m_value; }
    bool indexIsChanging() const { return m_changing; }
    // Animated over 300 ms with the ease curve; the same index does nothing.
    void animateTo(int index);
    // Progress of an animated change, 1 at its start and 0 at its end.
    double changeProgress() const;

signals:
    void indexChanged();
    void valueChanged(double value);

private:
    int m_count;
    int m_index;
    int m_previous;
    double m_value;
    bool m_changing = false;
    QVariantAnimation *m_anim;
};

class MyTabBar : public QWidget
{
    Q_OBJECT
public:
    struct LabelStyle {
        double pixelSize = 13;
        int weight = 400;
    };
    struct Args {
        QStringList tabs;
        double indicatorWeight = 2;
        // None: no line at all.
        std::optional<MyUnderlineTabIndicator> indicator;
        QColor labelColor = QColor(0xFF, 0x72, 0x41);
        QColor unselectedLabelColor = Qt::black;
        LabelStyle labelStyle;
        LabelStyle unselectedLabelStyle;
        QMarginsF labelPadding = QMarginsF(16, 0, 16, 0);
        std::function<void(int)> onTap;
    };
    MyTabBar(MyTabController *controller, const Args &args, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // Tab boundaries in strip coordinates (count + 1 values).
    QVector<double> tabOffsets() const;
    double scrollPixels() const;
    double maxScrollExtent() const;
    void jumpTo(double pixels);
    const Args &args() const { return m_args; }
    MyTabController *controller() const { return m_controller; }
    QScrollArea *scrollArea() const { return m_area; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class TabStripRow;
    void handleTap(int index);
    void scrollToCurrent(bool animate);

    MyTabController *m_controller;
    Args m_args;
    QScrollArea *m_area = nullptr;
    TabStripRow *m_row = nullptr;
    QVariantAnimation *m_scrollAnim;
    int m_stripIndex;
    bool m_placed = false;
};

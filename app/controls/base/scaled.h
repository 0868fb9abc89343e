#pragma once
// The scaled wrapper controls: every screen is laid out in design units for the scale 1.0 and
// builds its boxes, spacers, paddings, offsets, icons, images and buttons through these, which
// multiply their size-like arguments by the global scale once, when they are constructed.
// Colours, alignments and constraints pass unchanged; font sizes come already scaled.

#include <QtCore/QMarginsF>
#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QColor>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace Scaled {
double v(double designUnits);
QMarginsF insets(double left, double top, double right, double bottom);
inline QMarginsF all(double d) { return insets(d, d, d, d); }
QSizeF size(double w, double h);
// Qt takes whole pixels for margins and fixed sizes; halves round away from zero.
QMargins toMargins(const QMarginsF &m);
int px(double scaledValue);
} // namespace Scaled

// MyOffset: a two-dimensional offset in design units.
inline QPointF MyOffset(double dx, double dy) { return {Scaled::v(dx), Scaled::v(dy)}; }

namespace MyBorderRadius {
inline double circular(double r) { return Scaled::v(r); }
}

// The general box: optional size, padding, margin, fill, corner radius and border, one child.
class MyContainer : public QWidget
{
    Q_OBJECT
public:
    struct Args {
        std::optional<double> width;
        std::optional<double> height;
        QMarginsF padding;
        QMarginsF margin;
        std::optional<QColor> color;
        double radius = 0;             // not scaled, as the toolkit's own radius
        std::optional<QColor> border;  // 1-pixel line inside the box
        double borderWidth = 1;
        Qt::Alignment alignment = {};
        QWidget *child = nullptr;
    };
    explicit MyContainer(const Args &args, QWidget *parent = nullptr);

    // The values after scaling, as laid out.
    std::optional<double> boxWidth() const { return m_width; }
    std::optional<double> boxHeight() const { return m_height; }
    QMarginsF boxPadding() const { return m_padding; }
    QMarginsF boxMargin() const { return m_margin; }
    QWidget *child() const { return m_child; }
    void setColor(const std::optional<QColor> &c);
    void setBorder(const std::optional<QColor> &c);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<double> m_width, m_height;
    QMarginsF m_padding, m_margin;
    std::optional<QColor> m_color, m_border;
    double m_radius;
    double m_borderWidth;
    QWidget *m_child;
};

// The fixed-size box; without width and height it takes its child's size.
class MySizedBox : public QWidget
{
    Q_OBJECT
public:
    MySizedBox(std::optional<double> width, std::optional<double> height,
               QWidget *child = nullptr, QWidget *parent = nullptr);
};

// A child inside scaled padding.
class MyPadding : public QWidget
{
    Q_OBJECT
public:
    MyPadding(const QMarginsF &designPadding, QWidget *child, QWidget *parent = nullptr);
};

// One icon glyph at a scaled size.
class MyIcon : public QWidget
{
    Q_OBJECT
public:
    MyIcon(char32_t glyph, double size, const QColor &color, QWidget *parent = nullptr);
    void setColor(const QColor &c);
    void setGlyph(char32_t g);
    QColor color() const { return m_color; }
    char32_t glyph() const { return m_glyph; }
    double glyphSize() const { return m_size; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    char32_t m_glyph;
    double m_size;
    QColor m_color;
};

// The label of all application text. Text is always plain: words from the network or the
// configuration never render as markup.
class MyLabel : public QLabel
{
    Q_OBJECT
public:
    MyLabel(const QString &text, double pixelSize, const QColor &color, int weight = 400,
            QWidget *parent = nullptr);
    void setColor(const QColor &c);
    void setPixelSize(double pixelSize, int weight = 400);
};

// A child placed at edges inside a stack-like parent; values in design units.
struct MyPositioned {
    std::optional<double> left, top, right, bottom, height;
    // The child's rectangle in a parent of `parent` size given its preferred size.
    QRectF geometryIn(QSizeF parent, QSizeF preferred) const;
};

// Flows children into rows and wraps, with scaled spacing between them and between runs.
class MyWrap : public QLayout
{
public:
    explicit MyWrap(QWidget *parent = nullptr, double spacing = 0, double runSpacing = 0);
    ~MyWrap() override;
    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    double spacingX() const { return m_spacing; }
    double spacingY() const { return m_runSpacing; }

private:
    int doLayout(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    double m_spacing, m_runSpacing;
};

// A flat button: a fill colour, a label, scaled height, minimum width and padding.
class MyFlatButton : public QPushButton
{
    Q_OBJECT
public:
    struct Args {
        QString text;
        QColor fill;
        std::function<void()> onPressed;
        double radius = 0;
        std::optional<double> height;
        std::optional<double> minWidth; // may be infinite: then it takes all width offered
        QMarginsF padding;
        std::optional<QColor> textColor;
        double fontSize = 0; // 0: the default font size
    };
    explicit MyFlatButton(const Args &args, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    Args m_args;
    bool m_hover = false;
};

// The text-button style: background, padding, minimum and fixed size (scaled), text style.
struct TextButtonStyle {
    QColor backgroundColor = Qt::transparent;
    QColor foreground;
    QMarginsF padding;
    QSizeF minimumSize;
    std::optional<QSizeF> fixedSize;
    double radius = 0;
    double fontSize = 0;
};
namespace MyTextButton {
TextButtonStyle styleFrom(QColor backgroundColor, QColor foreground, QMarginsF padding,
                          QSizeF minimumSize, std::optional<QSizeF> fixedSize = std::nullopt,
                          double radius = 0, double fontSize = 0);
}

// A text button drawn in a TextButtonStyle; Enter and Space press it while it has focus.
class MyTextBtn : public QPushButton
{
    Q_OBJECT
public:
    MyTextBtn(const QString &text, const TextButtonStyle &style, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    const TextButtonStyle &buttonStyle() const { return m_style; }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    TextButtonStyle m_style;
};

// A picture view over encoded bytes (usually a packed image), optionally tinted.
class MyImageView : public QWidget
{
    Q_OBJECT
public:
    MyImageView(const QByteArray &bytes, std::optional<double> width,
                std::optional<double> height, std::optional<QColor> tint = std::nullopt,
                QWidget *parent = nullptr);
    void setTint(const std::optional<QColor> &tint);
    void setBytes(const QByteArray &bytes);
    bool isNull() const { return m_image.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_image;
    std::optional<double> m_width, m_height;
    std::optional<QColor> m_tint;
};

namespace MyImage {
MyImageView *memory(const QByteArray &bytes, std::optional<double> width = std::nullopt,
                    std::optional<double> height = std::nullopt,
                    std::optional<QColor> color = std::nullopt);
// A picture shipped beside the program: resolved inside the packed store or Qt resources only.
MyImageView *asset(const QString &name, std::optional<double> width = std::nullopt,
                   std::optional<double> height = std::nullopt);
// A picture over the network; only http and https addresses with a host are fetched.
MyImageView *network(const QString &url, std::optional<double> width = std::nullopt,
                     std::optional<double> height = std::nullopt);
} // namespace MyImage

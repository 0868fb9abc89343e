#pragma once
// Small buttons that answer the pointer: they change colour while the pointer is over them.
// MyIconButton and LabelButton take the keyboard focus and fire on Enter or Space; the three
// hover-light controls only colour themselves (their users give them onTap).

#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

class MyIconButton : public QAbstractButton
{
    Q_OBJECT
public:
    struct Args {
        double height = 0;
        double width = 0;
        QColor hoverColor = Qt::transparent;
        QColor nomalColor = Qt::transparent;
        std::function<void()> action;
        QWidget *icon = nullptr;           // a ready-made view instead of the glyph
        char32_t iconD = 0;
        std::optional<double> iconSize;
        std::optional<QColor> iconNomalColor;
        std::optional<QColor> iconHoverColor;
        double borderRadius = 0;
        bool skipTraversal = false;        // the Tab key passes over it
    };
    explicit MyIconButton(const Args &args, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    bool hovered() const { return m_hovered; }
    QColor currentBackground() const;
    QColor currentGlyphColor() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    Args m_args;
    bool m_hovered = false;
};

class LabelButton : public QAbstractButton
{
    Q_OBJECT
public:
    struct Args {
        QString text;
        QColor normalColor;
        QColor hoverColor;
        std::function<void()> action;
        double fontSize = 0; // 0: the default size
        char32_t leading = 0;
        char32_t trailing = 0;
        double glyphSize = 14;
        double gap = 4;
        std::function<void(QPoint)> onPosition; // the button's top-left in window coordinates
    };
    explicit LabelButton(const Args &args, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QColor currentColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    Args m_args;
    QColor m_color;
};

// Common part of the three hover-light controls: curColor follows the pointer; a click calls
// onTap when it is set.
class HoverLightBase : public QAbstractButton
{
    Q_OBJECT
public:
    HoverLightBase(const QColor &hover, const QColor &normal, QWidget *parent);
    std::function<void()> onTap;
    QColor curColor() const { return m_cur; }

protected:
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    QColor m_hover, m_normal, m_cur;
};

class HoverLightIcon : public HoverLightBase
{
    Q_OBJECT
public:
    HoverLightIcon(const QColor &hover, const QColor &normal, char32_t glyph, double size,
                   QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    char32_t m_glyph;
    double m_size;
};

class HoverLightImage : public HoverLightBase
{
    Q_OBJECT
public:
    HoverLightImage(const QColor &hover, const QColor &normal, const QString &imageName,
                    double width, double height, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_image;
    double m_w, m_h;
};

class HoverLightContainer : public HoverLightBase
{
    Q_OBJECT
public:
    HoverLightContainer(const QColor &hover, const QColor &normal, double width, double height,
                        const QMarginsF &padding, QWidget *row, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

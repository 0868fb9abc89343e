#pragma once
// Small controls that show or pick a state: a row of equal labels with one selected, the
// round check mark (alone or with a view beside it), an icon flowing with a text, and the
// five-star importance row. Each keeps its own state from construction on.

#include <QtCore/QMarginsF>
#include <QtCore/QStringList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

enum class SelLabStyle { eFrameType, eFillType };
enum class RefreshType { eActiveType, ePassiveType };

class LabelSelectorBtn : public QWidget
{
    Q_OBJECT
public:
    LabelSelectorBtn(QStringList labels, std::optional<QString> initial,
                     std::function<void(int)> onSelect, double labelHeight = 24, double gap = 8,
                     SelLabStyle style = SelLabStyle::eFillType,
                     RefreshType mode = RefreshType::eActiveType, QWidget *parent = nullptr);
    bool isHighlighted(int index) const;
    QRect labelRect(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    int indexAt(QPoint p) const;
    QStringList m_labels;
    std::optional<QString> m_selected;
    std::function<void(int)> m_onSelect;
    double m_height, m_gap;
    SelLabStyle m_style;
    RefreshType m_mode;
    int m_hovered = -1;
};

// The round mark: checked U+E534 in orange, unchecked U+E536 in the tip colour.
class RoundCheckBox : public QAbstractButton
{
    Q_OBJECT
public:
    RoundCheckBox(bool value, double size, std::optional<QMarginsF> padding,
                  std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    bool checkValue() const { return m_value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    QMarginsF m_padding;

private:
    void flip();
    bool m_value;
    double m_size;
    std::function<void(bool)> m_onChanged;
    friend class RoundCheckBoxAText;
};

// The mark with a view beside it; a click anywhere on the row flips it.
class RoundCheckBoxAText : public QWidget
{
    Q_OBJECT
public:
    RoundCheckBoxAText(bool value, double size, const QMarginsF &padding, QWidget *text,
                       std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    bool checkValue() const { return m_box->checkValue(); }
    RoundCheckBox *mark() const { return m_box; }

protected:
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    RoundCheckBox *m_box;
};

// A small icon followed by a text that wraps around it as one paragraph (up to `maxLines`,
// with an ellipsis).
class IconText : public QWidget
{
    Q_OBJECT
public:
    IconText(const QString &text, char32_t icon, const QColor &color, double fontSize,
             const QMarginsF &iconPadding = {}, int maxLines = 10, QWidget *parent = nullptr);
    double iconSize() const;
    int heightForWidth(int w) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int layoutText(int width, QPainter *painter) const;
    QString m_text;
    char32_t m_icon;
    QColor m_color;
    double m_fontSize;
    QMarginsF m_pad;
    int m_maxLines;
};

// A leading picture, five stars of which the first `count` are lit, and an optional view.
class IconStar : public QWidget
{
    Q_OBJECT
public:
    IconStar(int count, QWidget *leading, const QMarginsF &leadingPadding,
             QWidget *trailing = nullptr, QWidget *parent = nullptr);
    int litCount() const { return m_lit; }
    // The tint of star i: none (own colours), red, or the disabled colour.
    std::optional<QColor> starTint(int i) const;

private:
    int m_count;
    int m_lit;
};

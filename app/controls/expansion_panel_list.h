#pragma once
// A vertical list of panels, each a header row that is always shown and a body that opens
// below it. A tap on a header reports the panel's index and its state before the tap; the
// owner keeps the open/closed record and calls setExpanded, and the list then animates the
// body, the gaps and the header's arrow. Panels open independently. The list owns the header
// and content widgets it is given.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class QVariantAnimation;
class QVBoxLayout;
class ExpansionSlice;

namespace ExpansionMath {
// Space above panel i: 16 when it is open and follows a closed panel (none above the first).
double gapBefore(const QList<bool> &expanded, int i);
// Space below panel i: 8 when it is open and not the last.
double gapAfter(const QList<bool> &expanded, int i);
} // namespace ExpansionMath

// The header's arrow (glyph 0xE52C, 14, tip colour) turning half a turn as its panel opens.
class MyExpandIcon : public QWidget
{
    Q_OBJECT
public:
    explicit MyExpandIcon(bool expanded, QWidget *parent = nullptr);
    void setExpanded(bool expanded);
    // 0 closed .. 0.5 open, in turns.
    double turns() const { return m_turns; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_expanded;
    double m_turns;
    QVariantAnimation *m_anim;
};

struct MyExpansionPanel {
    // Called with the panel's state whenever the header is rebuilt.
    std::function<QWidget *(bool expanded)> buildHeader;
    QWidget *content = nullptr;
    bool expanded = false;
    QColor fillColor = Qt::white;
};

class MyExpansionPanelList : public QWidget
{
    Q_OBJECT
public:
    MyExpansionPanelList(const QList<MyExpansionPanel> &panels,
                         std::function<void(int index, bool expanded)> onHeaderTap,
                         int animationMs = 200, QWidget *parent = nullptr);

    void setExpanded(int index, bool expanded);
    bool isExpanded(int index) const;
    int count() const { return static_cast<int>(m_slices.size()); }
    // The header row and the body of panel i, and the gap widgets, for layout checks.
    QWidget *headerRow(int index) const;
    QWidget *body(int index) const;
    MyExpandIcon *icon(int index) const;
    double gapHeightBefore(int index) const;

private:
    friend class ExpansionSlice;
    void applyGaps();
    QList<bool> states() const;

    std::function<void(int, bool)> m_onHeaderTap;
    int m_ms;
    QList<ExpansionSlice *> m_slices;
    QList<QWidget *> m_gaps;     // before each slice
    QList<QWidget *> m_dividers; // before each slice (none before the first)
    QVBoxLayout *m_layout;
};

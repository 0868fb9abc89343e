#pragma once
// The six steps of the first-run guide: a picture per step, how it sits against the control it
// points at, its design size, and the element key that the home page's panels give that control
// (as its object name). The guide page asks where each picture goes. Static members only, built
// at the window's start.

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <optional>
#include <vector>

class QWidget;

struct GuideItem
{
    enum class Alignment { topLeft, topCenter, center };

    QString strImage;
    Alignment alignment = Alignment::topLeft;
    QSizeF size; // before the global scale
    QString key;
};

class GuideData
{
public:
    static std::vector<GuideItem> vtShowcase;

    // The six steps, each with a new element key except step 5, which points at step 3's control.
    static void Init();
    // Empty for an index outside the steps.
    static QString getKeyByIndex(int index);
    // Where step i's picture goes, in global coordinates: the anchor's top-left corner, moved
    // right by half the anchor's width less half the step's width for a top-centre step, and by
    // half the anchor's size for a centre step. Nothing when the index is outside the steps or
    // the anchor is not on screen.
    static std::optional<QPointF> getPositionByIndex(int index);
    // The visible control that carries the key as its object name, in any window of the process.
    static QWidget *anchorOf(const QString &key);
    // With the setting "showcase" on, posts "onUpdateShowcase" once the current event is done
    // (the guide page opens on it).
    static void updateShowcase();
};

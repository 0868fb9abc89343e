/*
 * Builds the guide's step table and answers per-step questions about it. Init fills the shared
 * static vector, and getKeyByIndex and getPositionByIndex read it by index. getPositionByIndex
 * finds the on-screen control through anchorOf and shifts that control's global top-left corner by
 * the step's alignment. updateShowcase, gated by a setting, defers one notification until control
 * returns to the event loop. Init must run before the lookups; until then the vector is empty and
 * every index is out of range.
 */
#include "app/data/guide_data.h"

#include "app/core/notify_center.h"
#include "app/core/setting_data.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <iterator>

std::vector<GuideItem> GuideData::vtShowcase;

namespace {

// The serial keeps counting across calls, so a second Init gives keys starting "guide-0-7" rather
// than repeating the first run's keys.
QString newKey(int step)
{
    static int serial = 0;
    return QStringLiteral("guide-%1-%2").arg(step).arg(++serial);
}

} // namespace

void GuideData::Init()
{
    using A = GuideItem::Alignment;
    struct Row
    {
        const char *image;
        A alignment;
        double width, height;
    };
    static const Row rows[] = {
        {"img/showcase/showcase1.png", A::topLeft, 536, 378},
        {"img/showcase/showcase2.png", A::topCenter, 287, 89},
        {"img/showcase/showcase3.png", A::topCenter, 137, 109},
        {"img/showcase/showcase4.png", A::topLeft, 646, 240},
        {"img/showcase/showcase5.png", A::center, 402, 554},
        {"img/showcase/showcase6.png", A::topLeft, 570, 240},
    };
    // Cleared so that a repeated Init replaces the steps instead of appending a second set. Step
    // 5's lookup of vtShowcase[3] relies on entries 0 to 4 having been pushed earlier in this same
    // pass.
    vtShowcase.clear();
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row &r = rows[i];
        // The last screen's picture points at the same control as step 3.
        const QString key = i == 5 ? vtShowcase[3].key : newKey(i);
        vtShowcase.push_back({QString::fromLatin1(r.image), r.alignment, QSizeF(r.width, r.height), key});
    }
}

QString GuideData::getKeyByIndex(int index)
{
    if (index < 0 || index >= int(vtShowcase.size()))
        return QString();
    return vtShowcase[std::size_t(index)].key;
}

QWidget *GuideData::anchorOf(const QString &key)
{
    if (key.isEmpty())
        return nullptr;
    // Windows are searched in the order the application returns them, and a hidden window is
    // skipped together with all its children. A window whose own object name matches wins over its
    // children. findChildren searches recursively, and the first visible match is returned.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == key)
            return top;
        for (QWidget *w : top->findChildren<QWidget *>(key))
            if (w->isVisible())
                return w;
    }
    return nullptr;
}

std::optional<QPointF> GuideData::getPositionByIndex(int index)
{
    if (index < 0 || index >= int(vtShowcase.size()))
        return std::nullopt;
    const GuideItem &item = vtShowcase[std::size_t(index)];
    QWidget *anchor = anchorOf(item.key);
    if (!anchor)
        return std::nullopt;
    QPointF at = anchor->mapToGlobal(QPointF(0, 0));
    switch (item.alignment) {
    case GuideItem::Alignment::topCenter:
        // Centres the picture horizontally over the anchor. For example, an anchor 200 wide and a
        // step 287 wide give 100 - 143.5 = -43.5, so the picture starts 43.5 left of the anchor's
        // left edge.
        at.rx() += anchor->width() / 2.0 - item.size.width() / 2.0;
        break;
    case GuideItem::Alignment::center:
        // This case moves to the anchor's centre point without subtracting the picture's own size.
        // For example, a 300 x 100 anchor shifts the point by (150, 50).
        at += QPointF(anchor->width() / 2.0, anchor->height() / 2.0);
        break;
    case GuideItem::Alignment::topLeft:
        break;
    }
    return at;
}

void GuideData::updateShowcase()
{
    if (!SettingData::GetInstance().boolValue(QStringLiteral("showcase")))
        return;
    // The setting is read now, not when the notification is delivered. A zero-delay single shot
    // runs after the current event has been handled.
    QTimer::singleShot(0, [] { NotifyCenter::GetInstance().postNotification(QStringLiteral("onUpdateShowcase")); });
}

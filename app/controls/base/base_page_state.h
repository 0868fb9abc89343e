#pragma once
// The base of every screen, panel and popup panel: notification observers that are removed
// when the screen goes, a rebuild and the languageCall hook on "setLanguage", the four entry
// animations, the standard right-side panel and the framed background. A screen derives from
// BasePopupPanel (which adds floating in the overlay), or from this class when it never floats.

#include "app/controls/base/base_control.h"

#include <QtCore/QPointF>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QGraphicsOpacityEffect;
class QVariantAnimation;

class BasePageState : public QWidget
{
    Q_OBJECT
public:
    explicit BasePageState(QWidget *parent = nullptr);
    ~BasePageState() override;

    // Observes a notification for the life of this screen.
    void addNotify(const QString &name, std::function<void(const QVariant &)> callback);
    const std::vector<int> &observerIds() const { return m_observerIds; }

    // The entry animations: 400 ms slide from a tenth of the width to the right or of the
    // height below, 300 ms from a tenth of the height above (all fast-out-slow-in), and 300 ms
    // linear from 10 pixels above. Each fades in as it moves and starts at once.
    void initRightToLeftAnim();
    void initBottomToTopAnim();
    void initTopToBottomAnim2();
    void initTopToBottomAnim();
    // The controller of the entry animation, or null.
    QVariantAnimation *animationController() const { return m_controller; }
    // Position offset of the entry motion at the animation's current value, in pixels.
    QPointF entryOffset() const;
    double entryOpacity() const;

    // The right-side panel: title row (title or titleWidget, then `action` and the close
    // button), a rule, the body; 360 wide and 120 pixels shorter than the window. The caller's
    // action list is copied, never changed.
    QWidget *createRigthPanel(QWidget *body, const QList<QWidget *> &action = {},
                              const QString &strTitle = QString(), QWidget *titleWidget = nullptr);
    PanelFrame *singleBg(QWidget *child, SingleBgArgs args = {});

    // Closes this screen when it floats; the right panel's close button calls it.
    virtual void hide();

protected:
    // Called once before the first show and after every language change.
    virtual void languageCall() {}
    // Called when the entry animation moves (value 0..1); floating panels move with it.
    virtual void entryAnimationChanged() {}
    bool event(QEvent *e) override;
    void startEntry(int durationMs, QPointF fromFraction, QPointF fromPixels, bool curved);

private:
    void applyEntry();
    std::vector<int> m_observerIds;
    bool m_languageCalled = false;
    QVariantAnimation *m_controller = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPointF m_fromFraction;
    QPointF m_fromPixels;
    bool m_curved = true;
};

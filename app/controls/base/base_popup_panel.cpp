/*
 * Floats a BasePopupPanel over a window. show creates a full-window PanelLayer, makes it the
 * panel's parent and inserts it into the context's overlay, and the layer places the panel again
 * on every resize. The panel keeps its resting point in m_base so that each entry animation frame
 * can add its offset to it. hide runs the entry animation backwards and removes the layer when it
 * finishes. m_layer being set is what marks the panel as floating.
 */
#include "app/controls/base/base_popup_panel.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/overlay.h"
#include "app/controls/base/placement.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>

// The full-window layer of a floating panel: a press anywhere but on the panel closes it.
class PanelLayer : public ShadowHost
{
public:
    PanelLayer(BasePopupPanel *panel, QPointF offset, double fw, double fh, QPointF align)
        : m_panel(panel), m_offset(offset), m_fw(fw), m_fh(fh), m_align(align)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        // The layer becomes the panel's parent, so the panel goes away together with the layer.
        panel->setParent(this);
    }

    void place()
    {
        if (!m_panel)
            return;
        const QSizeF area(size());
        // The offset is clamped against the layer's area using the scaled width and height. The
        // panel's preferred size, capped to the layer, is then anchored at that point, with the
        // caption height passed to the anchoring.
        const QPointF o = Placement::clampShowOffset(m_offset, area, m_fw, m_fh);
        const QSize s = preferredSize(m_panel).boundedTo(size());
        const QPointF pos = Placement::anchoredPosition(o, area, QSizeF(s), m_align,
                                                        ControlsEnv::captionHeight());
        // The resting position is stored without the entry offset, so entryAnimationChanged can
        // rebuild the position from it on every frame.
        m_panel->m_base = pos;
        m_panel->setGeometry(QRect((pos + m_panel->entryOffset()).toPoint(), s));
        m_panel->show();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void mousePressEvent(QMouseEvent *e) override
    {
        e->accept();
        // Presses the panel itself ignores bubble up here; only those outside it close it.
        if (m_panel && !m_panel->geometry().contains(e->position().toPoint()))
            m_panel->hide();
    }
    // Wheel events are swallowed so nothing under the layer scrolls while the panel floats.
    void wheelEvent(QWheelEvent *e) override { e->accept(); }

private:
    QPointer<BasePopupPanel> m_panel;
    QPointF m_offset;
    double m_fw, m_fh;
    QPointF m_align;
};

BasePopupPanel::BasePopupPanel(QWidget *parent) : BasePageState(parent) {}

void BasePopupPanel::show(QWidget *context, QPointF offset, double fWidth, double fHeight,
                          QPointF posAligment)
{
    // A second show while the panel floats, or a show without a context, does nothing.
    if (m_layer || !context)
        return;
    // Width and height are scaled only as a pair; if either is 0 both become 0, so a single size
    // never takes part in the clamp.
    if (fWidth != 0 && fHeight != 0) {
        fWidth *= ControlsEnv::scale();
        fHeight *= ControlsEnv::scale();
    } else {
        fWidth = fHeight = 0;
    }
    auto *layer = new PanelLayer(this, offset, fWidth, fHeight, posAligment);
    m_layer = layer;
    Overlay::of(context)->insert(layer, true);
    layer->place();
}

void BasePopupPanel::entryAnimationChanged()
{
    if (m_layer)
        move((m_base + entryOffset()).toPoint());
}

void BasePopupPanel::hide()
{
    if (!m_layer) {
        BasePageState::hide();
        return;
    }
    QVariantAnimation *anim = animationController();
    // With no animation, or one already back at 0, there is nothing to reverse, and the layer is
    // removed at once.
    if (!anim || anim->currentValue().toDouble() <= 0) {
        removeOverlay();
        return;
    }
    // The layer stops taking clicks at once; the panel leaves when the reverse run ends.
    m_layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    anim->setDirection(QAbstractAnimation::Backward);
    // UniqueConnection keeps repeated hide calls from connecting removeOverlay more than once.
    connect(anim, &QVariantAnimation::finished, this, &BasePopupPanel::removeOverlay,
            Qt::UniqueConnection);
    // An entry that is still running simply turns around from its current value.
    if (anim->state() != QAbstractAnimation::Running)
        anim->start();
}

void BasePopupPanel::removeOverlay()
{
    if (!m_layer)
        return;
    // m_layer is cleared before removal, so a second call, such as the finished signal after a
    // direct call, returns early.
    QWidget *layer = m_layer;
    m_layer = nullptr;
    if (Overlay *o = Overlay::of(layer))
        o->remove(layer);
}

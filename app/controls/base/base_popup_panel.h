#pragma once
// The base view of pages and panels that can also float: show() puts the panel into the
// window's overlay at a point, clamped to the window, over a layer that closes it on any click
// outside; hide() plays the entry animation backwards and then removes it. A floating panel is
// owned by its overlay layer and deleted with it.

#include "app/controls/base/base_page_state.h"

#include <QtCore/QPointer>

class BasePopupPanel : public BasePageState
{
    Q_OBJECT
public:
    explicit BasePopupPanel(QWidget *parent = nullptr);

    // Bottom-right (1,1) puts the panel's top-left corner at the point.
    static constexpr QPointF BottomRight{1, 1};
    static constexpr QPointF Centre{0, 0};

    using QWidget::show;
    // Floats the panel in `context`'s window at `offset` (window coordinates, design-free).
    // With both sizes non-zero they are scaled and keep the panel inside the window's right and
    // bottom edges. Nothing while the panel already floats.
    void show(QWidget *context, QPointF offset, double fWidth = 0, double fHeight = 0,
              QPointF posAligment = BottomRight);
    void hide() override;
    void removeOverlay();
    bool isFloating() const { return !m_layer.isNull(); }
    QWidget *overlayLayer() const { return m_layer; }

protected:
    void entryAnimationChanged() override;

private:
    friend class PanelLayer;
    QPointer<QWidget> m_layer;
    QPointF m_base;
};

/*
 * An EasyPopup route builds a full-window page that paints a black mask and holds the content
 * centred on it. The route's animation value sets the mask's alpha. EasyPopup::show pushes such a
 * route on the context's navigator, and EasyPopup::pop closes the first one whose content holds a
 * given widget. SlideVerifyWidget cycles through three picture-and-tile pairs through a static
 * index shared by every instance. It turns mouse drags into a slider offset and asks
 * Placement::slidePasses whether the offset matches the gap for the current pair. A pass runs the
 * success callback and closes the popup; a miss resets the slider and shows the next pair.
 */
#include "app/controls/notices/slide_verify.h"

#include "app/controls/base/base_control.h"
#include "app/controls/base/controls_env.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/base/overlay.h"
#include "app/controls/base/placement.h"
#include "app/controls/base/scaled.h"
#include "app/controls/notices/image_mgr.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

using ControlsEnv::SkinColor;

namespace {
// The mask and, centred on it, the content; a tap that no control takes closes the popup.
class PopRouteWidget : public QWidget
{
public:
    // The route is held as a QPointer, so a tap that arrives after the route is gone does nothing.
    PopRouteWidget(EasyPopupRoute *route, QWidget *window) : QWidget(window), m_route(route) {}
    int alpha = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, alpha));
    }
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        e->accept();
        // The isClosing check keeps a second tap during the closing animation from closing the
        // route twice.
        if (m_route && m_route->navigator() && !m_route->isClosing())
            m_route->navigator()->close(m_route);
    }

private:
    QPointer<EasyPopupRoute> m_route;
};
} // namespace

EasyPopupRoute::EasyPopupRoute(QWidget *content) : m_content(content)
{
    transitionDuration = 200;
    isNoBarrier = true; // the mask is the barrier
}

QWidget *EasyPopupRoute::buildPage(QWidget *window)
{
    // The page is parented to the window, and the content is reparented into the page, so the
    // content is shown above the mask.
    auto *page = new PopRouteWidget(this, window);
    m_page = page;
    if (m_content) {
        m_content->setParent(page);
        m_content->show();
    }
    return page;
}

void EasyPopupRoute::layoutPage(QSize area)
{
    if (!m_page)
        return;
    m_page->setGeometry(QRect(QPoint(0, 0), area));
    if (m_content) {
        const QSize s = preferredSize(m_content).boundedTo(area);
        // The content is bounded to the area and centred; in an 800 x 600 area, 320 x 230 content
        // lands at (240, 185).
        m_content->setGeometry((area.width() - s.width()) / 2, (area.height() - s.height()) / 2,
                               s.width(), s.height());
    }
}

int EasyPopupRoute::maskAlpha() const
{
    // The cast holds because m_page is only ever set from the PopRouteWidget made in buildPage.
    return m_page ? static_cast<PopRouteWidget *>(m_page)->alpha : 0;
}

void EasyPopupRoute::onAnimation(double value)
{
    if (!m_page)
        return;
    // A value of 1 gives alpha 127 and 0.5 gives 63, because the product is truncated.
    static_cast<PopRouteWidget *>(m_page)->alpha = static_cast<int>(value * 127);
    m_page->update();
}

namespace EasyPopup {
EasyPopupRoute *show(QWidget *context, QWidget *content,
                     std::function<void(std::optional<QVariant>)> done)
{
    Navigator *nav = Navigator::of(context);
    // Without a navigator, no route is made, the content is not reparented, and the caller gets
    // null.
    if (!nav)
        return nullptr;
    auto *route = new EasyPopupRoute(content);
    nav->push(route, std::move(done));
    return route;
}

void pop(QWidget *context)
{
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return;
    // The routes are walked in navigator order, and only the first EasyPopupRoute whose content is
    // the context or one of its ancestors is closed.
    for (MyPopupRoute *r : nav->routes())
        if (auto *easy = qobject_cast<EasyPopupRoute *>(r); easy && easy->content()
                                                                && (easy->content() == context
                                                                    || easy->content()->isAncestorOf(context))) {
            nav->close(easy);
            return;
        }
}
} // namespace EasyPopup

// Starting at -1 makes the first nextRes pick pair 0; after that, each refresh and each new widget
// moves on through 1, 2, 0 and so on.
int SlideVerifyWidget::iResIndex = -1;

SlideVerifyWidget::SlideVerifyWidget(std::function<void()> onSuccess, QWidget *parent)
    : QWidget(parent), m_onSuccess(std::move(onSuccess))
{
    setFixedSize(sizeHint());
    setCursor(Qt::OpenHandCursor);
    nextRes();
}

QSize SlideVerifyWidget::sizeHint() const
{
    // The width is the 300-wide picture plus 10 padding on each side.
    return {Scaled::px(Scaled::v(300 + 20)), Scaled::px(Scaled::v(230))};
}

void SlideVerifyWidget::nextRes()
{
    // From 2, (2 + 1) % 3 wraps the index back to 0.
    iResIndex = (iResIndex + 1) % 3;
    m_bgName = QStringLiteral("img/verifyBg%1.jpg").arg(iResIndex);
    m_tileName = QStringLiteral("img/verify%1.png").arg(iResIndex);
    // If the store returns no data, the image is null and paintEvent skips drawing it.
    m_bg = QImage::fromData(ImageMgr::getFile(m_bgName));
    m_tile = QImage::fromData(ImageMgr::getFile(m_tileName));
    update();
}

void SlideVerifyWidget::refresh()
{
    // Every refresh resets the slider and moves to another pair, so a failed try never repeats the
    // same picture.
    m_offset = 0;
    nextRes();
}

void SlideVerifyWidget::dragStart(double x)
{
    m_start = x;
    m_dragging = true;
}

void SlideVerifyWidget::dragUpdate(double x)
{
    // The offset is computed from the press x, not from an accumulated delta, so a jumpy pointer
    // cannot drift the slider.
    m_offset = Placement::slideOffset(m_start, x, ControlsEnv::scale());
    update();
}

void SlideVerifyWidget::dragEnd()
{
    m_dragging = false;
    // The gap is chosen by iResIndex, which nextRes keeps in the range 0 to 2; both values go
    // through the current scale.
    if (!Placement::slidePasses(m_offset, kGaps[iResIndex], ControlsEnv::scale())) {
        refresh();
        return;
    }
    // The popup is closed only when a success callback was given; without one, a passing drag
    // leaves the slider where it stopped.
    if (m_onSuccess) {
        m_onSuccess();
        EasyPopup::pop(this);
    }
}

QRectF SlideVerifyWidget::refreshRect() const
{
    const double pad = Scaled::v(10);
    const double side = Scaled::v(20);
    // The refresh icon is a square of side 20 placed 5 in from the top-right corner of the
    // picture.
    return {pad + Scaled::v(300) - Scaled::v(5) - side, pad + Scaled::v(5), side, side};
}

void SlideVerifyWidget::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    // A press on the refresh icon turns the whole gesture into a refresh tap, and mouseMoveEvent
    // then ignores it.
    m_pressOnRefresh = refreshRect().contains(e->position());
    m_start = e->position().x();
    // The press only records its x; a drag begins once the pointer moves past the start-drag
    // distance.
    m_dragging = false;
}

void SlideVerifyWidget::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton) || m_pressOnRefresh)
        return;
    if (!m_dragging) {
        // With a start-drag distance of 10, moves of up to 10 pixels either way leave the press a
        // tap.
        if (std::abs(e->position().x() - m_start) <= QApplication::startDragDistance())
            return;
        // Starting from the press x means the slider includes the distance already moved, so it
        // does not lag by the threshold.
        dragStart(m_start);
    }
    dragUpdate(e->position().x());
}

void SlideVerifyWidget::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    if (m_pressOnRefresh) {
        m_pressOnRefresh = false;
        // A refresh happens only when the release is also inside the icon, so sliding off the icon
        // cancels it.
        if (refreshRect().contains(e->position()))
            refresh();
        return;
    }
    if (m_dragging) {
        dragEnd();
        return;
    }
    // A tap without a drag closes the popup, without the success callback.
    EasyPopup::pop(this);
}

void SlideVerifyWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double s = ControlsEnv::scale();
    const double pad = 10 * s;
    p.setPen(QPen(ControlsEnv::skin(SkinColor::Line), 1));
    p.setBrush(ControlsEnv::skin(SkinColor::Bg));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const double picH = 160 * s;
    const QRectF picture(pad, pad, 300 * s, picH);
    if (!m_bg.isNull())
        p.drawImage(picture, m_bg);
    if (!m_tile.isNull()) {
        // The tile is scaled to the picture height with its aspect kept; the max with 1 keeps a
        // zero-height image from dividing by zero.
        const double tileW = picH * m_tile.width() / std::max(1, m_tile.height());
        p.drawImage(QRectF(pad + m_offset, pad, tileW, picH), m_tile);
    }
    Glyphs::paint(p, refreshRect(), Glyphs::Refresh, Qt::white);

    const QRectF track(pad, pad + picH + 10 * s, 300 * s, 32 * s);
    p.setPen(QPen(ControlsEnv::skin(SkinColor::Orange), 1));
    p.setBrush(ControlsEnv::skin(SkinColor::Bg));
    p.drawRect(track.adjusted(0.5, 0.5, -0.5, -0.5));
    // The filled part of the track is drawn only once the slider has moved at least one pixel.
    if (m_offset >= 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(ControlsEnv::skin(SkinColor::OrangeBg));
        p.drawRect(QRectF(track.left(), track.top(), m_offset, track.height()));
    }
    QFont f = font();
    f.setPixelSize(std::max(1, Scaled::px(ControlsEnv::fontSize(ControlsEnv::FontSize::Default))));
    p.setFont(f);
    p.setPen(ControlsEnv::skin(SkinColor::Font));
    p.drawText(track, Qt::AlignCenter, QStringLiteral("向右拖动滑块填充拼图"));
    // The thumb sits at the left of the track plus the offset, level with the tile above it.
    const QRectF thumb(track.left() + m_offset, track.top(), 32 * s, 32 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(ControlsEnv::skin(SkinColor::Orange));
    p.drawRect(thumb);
    Glyphs::paint(p, thumb.adjusted(4 * s, 4 * s, -4 * s, -4 * s), Glyphs::ArrowRight, Qt::white);
}

/*
 * PhotoView loads one picture from the web or the packed store and shows it as a scene item. The
 * item's placement comes only from m_scale and m_pos, the offset of the picture's centre from the
 * viewport's centre. One QVariantAnimation tweens both; drags pan, wheel steps zoom, and
 * springBack returns a scale that went out of range. MyPhotoBrowser puts one PhotoView per picture
 * side by side on a strip it slides by a fractional page position. It filters the pages' mouse
 * events to tell paging from panning and settles on whole pages. MyNinePicture shows the first
 * picture as a thumbnail and opens a browser in the Overlay when clicked.
 */
#include "app/controls/photo_view.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/base/overlay.h"
#include "app/controls/network_image/image_widget.h"
#include "app/controls/notices/image_mgr.h"

#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QVariantAnimation>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QStyleHints>
#include <QtGui/QWheelEvent>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsPixmapItem>
#include <QtWidgets/QLabel>

#include <cmath>

namespace PhotoSource {

bool isNetwork(const QString &picture)
{
    // Only http or https with a host counts as the web; any other text is looked up as a name in
    // the packed store.
    const QUrl url(picture);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
           && !url.host().isEmpty();
}

bool isSafeName(const QString &p)
{
    // Any ".." is refused, even inside a file name such as "a..b.png".
    return !p.isEmpty() && !p.startsWith(QLatin1Char('/')) && !p.contains(QLatin1String(".."))
           && !p.contains(QLatin1Char('\\')) && !p.contains(QLatin1Char(':'));
}

} // namespace PhotoSource

namespace {
QNetworkAccessManager *network()
{
    // One manager is shared by all views and parented to the application; the QPointer lets it be
    // made again if it is deleted.
    static QPointer<QNetworkAccessManager> nam;
    if (!nam)
        nam = new QNetworkAccessManager(qApp);
    return nam;
}
} // namespace

PhotoView::PhotoView(QWidget *parent) : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundBrush(Qt::black);
    setRenderHint(QPainter::SmoothPixmapTransform);
    // With no anchor and the scroll bars off, the view never scrolls the scene; apply places the
    // item, and the scene rect is kept equal to the viewport.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setFocusPolicy(Qt::NoFocus);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(300);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    // Each tick blends from the values animateTo stored towards its targets, with t going from 0
    // to 1 over 300 ms on an ease-out curve.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        m_scale = m_fromScale + (m_toScale - m_fromScale) * t;
        m_pos = m_fromPos + (m_toPos - m_fromPos) * t;
        apply();
    });
    connect(m_anim, &QVariantAnimation::finished, this, [this] {
        // An animation that ends on the initial scale, within 1e-9, marks the view initial again,
        // so a spring back to that scale reports it.
        if (m_state != PhotoViewScaleState::initial
            && std::abs(m_scale - boundaries().initialScale()) < 1e-9)
            setState(PhotoViewScaleState::initial);
    });
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        // This fires only while the button is still down and no drag has begun; m_longPressed then
        // stops the release from also counting as a tap.
        if (m_down && !m_moved) {
            m_longPressed = true;
            if (onLongPress)
                onLongPress();
        }
    });
    m_clock.start();
}

PhotoView::~PhotoView()
{
    if (m_reply)
        m_reply->abort();
}

void PhotoView::load(const QString &picture)
{
    // The status stays Loading until setPicture or setFailed runs, so paintEvent draws the
    // progress ring in the meantime.
    m_status = Status::Loading;
    m_progress = 0;
    if (PhotoSource::isNetwork(picture)) {
        QNetworkReply *reply = network()->get(QNetworkRequest(QUrl(picture)));
        // The reply is not deleted here; its finished handler schedules the deletion.
        m_reply = reply;
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 got, qint64 total) {
            // Without a length the ring stays where it is.
            if (total > 0)
                m_progress = double(got) / double(total);
            viewport()->update();
        });
        // A network error and data that will not decode both end in the failed state with the
        // exclamation glyph.
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            QPixmap pm;
            if (reply->error() != QNetworkReply::NoError || !pm.loadFromData(reply->readAll()))
                setFailed();
            else
                setPicture(pm);
        });
        return;
    }
    QPixmap pm;
    // A local name must pass the name check, exist in ImageMgr and decode; any failure shows the
    // failed state.
    if (!PhotoSource::isSafeName(picture) || !ImageMgr::isContain(picture)
        || !pm.loadFromData(ImageMgr::getFile(picture))) {
        setFailed();
        return;
    }
    setPicture(pm);
}

void PhotoView::setPicture(const QPixmap &pixmap)
{
    if (pixmap.isNull()) {
        setFailed();
        return;
    }
    // Clearing the scene deletes the previous item, and m_item is replaced right after.
    scene()->clear();
    m_item = scene()->addPixmap(pixmap);
    m_item->setTransformationMode(Qt::SmoothTransformation);
    // The device-independent size is used, so a picture with ratio 2 counts at half its pixel size
    // in all the scale maths.
    m_child = pixmap.deviceIndependentSize();
    m_status = Status::Shown;
    m_state = PhotoViewScaleState::initial;
    // Every new picture starts in the initial state with its centre on the viewport's centre.
    m_scale = PhotoMath::scaleForState(m_state, boundaries());
    m_pos = QPointF();
    apply();
}

void PhotoView::setFailed()
{
    m_status = Status::Failed;
    scene()->clear();
    // The scene clear deleted the item, and nulling m_item keeps apply from touching it.
    m_item = nullptr;
    viewport()->update();
}

ScaleBoundaries PhotoView::boundaries() const
{
    // These are the limits PhotoMath works from: the largest scale, the viewport size and the
    // picture's unscaled size.
    ScaleBoundaries b;
    b.max = maxScale;
    b.outer = viewport()->size();
    b.child = m_child;
    return b;
}

bool PhotoView::isAnimating() const { return m_anim->state() == QAbstractAnimation::Running; }

bool PhotoView::canPanHorizontally(double dx) const
{
    if (m_status != Status::Shown || dx == 0)
        return false;
    // The move is tried and clamped, and panning counts only when more than half a pixel survives.
    // At a zoomed picture's edge, or with a picture that fits, the answer is false, and the
    // browser pages instead.
    const QPointF moved = PhotoMath::clampPosition(m_pos + QPointF(dx, 0), m_scale,
                                                   boundaries().outer, m_child);
    return std::abs(moved.x() - m_pos.x()) > 0.5;
}

void PhotoView::apply()
{
    // For example, an 800 x 600 viewport with a 400 x 300 picture at scale 2 and a zero offset
    // puts the item at (0, 0), filling the view.
    scene()->setSceneRect(QRectF(QPointF(0, 0), QSizeF(viewport()->size())));
    if (m_item) {
        const QSizeF shown = m_child * m_scale;
        m_item->setScale(m_scale);
        m_item->setPos(viewport()->width() / 2.0 + m_pos.x() - shown.width() / 2,
                       viewport()->height() / 2.0 + m_pos.y() - shown.height() / 2);
    }
    viewport()->update();
}

void PhotoView::setState(PhotoViewScaleState s)
{
    // Only a real change emits scaleStateChanged.
    if (s == m_state)
        return;
    m_state = s;
    emit scaleStateChanged(s);
}

void PhotoView::setScaleState(PhotoViewScaleState state)
{
    // Nothing happens before a picture is shown. A zooming state only changes the state; a named
    // state also animates to its scale with the picture recentred.
    if (state == m_state || m_status != Status::Shown)
        return;
    setState(state);
    if (!isZooming(state))
        animateTo(PhotoMath::scaleForState(state, boundaries()), QPointF());
}

void PhotoView::animateTo(double scale, QPointF position)
{
    // Stopping first makes the new run start from wherever the previous one had reached.
    m_anim->stop();
    m_fromScale = m_scale;
    m_toScale = scale;
    m_fromPos = m_pos;
    m_toPos = position;
    m_anim->start();
}

void PhotoView::springBack()
{
    const ScaleBoundaries b = boundaries();
    // Only a scale outside the range moves, and the offset scales with it so the same part stays
    // in view. For example, scale 4 against a maximum of 3 with offset (200, 0) heads to (150, 0)
    // before clamping.
    if (m_scale > b.maxScale() || m_scale < b.minScale()) {
        const double target = m_scale > b.maxScale() ? b.maxScale() : b.minScale();
        animateTo(target, PhotoMath::clampPosition(m_pos * (target / m_scale), target,
                                                   b.outer, b.child));
    }
}

void PhotoView::resizeEvent(QResizeEvent *e)
{
    QGraphicsView::resizeEvent(e);
    // While loading or failed, there is no picture to fit.
    if (m_status != Status::Shown)
        return;
    // A named state is fitted again for the new size; a zoomed picture keeps its scale.
    if (!isZooming(m_state))
        m_scale = PhotoMath::scaleForState(m_state, boundaries());
    // The offset is clamped again against the new viewport size.
    m_pos = PhotoMath::clampPosition(m_pos, m_scale, boundaries().outer, m_child);
    apply();
}

void PhotoView::wheelEvent(QWheelEvent *e)
{
    e->accept();
    if (m_status != Status::Shown)
        return;
    // A wheel step cancels a running animation so the two do not fight over m_scale.
    m_anim->stop();
    // Up (away from the user) zooms in; the point under the pointer stays where it is.
    const double f = e->angleDelta().y() > 0 ? 1.1 : 0.9;
    const QPointF q = e->position() - QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0);
    const double before = m_scale;
    m_scale *= f;
    // This keeps the pointed-at point fixed. With the pointer 100 to the right of centre, offset
    // zero and f 1.1, the offset becomes -10: that point now lies 110 from the picture's centre,
    // and 110 - 10 = 100 again.
    m_pos = PhotoMath::clampPosition(q - (q - m_pos) * f, m_scale, boundaries().outer, m_child);
    Q_UNUSED(before);
    const double initial = boundaries().initialScale();
    // Above the initial scale the state is zoomedIn; at or below it, zoomedOut.
    setState(m_scale > initial ? PhotoViewScaleState::zoomedIn : PhotoViewScaleState::zoomedOut);
    apply();
    // If the step went past the minimum or maximum, springBack animates back into the range.
    springBack();
}

void PhotoView::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    m_anim->stop();
    m_down = true;
    m_moved = false;
    m_longPressed = false;
    m_pressPos = m_lastPos = e->position();
    m_startPos = m_pos;
    // The scale at press lets the release tell a plain drag from one during which the scale
    // changed.
    m_scaleAtPress = m_scale;
    m_lastTime = m_clock.elapsed();
    m_velocity = QPointF();
    // The hold interval is the platform's press-and-hold setting.
    m_longPress->start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void PhotoView::mouseMoveEvent(QMouseEvent *e)
{
    e->accept();
    if (!m_down)
        return;
    // Movement under the drag distance, in Manhattan length, keeps the gesture a tap.
    if (!m_moved
        && (e->position() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_moved = true;
    m_longPress->stop();
    const qint64 now = m_clock.elapsed();
    // The velocity is in pixels per second since the last move, with at least 1 ms assumed so a
    // zero gap cannot divide by zero.
    const double dt = std::max<qint64>(1, now - m_lastTime) / 1000.0;
    m_velocity = (e->position() - m_lastPos) / dt;
    m_lastPos = e->position();
    m_lastTime = now;
    // The drag is absolute: the offset at press plus the total pointer movement, then clamped.
    m_pos = PhotoMath::clampPosition(m_startPos + (e->position() - m_pressPos), m_scale,
                                     boundaries().outer, m_child);
    apply();
}

void PhotoView::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    if (e->button() != Qt::LeftButton || !m_down)
        return;
    m_down = false;
    m_longPress->stop();
    if (!m_moved) {
        // A press that never moved is a tap, unless the long press has already fired.
        if (!m_longPressed && onTap)
            onTap();
        return;
    }
    // A release at 400 px/s or more, with the scale unchanged, animates on by 100 pixels along the
    // velocity, so (800, 0) px/s adds (100, 0) before clamping. Otherwise springBack runs.
    const double speed = std::hypot(m_velocity.x(), m_velocity.y());
    // A fast release with the scale unchanged throws the picture on by 100 pixels.
    if (m_scaleAtPress == m_scale && speed >= 400)
        animateTo(m_scale, PhotoMath::clampPosition(m_pos + m_velocity / speed * 100, m_scale,
                                                    boundaries().outer, m_child));
    else
        springBack();
}

void PhotoView::paintEvent(QPaintEvent *e)
{
    // A shown picture paints through the scene, while the loading and failed states paint straight
    // onto black.
    if (m_status == Status::Shown) {
        QGraphicsView::paintEvent(e);
        return;
    }
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(viewport()->rect()).center();
    if (m_status == Status::Failed) {
        Glyphs::paint(p, QRectF(c.x() - 20, c.y() - 20, 40, 40), Glyphs::ExclaimCircle,
                      QColor(0xBD, 0xBD, 0xBD));
        return;
    }
    // The progress ring, 20 x 20.
    const QRectF ring(c.x() - 10, c.y() - 10, 20, 20);
    p.setPen(QPen(QColor(255, 255, 255, 60), 2));
    p.drawEllipse(ring.adjusted(1, 1, -1, -1));
    p.setPen(QPen(ControlsEnv::skin(ControlsEnv::SkinColor::Orange), 2, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree. The arc starts at 12 o'clock and a negative span runs
    // clockwise, so progress 0.25 sweeps -1440, a quarter turn.
    p.drawArc(ring.adjusted(1, 1, -1, -1), 90 * 16, -static_cast<int>(m_progress * 360 * 16));
}

// A painted close cross that closes the browser.
namespace {
class CloseCross : public QWidget
{
public:
    explicit CloseCross(std::function<void()> tap) : m_tap(std::move(tap))
    {
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Glyphs::paint(p, QRectF(rect()), Glyphs::Close, ControlsEnv::skin(ControlsEnv::SkinColor::Orange));
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The cross fires only if the release is still over it, so dragging off it cancels.
        if (rect().contains(e->position().toPoint()) && m_tap)
            m_tap();
    }

private:
    std::function<void()> m_tap;
};
// The counter and the dots, above the pages; clicks pass through them.
class BrowserChrome : public QWidget
{
public:
    explicit BrowserChrome(MyPhotoBrowser *b) : QWidget(b), m_b(b)
    {
        // Mouse events pass through this overlay to the pages underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    int count = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // With one picture or none, neither the counter nor the dots are drawn.
        if (count <= 1)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f(ControlsEnv::fontFamily());
        f.setPixelSize(static_cast<int>(std::lround(ControlsEnv::fontSize(ControlsEnv::FontSize::Size16))));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 20, width(), 30), Qt::AlignCenter, m_b->counterText());
        // Dots of radius 3.5 with 3.5 either side, in a row 50 high at the bottom.
        const double step = 14;
        // The row of dots is centred: a width of 400 with three dots puts their centres at 186,
        // 200 and 214.
        double x = (width() - count * step) / 2 + 7;
        const double y = height() - 25;
        p.setPen(Qt::NoPen);
        for (int k = 0; k < count; ++k, x += step) {
            p.setBrush(k == m_b->currentIndex() ? QColor(Qt::white) : QColor(0x9E, 0x9E, 0x9E));
            p.drawEllipse(QPointF(x, y), 3.5, 3.5);
        }
    }

private:
    MyPhotoBrowser *m_b;
};

} // namespace

namespace {
// The time taken to slide to a whole page, in milliseconds.
constexpr int kPageSettleMs = 300;
// A release this fast (in pages per second) turns the page even short of halfway.
constexpr double kFlingPagesPerSecond = 0.8;
// Beyond the first or the last page the strip follows the hand at this fraction.
constexpr double kOvershootFriction = 0.35;
} // namespace

MyPhotoBrowser::MyPhotoBrowser(const QStringList &pictures, QWidget *parent)
    : QWidget(parent), m_pictures(pictures), m_settle(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    m_strip = new QWidget(this);
    for (const QString &pic : pictures) {
        auto *view = new PhotoView(m_strip);
        // A tap on any picture and the cross both go through close, which only calls onClose.
        view->onTap = [this] { close(); };
        view->onLongPress = [] {};
        view->load(pic);
        // QGraphicsView receives its mouse events on the viewport, so the filter goes there.
        view->viewport()->installEventFilter(this);
        m_pages << view;
    }
    auto *chrome = new BrowserChrome(this);
    chrome->count = static_cast<int>(pictures.size());
    m_chrome = chrome;
    m_closeButton = new CloseCross([this] { close(); });
    m_closeButton->setParent(this);
    m_settle->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_settle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // A value reported while the animation is not running is ignored, so only a running settle
        // moves the strip.
        if (m_settle->state() == QAbstractAnimation::Running)
            setPagePosition(v.toDouble());
    });
    // The settle finishes exactly on the end page, whatever the last tick reported.
    connect(m_settle, &QVariantAnimation::finished, this,
            [this] { setPagePosition(m_settle->endValue().toDouble()); });
    m_dragClock.start();
}

// An index out of range gives null.
PhotoView *MyPhotoBrowser::page(int i) const { return m_pages.value(i); }

bool MyPhotoBrowser::isSettling() const
{
    return m_settle->state() == QAbstractAnimation::Running;
}

void MyPhotoBrowser::setCurrentIndex(int i)
{
    // An index out of range is ignored; a valid one jumps there without animation.
    if (i < 0 || i >= m_pictures.size())
        return;
    m_settle->stop();
    setPagePosition(i);
}

void MyPhotoBrowser::setPagePosition(double pos)
{
    m_pagePos = pos;
    layoutPages();
    // The page shown most is the current one, as the counter and the dots say.
    const int shown = std::clamp(static_cast<int>(std::lround(pos)), 0,
                                 std::max(0, static_cast<int>(m_pictures.size()) - 1));
    // lround counts 1.5 as page 2, and the chrome is repainted only when the index actually
    // changes.
    if (shown != m_index) {
        m_index = shown;
        m_chrome->update();
    }
}

void MyPhotoBrowser::settleTo(int page)
{
    // The page is clamped, so Left on the first page or Right on the last does nothing once the
    // strip is already there.
    page = std::clamp(page, 0, std::max(0, static_cast<int>(m_pictures.size()) - 1));
    m_settle->stop();
    if (m_pagePos == page)
        return;
    m_settle->setStartValue(m_pagePos);
    m_settle->setEndValue(static_cast<double>(page));
    m_settle->setDuration(kPageSettleMs);
    m_settle->start();
}

void MyPhotoBrowser::layoutPages()
{
    const int w = width(), h = height();
    // The strip is shifted by the page position: position 1.5 at width 400 puts it at -600,
    // showing half of page 1 and half of page 2.
    m_strip->setGeometry(static_cast<int>(std::lround(-m_pagePos * w)), 0,
                         w * std::max(1, static_cast<int>(m_pages.size())), h);
    // Only pages whose geometry changed are moved, so sliding the strip does not resize every page
    // and trigger their refits.
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages[i]->geometry() != QRect(i * w, 0, w, h))
            m_pages[i]->setGeometry(i * w, 0, w, h);
}

bool MyPhotoBrowser::eventFilter(QObject *watched, QEvent *event)
{
    auto *vp = qobject_cast<QWidget *>(watched);
    PhotoView *view = vp ? qobject_cast<PhotoView *>(vp->parentWidget()) : nullptr;
    // Events from other objects, or arriving before there is a page or a width, pass through
    // untouched.
    if (!view || m_pages.size() < 1 || width() <= 0)
        return QWidget::eventFilter(watched, event);
    // The page sees every event too: a drag it cannot take leaves its picture in place, and
    // its release after a move is no tap.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            // Each press starts undecided and stops a running settle, so grabbing the strip
            // mid-animation holds it where it is.
            m_drag = Drag::undecided;
            m_pressPos = m_lastPos = me->globalPosition();
            m_settle->stop();
            m_dragStartPos = m_pagePos;
            m_velocity = 0;
            m_lastMoveTime = m_dragClock.elapsed();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        const QPointF d = me->globalPosition() - m_pressPos;
        // The choice is made once per gesture, when the drag distance is reached. A mostly
        // horizontal move that the picture cannot pan pages; anything else belongs to the picture.
        if (m_drag == Drag::undecided && d.manhattanLength() >= QApplication::startDragDistance())
            m_drag = std::abs(d.x()) > std::abs(d.y()) && !view->canPanHorizontally(d.x())
                         ? Drag::paging
                         : Drag::picture;
        if (m_drag == Drag::paging) {
            const double last = m_pages.size() - 1;
            double pos = m_dragStartPos - d.x() / width();
            // Past the ends, the strip moves at 0.35 of the hand: -0.2 becomes -0.07, and with
            // three pages 2.4 becomes 2.14.
            if (pos < 0)
                pos *= kOvershootFriction;
            else if (pos > last)
                pos = last + (pos - last) * kOvershootFriction;
            const qint64 now = m_dragClock.elapsed();
            const double dt = std::max<qint64>(1, now - m_lastMoveTime) / 1000.0;
            // The velocity is in pages per second and positive towards later pages; a finger
            // moving 40 px left in 50 ms at width 400 gives 2.
            m_velocity = -(me->globalPosition().x() - m_lastPos.x()) / width() / dt;
            m_lastPos = me->globalPosition();
            m_lastMoveTime = now;
            setPagePosition(pos);
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            break;
        // Paging rounds to the nearest page, with a fling short of halfway added: from page 2,
        // released at 2.3 with velocity 1.2, the target becomes 3. A non-paging release that finds
        // the strip between pages, left there when a press stopped a settle, settles to the
        // nearest page.
        const bool paging = m_drag == Drag::paging;
        m_drag = Drag::none;
        if (paging) {
            const int from = static_cast<int>(std::lround(m_dragStartPos));
            int target = static_cast<int>(std::lround(m_pagePos));
            if (target == from && std::abs(m_velocity) >= kFlingPagesPerSecond)
                target = from + (m_velocity > 0 ? 1 : -1);
            settleTo(target);
        } else if (std::abs(m_pagePos - std::round(m_pagePos)) > 1e-9) {
            settleTo(static_cast<int>(std::lround(m_pagePos)));
        }
        break;
    }
    default:
        break;
    }
    // The base result is returned, so the page still gets the event as well.
    return QWidget::eventFilter(watched, event);
}

QString MyPhotoBrowser::counterText() const
{
    // The counter counts from 1, so index 0 of 5 shows "1/5".
    return QStringLiteral("%1/%2").arg(m_index + 1).arg(m_pictures.size());
}

void MyPhotoBrowser::close()
{
    if (onClose)
        onClose();
}

void MyPhotoBrowser::keyPressEvent(QKeyEvent *e)
{
    // The arrow keys step from the current index, and settleTo clamps at the ends.
    if (e->key() == Qt::Key_Left)
        settleTo(m_index - 1);
    else if (e->key() == Qt::Key_Right)
        settleTo(m_index + 1);
    else if (e->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(e);
}

void MyPhotoBrowser::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutPages();
    // The chrome and the cross are raised above the strip after each layout.
    m_chrome->setGeometry(rect());
    m_chrome->raise();
    // The 30-wide cross sits 10 from the right edge and 20 from the top.
    m_closeButton->move(width() - 10 - 30, 20);
    m_closeButton->raise();
}

void MyPhotoBrowser::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

MyNinePicture::MyNinePicture(const QStringList &pictures, double height, double width,
                             const QString &newsId, QWidget *parent)
    : QWidget(parent), m_pictures(pictures), m_height(height), m_width(width), m_newsId(newsId)
{
    setCursor(Qt::PointingHandCursor);
    // With an empty list, the widget is hidden and nothing is loaded.
    setVisible(!pictures.isEmpty());
    if (pictures.isEmpty())
        return;
    const QString first = pictures.first();
    // Only the first picture is shown. A local one is decoded once into m_thumb if its name
    // passes; otherwise m_thumb stays null and paint fills the box with the minor background
    // colour.
    if (!PhotoSource::isNetwork(first)) {
        if (PhotoSource::isSafeName(first))
            m_thumb.loadFromData(ImageMgr::getFile(first));
        return;
    }
    // A web picture is an ImageWidget stretched over the whole box, at the given sizes.
    m_network = new ImageWidget(first, m_width, m_height, QStringLiteral("img/logo.png"), this);
    // resizeEvent keeps the image widget covering the box.
    m_network->setGeometry(rect());
    m_network->show();
}

void MyNinePicture::resizeEvent(QResizeEvent *)
{
    if (m_network)
        m_network->setGeometry(rect());
}

MyNinePicture::~MyNinePicture() = default;

QSize MyNinePicture::sizeHint() const
{
    if (m_pictures.isEmpty())
        return {0, 0};
    // The top-level window's width goes to PhotoMath::ninePictureSize together with the count and
    // the given sizes.
    const double W = window() ? window()->width() : 1200;
    return PhotoMath::ninePictureSize(static_cast<int>(m_pictures.size()), W, m_width, m_height)
        .toSize();
}

void MyNinePicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_thumb.isNull()) {
        p.fillRect(rect(), ControlsEnv::skin(ControlsEnv::SkinColor::MinorBg));
        return;
    }
    // Cover fit: the box filled, the picture cropped, its aspect kept.
    const QSizeF s = QSizeF(m_thumb.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip crops the overflow: a 400 x 200 thumbnail in a 100 x 100 box scales to 200 x 100
    // and is drawn from x -50.
    p.setClipRect(rect());
    p.drawPixmap(QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s),
                 m_thumb, QRectF(m_thumb.rect()));
}

void MyNinePicture::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    // The news id and the first picture are reported before the browser opens, and only when the
    // id is not empty.
    if (!m_newsId.isEmpty() && onReadNewsImg)
        onReadNewsImg(m_newsId, m_pictures.first());
    Overlay *overlay = Overlay::of(this);
    // Without an overlay nothing opens, and while m_browser holds a browser a further click opens
    // no second one.
    if (!overlay || m_browser)
        return;
    // The browser has no parent until the overlay inserts it.
    auto *b = new MyPhotoBrowser(m_pictures);
    QPointer<MyPhotoBrowser> guard(b);
    // The QPointer guard makes onClose do nothing once the browser has been deleted.
    b->onClose = [overlay, guard] {
        if (guard)
            overlay->remove(guard);
    };
    m_browser = b;
    overlay->insert(b, true);
    b->show();
    b->setFocus();
}

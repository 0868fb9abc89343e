/*
 * A widget that asks a cache manager for one picture when it is built, then shows the picture, a
 * placeholder or an error view. The callback records the status, the picture and the error, swaps
 * the child view through showChild, and asks for a new layout and repaint. sizeHint and paintEvent
 * read that state, and m_child holds the single placeholder or error view.
 */
#include "app/controls/network_image/cached_network_image.h"

#include "app/controls/base/scaled.h"
#include "app/controls/network_image/cache_manager.h"

#include <QtGui/QPainter>

MyCachedNetworkImage::MyCachedNetworkImage(const QString &url, const Args &args, QWidget *parent)
    : QWidget(parent), m_args(args),
      m_width(args.width ? std::optional<double>(Scaled::v(*args.width)) : std::nullopt),
      m_height(args.height ? std::optional<double>(Scaled::v(*args.height)) : std::nullopt)
{
    // When no manager is given, the default manager is used.
    CacheManager *manager = args.cacheManager ? args.cacheManager : CacheManager::defaultManager();
    // For a fresh cached picture this callback runs inside getImage. That is why the status is
    // checked afterwards.
    manager->getImage(url, this, [this](const CacheManager::Result &r) {
        m_fromCache = r.fromCache;
        if (r.image.isNull()) {
            m_status = Status::Failed;
            m_error = r.error;
            // Without an error view factory no child is shown, and the widget paints nothing.
            showChild(m_args.errorWidget ? m_args.errorWidget(r.error) : nullptr);
        } else {
            m_status = Status::Shown;
            m_image = r.image;
            showChild(nullptr);
        }
        updateGeometry();
        update();
    });
    // A picture from the disk has arrived already; otherwise the placeholder stands in.
    if (m_status == Status::Loading && m_args.placeholder)
        showChild(m_args.placeholder());
}

void MyCachedNetworkImage::showChild(QWidget *child)
{
    if (m_child) {
        m_child->hide();
        // The old view is hidden at once and deleted later.
        m_child->deleteLater();
    }
    m_child = child;
    if (m_child) {
        m_child->setParent(this);
        m_child->setGeometry(rect());
        m_child->show();
    }
}

QSize MyCachedNetworkImage::sizeHint() const
{
    QSizeF natural;
    if (!m_image.isNull())
        natural = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    else if (m_child)
        natural = m_child->sizeHint();
    double w = m_width.value_or(-1);
    double h = m_height.value_or(-1);
    if (w < 0 && h < 0)
        return natural.toSize();
    // With one side given the other follows the picture's aspect (or the stand-in's height).
    if (h < 0)
        h = !m_image.isNull() ? w * natural.height() / natural.width() : natural.height();
    if (w < 0)
        w = !m_image.isNull() ? h * natural.width() / natural.height() : natural.width();
    return {Scaled::px(w), Scaled::px(h)};
}

void MyCachedNetworkImage::resizeEvent(QResizeEvent *)
{
    if (m_child)
        m_child->setGeometry(rect());
}

void MyCachedNetworkImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip is needed because cover, none and the fit modes for one side can reach beyond the
    // widget.
    p.setClipRect(rect());
    p.drawImage(fittedRect(m_args.fit, m_image.size(), QRectF(rect()), m_args.alignment), m_image);
}

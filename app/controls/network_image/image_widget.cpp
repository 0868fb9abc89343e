/*
 * A fixed-size widget that draws one network picture fitted to its width, pinned to the top and
 * centred across. A URL that UrlGuard rejects gets a child logo instead, and no request is made.
 * Mouse events pass through to the widget beneath.
 */
#include "app/controls/network_image/image_widget.h"

#include "app/controls/base/scaled.h"
#include "app/controls/network_image/box_fit.h"
#include "app/controls/network_image/cache_manager.h"
#include "app/controls/notices/image_mgr.h"
#include "app/controls/notices/url_guard.h"

#include <QtGui/QPainter>

ImageWidget::ImageWidget(const QString &url, double width, double height,
                         const QString &placeholder, QWidget *parent)
    : QWidget(parent), m_url(url), m_width(Scaled::v(width)), m_height(Scaled::v(height)),
      m_placeholder(placeholder)
{
    // Clicks belong to whatever holds the picture (the thumbnail opens its browser).
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!UrlGuard::webUrl(url).isValid()) {
        m_logo = MyImage::memory(ImageMgr::getFile(QStringLiteral("img/logo.png")), width, height);
        m_logo->setParent(this);
        m_logo->setGeometry(rect());
        // Returning here means no request is made, and the logo follows resizes through
        // resizeEvent.
        return;
    }
    CacheManager::defaultManager()->getImage(url, this, [this](const CacheManager::Result &r) {
        if (r.image.isNull())
            return;
        m_image = r.image;
        update();
    });
}

QSize ImageWidget::sizeHint() const
{
    return {Scaled::px(m_width), Scaled::px(m_height)};
}

void ImageWidget::resizeEvent(QResizeEvent *)
{
    if (m_logo)
        m_logo->setGeometry(rect());
}

void ImageWidget::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(rect());
    // Example: a 200x400 picture in a 100x100 widget is drawn 100x200 from the top, and the clip
    // cuts off its lower half.
    p.drawImage(fittedRect(BoxFit::fitWidth, m_image.size(), QRectF(rect()),
                           Qt::AlignTop | Qt::AlignHCenter),
                m_image);
}

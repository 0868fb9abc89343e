/*
 * A full-window popup panel showing one network picture. showFromConfig picks the picture and link
 * from the configuration and queues the panel through DialogMgr. A left-button release on the
 * panel outside the picture asks the navigator to pop it, while an event filter on the picture
 * opens the link instead.
 */
#include "app/controls/notices/ad_panel.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/navigator.h"
#include "app/controls/base/scaled.h"
#include "app/controls/notices/dialog_mgr.h"
#include "app/controls/notices/url_guard.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

ADPanel::ADPanel(const QString &pictureUrl, const QString &linkUrl, QWidget *parent)
    : BasePopupPanel(parent), m_picture(MyImage::network(pictureUrl)), m_link(linkUrl)
{
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_picture, 0, Qt::AlignCenter);
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->installEventFilter(this);
}

void ADPanel::showFromConfig()
{
    const QString version = ControlsEnv::config(QStringLiteral("UpdateVersion"));
    // A key with the UpdateVersion value appended wins over the plain key; the plain key is used
    // when the versioned value is empty.
    auto pick = [&](const QString &key) {
        const QString versioned = ControlsEnv::config(key + version);
        return versioned.isEmpty() ? ControlsEnv::config(key) : versioned;
    };
    const QString picture = pick(QStringLiteral("ADUrl"));
    if (picture.isEmpty())
        return;
    DialogMgr::getInstance().showDialogInQueue(QStringLiteral("ad"),
                                               new ADPanel(picture, pick(QStringLiteral("ADUrlOpt"))));
}

void ADPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(0x7F000000));
}

void ADPanel::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (Navigator *nav = Navigator::of(this))
        nav->maybePop();
}

bool ADPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The release is consumed for any mouse button, so it never reaches mouseReleaseEvent and the
    // popup is not closed.
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        UrlGuard::openWebUrl(m_link); // the popup stays open
        return true;
    }
    // Presses are consumed too, so the picture itself never sees them.
    if (watched == m_picture && event->type() == QEvent::MouseButtonPress)
        return true;
    return BasePopupPanel::eventFilter(watched, event);
}

/*
 * Places a child view in a margin-free layout and registers the wrapper as its controller's
 * boundary, which the controller later renders to PNG bytes. The capture runs on a later
 * event-loop turn. It reports through one callback, with either the bytes and an empty error or
 * empty bytes and an error text.
 */
#include "app/controls/notices/shot_widget.h"

#include <QtCore/QBuffer>
#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

ShotWidget::ShotWidget(QWidget *child, ShotController *controller, QWidget *parent)
    : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    if (child)
        lay->addWidget(child);
    if (controller)
        controller->setGlobalKey(this);
}

void ShotController::makeImageUint8List(
    const std::function<void(QByteArray png, QString error)> &done) const
{
    // A QPointer copy: if the wrapper is deleted before the timer fires, it reads as null and the
    // off-screen error is reported.
    QPointer<QWidget> target = m_boundary;
    QTimer::singleShot(0, [target, done] {
        if (!target || !target->isVisible() || target->size().isEmpty()) {
            done({}, QStringLiteral("the view to capture is not on screen"));
            return;
        }
        const qreal dpr = target->window()->devicePixelRatioF();
        // The pixmap is sized in device pixels, so a 200 x 100 view at ratio 2 gives 400 x 200;
        // setting the ratio lets render draw in logical coordinates.
        QPixmap pix(target->size() * dpr);
        pix.setDevicePixelRatio(dpr);
        pix.fill(Qt::transparent);
        target->render(&pix);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        if (!pix.toImage().save(&buf, "PNG")) {
            done({}, QStringLiteral("the picture could not be encoded"));
            return;
        }
        done(png, QString());
    });
}

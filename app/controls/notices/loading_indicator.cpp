/*
 * Plays a looped spinner from numbered frames in the image store. The constructor decodes and
 * scales each frame once, and a looping animation triggers repaints. paintEvent draws the frame
 * that frameIndex picks from the animation's current value, centred in the widget.
 */
#include "app/controls/notices/loading_indicator.h"

#include "app/controls/base/scaled.h"
#include "app/controls/notices/image_mgr.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>

#include <cmath>

LoadingIndicator::LoadingIndicator(QWidget *parent) : QWidget(parent)
{
    const int side = Scaled::px(Scaled::v(48));
    for (int i = 0; i < kFrames; ++i) {
        const QImage img = QImage::fromData(
            ImageMgr::getFile(QStringLiteral("img/loading/loading%1.png").arg(i)));
        // A frame that fails to decode stays null, and paintEvent skips it, so that moment is
        // blank.
        m_frames.append(img.isNull() ? img
                                     : img.scaled(side, side, Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation));
    }
    m_anim = new QVariantAnimation(this);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(double(kFrames));
    m_anim->setDuration(kFrames * kFrameMs);
    m_anim->setLoopCount(-1);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_anim->start();
}

int LoadingIndicator::frameIndex(double value)
{
    // The end value 30.0 gives 30 % 30 = 0, so the last instant of the loop shows the first frame;
    // a value of 14.7 gives frame 14.
    return static_cast<int>(std::floor(value)) % kFrames;
}

int LoadingIndicator::currentFrame() const { return frameIndex(m_anim->currentValue().toDouble()); }

QSize LoadingIndicator::sizeHint() const
{
    const int side = Scaled::px(Scaled::v(48));
    return {side, side};
}

void LoadingIndicator::paintEvent(QPaintEvent *)
{
    const QImage &img = m_frames.value(currentFrame());
    if (img.isNull())
        return;
    QPainter p(this);
    p.drawImage(QPoint((width() - img.width()) / 2, (height() - img.height()) / 2), img);
}

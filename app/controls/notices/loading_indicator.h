#pragma once
// The busy animation: thirty packed frames of 48 x 48 (scaled) played in a 990 ms loop.

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QVariantAnimation;

class LoadingIndicator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFrames = 30;
    static constexpr int kFrameMs = 33;
    explicit LoadingIndicator(QWidget *parent = nullptr);
    // The frame shown at an animation value of 0..30: its whole part, modulo 30.
    static int frameIndex(double value);
    int currentFrame() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<QImage> m_frames;
    QVariantAnimation *m_anim;
};

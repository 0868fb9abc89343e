#pragma once
// The pull-to-refresh headers: WaterDropHeader, a grey drop that stretches as the list is
// pulled and gives way to a spinner and a result line, and MaterialClassicHeader, a round
// progress indicator that slides in over the content. Each owns its animations.

#include "app/controls/refresh_indicator.h"

#include <QtGui/QColor>

class QPainter;
class QTimer;
class QVariantAnimation;

// A value in a range that can be set at once or animated to a target; an animation over part
// of the range takes that part of the full duration.
class HeaderAnimation : public QObject
{
    Q_OBJECT
public:
    HeaderAnimation(double lower, double upper, int durationMs, double initial,
                    QObject *parent = nullptr);
    double value() const { return m_value; }
    // Stops an animation and keeps the value within the range.
    void setValue(double v);
    void animateTo(double target, std::function<void()> done = {});
    bool isAnimating() const;

signals:
    void changed(double value);

private:
    void store(double v);

    double m_lower, m_upper;
    int m_duration;
    double m_value;
    QVariantAnimation *m_anim;
    std::function<void()> m_done;
};

namespace WaterDropMath {
// The drop's outline on a canvas of width w for a stretch v (0 to 50): the circle of radius 12
// at (w/2, 20) and the tail below it.
struct Drop {
    QPointF circleCentre;
    double radius = 12;
    double tailBottom = 20; // 20 + v
    double tailWidth = 24;  // 24 - 4k, k = v / 10
};
Drop drop(double w, double v);
// The stretch for a pull offset: offset - 44, kept within 0 to 50.
double stretchFor(double offset);
} // namespace WaterDropMath

class WaterDropHeader : public RefreshIndicator
{
    Q_OBJECT
public:
    explicit WaterDropHeader(QWidget *parent = nullptr);
    ~WaterDropHeader() override;

    double dropValue() const;
    double dismissValue() const;
    bool dropAnimating() const;
    QColor waterDropColor() const { return m_dropColor; }

protected:
    void paintContent(QPainter &p, RefreshStatus status) override;
    void readyToRefresh(std::function<void()> done) override;
    void resetValue() override;
    void onOffsetChange(double offset) override;

private:
    void paintDrop(QPainter &p, double w);

    QColor m_dropColor = QColor(0xFF9E9E9E);
    HeaderAnimation *m_dismissCtl;
    HeaderAnimation *dropController;
    QTimer *m_spin;
    int m_spinAngle = 0;
};

class MaterialClassicHeader : public RefreshIndicator
{
    Q_OBJECT
public:
    explicit MaterialClassicHeader(double height = 80, QWidget *parent = nullptr);
    ~MaterialClassicHeader() override;

    double positionValue() const;
    double scaleValue() const;
    double progressValue() const;

protected:
    void paintContent(QPainter &p, RefreshStatus status) override;
    void readyToRefresh(std::function<void()> done) override;
    void endRefresh(std::function<void()> done) override;
    void resetValue() override;
    void onOffsetChange(double offset) override;
    void onModeChange(RefreshStatus status) override;

private:
    HeaderAnimation *_positionController;
    HeaderAnimation *_scaleFactor;
    HeaderAnimation *_valueAni;
    QTimer *m_spin;
    int m_spinAngle = 0;
};

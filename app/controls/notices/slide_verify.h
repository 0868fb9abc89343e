#pragma once
// EasyPopup shows a view over the window in a route of its own with a dark mask that fades in;
// a tap outside the view's controls closes it. Its content is the slide check: the user drags
// a slider until the puzzle tile fills the gap of the picture. Every length of the check, the
// tolerance included, follows the interface scale.
//
// This check is cosmetic: it slows a person down, it stops no script. Throttling repeated
// failed logins is the login server's job.

#include "app/controls/base/navigator.h"

#include <QtWidgets/QWidget>

#include <functional>

class QVariantAnimation;
class MyImageView;

class EasyPopupRoute : public MyPopupRoute
{
    Q_OBJECT
public:
    explicit EasyPopupRoute(QWidget *content);
    QWidget *content() const { return m_content; }
    int maskAlpha() const;

protected:
    QWidget *buildPage(QWidget *window) override;
    void layoutPage(QSize area) override;
    void onAnimation(double value) override;

private:
    QWidget *m_content;
    QWidget *m_page = nullptr;
};

namespace EasyPopup {
EasyPopupRoute *show(QWidget *context, QWidget *content,
                     std::function<void(std::optional<QVariant>)> done = {});
// Closes the popup that holds `context`.
void pop(QWidget *context);
} // namespace EasyPopup

class SlideVerifyWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SlideVerifyWidget(std::function<void()> onSuccess = {}, QWidget *parent = nullptr);

    static constexpr double kGaps[3] = {95.0, 230.0, 165.0};
    static int iResIndex;

    void refresh();
    void nextRes();
    double sliderOffset() const { return m_offset; }
    // The drag as the pointer reports it, in window x positions.
    void dragStart(double x);
    void dragUpdate(double x);
    void dragEnd();
    QString backgroundName() const { return m_bgName; }
    QString tileName() const { return m_tileName; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QRectF refreshRect() const;
    std::function<void()> m_onSuccess;
    double m_offset = 0;
    double m_start = 0;
    bool m_dragging = false;
    bool m_pressOnRefresh = false;
    QImage m_bg, m_tile;
    QString m_bgName, m_tileName;
};

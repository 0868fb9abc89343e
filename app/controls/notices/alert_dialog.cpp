/*
 * Shows dialogs as navigator routes and builds the alert box shown in them. Dialogs::showDialog
 * pushes a DialogRoute. That route builds a transparent page holding the content, centres it with
 * a margin for the shadow and fades it in through an opacity effect driven by onAnimation.
 * showAlert wraps a MyAlertDialog in a shadowed AlertFrame, shows it that way and closes the route
 * with the alert's chosen value, turning the popped QVariant back into a bool.
 */
#include "app/controls/notices/alert_dialog.h"

#include "app/controls/base/base_control.h"
#include "app/controls/base/controls_env.h"
#include "app/controls/base/overlay.h"
#include "app/controls/base/paint_util.h"
#include "app/controls/base/scaled.h"
#include "app/controls/input/selectors.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using ControlsEnv::SkinColor;

DialogRoute::DialogRoute(QWidget *content, bool barrierDismissible, RouteSettings settings)
    : MyPopupRoute(std::move(settings)), m_content(content)
{
    isDimissible = barrierDismissible;
    transitionDuration = 150;
}

QWidget *DialogRoute::buildPage(QWidget *window)
{
    // The content becomes a child of this page, which the route keeps as m_page for layout and
    // animation.
    auto *page = new PopupPage(window);
    page->setAttribute(Qt::WA_NoSystemBackground);
    m_page = page;
    page->content = m_content;
    // A tap outside closes the route only when the barrier is dismissible and present and the
    // route is not already closing, so several taps during the fade-out close it once.
    page->onOutsideTap = [this] {
        if (isDimissible && !isNoBarrier && !isClosing() && navigator())
            navigator()->close(this);
    };

    if (m_content) {
        m_content->setParent(page);
        m_content->show();
    }
    // The page reaches past the content on every side by the shadow extent for a blur of 48,
    // rounded up, plus 2 px. AlertFrame uses the same blur, so its shadow is not clipped: an
    // extent of 23.4 would give 26.
    m_margin = static_cast<int>(std::ceil(PaintUtil::shadowExtent(48))) + 2;
    auto *effect = new QGraphicsOpacityEffect(page);
    // Starting at 0 keeps the page invisible until the first animation value arrives.
    effect->setOpacity(0);
    page->setGraphicsEffect(effect);
    return page;
}

void DialogRoute::layoutPage(QSize area)
{
    if (!m_page || !m_content)
        return;
    // Example: an area of 800×600 and content of 360×125 put the content origin at (220, 237),
    // with the page at (220 − m, 237 − m) and 2m larger each way; content larger than the area is
    // cut down to it.
    const QSize s = preferredSize(m_content).boundedTo(area);
    const QPoint at((area.width() - s.width()) / 2, (area.height() - s.height()) / 2);
    m_page->setGeometry(at.x() - m_margin, at.y() - m_margin, s.width() + 2 * m_margin,
                        s.height() + 2 * m_margin);
    m_content->setGeometry(m_margin, m_margin, s.width(), s.height());
}

void DialogRoute::onAnimation(double value)
{
    if (m_page)
        if (auto *e = qobject_cast<QGraphicsOpacityEffect *>(m_page->graphicsEffect()))
            e->setOpacity(value);
}

MyAlertDialog::MyAlertDialog(const AlertArgs &a, QWidget *parent)
    : QWidget(parent), m_hasButtons(a.strOK || a.strCancel)
{
    setFixedSize(Scaled::px(Scaled::v(360)), Scaled::px(Scaled::v(125)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(Scaled::toMargins(Scaled::all(16)));
    col->setSpacing(0);

    auto *msgRow = new QHBoxLayout;
    msgRow->setSpacing(Scaled::px(Scaled::v(8)));
    if (a.icon)
        msgRow->addWidget(new MyIcon(a.icon, 20, ControlsEnv::skin(SkinColor::Font)), 0, Qt::AlignTop);
    auto *msg = new MyLabel(a.text, ControlsEnv::fontSize(ControlsEnv::FontSize::Default),
                            ControlsEnv::skin(SkinColor::Font));
    msg->setWordWrap(true);
    msg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    msg->setObjectName(QStringLiteral("alertText"));
    msgRow->addWidget(msg, 1, Qt::AlignTop);
    col->addLayout(msgRow);
    col->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    if (a.showConfirmation) {
        auto *label = new MyLabel(ControlsEnv::text("signWithoutReminder", "No more reminder"),
                                  ControlsEnv::fontSize(ControlsEnv::FontSize::Default),
                                  ControlsEnv::skin(SkinColor::LightFont));
        // The callback is copied out because args is only a reference that may not outlive the
        // constructor.
        auto cb = a.confirmationCall;
        auto *box = new RoundCheckBoxAText(a.confirmationVal, 18, QMarginsF(0, 0, 2, 0), label,
                                           [cb](bool v) {
                                               if (cb)
                                                   cb(v);
                                           });
        box->setObjectName(QStringLiteral("alertCheck"));
        buttons->addWidget(box);
    }
    buttons->addStretch(1);
    const QSizeF minSize(78, 38);
    if (a.strCancel) {
        auto *cancel = new MyTextBtn(*a.strCancel,
                                     MyTextButton::styleFrom(ControlsEnv::skin(SkinColor::MinorBg),
                                                             ControlsEnv::skin(SkinColor::Font),
                                                             {}, minSize));
        cancel->setObjectName(QStringLiteral("alertCancel"));
        connect(cancel, &QPushButton::clicked, this, [this] { emit chosen(false); });
        buttons->addWidget(cancel);
        // The 8 px gap appears only when both buttons exist; the order is always Cancel then OK,
        // right-aligned after the stretch.
        if (a.strOK)
            buttons->addSpacing(Scaled::px(Scaled::v(8)));
    }
    if (a.strOK) {
        auto *ok = new MyTextBtn(*a.strOK, MyTextButton::styleFrom(ControlsEnv::skin(SkinColor::Orange),
                                                                   Qt::white, {}, minSize));
        ok->setObjectName(QStringLiteral("alertOk"));
        connect(ok, &QPushButton::clicked, this, [this] { emit chosen(true); });
        buttons->addWidget(ok);
    }
    col->addLayout(buttons);
}

void MyAlertDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintUtil::drawPanel(p, QRectF(rect()), 2, ControlsEnv::skin(SkinColor::Panel),
                         ControlsEnv::skin(SkinColor::OutLine), 1);
}

namespace {
// The alert's own frame paints like a PanelFrame's shadow: wrap it so the page draws it.
class AlertFrame : public PanelFrame
{
public:
    explicit AlertFrame(MyAlertDialog *alert)
    {
        // A transparent fill leaves only the shadow to this frame, since MyAlertDialog paints the
        // panel itself.
        fill = Qt::transparent;
        radius = 2;
        shadowColor = ControlsEnv::skin(SkinColor::ShadowB);
        shadowBlur = 48;
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(alert);
    }
};
} // namespace

namespace Dialogs {

DialogRoute *showDialog(QWidget *context, QWidget *content, bool barrierDismissible,
                        std::function<void(std::optional<QVariant>)> done,
                        MyPopupRoute::RouteSettings settings)
{
    Navigator *nav = Navigator::of(context);
    // Without a navigator the content is deleted, done gets none and the caller gets nullptr, so
    // the content is owned here from the call on.
    if (!nav) {
        delete content;
        if (done)
            done(std::nullopt);
        return nullptr;
    }
    auto *route = new DialogRoute(content, barrierDismissible, std::move(settings));
    nav->push(route, std::move(done));
    return route;
}

DialogRoute *showAlert(QWidget *context, const AlertArgs &args, bool barrierDismissible,
                       std::function<void(std::optional<bool>)> done)
{
    auto *alert = new MyAlertDialog(args);
    auto *frame = new AlertFrame(alert);
    DialogRoute *route = showDialog(context, frame, barrierDismissible,
                                    [done](std::optional<QVariant> v) {
                                        if (!done)
                                            return;
                                        // A popped value becomes true or false through
                                        // QVariant::toBool; none passes through as none.
                                        if (v)
                                            done(v->toBool());
                                        else
                                            done(std::nullopt);
                                    });
    if (!route)
        return nullptr;
    // Escape must close a buttonless alert, since nothing else on it can.
    route->escapeAlwaysCloses = !alert->hasButtons();
    QPointer<DialogRoute> guard(route);
    // The route as context, together with guard and the navigator check, keeps a late click from
    // closing a route that is gone or no longer on a navigator.
    QObject::connect(alert, &MyAlertDialog::chosen, route, [guard](bool value) {
        if (guard && guard->navigator())
            guard->navigator()->close(guard, QVariant(value));
    });
    return route;
}

} // namespace Dialogs

/*
 * Builds and shows the order-confirmation dialog. The constructor lays out a ruled title bar with
 * a reminder check box, the caller's rows with gaps between them, and equal Cancel and OK buttons
 * that emit chosen(false) or chosen(true). When the confirmation setting is off, showCDialog skips
 * the dialog. Otherwise it wraps the dialog in a single-background frame, shows it as a dialog
 * route, and closes that route with the chosen value. The route's result callback turns that value
 * into the optional bool passed to done.
 */
#include "app/controls/notices/order_confirm_dialog.h"

#include "app/controls/base/base_control.h"
#include "app/controls/base/controls_env.h"
#include "app/controls/base/navigator.h"
#include "app/controls/base/scaled.h"
#include "app/controls/input/selectors.h"
#include "app/controls/notices/alert_dialog.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using ControlsEnv::SkinColor;

namespace {
// Draws only a one-pixel line along its bottom edge, in the skin's line colour, under the title
// bar.
class RuledBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), ControlsEnv::skin(SkinColor::Line));
    }
};
} // namespace

ZovoVevIzarud::ZovoVevIzarud(const QList<QWidget *> &lines, const QString &title, QWidget *parent)
    : QWidget(parent),
      m_title(title.isEmpty() ? ControlsEnv::text("orderConfirmation", "Order Confirmation") : title)
{
    setFixedWidth(Scaled::px(Scaled::v(388)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, Scaled::px(Scaled::v(8)), 0, Scaled::px(Scaled::v(16)));
    col->setSpacing(0);

    auto *bar = new RuledBox;
    bar->setFixedHeight(Scaled::px(Scaled::v(36)));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(Scaled::px(Scaled::v(16)), 0, Scaled::px(Scaled::v(16)), 0);
    row->setSpacing(0);
    auto *titleLabel = new MyLabel(m_title, ControlsEnv::fontSize(ControlsEnv::FontSize::Big),
                                   ControlsEnv::skin(SkinColor::Font));
    titleLabel->setObjectName(QStringLiteral("confirmTitle"));
    row->addWidget(titleLabel);
    row->addStretch(1);
    // The box is checked when confirmation is off, and toggling it stores the opposite, so
    // checking it turns confirmation off for later orders.
    auto *check = new RoundCheckBox(!ControlsEnv::tradeConfirmation(), 18, QMarginsF(0, 0, 0, 0),
                                    [](bool v) { ControlsEnv::setTradeConfirmation(!v); });
    check->setObjectName(QStringLiteral("confirmCheck"));
    row->addWidget(check);
    row->addSpacing(Scaled::px(Scaled::v(6)));
    row->addWidget(new MyLabel(ControlsEnv::text("signWithoutReminder", "No more reminder"),
                               ControlsEnv::fontSize(ControlsEnv::FontSize::Default),
                               ControlsEnv::skin(SkinColor::LightFont)));
    col->addWidget(bar);
    col->addSpacing(Scaled::px(Scaled::v(16)));

    auto *linesBox = new QWidget;
    auto *linesCol = new QVBoxLayout(linesBox);
    linesCol->setContentsMargins(Scaled::px(Scaled::v(16)), 0, Scaled::px(Scaled::v(16)), 0);
    linesCol->setSpacing(0);
    for (QWidget *line : lines) {
        if (!line)
            continue;
        // Widgets that were never shown also report isHidden, so the explicit show/hide flag
        // limits this to rows hidden on purpose. Those rows get no gap after them, so a hidden row
        // leaves no empty space.
        const bool hidden = line->isHidden() && line->testAttribute(Qt::WA_WState_ExplicitShowHide);
        linesCol->addWidget(line);
        if (!hidden)
            linesCol->addSpacing(Scaled::px(Scaled::v(8)));
    }
    linesCol->addSpacing(Scaled::px(Scaled::v(16)));
    col->addWidget(linesBox);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(Scaled::px(Scaled::v(16)), 0, Scaled::px(Scaled::v(16)), 0);
    buttons->setSpacing(Scaled::px(Scaled::v(8)));
    auto *cancel = new MyTextBtn(ControlsEnv::text("cancel", "Cancel"),
                                 MyTextButton::styleFrom(ControlsEnv::skin(SkinColor::PrimaryBg),
                                                         ControlsEnv::skin(SkinColor::Font), {},
                                                         QSizeF(0, 32), std::nullopt, 4));
    auto *ok = new MyTextBtn(ControlsEnv::text("ok", "OK"),
                             MyTextButton::styleFrom(ControlsEnv::skin(SkinColor::Orange), Qt::white,
                                                     {}, QSizeF(0, 32), std::nullopt, 4));
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    ok->setObjectName(QStringLiteral("confirmOk"));
    cancel->setFixedHeight(Scaled::px(Scaled::v(32)));
    ok->setFixedHeight(Scaled::px(Scaled::v(32)));
    cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ok->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 1);
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { emit chosen(false); });
    connect(ok, &QPushButton::clicked, this, [this] { emit chosen(true); });
}

// Paints nothing itself, so the frame from singleBg supplies the background.
void ZovoVevIzarud::paintEvent(QPaintEvent *) {}

void ZovoVevIzarud::showCDialog(const QList<QWidget *> &lines, QWidget *context,
                                std::function<void(std::optional<bool>)> done, const QString &title)
{
    if (!ControlsEnv::tradeConfirmation()) {
        // The caller hands over the rows, so they are deleted here when no dialog takes them.
        qDeleteAll(lines);
        // Posted with zero delay, so done always runs after showCDialog returns, just as it does
        // when the dialog is shown.
        QTimer::singleShot(0, [done] {
            if (done)
                done(true);
        });
        return;
    }
    auto *dialog = new ZovoVevIzarud(lines, title);
    SingleBgArgs bg;
    // Matches the dialog's fixed width of 388 units.
    bg.width = 388;
    PanelFrame *frame = BaseControl::singleBg(dialog, bg);
    DialogRoute *route = Dialogs::showDialog(context, frame, true, [done](std::optional<QVariant> r) {
        if (!done)
            return;
        if (r)
            done(r->toBool());
        else
            done(std::nullopt);
    });
    if (!route)
        return;
    // The guard makes a click after the route is gone do nothing, and connecting with the route as
    // context drops the connection along with the route.
    QPointer<DialogRoute> guard(route);
    QObject::connect(dialog, &ZovoVevIzarud::chosen, route, [guard](bool ok) {
        if (guard && guard->navigator())
            guard->navigator()->close(guard, QVariant(ok));
    });
}

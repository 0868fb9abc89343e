/*
 * Looks the notice up through UserNewsMgr by its id and lays out a close row, the title, the time,
 * a rule and a scrolling body, all made by plainLabel. When the lookup finds nothing, the panel
 * holds only the close row and a centred no-data line. The close button runs closeWithId, which
 * searches the Navigator's routes for the dialog holding this panel. paintEvent draws the skin's
 * panel colour as a rounded background.
 */
#include "app/shell/notify_panel.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/navigator.h"
#include "app/controls/notices/alert_dialog.h"
#include "app/data/user_news_mgr.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// Every text goes through this helper: plain text with word wrap, a pixel size scaled by
// ControlsEnv::s and kept at 1 or more, and the skin colour set as the palette's WindowText.
QLabel *plainLabel(const QString &text, ControlsEnv::SkinColor colour, double size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    QFont font(ControlsEnv::fontFamily());
    font.setPixelSize(std::max(1, static_cast<int>(ControlsEnv::s(size))));
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ControlsEnv::skin(colour));
    label->setPalette(pal);
    return label;
}

} // namespace

NotifyPanel::NotifyPanel(const QString &noticeId, QWidget *parent) : QFrame(parent), m_id(noticeId)
{
    const std::optional<UserNewsInfo> notice = UserNewsMgr::getInstance().getUserNews(noticeId);
    // A found notice gets 480 scaled units of width and a missing one 360; both branches apply it.
    const int width = static_cast<int>(ControlsEnv::s(notice ? 480 : 360));
    auto *column = new QVBoxLayout(this);
    const int inset = static_cast<int>(ControlsEnv::s(24));
    column->setContentsMargins(inset, inset, inset, inset);

    auto *close = new QPushButton(QStringLiteral("×"), this);
    close->setObjectName(QStringLiteral("notifyClose"));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &NotifyPanel::closeWithId);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(close);
    column->addLayout(top);

    if (!notice) {
        column->addWidget(plainLabel(ControlsEnv::text("noData", "No data."),
                                     ControlsEnv::SkinColor::TipFont, 14, this), 0, Qt::AlignCenter);
        setFixedWidth(width);
        return;
    }
    QLabel *title = plainLabel(notice->strTitle, ControlsEnv::SkinColor::Font, 20, this);
    title->setObjectName(QStringLiteral("notifyTitle"));
    column->addWidget(title);
    QLabel *time = plainLabel(notice->strTime, ControlsEnv::SkinColor::TipFont, 12, this);
    column->addWidget(time);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);

    // The body sits in a scroll area that resizes it to the viewport width, so wrapping follows
    // the panel. Its stretch factor of 1 gives it all the height the other rows leave.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    QLabel *content = plainLabel(notice->strContent, ControlsEnv::SkinColor::LightFont, 14, scroll);
    content->setObjectName(QStringLiteral("notifyContent"));
    content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    setFixedWidth(width);
    // Height stays between 320 and 540 scaled units; longer text scrolls inside the body.
    setMinimumHeight(static_cast<int>(ControlsEnv::s(320)));
    setMaximumHeight(static_cast<int>(ControlsEnv::s(540)));
}

void NotifyPanel::closeWithId()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    // Close our own route even when another one was opened over it meanwhile.
    for (MyPopupRoute *route : nav->routes()) {
        auto *dialog = qobject_cast<DialogRoute *>(route);
        // Routes are matched by their content widget, so only the dialog showing this very panel
        // closes, with the id as its result.
        if (dialog && dialog->content() == this) {
            nav->close(dialog, QVariant(m_id));
            return;
        }
    }
    // When no dialog route holds this panel, maybePop is asked to pop with the same id.
    nav->maybePop(QVariant(m_id));
}

void NotifyPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ControlsEnv::skin(ControlsEnv::SkinColor::Panel));
    const double radius = ControlsEnv::s(4);
    // QFrame's paintEvent is not called, so no frame is drawn; the only edge is this antialiased
    // fill with a 4-unit scaled radius.
    p.drawRoundedRect(QRectF(rect()), radius, radius);
}

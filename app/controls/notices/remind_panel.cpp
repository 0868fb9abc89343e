/*
 * Shows reminder cards in a strip anchored to the bottom left of a window. RemindPanel keeps the
 * entries in arrival order with increasing ids, adds or removes them in response to posted
 * notifications, and counts each entry's showTime down on a single one-second timer. After every
 * change, rebuild lays out the newest kShown entries as RemindItem cards, reusing existing cards
 * by id, and placeInWindow sets the strip's height and position. Each card's close button posts
 * its id back, which removes that entry.
 */
#include "app/controls/notices/remind_panel.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/base/overlay.h"
#include "app/controls/base/paint_util.h"
#include "app/controls/base/scaled.h"
#include "app/controls/input/hover_buttons.h"
#include "app/controls/notices/url_guard.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using ControlsEnv::SkinColor;

namespace {
// Info and notify share the tick icon; a value outside the listed ones falls through to the info
// icon.
char32_t iconOf(RemindType t)
{
    switch (t) {
    case RemindType::info:
    case RemindType::notify: return Glyphs::TickCircle;
    case RemindType::warn: return Glyphs::InfoCircle;
    case RemindType::error: return Glyphs::ExclaimCircle;
    case RemindType::live: return Glyphs::VideoCamera;
    }
    return Glyphs::InfoCircle;
}

} // namespace

QString RemindItem::titleOf(RemindType type)
{
    switch (type) {
    case RemindType::info: return QStringLiteral("操作成功");
    case RemindType::warn: return QStringLiteral("警告提示");
    case RemindType::error: return QStringLiteral("操作失败");
    // Only the notify title goes through the text table; the other titles are fixed strings.
    case RemindType::notify: return ControlsEnv::text("rili_show_tip", "Tip");
    case RemindType::live: return QStringLiteral("视频直播中");
    }
    return {};
}

QColor RemindItem::colorOf(RemindType type)
{
    switch (type) {
    case RemindType::info:
    case RemindType::notify: return ControlsEnv::skin(SkinColor::Green);
    case RemindType::warn: return ControlsEnv::skin(SkinColor::LinkFont);
    case RemindType::error: return ControlsEnv::skin(SkinColor::Red);
    case RemindType::live: return ControlsEnv::skin(SkinColor::TipFont);
    }
    return ControlsEnv::skin(SkinColor::Green);
}

RemindItem::RemindItem(const RemindData &data, qint64 entryId, QWidget *parent)
    : BasePopupPanel(parent), m_id(entryId), m_color(colorOf(data.type))
{
    setAttribute(Qt::WA_StyledBackground, false);
    auto *outer = new QVBoxLayout(this);
    // The extra 8 units on top match the card's 8-unit offset in paintEvent, so the content sits
    // 12 units inside the drawn card.
    outer->setContentsMargins(Scaled::toMargins(Scaled::insets(16, 8 + 12, 16, 12)));
    outer->setSpacing(Scaled::px(Scaled::v(4)));

    auto *row = new QHBoxLayout;
    row->setSpacing(Scaled::px(Scaled::v(8)));
    // Live reminders draw their icon in the font colour instead of the type colour.
    const QColor iconColor = data.type == RemindType::live ? ControlsEnv::skin(SkinColor::Font) : m_color;
    row->addWidget(new MyIcon(iconOf(data.type), 20, iconColor));
    auto *title = new MyLabel(titleOf(data.type), ControlsEnv::fontSize(ControlsEnv::FontSize::Big),
                              ControlsEnv::skin(SkinColor::Font), 700);
    title->setObjectName(QStringLiteral("remindTitle"));
    row->addWidget(title, 1);
    auto *close = new HoverLightIcon(ControlsEnv::skin(SkinColor::Font),
                                     ControlsEnv::skin(SkinColor::LightFont), Glyphs::Close, 16);
    close->setCursor(Qt::PointingHandCursor);
    close->setObjectName(QStringLiteral("remindClose"));
    const qint64 id = m_id;
    // Posts the id rather than removing the card directly; the panel's onRemoveRemindItem handler
    // takes the numeric branch and removes the entry by id.
    close->onTap = [id] { ControlsEnv::post(QStringLiteral("onRemoveRemindItem"), QVariant::fromValue(id)); };
    row->addWidget(close, 0, Qt::AlignTop);
    outer->addLayout(row);

    auto *message = new MyLabel(data.message, ControlsEnv::fontSize(ControlsEnv::FontSize::Default),
                                ControlsEnv::skin(SkinColor::Font));
    message->setWordWrap(true);
    message->setObjectName(QStringLiteral("remindMessage"));
    outer->addWidget(message);

    QWidget *action = nullptr;
    if (data.type == RemindType::live) {
        LabelButton::Args la;
        la.text = QStringLiteral("前往观看>>");
        la.normalColor = la.hoverColor = ControlsEnv::skin(SkinColor::Orange);
        // Live reminders always get the watch link, which opens the configured "Live" address;
        // other types get a widget only when data.action supplies one.
        la.action = [] { UrlGuard::openWebUrl(ControlsEnv::config(QStringLiteral("Live"))); };
        action = new LabelButton(la);
    } else if (data.action) {
        action = data.action();
    }
    if (action)
        outer->addWidget(action, 0, Qt::AlignLeft);
    initTopToBottomAnim2();
}

void RemindItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card starts 8 units below the top. Over the plain background, the gradient runs from 20%
    // of the type colour at the top to transparent at the bottom.
    const QRectF card = QRectF(rect()).adjusted(0, Scaled::v(8), 0, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(ControlsEnv::skin(SkinColor::PrimaryBg));
    p.drawRoundedRect(card, 8, 8);
    QLinearGradient grad(card.topLeft(), card.bottomLeft());
    grad.setColorAt(0, PaintUtil::withOpacity(m_color, 0.2));
    grad.setColorAt(1, PaintUtil::withOpacity(m_color, 0));
    p.setBrush(grad);
    p.setPen(QPen(PaintUtil::withOpacity(m_color, 0.2), 1));
    // Inset by half a pixel so the 1-pixel border falls on whole pixels.
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

RemindPanel::RemindPanel(QWidget *parent) : BasePopupPanel(parent)
{
    setObjectName(QStringLiteral("tessaly_remind_panel"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &RemindPanel::tick);

    addNotify(QStringLiteral("onAddRemindInfo"), [this](const QVariant &v) {
        if (v.canConvert<RemindData>())
            add(v.value<RemindData>());
    });
    addNotify(QStringLiteral("onRemoveAllRemindInfo"), [this](const QVariant &) {
        m_timer->stop();
        m_list.clear();
        rebuild();
    });
    addNotify(QStringLiteral("onRemoveRemindItem"), [this](const QVariant &v) {
        // A RemindData removes the first entry with the same message and type; when none matches,
        // the cards are still rebuilt.
        if (v.canConvert<RemindData>() && v.userType() == qMetaTypeId<RemindData>()) {
            const RemindData d = v.value<RemindData>();
            for (const Entry &e : std::as_const(m_list))
                if (e.data.message == d.message && e.data.type == d.type) {
                    removeEntry(e.id);
                    return;
                }
            rebuild();
            return;
        }
        // Any other value is read as an id. A value that does not convert gives 0, which no entry
        // has because ids start at 1.
        removeEntry(v.toLongLong());
    });
    addNotify(QStringLiteral("onRemoveRemind"), [this](const QVariant &) {
        // The strip goes; its countdown goes with it.
        m_timer->stop();
        if (Overlay *o = Overlay::of(this))
            o->remove(this);
    });
}

RemindPanel *RemindPanel::instanceFor(QWidget *context)
{
    if (!context)
        return nullptr;
    return context->window()->findChild<RemindPanel *>(QStringLiteral("tessaly_remind_panel"),
                                                       Qt::FindDirectChildrenOnly);
}

RemindPanel *RemindPanel::showEx(QWidget *context)
{
    if (!context)
        return nullptr;
    // A hidden strip is not reused; a new one is created and inserted instead.
    if (RemindPanel *existing = instanceFor(context); existing && existing->isVisible())
        return existing;
    auto *panel = new RemindPanel;
    Overlay::of(context)->insert(panel, false);
    // Re-anchors the strip whenever the overlay changes size.
    connect(Overlay::of(panel), &Overlay::resized, panel, &RemindPanel::placeInWindow);
    panel->placeInWindow();
    return panel;
}

bool RemindPanel::timerRunning() const { return m_timer->isActive(); }

void RemindPanel::add(const RemindData &data)
{
    // Ids grow from 1 and are never reused, so a removed card's id cannot match a later entry.
    m_list.append({m_nextId++, data});
    rebuild();
    // One timer for all: a new reminder never delays the countdown of the others.
    if (!m_timer->isActive())
        m_timer->start();
}

void RemindPanel::removeEntry(qint64 id)
{
    m_list.removeIf([id](const Entry &e) { return e.id == id; });
    rebuild();
}

void RemindPanel::tick()
{
    if (m_list.isEmpty()) {
        m_timer->stop();
        return;
    }
    for (int i = 0; i < m_list.size(); ++i) {
        // A showTime of 3 reaches zero on the third tick; zero or negative times only go further
        // down and never equal zero.
        if (--m_list[i].data.showTime == 0) {
            m_list.removeAt(i);
            rebuild();
            // The walk stops at the first entry that reaches zero, so entries after it are not
            // counted down in that tick.
            break;
        }
    }
    if (m_list.isEmpty())
        m_timer->stop();
}

void RemindPanel::languageCall() { rebuild(); }

void RemindPanel::rebuild()
{
    QHash<qint64, RemindItem *> existing;
    // Takes every item out of the layout, keeping cards by id so that entries still shown keep
    // their widget instead of being recreated.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (auto *card = qobject_cast<RemindItem *>(item->widget()))
            existing.insert(card->entryId(), card);
        delete item;
    }
    // Newest on top; only the newest few are on screen.
    const int first = std::max<int>(0, m_list.size() - kShown);
    for (int i = m_list.size() - 1; i >= first; --i) {
        const Entry &e = m_list[i];
        RemindItem *card = existing.take(e.id);
        if (!card)
            card = new RemindItem(e.data, e.id);
        m_column->addWidget(card);
        card->show();
    }
    for (RemindItem *gone : std::as_const(existing))
        gone->deleteLater();
    adjustSize();
    if (parentWidget())
        placeInWindow();
}

void RemindPanel::placeInWindow()
{
    QWidget *win = window();
    // A panel with no parent is its own window and has nothing to anchor to.
    if (win == this)
        return;
    const bool main = ControlsEnv::isMainWindow();
    const double left = main ? ControlsEnv::leftBarWidth() + 10 : 10;
    const double bottom = main ? ControlsEnv::bottomBarHeight() : 10;
    const int w = Scaled::px(Scaled::v(348));
    // An empty list collapses the strip to zero height. Otherwise the height for the fixed
    // 348-unit width is used, with the size hint as the fallback.
    const int h = m_list.isEmpty() ? 0 : heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height();
    // The bottom edge sits the bottom margin above the window's bottom, so the strip grows upward:
    // a window 800 high, a margin of 10 and a height of 200 give y = 590.
    setGeometry(static_cast<int>(left), win->height() - static_cast<int>(bottom) - h, w, h);
}

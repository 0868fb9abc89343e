/*
 * Implements the shared screen base. Observer ids collected by addNotify are removed in the
 * destructor. languageCall runs once at the first Polish event and again on every "setLanguage"
 * notice. startEntry drives one QVariantAnimation from 0 to 1, and its value is both the opacity
 * of a graphics effect and the progress of an offset that shrinks to zero; derived panels read
 * entryOffset in entryAnimationChanged to move themselves. createRigthPanel builds a title row, a
 * rule and the body, and wraps them through singleBg, which always forces the big shadow and the
 * tooltip look.
 */
#include "app/controls/base/base_page_state.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/base/paint_util.h"
#include "app/controls/base/scaled.h"
#include "app/controls/input/hover_buttons.h"

#include <QtCore/QEvent>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using ControlsEnv::SkinColor;

BasePageState::BasePageState(QWidget *parent) : QWidget(parent)
{
    // On a language change the screen repaints first and then lets the subclass refresh its texts;
    // the observer id is kept so the destructor can remove it.
    addNotify(QStringLiteral("setLanguage"), [this](const QVariant &) {
        update();
        languageCall();
    });
}

BasePageState::~BasePageState()
{
    // Each observer registered through addNotify is removed here, so no callback that captures
    // this can run after the screen is gone.
    for (int id : m_observerIds)
        ControlsEnv::removeObserver(id);
}

void BasePageState::addNotify(const QString &name, std::function<void(const QVariant &)> callback)
{
    m_observerIds.push_back(ControlsEnv::addObserver(name, std::move(callback)));
}

bool BasePageState::event(QEvent *e)
{
    // Polish comes before the first show. The flag keeps later Polish events from calling
    // languageCall again, so after this first call only the setLanguage observer calls it.
    if (e->type() == QEvent::Polish && !m_languageCalled) {
        m_languageCalled = true;
        languageCall();
    }
    return QWidget::event(e);
}

void BasePageState::startEntry(int durationMs, QPointF fromFraction, QPointF fromPixels, bool curved)
{
    // A new entry replaces any earlier one. Deleting the old controller also drops its
    // valueChanged connection, so only one controller ever drives applyEntry.
    delete m_controller;
    m_controller = new QVariantAnimation(this);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    m_controller->setDuration(durationMs);
    m_fromFraction = fromFraction;
    m_fromPixels = fromPixels;
    m_curved = curved;
    // The opacity effect is made once and reused by every later entry.
    if (!m_opacity) {
        m_opacity = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_opacity);
    }
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this] { applyEntry(); });
    // Applying once before start lets opacity and any derived panel's position follow the
    // controller's current value before the first animation frame.
    applyEntry();
    m_controller->start();
}

void BasePageState::initRightToLeftAnim() { startEntry(400, {0.1, 0}, {}, true); }
void BasePageState::initBottomToTopAnim() { startEntry(400, {0, 0.1}, {}, true); }
void BasePageState::initTopToBottomAnim2() { startEntry(300, {0, -0.1}, {}, true); }
void BasePageState::initTopToBottomAnim() { startEntry(300, {}, {0, -10}, false); }

double BasePageState::entryOpacity() const
{
    // The animation value is used directly as opacity, so the screen fades from 0 to 1 together
    // with the motion; with no controller it is fully opaque.
    return m_controller ? m_controller->currentValue().toDouble() : 1.0;
}

QPointF BasePageState::entryOffset() const
{
    if (!m_controller)
        return {};
    const double t = m_controller->currentValue().toDouble();
    // k falls from 1 to 0 as t goes from 0 to 1, so the start displacement shrinks to nothing.
    // Example: initTopToBottomAnim is linear from 10 pixels above; at t = 0.5, k = 0.5 and the
    // offset is (0, -5). initRightToLeftAnim on an 800-pixel-wide screen starts at t = 0 with an
    // offset of 80 pixels to the right.
    const double k = 1.0 - (m_curved ? PaintUtil::fastOutSlowIn().valueForProgress(t) : t);
    return QPointF(m_fromFraction.x() * width() + m_fromPixels.x(),
                   m_fromFraction.y() * height() + m_fromPixels.y()) * k;
}

void BasePageState::applyEntry()
{
    if (m_opacity)
        m_opacity->setOpacity(entryOpacity());
    entryAnimationChanged();
}

// This is a plain QWidget hide; BasePopupPanel overrides it to animate out of its overlay.
void BasePageState::hide() { QWidget::hide(); }

QWidget *BasePageState::createRigthPanel(QWidget *body, const QList<QWidget *> &action,
                                         const QString &strTitle, QWidget *titleWidget)
{
    auto *close = new HoverLightIcon(ControlsEnv::skin(SkinColor::Font),
                                     ControlsEnv::skin(SkinColor::LightFont), Glyphs::Close, 16);
    close->setToolTip(ControlsEnv::text("btnClose", "Close"));
    close->setFocusPolicy(Qt::StrongFocus);
    close->setCursor(Qt::PointingHandCursor);
    // The close button goes through the virtual hide, so a floating panel animates out instead of
    // simply vanishing.
    close->onTap = [this] { hide(); };
    close->setObjectName(QStringLiteral("rightPanelClose"));

    QList<QWidget *> actions = action; // the caller's list stays as it was
    actions.append(close);

    // A caller-supplied title widget replaces the text label, and strTitle is then unused.
    QWidget *title = titleWidget;
    if (!title)
        title = new MyLabel(strTitle, ControlsEnv::fontSize(ControlsEnv::FontSize::Big),
                            ControlsEnv::skin(SkinColor::Font));
    auto *row = new QWidget;
    auto *rowLay = new QHBoxLayout(row);
    rowLay->setContentsMargins(0, 0, 0, 0);
    rowLay->addWidget(title);
    rowLay->addStretch(1);
    // The actions sit right of a stretch, and the close button was appended last, so it is at the
    // far right.
    for (QWidget *a : actions)
        rowLay->addWidget(a, 0, Qt::AlignVCenter);
    MyContainer::Args ta;
    ta.height = 36;
    ta.padding = QMarginsF(12, 0, 12, 0);
    ta.child = row;
    auto *titleRow = new MyContainer(ta);
    titleRow->setObjectName(QStringLiteral("rightPanelTitleRow"));

    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(titleRow);
    // A 1-unit rule in the Line colour, as wide as the panel, separates the title row from the
    // body.
    MyContainer::Args rule;
    rule.height = 1;
    rule.width = 360;
    rule.color = ControlsEnv::skin(SkinColor::Line);
    col->addWidget(new MyContainer(rule));
    col->addWidget(new MySizedBox(std::nullopt, 4));
    // With a null body only the title row, rule and gap remain; otherwise the body takes all the
    // remaining height.
    if (body)
        col->addWidget(body, 1);

    SingleBgArgs args;
    args.width = 360;
    // The window height less 120 pixels is divided by the scale into design units. Example: a
    // 1000-pixel window at scale 1.25 gives (1000 - 120) / 1.25 = 704.
    const double screenH = window() ? window()->height() : 0;
    args.height = (screenH - 120) / ControlsEnv::scale();
    return singleBg(content, args);
}

PanelFrame *BasePageState::singleBg(QWidget *child, SingleBgArgs args)
{
    // The big shadow is forced whatever the caller passed, and the child is wrapped in the tooltip
    // look before it is framed.
    args.isBigShadow = true;
    return BaseControl::singleBg(BaseControl::toolTip(child), args);
}

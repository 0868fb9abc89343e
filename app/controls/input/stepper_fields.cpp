/*
 * Builds the boxed numeric fields. The base constructor sets up a frameless line editor with its
 * font, palette, validator and change callback, and paints the box around it; an event filter on
 * the editor repaints the box when focus changes, so the outline follows it. Each subclass's
 * stepper buttons call plusCallback or lessCallback, which pass the text, the base, the decimals
 * and the tick to StepperMath and write the result back through applyStep. Each subclass places
 * the editor inside a margin and moves its buttons in resizeEvent.
 */
#include "app/controls/input/stepper_fields.h"

#include "app/controls/base/paint_util.h"
#include "app/controls/base/controls_env.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/base/scaled.h"
#include "app/controls/input/double_text_input_formatter.h"
#include "app/controls/input/hover_buttons.h"
#include "app/controls/input/stepper_math.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>

using ControlsEnv::SkinColor;

namespace {
// Return and Enter are accepted and not passed to QLineEdit, so the editor's own return handling
// does not run for them and the key does not reach the parent.
class StepperEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

// Returned without a parent, so each caller reparents the button to take ownership of it.
MyIconButton *stepButton(char32_t glyph, double side, QColor normal, QColor hover,
                         std::function<void()> action, double radius)
{
    MyIconButton::Args a;
    a.width = side;
    a.height = side;
    a.nomalColor = normal;
    a.hoverColor = hover;
    a.iconD = glyph;
    a.iconNomalColor = ControlsEnv::skin(SkinColor::IconDefault);
    a.action = std::move(action);
    a.skipTraversal = true;
    a.borderRadius = radius;
    return new MyIconButton(a);
}
} // namespace

StepperFieldBase::StepperFieldBase(int decimals, double step,
                                   std::function<void(const QString &)> onChanged,
                                   const QString &hint, std::optional<int> maxLength,
                                   double height, QWidget *parent)
    : QWidget(parent), m_edit(new StepperEdit(this)), m_decimals(decimals), m_step(step),
      m_maxLength(maxLength), m_onChanged(std::move(onChanged))
{
    // The fixed height is the scaled editor height plus this margin above and below; for example,
    // a 32 px editor with a 1 px margin gives a widget 34 px tall.
    const int margin = Scaled::px(Scaled::v(1));
    setFixedHeight(Scaled::px(Scaled::v(height)) + 2 * margin);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(hint);
    QFont f = m_edit->font();
    f.setFamily(ControlsEnv::fontFamily());
    // The clamp keeps the size at 1 or more, since setPixelSize rejects a size below 1.
    f.setPixelSize(std::max(1, Scaled::px(ControlsEnv::fontSize(ControlsEnv::FontSize::Default))));
    m_edit->setFont(f);
    QPalette pal = m_edit->palette();
    // A transparent base lets the box drawn by paintEvent show through the frameless editor.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, ControlsEnv::skin(SkinColor::Font));
    pal.setColor(QPalette::PlaceholderText, ControlsEnv::skin(SkinColor::LightFont));
    m_edit->setPalette(pal);
    if (maxLength)
        m_edit->setMaxLength(*maxLength);
    // The validator is installed here, so the decimals passed in also choose the input filter.
    setDecimals(decimals);
    m_edit->installEventFilter(this);
    // textEdited fires only for user edits and not for setText, so programmatic changes have to
    // report themselves where they are meant to.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_onChanged)
            m_onChanged(t);
    });
}

void StepperFieldBase::setDecimals(int decimals)
{
    m_decimals = decimals;
    // The old validator is deleted before a new one is set, so repeated calls do not pile up
    // children; deleting a null pointer does nothing.
    delete m_edit->validator();
    if (decimals != 0)
        m_edit->setValidator(new DoubleTextInputFormatter(decimals, m_edit));
    else
        m_edit->setValidator(new CharacterFilter(true, m_edit));
}

QString StepperFieldBase::getText() const
{
    // A non-empty text is returned exactly as typed and is not reformatted.
    return m_edit->text().isEmpty() ? QStringLiteral("0") : m_edit->text();
}

QColor StepperFieldBase::outlineColor() const
{
    // The focused editor gets the lighter font colour as its outline; eventFilter repaints on each
    // focus change to keep the two in step.
    return ControlsEnv::skin(m_edit->hasFocus() ? SkinColor::LightFont : SkinColor::OutLine);
}

void StepperFieldBase::applyStep(const QString &text)
{
    m_edit->setText(text);
    // The cursor goes to the end so that further typing appends. The callback is called here
    // because setText does not emit textEdited.
    m_edit->setCursorPosition(text.size());
    update();
    if (m_onChanged)
        m_onChanged(text);
}

void StepperFieldBase::plusCallback()
{
    // An empty base becomes "0". For example, with empty text, base "0", decimals 2 and step 0.05,
    // the result is 0.05, and a further step gives 0.10; "0.07" steps up to "0.10".
    if (m_base.isEmpty())
        m_base = QStringLiteral("0");
    // When the text would be longer than maxLength, nothing changes and no callback runs.
    if (const auto next = StepperMath::stepUp(m_edit->text(), m_base, m_decimals, m_step, m_maxLength))
        applyStep(*next);
}

void StepperFieldBase::lessCallback()
{
    if (m_base.isEmpty())
        m_base = QStringLiteral("0");
    // stepDown always gives a text, so it is always applied and reported. For example, "0.12" with
    // step 0.05 gives "0.10", "0.05" gives "0.00", and text at or below 0 gives the base.
    applyStep(StepperMath::stepDown(m_edit->text(), m_base, m_decimals, m_step));
}

bool StepperFieldBase::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on, and the filter never consumes it.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void StepperFieldBase::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintUtil::drawInputBox(p, QRectF(rect()), Scaled::px(Scaled::v(1)),
                            ControlsEnv::skin(SkinColor::InputBg), outlineColor());
}

// iBase is passed on as the tick, and the height is 32 design units.
BoxCenterInputField::BoxCenterInputField(int decimals, std::function<void(const QString &)> onChanged,
                                         const QString &hint, double iBase,
                                         std::optional<int> iMaxLength, QWidget *parent)
    : StepperFieldBase(decimals, iBase, std::move(onChanged), hint, iMaxLength, 32, parent)
{
    m_edit->setAlignment(Qt::AlignCenter);
    // The 24-pixel text margins keep the centred text clear of the buttons that resizeEvent places
    // at each end.
    m_edit->setTextMargins(24, 0, 24, 0);
    // Transparent fills and a zero radius leave only the glyph visible.
    m_minus = stepButton(Glyphs::Minus, 16, Qt::transparent, Qt::transparent,
                         [this] { lessCallback(); }, 0);
    m_plus = stepButton(Glyphs::Plus, 16, Qt::transparent, Qt::transparent,
                        [this] { plusCallback(); }, 0);
    // Reparenting makes the field own and delete the buttons.
    m_minus->setParent(this);
    m_plus->setParent(this);
    m_minus->setObjectName(QStringLiteral("stepDown"));
    m_plus->setObjectName(QStringLiteral("stepUp"));
}

void BoxCenterInputField::updateText(const QString &text)
{
    // The text is set without calling the change callback, unlike BoxRBtnInputField::updateText.
    m_edit->setText(text);
    m_edit->deselect();
    update();
}

void BoxCenterInputField::resizeEvent(QResizeEvent *)
{
    const int m = Scaled::px(Scaled::v(1));
    // The editor is inset by the margin so that the box outline stays visible around it.
    m_edit->setGeometry(rect().adjusted(m, m, -m, -m));
    const QSize s = m_minus->size();
    // Both buttons are centred vertically, the minus 4 px inside the left margin and the plus
    // mirrored at the right.
    const int y = (height() - s.height()) / 2;
    m_minus->move(m + 4, y);
    m_plus->move(width() - m - 4 - s.width(), y);
}

// maxLength is fixed at 10.
BoxRBtnInputField::BoxRBtnInputField(const QString &hint, std::optional<QString> initial,
                                     int decimals, std::function<void(const QString &)> onChanged,
                                     double height, double step, std::function<void(QPoint)> onTap,
                                     QWidget *parent)
    : StepperFieldBase(decimals, step, std::move(onChanged), hint, 10, height, parent),
      m_onTap(std::move(onTap))
{
    m_edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The right text margin keeps the text clear of the stacked triangle buttons.
    m_edit->setTextMargins(Scaled::px(Scaled::v(8)), 0, Scaled::px(Scaled::v(22)), 0);
    const QColor bg = ControlsEnv::skin(SkinColor::PrimaryBg);
    QColor hover = bg;
    // The hover colour is the fill colour at alpha 200 of 255.
    hover.setAlpha(200);
    m_up = stepButton(Glyphs::TriangleUp, 14, bg, hover, [this] { plusCallback(); }, 1);
    m_down = stepButton(Glyphs::TriangleDown, 14, bg, hover, [this] { lessCallback(); }, 1);
    m_up->setParent(this);
    m_down->setParent(this);
    m_up->setObjectName(QStringLiteral("stepUp"));
    m_down->setObjectName(QStringLiteral("stepDown"));
    // The initial text is both shown and kept as the base that stepping falls back to. Without it,
    // the base stays empty until a step sets it to "0".
    if (initial) {
        m_base = *initial;
        m_edit->setText(*initial);
    }
}

void BoxRBtnInputField::updateText(const QString &text)
{
    m_edit->setText(text);
    m_edit->deselect();
    update();
    if (m_onChanged)
        m_onChanged(text);
}

// clear does not emit textEdited, so the change callback is not called.
void BoxRBtnInputField::clearText() { m_edit->clear(); }

void BoxRBtnInputField::resizeEvent(QResizeEvent *)
{
    const int m = Scaled::px(Scaled::v(1));
    m_edit->setGeometry(rect().adjusted(m, m, -m, -m));
    const QSize s = m_up->size();
    const int x = width() - m - Scaled::px(Scaled::v(1)) - s.width();
    // The two buttons are stacked and centred as a pair; for example, a height of 34 with 14-pixel
    // buttons gives top 3, up at 3 and down at 17.
    const int top = (height() - 2 * s.height()) / 2;
    m_up->move(x, top);
    m_down->move(x, top + s.height());
}

bool BoxRBtnInputField::eventFilter(QObject *watched, QEvent *event)
{
    // A press on the editor reports the field's top-left corner in window coordinates. The event
    // still goes to the base filter.
    if (watched == m_edit && event->type() == QEvent::MouseButtonPress && m_onTap)
        m_onTap(mapTo(window(), QPoint(0, 0)));
    return StepperFieldBase::eventFilter(watched, event);
}

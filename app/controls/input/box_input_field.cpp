/*
 * BoxInputField puts a frameless, transparent QLineEdit inside a layout with a small margin and
 * paints the rounded input box behind it; the outline colour depends on whether the editor has the
 * focus, and an event filter on the editor repaints the box whenever that focus changes. The
 * onChanged callback runs for user edits and for updateText, not for the initial text.
 * CustomKeyboardDismissOnTap watches every mouse press in the application and, for presses inside
 * its own subtree that land on no control, moves the focus to itself.
 */
#include "app/controls/input/box_input_field.h"

#include "app/controls/base/paint_util.h"
#include "app/controls/base/controls_env.h"
#include "app/controls/base/scaled.h"
#include "app/controls/input/double_text_input_formatter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

using ControlsEnv::SkinColor;

namespace {
// Return keeps the focus and does nothing else.
class FieldEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    // Return and Enter are accepted and dropped before QLineEdit sees them, so the base handler
    // never runs for them and the key does not travel on to parent widgets.
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

// Base is transparent so the box painted by BoxInputField shows through; the pixel size is kept at
// least 1 because QFont needs a positive pixel size.
void styleEditor(QLineEdit *edit, int leftPad, int rightPad, Qt::Alignment align)
{
    edit->setFrame(false);
    edit->setAlignment(align | Qt::AlignVCenter);
    edit->setTextMargins(leftPad, 0, rightPad, 0);
    QFont f = edit->font();
    f.setFamily(ControlsEnv::fontFamily());
    f.setPixelSize(std::max(1, Scaled::px(ControlsEnv::fontSize(ControlsEnv::FontSize::Default))));
    edit->setFont(f);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, ControlsEnv::skin(SkinColor::Font));
    pal.setColor(QPalette::PlaceholderText, ControlsEnv::skin(SkinColor::LightFont));
    // The selection colour is a fixed value, not taken from the skin.
    pal.setColor(QPalette::Highlight, QColor::fromRgba(0xFFFEE3D1));
    pal.setColor(QPalette::HighlightedText, ControlsEnv::skin(SkinColor::Font));
    edit->setPalette(pal);
    // Without this the macOS focus ring would be drawn on top of the box's own focus outline.
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
}
} // namespace

// The widget is the editor height plus a margin on each side; the margin is the room for the
// outline that paintEvent draws. For example, if the scaled values come out as 32 and 1, the
// widget is 34 pixels high.
BoxInputField::BoxInputField(const Args &a, QWidget *parent)
    : QWidget(parent), m_edit(new FieldEdit(this)), m_onChanged(a.onChanged)
{
    const int h = Scaled::px(Scaled::v(32));
    const int margin = Scaled::px(Scaled::v(1));
    setFixedHeight(h + 2 * margin);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(0);
    styleEditor(m_edit, Scaled::px(Scaled::v(8)), Scaled::px(Scaled::v(8)), Qt::AlignLeft);
    m_edit->setFixedHeight(h);
    m_edit->setPlaceholderText(a.hint);
    // The filter is parented to the editor, which then owns it.
    m_edit->setValidator(new CharacterFilter(a.digitsOnly, m_edit));
    if (a.maxLength)
        m_edit->setMaxLength(*a.maxLength);
    if (a.hiddenText)
        m_edit->setEchoMode(QLineEdit::Password); // no copy or cut from a password editor
    m_edit->setEnabled(a.enabled);
    // A disabled editor also leaves the Tab order and cannot be focused by a click.
    if (!a.enabled)
        m_edit->setFocusPolicy(Qt::NoFocus);
    // This runs before the textEdited connection, and setText does not emit textEdited, so the
    // initial text never reaches onChanged.
    if (a.initial)
        m_edit->setText(*a.initial);
    row->addWidget(m_edit, 1);
    if (a.rightView)
        row->addWidget(a.rightView, 0, Qt::AlignVCenter);
    m_edit->installEventFilter(this);
    // textEdited fires only for edits by the user; programmatic changes go through updateText,
    // which calls onChanged itself.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_onChanged)
            m_onChanged(t);
    });
}

// Calls onChanged even when the text is the same as before; deselect drops any selection the old
// text had.
void BoxInputField::updateText(const QString &text)
{
    m_edit->setText(text);
    m_edit->deselect();
    update();
    if (m_onChanged)
        m_onChanged(text);
}

QString BoxInputField::text() const { return m_edit->text(); }

QColor BoxInputField::outlineColor() const
{
    return ControlsEnv::skin(m_edit->hasFocus() ? SkinColor::LightFont : SkinColor::OutLine);
}

// The event is only observed: it is always passed on, so the editor still handles its own focus
// change.
bool BoxInputField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void BoxInputField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The box covers the whole widget, margin included, with an outline one scaled pixel wide.
    PaintUtil::drawInputBox(p, QRectF(rect()), Scaled::px(Scaled::v(1)),
                            ControlsEnv::skin(SkinColor::InputBg), outlineColor());
}

CustomKeyboardDismissOnTap::CustomKeyboardDismissOnTap(QWidget *child, QWidget *parent)
    : QWidget(parent)
{
    // No click focus of its own: Qt would hand it the focus for a click on any non-focusable
    // control inside (a button), and such a click must leave the focus where it is.
    setFocusPolicy(Qt::NoFocus);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    if (child)
        lay->addWidget(child);
    // An application-wide filter sees presses on every widget, which is why the destructor must
    // remove it.
    qApp->installEventFilter(this);
}

CustomKeyboardDismissOnTap::~CustomKeyboardDismissOnTap() { qApp->removeEventFilter(this); }

// Only mouse presses on this widget or its descendants are looked at, and the press is always
// passed on, never consumed.
bool CustomKeyboardDismissOnTap::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(watched, event);
    // Controls that take clicks keep them (and their own focus rules).
    const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                         || w->focusPolicy() & Qt::ClickFocus;
    // Skipped when this widget already has the focus, so repeated clicks on empty space do
    // nothing.
    if (!control && QApplication::focusWidget() != this)
        setFocus(Qt::MouseFocusReason);
    return QWidget::eventFilter(watched, event);
}

// Text and stepper fields, hover buttons, selectors and the order confirmation on real widgets.

#include "controls_fixture.h"

#include "app/controls/base/glyphs.h"
#include "app/controls/base/navigator.h"
#include "app/controls/input/box_input_field.h"
#include "app/controls/input/hover_buttons.h"
#include "app/controls/input/selectors.h"
#include "app/controls/input/stepper_fields.h"
#include "app/controls/notices/alert_dialog.h"
#include "app/controls/notices/order_confirm_dialog.h"
#include "app/core/setting_data.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace controls_test;

class Inputs : public ControlsTest
{
protected:
    template <typename T> T *place(T *w)
    {
        // A widget holds only one layout, so the first call installs a QVBoxLayout on the window
        // and every later call in the same test finds it and stacks its widget below the earlier
        // ones.
        auto *lay = window()->layout() ? window()->layout() : new QVBoxLayout(window());
        lay->addWidget(w);
        // Showing each placed widget is what lets the focus calls and simulated clicks in the
        // tests reach it.
        w->show();
        return w;
    }
};

TEST_F(Inputs, BoxFieldFiltersLimitsAndHidesPasswords)
{
    QStringList changes;
    BoxInputField::Args a;
    a.digitsOnly = true;
    a.maxLength = 10;
    a.onChanged = [&](const QString &t) { changes << t; };
    auto *field = place(new BoxInputField(a));
    QLineEdit *edit = field->editor();
    edit->setFocus();
    // insert() puts text in without key events, yet the letter is still dropped while the digits
    // on both sides of it are kept.
    edit->insert(QStringLiteral("12a3"));
    EXPECT_EQ(field->text(), QStringLiteral("123"));
    QTest::keyClicks(edit, QStringLiteral("45678901"));
    // Three digits are already in and eight are typed, eleven in all; the limit of 10 keeps
    // "1234567890" and refuses the final "1".
    EXPECT_EQ(field->text(), QStringLiteral("1234567890")); // the eleventh is refused
    EXPECT_EQ(changes.last(), QStringLiteral("1234567890"));
    // Return neither moves nor drops the focus, so the outline keeps its focused colour.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(field->outlineColor(), SkinMgr::LightFont);

    BoxInputField::Args pw;
    pw.hiddenText = true;
    auto *password = place(new BoxInputField(pw));
    // A hidden field drops blanks as they are typed, so "a b" is stored as "ab".
    QTest::keyClicks(password->editor(), QStringLiteral("a b"));
    EXPECT_EQ(password->text(), QStringLiteral("ab")); // blanks dropped
    EXPECT_EQ(password->editor()->echoMode(), QLineEdit::Password);

    BoxInputField::Args ro;
    ro.hint = QStringLiteral("read only");
    // A field built disabled is closed to both Tab and clicks: it takes no focus and its editor is
    // disabled.
    ro.enabled = false;
    auto *info = place(new BoxInputField(ro));
    EXPECT_EQ(info->editor()->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(info->editor()->isEnabled());
}

TEST_F(Inputs, ClickAwayTakesTheFocusFromAnInputButNotFromAButton)
{
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    auto *field = new BoxInputField(BoxInputField::Args{});
    auto *button = new QPushButton(QStringLiteral("b"));
    // With NoFocus the button cannot take the focus itself, so the next check shows that the tap
    // wrapper also leaves the focus alone.
    button->setFocusPolicy(Qt::NoFocus);
    auto *plain = new QLabel(QStringLiteral("plain"));
    col->addWidget(field);
    col->addWidget(button);
    col->addWidget(plain);
    col->addStretch(1);
    place(new CustomKeyboardDismissOnTap(page));
    field->editor()->setFocus();
    ASSERT_TRUE(field->editor()->hasFocus());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(field->editor()->hasFocus());
    // A tap on a plain label takes the focus from the editor, and the outline goes back to its
    // resting colour.
    QTest::mouseClick(plain, Qt::LeftButton);
    EXPECT_FALSE(field->editor()->hasFocus());
    EXPECT_EQ(field->outlineColor(), SkinMgr::OutLine);
}

TEST_F(Inputs, SteppersStepTypeAndReport)
{
    QStringList changes;
    auto *qty = place(new BoxRBtnInputField(QStringLiteral("qty"), QStringLiteral("1"), 0,
                                            [&](const QString &t) { changes << t; }, 30, 0));
    auto *up = qty->findChild<MyIconButton *>(QStringLiteral("stepUp"));
    auto *down = qty->findChild<MyIconButton *>(QStringLiteral("stepDown"));
    // The steppers are looked up by object name, and the assertion stops the test before a missing
    // one is dereferenced.
    ASSERT_TRUE(up && down);
    EXPECT_EQ(up->focusPolicy(), Qt::NoFocus); // Tab never lands on a stepper
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(qty->getText(), QStringLiteral("2"));
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(qty->getText(), QStringLiteral("0"));
    // Stepping down from "0" does not give "-1": the field returns to its initial text "1", and
    // that step is reported like the others.
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(qty->getText(), QStringLiteral("1")); // back to the initial text
    EXPECT_EQ(changes, (QStringList{"2", "1", "0", "1"}));
    // clearText sets "0" but does not call the change callback, so the list still holds four
    // entries.
    qty->clearText();
    EXPECT_EQ(qty->getText(), QStringLiteral("0"));
    EXPECT_EQ(changes.size(), 4); // clearing reports nothing

    auto *price = place(new BoxCenterInputField(2, [](const QString &) {}, QStringLiteral("price"), 0.2));
    price->updateText(QStringLiteral("1.23"));
    // One step of 0.2 from 1.23 gives "1.40", not 1.43: the value lands on the next multiple of
    // the step and is shown with two decimals.
    price->plusCallback();
    EXPECT_EQ(price->getText(), QStringLiteral("1.40"));
    // Typing goes through the decimal rules.
    price->editor()->clear();
    price->editor()->setFocus();
    // Typed characters are filtered: the minus and the "e" are refused, one point is kept, and
    // only two digits may follow it, so "15.678" ends as "15.67".
    QTest::keyClicks(price->editor(), QStringLiteral("-1e5.678"));
    EXPECT_EQ(price->editor()->text(), QStringLiteral("15.67"));

    auto *capped = place(new BoxCenterInputField(0, [](const QString &) {}, QString(), 0, 4));
    // This field is capped by the trailing 4; a step up from 9999 would need a fifth digit, so the
    // text stays "9999".
    capped->updateText(QStringLiteral("9999"));
    capped->plusCallback();
    EXPECT_EQ(capped->getText(), QStringLiteral("9999"));
}

TEST_F(Inputs, HoverColoursFollowThePointerAndKeysActivate)
{
    MyIconButton::Args a;
    a.width = a.height = 20;
    a.hoverColor = Qt::gray;
    a.nomalColor = Qt::white;
    a.iconD = Glyphs::Close;
    a.iconNomalColor = Qt::black;
    int taps = 0;
    a.action = [&] { ++taps; };
    auto *b = place(new MyIconButton(a));
    // Sending Enter straight to the button sets the hover state without moving the real pointer.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(b->currentBackground(), QColor(Qt::gray));
    EXPECT_EQ(b->currentGlyphColor(), QColor(Qt::black)); // no hover glyph colour: unchanged
    b->setFocus();
    // Return and Space each run the action once, so taps ends at 2.
    QTest::keyClick(b, Qt::Key_Return);
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(taps, 2);
    MyIconButton::Args red = a;
    // With no normal glyph colour given, the button falls back to a built-in default colour.
    red.iconNomalColor.reset();
    auto *r = place(new MyIconButton(red));
    EXPECT_EQ(r->currentGlyphColor(), QColor::fromRgba(0xFFF44336));

    // The position starts at (-1, -1) so that a callback that never fires cannot pass the check.
    QPoint reported(-1, -1);
    LabelButton::Args la;
    la.text = QStringLiteral("Rules");
    la.normalColor = Qt::black;
    la.hoverColor = Qt::red;
    la.onPosition = [&](QPoint p) { reported = p; };
    auto *label = place(new LabelButton(la));
    label->setFocus();
    EXPECT_EQ(label->currentColor(), QColor(Qt::red)); // focused shows the hover colour
    QTest::mouseClick(label, Qt::LeftButton);
    // onPosition receives the label's top-left corner mapped into window coordinates.
    EXPECT_EQ(reported, label->mapTo(window(), QPoint(0, 0)));
}

TEST_F(Inputs, SelectorsKeepTheirOwnState)
{
    QList<int> picked;
    // The labels "1D", "1W", "1D" repeat a text, and with std::nullopt as the start value nothing
    // is highlighted.
    auto *sel = place(new LabelSelectorBtn({"1D", "1W", "1D"}, std::nullopt, [&](int i) { picked << i; }));
    sel->setFixedWidth(300);
    // The width is fixed and events are processed so that labelRect has real geometry before the
    // click.
    QCoreApplication::processEvents();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(sel->isHighlighted(i));
    QTest::mouseClick(sel, Qt::LeftButton, {}, sel->labelRect(0).center());
    EXPECT_EQ(picked, QList<int>{0});
    EXPECT_TRUE(sel->isHighlighted(2)); // equal texts highlight together
    EXPECT_FALSE(sel->isHighlighted(1));

    QList<bool> changes;
    auto *check = place(new RoundCheckBox(true, 18, std::nullopt, [&](bool v) { changes << v; }));
    // An 18-pixel box with 5 pixels of padding on each side gives 18 + 10 = 28.
    EXPECT_EQ(check->width(), 28); // 5 on every side
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_FALSE(check->checkValue());
    EXPECT_EQ(changes, QList<bool>{false});

    // A star counts as lit when starTint gives no tint or red; the checks show that below 3 the
    // lit stars are untinted, from 3 up every lit star is red, and 9 is capped at 5.
    auto stars = [](int n) {
        IconStar s(n, nullptr, {});
        int lit = 0, red = 0;
        for (int i = 0; i < 5; ++i) {
            const auto t = s.starTint(i);
            if (!t || *t == SkinMgr::Red)
                ++lit;
            if (t && *t == SkinMgr::Red)
                ++red;
        }
        return std::pair(lit, red);
    };
    EXPECT_EQ(stars(0), std::pair(0, 0));
    EXPECT_EQ(stars(2), std::pair(2, 0));
    EXPECT_EQ(stars(3), std::pair(3, 3));
    EXPECT_EQ(stars(9), std::pair(5, 5));
    IconText icon(QString(), Glyphs::Checked, Qt::black, 13);
    EXPECT_EQ(icon.iconSize(), 14);
}

TEST_F(Inputs, OrderConfirmationFollowsTheSetting)
{
    QWidget *win = window();
    SettingItem *item = SettingItem::getSettingItemByKey(QStringLiteral("tradeConfirmation"));
    // The setting may be missing; when it exists it is forced on so that the dialog is shown, and
    // the steps that depend on it are skipped otherwise.
    if (item)
        item->setValue(true);
    ASSERT_TRUE(ControlsEnv::tradeConfirmation());
    // The outer optional tells "callback not yet called" apart from "called with std::nullopt".
    std::optional<std::optional<bool>> got;
    ZovoVevIzarud::showCDialog({new QLabel(QStringLiteral("Buy 1 lot"))}, win,
                               [&](std::optional<bool> r) { got = r; });
    auto *route = qobject_cast<DialogRoute *>(Navigator::of(win)->top());
    ASSERT_NE(route, nullptr);
    auto *title = route->content()->findChild<QLabel *>(QStringLiteral("confirmTitle"));
    EXPECT_EQ(title->text(), ControlsEnv::text("orderConfirmation", "Order Confirmation"));
    if (item) {
        QTest::mouseClick(route->content()->findChild<QWidget *>(QStringLiteral("confirmCheck")),
                          Qt::LeftButton);
        // Clicking the check box inside the dialog turns the setting off at once, before the
        // dialog is answered.
        EXPECT_FALSE(ControlsEnv::tradeConfirmation());
    }
    QTest::mouseClick(route->content()->findChild<QPushButton *>(QStringLiteral("confirmCancel")),
                      Qt::LeftButton);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, std::optional<bool>(false));
    if (!item)
        return;
    // Switched off: answered true on a later turn, nothing shown.
    got.reset();
    // The next dialog must not open while the previous route is still on the stack, so the test
    // waits until the navigator is empty.
    QTRY_VERIFY_WITH_TIMEOUT(Navigator::of(win)->top() == nullptr, 5000);
    ZovoVevIzarud::showCDialog({}, win, [&](std::optional<bool> r) { got = r; });
    // With the setting off nothing is shown, but the answer true arrives on a later event-loop
    // turn, not during the call.
    EXPECT_FALSE(got.has_value());
    QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 5000);
    EXPECT_EQ(*got, std::optional<bool>(true));
    EXPECT_EQ(Navigator::of(win)->top(), nullptr);
    // The setting is turned on again so that later tests find it on.
    item->setValue(true);
}

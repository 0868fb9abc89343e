// Placement, stepping and validation rules as tables.

#include "controls_fixture.h"

#include "app/controls/base/base_control.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/base/placement.h"
#include "app/controls/base/scaled.h"
#include "app/controls/input/double_text_input_formatter.h"
#include "app/controls/input/stepper_math.h"
#include "app/controls/notices/loading_indicator.h"
#include "app/controls/notices/url_guard.h"

#include <QtGui/QFontMetricsF>
#include <QtTest/QTest>

#include <optional>

using namespace controls_test;

TEST(Placement, OverlayPanelClampsOnlyWithBothSizes)
{
    struct Case {
        QPointF offset;
        double fw, fh;
        QPointF expected;
    };
    // In a 1200x800 area, a 300x200 panel at (1000, 700) is pulled back to (1200 − 300, 800 − 200)
    // = (900, 600).
    const Case cases[] = {
        {{1000, 700}, 300, 200, {900, 600}}, // kept inside the right and bottom edges
        {{100, 100}, 300, 200, {100, 100}},  // nothing to clamp
        {{1000, 700}, 300, 0, {1000, 700}},  // one size missing: no clamping at all
        {{1000, 700}, 0, 0, {1000, 700}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Placement::clampShowOffset(c.offset, QSizeF(1200, 800), c.fw, c.fh), c.expected)
            << c.offset.x() << "," << c.offset.y();
}

TEST(Placement, AnchoredPositionByAlignment)
{
    const QSizeF area(1200, 800);
    const QSizeF child(300, 200);
    struct Case {
        std::optional<QPointF> offset;
        QPointF align;
        QPointF expected;
    };
    // Alignment picks which corner meets the point. (0,0) centres the child: 600 − 150 = 450 and
    // 400 − 100 = 300. With (1,-1), the child sits above the point: y = 400 − 200 = 200. Results
    // are floored at x 1 and at y 25, the caption height. For example, (100,50) centred gives
    // (−50, −50), which becomes (1, 25).
    const Case cases[] = {
        {QPointF(900, 600), {1, 1}, {900, 600}},  // bottom-right: top-left at the point
        {QPointF(600, 400), {0, 0}, {450, 300}},  // centred on the point
        {QPointF(600, 400), {1, -1}, {600, 200}}, // top-right: bottom-left at the point
        {std::nullopt, {0, 0}, {450, 300}},       // no offset: the area's centre
        {QPointF(0, 0), {1, 1}, {1, 25}},         // x not above 0 -> 1, y -> caption height
        {QPointF(100, 50), {0, 0}, {1, 25}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Placement::anchoredPosition(c.offset, area, child, c.align, 25), c.expected);
}

TEST(Placement, PopupCentredUnlessDraggedPositionFits)
{
    const QSizeF child(400, 300);
    // Centred: ((1200 − 400)/2, (800 − 300)/2) = (400, 250). The dragged place (800, 500) is kept
    // because 800 + 400 and 500 + 300 reach exactly the edges.
    EXPECT_EQ(Placement::popupPosition({1200, 800}, child, std::nullopt), QPointF(400, 250));
    EXPECT_EQ(Placement::popupPosition({1200, 800}, child, QPointF(800, 500)), QPointF(800, 500));
    // The window shrank: the dragged place no longer fits, so the popup is centred again.
    EXPECT_EQ(Placement::popupPosition({1000, 700}, child, QPointF(800, 500)), QPointF(300, 200));
}

TEST(Placement, DragStaysInsideWindowBelowCaption)
{
    const QSizeF area(1200, 800);
    struct Case {
        QPointF pointer, grab;
        QSizeF child;
        QPointF expected;
    };
    // The position is the pointer minus the grab offset, kept with x in [0, 1200 − width] and y in
    // [25, 800 − height]. For example, (1190, 790) − (10, 10) is clamped to (800, 500). A 900-tall
    // child gets 800 − 900 = −100, because the bottom limit is applied after the caption floor.
    const Case cases[] = {
        {{500, 400}, {10, 10}, {400, 300}, {490, 390}},
        {{5, 400}, {10, 10}, {400, 300}, {0, 390}},      // left edge
        {{500, 5}, {10, 10}, {400, 300}, {490, 25}},     // caption bar
        {{1190, 790}, {10, 10}, {400, 300}, {800, 500}}, // right and bottom edges
        {{500, 5}, {10, 10}, {400, 900}, {490, -100}},   // taller than the window: bottom wins
    };
    for (const Case &c : cases)
        EXPECT_EQ(Placement::dragPosition(c.pointer, c.grab, area, c.child, 25), c.expected);
}

TEST(Placement, ToastCentreFromLeftAndBottom)
{
    // The first value is taken from the left and the second from the bottom: 800 − 150 = 650.
    EXPECT_EQ(Placement::toastCentre({275, 150}, {1200, 800}), QPointF(275, 650));
}

TEST(Placement, SlideCheckScalesTrackGapAndTolerance)
{
    struct Case {
        double scale, release, gap;
        bool passes;
    };
    // The gap and a tolerance of 10 both scale. At 1.0 a release within 95 ± 10 passes, so 105 and
    // 85 pass while 105.5 fails. At 1.25 the window is 118.75 ± 12.5. At 1.5, 345 (230 × 1.5)
    // passes while the unscaled 230 fails.
    const Case cases[] = {
        {1.0, 105, 95, true},   {1.0, 105.5, 95, false}, {1.0, 85, 95, true},
        {1.0, 0, 95, false},    {1.25, 118.75 + 12.5, 95, true},
        {1.25, 118.75 + 12.6, 95, false}, {1.5, 345, 230, true}, {1.5, 230, 230, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Placement::slidePasses(c.release, c.gap, c.scale), c.passes)
            << c.scale << " " << c.release;
    EXPECT_EQ(Placement::slideOffset(10, 410, 1.0), 268);
    EXPECT_EQ(Placement::slideOffset(10, 510, 1.5), 402);
    // A pointer behind its start gives 0.
    EXPECT_EQ(Placement::slideOffset(100, 50, 1.0), 0);
}

TEST(StepperMath, StepsLandOnTheTickGrid)
{
    struct Case {
        const char *text, *base;
        int decimals;
        double step;
        const char *up, *down;
    };
    // A step of 0 means one unit of the last decimal, or the base when there are no decimals.
    // Off-tick text moves to the next or previous multiple of the step: for example, 12 with step
    // 5 goes up to 15 and down to 10.
    const Case cases[] = {
        {"1", "1", 0, 0, "2", "0"},         // quantities
        {"0", "1", 0, 0, "2", "1"},         // down at 0 gives the base
        {"", "1", 0, 0, "2", "1"},          // an emptied field counts as 0
        {"", "", 2, 0.2, "0.20", "0.00"},
        {"0.20", "", 2, 0.2, "0.40", "0.00"},
        {"12", "", 0, 5, "15", "10"},       // off-tick: next and previous multiple
        {"15", "", 0, 5, "20", "10"},
        {"1.23", "", 2, 0.2, "1.40", "1.20"},
        {"1.5", "", 3, 0, "1.501", "1.499"},
        {"0.001", "", 3, 0, "0.002", "0.000"},
        {"0.3", "", 1, 0.1, "0.4", "0.2"},  // binary rounding of a 0.1 tick skips nothing
        {"3907.5", "", 1, 0.5, "3908.0", "3907.0"},
    };
    for (const Case &c : cases) {
        const auto up = StepperMath::stepUp(c.text, c.base, c.decimals, c.step, std::nullopt);
        ASSERT_TRUE(up.has_value());
        EXPECT_EQ(*up, QString::fromLatin1(c.up)) << c.text << " step " << c.step;
        EXPECT_EQ(StepperMath::stepDown(c.text, c.base, c.decimals, c.step), QString::fromLatin1(c.down))
            << c.text << " step " << c.step;
    }
    // A step that would make the text longer than the limit is dropped.
    EXPECT_FALSE(StepperMath::stepUp("9999", "", 0, 0, 4).has_value());
    EXPECT_EQ(StepperMath::format(1, 2), QStringLiteral("1.00"));
    // 0.125 at two places gives 0.13 here.
    EXPECT_EQ(StepperMath::format(0.125, 2), QStringLiteral("0.13"));
}

TEST(DecimalValidator, AcceptsOnlyUnsignedDecimalsWithinTheLimit)
{
    struct Case {
        qint64 limit;
        const char *text;
        bool accepted;
    };
    // The limit is the number of decimals allowed. "12." passes at 2 and fails at 0. Leading zeros
    // pass, while signs, exponents, named values, blanks and full-width digits are refused.
    const Case cases[] = {
        {2, "", true},      {2, "1.23", true},   {2, "1.234", false}, {2, "12.", true},
        {0, "12.", false},  {0, "12", true},     {2, "007", true},    {2, "00.5", true},
        {2, ".5", true},    {2, "-1", false},    {2, "+15", false},   {2, "1e5", false},
        {2, "1a", false},   {2, "NaN", false},   {2, "Infinity", false}, {2, " 1", false},
        {2, "1.5.2", false}, {2, "１２", false},
    };
    for (const Case &c : cases) {
        DoubleTextInputFormatter f(c.limit);
        QString text = QString::fromUtf8(c.text);
        int pos = text.size();
        const bool ok = f.validate(text, pos) == QValidator::Acceptable;
        EXPECT_EQ(ok, c.accepted) << c.limit << " '" << c.text << "'";
    }
    DoubleTextInputFormatter two(2);
    QString dot = QStringLiteral(".");
    int pos = 1;
    // A lone dot at limit 2 is completed to "0.", and the cursor moves from 1 to 2.
    EXPECT_EQ(two.validate(dot, pos), QValidator::Acceptable);
    EXPECT_EQ(dot, QStringLiteral("0."));
    EXPECT_EQ(pos, 2);
    DoubleTextInputFormatter none(0);
    dot = QStringLiteral(".");
    EXPECT_EQ(none.validate(dot, pos), QValidator::Invalid);
    EXPECT_EQ(DoubleTextInputFormatter::getValueDigit(QStringLiteral("1.23")), 2);
    // Returns the count of decimals after the point, or −1 without one.
    EXPECT_EQ(DoubleTextInputFormatter::getValueDigit(QStringLiteral("12")), -1);
}

TEST(CharacterFilterTest, DropsRefusedCharactersAndMovesTheCursor)
{
    CharacterFilter digits(true);
    QString t = QStringLiteral("12a3");
    int pos = 4;
    // The true filter keeps digits. The cursor moves back by the number of characters removed
    // before it: 4 → 3.
    digits.validate(t, pos);
    EXPECT_EQ(t, QStringLiteral("123"));
    EXPECT_EQ(pos, 3);
    CharacterFilter blanks(false);
    t = QStringLiteral("a b\tc");
    pos = 5;
    // The false filter drops blanks, and the two removed move the cursor from 5 to 3.
    blanks.validate(t, pos);
    EXPECT_EQ(t, QStringLiteral("abc"));
    EXPECT_EQ(pos, 3);
}

class ScaledWrappers : public ControlsTest
{
};

TEST_F(ScaledWrappers, SizesFollowTheScaleConstraintsDoNot)
{
    for (double s : {1.0, 1.25, 1.5}) {
        setScale(s);
        MyContainer::Args a;
        a.width = 100;
        a.padding = QMarginsF(8, 8, 8, 8);
        MyContainer box(a);
        // Given sizes and paddings scale. For example, 100 at 1.25 is 125.
        EXPECT_DOUBLE_EQ(*box.boxWidth(), 100 * s);
        EXPECT_DOUBLE_EQ(box.boxPadding().left(), 8 * s);
        EXPECT_EQ(box.width(), qRound(100 * s));
        MyContainer bare(MyContainer::Args{});
        EXPECT_FALSE(bare.boxWidth().has_value());
        EXPECT_FALSE(bare.boxHeight().has_value());
        EXPECT_EQ(MyOffset(-4, 2), QPointF(-4 * s, 2 * s));
        EXPECT_DOUBLE_EQ(MyBorderRadius::circular(4), 4 * s);
        MyPositioned pos{-4.0, 0.0, std::nullopt, std::nullopt, std::nullopt};
        EXPECT_DOUBLE_EQ(pos.geometryIn({500, 500}, {10, 10}).x(), -4 * s);
        MyWrap wrap(nullptr);
        // MyWrap's spacing is 0 at every scale.
        EXPECT_EQ(wrap.spacingX(), 0);
        EXPECT_EQ(wrap.spacingY(), 0);
        MyIcon icon(Glyphs::Close, 16, Qt::black);
        EXPECT_EQ(icon.width(), qRound(16 * s));
        // The framed panel: width scaled, radius not.
        SingleBgArgs bg;
        bg.width = 300;
        std::unique_ptr<PanelFrame> frame(BaseControl::singleBg(nullptr, bg));
        EXPECT_EQ(frame->width(), qRound(300 * s));
        // The frame's width scales but its radius stays 4.
        EXPECT_EQ(frame->radius, 4);
    }
    setScale(1.5);
    MyFlatButton::Args fb;
    fb.text = QStringLiteral("x");
    // An infinite minimum width makes the button stretch horizontally.
    fb.minWidth = std::numeric_limits<double>::infinity();
    MyFlatButton flat(fb);
    EXPECT_EQ(flat.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST_F(ScaledWrappers, PanelTitleKeepsItsRowHeightAndAWholeLine)
{
    for (double s : {1.0, 1.25, 1.5}) {
        setScale(s);
        SingleBgArgs bg;
        bg.title = QStringLiteral("加载与空列表");
        bg.width = 240;
        std::unique_ptr<PanelFrame> frame(BaseControl::singleBg(new QWidget, bg));
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get(), 10000));
        auto *title = frame->findChild<MyLabel *>(QStringLiteral("singleBgTitle"));
        ASSERT_NE(title, nullptr);
        auto *row = qobject_cast<MyContainer *>(title->parentWidget()->parentWidget());
        ASSERT_NE(row, nullptr);
        // The title row's height is 36 scaled and rounded: 45 at 1.25 and 54 at 1.5.
        EXPECT_EQ(row->height(), qRound(36 * s)) << s;
        // The title is at least one whole font line tall and lies fully inside its row.
        EXPECT_GE(title->height(), qFloor(QFontMetricsF(title->font()).height())) << s;
        const QRect inRow(title->mapTo(row, QPoint(0, 0)), title->size());
        EXPECT_TRUE(row->rect().contains(inRow)) << s;
    }
}

TEST_F(ScaledWrappers, LabelsNeverRenderMarkup)
{
    MyLabel label(QStringLiteral("<b>bold</b> &amp;"), 13, Qt::black);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), QStringLiteral("<b>bold</b> &amp;"));
}

TEST(Theme, OnlyIndexOneIsDark)
{
    // Indexes outside the known set, including −1 and 7, give the light theme.
    for (int i : {0, 2, 7, -1})
        EXPECT_FALSE(BaseControl::getThemeData(i).dark) << i;
    const ThemeData dark = BaseControl::getThemeData(1);
    EXPECT_TRUE(dark.dark);
    EXPECT_EQ(dark.palette.color(QPalette::Window), QColor::fromRgba(0xFF141923));
    EXPECT_EQ(BaseControl::getThemeData(0).selection, QColor::fromRgba(0x99FEE3D1));
}

TEST(UrlGuardTest, OnlyWebAddressesWithAHost)
{
    EXPECT_TRUE(UrlGuard::webUrl(QStringLiteral("https://example.org/live")).isValid());
    EXPECT_TRUE(UrlGuard::webUrl(QStringLiteral("http://127.0.0.1:8080/x")).isValid());
    // Only http and https with a host pass. Other schemes, bare paths, an empty text and a scheme
    // without a host are refused.
    for (const char *bad : {"file:///etc/passwd", "javascript:alert(1)", "tessaly://open",
                            "https://", "/local/path", "", "ftp://host/x"})
        EXPECT_FALSE(UrlGuard::webUrl(QString::fromLatin1(bad)).isValid()) << bad;
    EXPECT_TRUE(UrlGuard::isSafeAssetName(QStringLiteral("img/logo.png")));
    // Asset names must be relative, forward-slashed and free of ".." and schemes.
    for (const char *bad : {"../secret.png", "/abs.png", "img\\x.png", "file:x.png", "img/../../x"})
        EXPECT_FALSE(UrlGuard::isSafeAssetName(QString::fromLatin1(bad))) << bad;
}

TEST(LoadingFrames, IndexWrapsAtTheEndOfACycle)
{
    EXPECT_EQ(LoadingIndicator::frameIndex(0.0), 0);
    // 29.99 is truncated to frame 29, and 30 wraps to 0, the next cycle's first frame.
    EXPECT_EQ(LoadingIndicator::frameIndex(29.99), 29);
    EXPECT_EQ(LoadingIndicator::frameIndex(30.0), 0);
}

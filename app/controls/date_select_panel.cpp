/*
 * Builds the month calendar panel from a title bar with four step buttons around the month title,
 * a weekday row, a DayGrid and a back-to-today label, all sized in scaled design units. The panel
 * holds the state: the shown year and month, today and the selected day. DayGrid reads that state
 * through the panel's getters each time it paints a cell. Every change goes through showPage,
 * which sets the title, pins the calendar to the panel's month and repaints. The DateMath helpers
 * do the date arithmetic without touching any widget.
 */
#include "app/controls/date_select_panel.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/base/scaled.h"
#include "app/controls/input/hover_buttons.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace DateMath {

// Adds eight hours and the offset to the epoch seconds and reads the date in UTC; for example
// 57600 s (16:00 UTC on 1 Jan 1970) with offset 0 becomes 86400 s, so the day is 2 Jan 1970.
QDate displayDay(qint64 serverSeconds, qint64 timeDiffSecond)
{
    return QDateTime::fromSecsSinceEpoch(serverSeconds + 8 * 3600 + timeDiffSecond,
                                         QTimeZone::utc())
        .date();
}

// Qt numbers Monday 1 to Sunday 7, so dayOfWeek() % 7 is the count of days back to Sunday: 1 March
// 2024 is a Friday (5), so the grid starts on 25 February; a Sunday 1st gives 0 and starts on
// itself.
QDate gridStart(int year, int month)
{
    const QDate first(year, month, 1);
    return first.addDays(-(first.dayOfWeek() % 7)); // Sunday is 7 in Qt, 0 back
}

// Works on a single month index so steps cross year ends, and floor keeps negative indexes right.
// Example: January 2024 stepped by -1 gives index 24287, year 2023 and month 24287 - 24276 + 1 =
// 12.
std::pair<int, int> stepMonth(int year, int month, int months)
{
    int index = year * 12 + (month - 1) + months;
    const int y = static_cast<int>(std::floor(index / 12.0));
    return {y, index - y * 12 + 1};
}

QString title(int year, int month)
{
    return QStringLiteral("%1年%2月").arg(year).arg(month);
}

} // namespace DateMath

namespace {

// The font for labels and cell numbers: the environment's family at its default size, rounded to
// whole pixels.
QFont defaultFont()
{
    QFont f(ControlsEnv::fontFamily());
    f.setPixelSize(static_cast<int>(std::lround(ControlsEnv::fontSize(ControlsEnv::FontSize::Default))));
    return f;
}

// Plain text format keeps the text from being read as rich text; the colour goes into the
// WindowText role, which QLabel paints with.
QLabel *plainLabel(const QString &text, const QColor &color)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setFont(defaultFont());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

} // namespace

// The calendar's own grid with the panel's cell look: 28 x 28 cells, the selected day filled
// orange with a white number, today outlined in orange, other months in the tip colour.
class DayGrid : public QCalendarWidget
{
public:
    // Strips the calendar down to its day table: no navigation bar, headers, grid lines, date edit
    // or focus, and a full date range so setCurrentPage is never clamped. The inner table view and
    // its viewport are made transparent so the panel's rounded background shows through.
    explicit DayGrid(DateSelectPanel *panel) : m_panel(panel)
    {
        setNavigationBarVisible(false);
        setFirstDayOfWeek(Qt::Sunday);
        setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        setGridVisible(false);
        setDateEditEnabled(false);
        setFocusPolicy(Qt::NoFocus);
        setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
        if (auto *view = findChild<QTableView *>()) {
            view->setFocusPolicy(Qt::NoFocus);
            view->setStyleSheet(QStringLiteral("QTableView{background:transparent;border:none}"));
            view->viewport()->setAutoFillBackground(false);
        }
        setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QCalendarWidget QWidget{background:transparent}"));
    }

protected:
    // Centres a 28-unit square in Qt's cell, half a pixel off the rect's centre. The checks go in
    // order, so a selected day that is also today shows as selected, and days outside the panel's
    // shown month get the tip colour. The state comes from the panel, not from the calendar's own
    // selection.
    void paintCell(QPainter *p, const QRect &rect, QDate date) const override
    {
        using C = ControlsEnv::SkinColor;
        const double side = Scaled::v(28);
        const QRectF cell(rect.center().x() + 0.5 - side / 2, rect.center().y() + 0.5 - side / 2,
                          side, side);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QColor orange = ControlsEnv::skin(C::Orange);
        QColor text;
        if (date == m_panel->selectedDate()) {
            p->setPen(Qt::NoPen);
            p->setBrush(orange);
            p->drawRoundedRect(cell, 4, 4);
            text = Qt::white;
        } else if (date == m_panel->todayDate()) {
            p->setPen(QPen(orange, 0.5));
            p->setBrush(Qt::NoBrush);
            // The 0.5 pen runs along a rectangle inset by 0.25, so the outline lies inside the
            // square.
            p->drawRoundedRect(cell.adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
            text = orange;
        } else if (date.month() == m_panel->shownMonth() && date.year() == m_panel->shownYear()) {
            text = ControlsEnv::skin(C::Font);
        } else {
            text = ControlsEnv::skin(C::TipFont);
        }
        p->setFont(defaultFont());
        p->setPen(text);
        p->drawText(cell, Qt::AlignCenter, QString::number(date.day()));
        p->restore();
    }

private:
    DateSelectPanel *m_panel;
};

DateSelectPanel::DateSelectPanel(const Args &args, QWidget *parent)
    : BasePopupPanel(parent), m_args(args)
{
    using C = ControlsEnv::SkinColor;
    // Today is worked out first because the starting selection falls back to it when initialDate
    // is absent or invalid; the shown month is the selection's month.
    m_today = computeToday();
    m_selected = args.initialDate && args.initialDate->isValid() ? *args.initialDate : m_today;
    m_year = m_selected.year();
    m_month = m_selected.month();
    setFixedSize(Scaled::px(Scaled::v(296)), Scaled::px(Scaled::v(305)));

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *titleBar = new QWidget;
    titleBar->setFixedHeight(Scaled::px(Scaled::v(32)));
    auto *row = new QHBoxLayout(titleBar);
    row->setContentsMargins(Scaled::px(Scaled::v(12)), 0, Scaled::px(Scaled::v(12)), 0);
    row->setSpacing(0);
    // Makes a hover icon whose tap calls one of the step methods through a member pointer; the
    // four buttons differ only in glyph, size and method.
    auto button = [&](char32_t glyph, double size, void (DateSelectPanel::*step)()) {
        auto *b = new HoverLightIcon(ControlsEnv::skin(C::Font), ControlsEnv::skin(C::LightFont),
                                     glyph, size);
        b->setCursor(Qt::PointingHandCursor);
        b->onTap = [this, step] { (this->*step)(); };
        return b;
    };
    row->addWidget(button(Glyphs::DoubleLeft, 20, &DateSelectPanel::previousYear));
    row->addSpacing(Scaled::px(Scaled::v(12)));
    row->addWidget(button(Glyphs::ChevronLeft, 16, &DateSelectPanel::previousMonth));
    m_title = plainLabel(QString(), ControlsEnv::skin(C::Font));
    m_title->setAlignment(Qt::AlignCenter);
    row->addWidget(m_title, 1);
    row->addWidget(button(Glyphs::ChevronRight, 16, &DateSelectPanel::nextMonth));
    row->addSpacing(Scaled::px(Scaled::v(12)));
    row->addWidget(button(Glyphs::DoubleRight, 20, &DateSelectPanel::nextYear));
    col->addWidget(titleBar);

    auto line = [&] {
        auto *l = new QWidget;
        l->setFixedHeight(std::max(1, Scaled::px(Scaled::v(1))));
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, ControlsEnv::skin(C::Line));
        l->setPalette(pal);
        return l;
    };
    col->addWidget(line());

    auto *week = new QWidget;
    week->setFixedHeight(Scaled::px(Scaled::v(35)));
    auto *weekRow = new QHBoxLayout(week);
    weekRow->setContentsMargins(Scaled::px(Scaled::v(14)), 0, Scaled::px(Scaled::v(14)), 0);
    const QStringList titles{"日", "一", "二", "三", "四", "五", "六"};
    for (int i = 0; i < titles.size(); ++i) {
        if (i > 0)
            weekRow->addStretch();
        weekRow->addWidget(plainLabel(titles[i], ControlsEnv::skin(C::Font)));
    }
    col->addWidget(week);

    m_grid = new DayGrid(this);
    m_grid->setContentsMargins(Scaled::px(Scaled::v(4)), 0, Scaled::px(Scaled::v(4)), 0);
    // A click on any cell, including a day of a neighbouring month, goes to selectDay, which keeps
    // the shown month.
    connect(m_grid, &QCalendarWidget::clicked, this, [this](QDate d) { selectDay(d); });
    col->addWidget(m_grid, 1);

    // The lower rule sits in a box with an 8-unit top margin, which leaves space under the grid.
    auto *lower = line();
    auto *lineBox = new QWidget;
    auto *lineLay = new QVBoxLayout(lineBox);
    lineLay->setContentsMargins(0, Scaled::px(Scaled::v(8)), 0, 0);
    lineLay->addWidget(lower);
    col->addWidget(lineBox);

    m_back = plainLabel(QString(), ControlsEnv::skin(C::Orange));
    m_back->setAlignment(Qt::AlignCenter);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setFixedHeight(Scaled::px(Scaled::v(36)));
    // The label has no click signal, so the panel filters its events and treats a mouse release as
    // the tap.
    m_back->installEventFilter(this);
    col->addWidget(m_back);
    // languageCall gives the link its text, and showPage gives the title and the page; without
    // them both labels stay empty and the calendar shows its own current month.
    languageCall();
    showPage();
}

bool DateSelectPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the release so it goes no further.
    if (watched == m_back && event->type() == QEvent::MouseButtonRelease) {
        backToday();
        return true;
    }
    return BasePopupPanel::eventFilter(watched, event);
}

QCalendarWidget *DateSelectPanel::calendar() const { return m_grid; }

QString DateSelectPanel::titleText() const { return DateMath::title(m_year, m_month); }

QDate DateSelectPanel::computeToday() const
{
    // A clock given by the owner wins; otherwise the machine's current epoch seconds go through
    // displayDay with no extra offset.
    if (m_args.today)
        return m_args.today();
    return DateMath::displayDay(QDateTime::currentSecsSinceEpoch(), 0);
}

void DateSelectPanel::languageCall()
{
    m_back->setText(ControlsEnv::text("backToday", "Back Today"));
}

void DateSelectPanel::showPage()
{
    m_title->setText(titleText());
    // The grid always shows the panel's month, whatever the calendar did on a click.
    m_grid->setCurrentPage(m_year, m_month);
    // DayGrid paints from panel state that the calendar does not track, so a change of selection
    // or of today does not repaint it by itself; the widget and the inner table's viewport are
    // both asked to repaint.
    m_grid->update();
    if (auto *view = m_grid->findChild<QTableView *>())
        view->viewport()->update();
}

void DateSelectPanel::previousYear()
{
    // Only the year changes and the shown month stays, so February 2024 steps to February 2023.
    --m_year;
    showPage();
}

void DateSelectPanel::nextYear()
{
    ++m_year;
    showPage();
}

void DateSelectPanel::previousMonth()
{
    std::tie(m_year, m_month) = DateMath::stepMonth(m_year, m_month, -1);
    showPage();
}

void DateSelectPanel::nextMonth()
{
    std::tie(m_year, m_month) = DateMath::stepMonth(m_year, m_month, 1);
    showPage();
}

void DateSelectPanel::backToday()
{
    // Refreshes today, which also moves the outlined cell, and shows today's month; the selection
    // is left as it was and no callback fires.
    m_today = computeToday();
    m_year = m_today.year();
    m_month = m_today.month();
    showPage();
}

void DateSelectPanel::selectDay(const QDate &date)
{
    // A null date is ignored.
    if (!date.isValid())
        return;
    m_selected = date;
    // Repaints the new selection, and because showPage resets the page, the shown month stays when
    // the day belongs to a neighbouring month. The owner is told after the repaint; the panel
    // hides only when closeOnSelect is set and isFloating() reports true.
    showPage();
    if (m_args.onDateSelected)
        m_args.onDateSelected(date);
    if (m_args.closeOnSelect && isFloating())
        hide();
}

void DateSelectPanel::paintEvent(QPaintEvent *)
{
    // Fills the whole panel with the primary background as a rounded rectangle of radius 4; the
    // child widgets are transparent over it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ControlsEnv::skin(ControlsEnv::SkinColor::PrimaryBg));
    p.drawRoundedRect(QRectF(rect()), 4, 4);
}

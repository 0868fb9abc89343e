#pragma once
// A small month calendar: a title bar stepping by month and by year, the weekday titles
// 日..六 (Sunday first), six weeks of days, and a link back to today's month. A tap on a day
// selects it and reports it; the shown month stays, also for a day of a neighbouring month.
// Today is the display day of the server clock. The panel can float (closing on selection)
// or be embedded.

#include "app/controls/base/base_popup_panel.h"

#include <QtCore/QDate>

#include <functional>
#include <optional>

class QCalendarWidget;
class QLabel;
class DayGrid;

namespace DateMath {
// The display day for a server clock in seconds since 1970 and the display zone's offset from
// Beijing time: t + 8 h + offset, broken down as UTC, so it does not depend on the machine's
// own zone.
QDate displayDay(qint64 serverSeconds, qint64 timeDiffSecond);
// The first cell of a month's six-week grid: the 1st when it is a Sunday, else the Sunday
// before it.
QDate gridStart(int year, int month);
// The month after stepping `months` (may be negative) from year/month.
std::pair<int, int> stepMonth(int year, int month, int months);
// "2024年3月"
QString title(int year, int month);
} // namespace DateMath

class DateSelectPanel : public BasePopupPanel
{
    Q_OBJECT
public:
    struct Args {
        std::optional<QDate> initialDate;
        std::function<void(const QDate &)> onDateSelected;
        bool closeOnSelect = false;
        // Today's date; the server clock's display day without one.
        std::function<QDate()> today;
    };
    explicit DateSelectPanel(const Args &args, QWidget *parent = nullptr);

    int shownYear() const { return m_year; }
    int shownMonth() const { return m_month; }
    QDate selectedDate() const { return m_selected; }
    QDate todayDate() const { return m_today; }
    QString titleText() const;
    QCalendarWidget *calendar() const;

    void previousYear();
    void nextYear();
    void previousMonth();
    void nextMonth();
    void backToday();
    // As a tap on the day's cell.
    void selectDay(const QDate &date);

protected:
    void paintEvent(QPaintEvent *) override;
    void languageCall() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPage();
    QDate computeToday() const;

    Args m_args;
    int m_year = 2000;
    int m_month = 1;
    QDate m_today;
    QDate m_selected;
    QLabel *m_title;
    QLabel *m_back;
    DayGrid *m_grid;
};

#pragma once
// The order-confirmation dialog: the caller's rows of particulars under a title with a "No more
// reminder" check box bound to the setting "tradeConfirmation", and Cancel / OK. With the setting
// off, showCDialog answers true on a later turn without showing anything.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ZovoVevIzarud : public QWidget
{
    Q_OBJECT
public:
    // `lines` become children of the dialog. `done` gets true for OK, false for Cancel, none
    // when the dialog was closed otherwise (a click outside it, Escape).
    static void showCDialog(const QList<QWidget *> &lines, QWidget *context,
                            std::function<void(std::optional<bool>)> done,
                            const QString &title = QString());

    ZovoVevIzarud(const QList<QWidget *> &lines, const QString &title, QWidget *parent = nullptr);
    QString titleShow() const { return m_title; }

signals:
    void chosen(bool ok);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_title;
};

#pragma once
// The pop-up of one user notice, made with the notice's id: its title, time and text as plain
// text (outside mark-up never becomes active content here) and a close control. Closing it
// through that control ends the enclosing dialog route with the id as the result; the dialog
// queue owns the panel.

#include <QtWidgets/QFrame>

class NotifyPanel : public QFrame
{
    Q_OBJECT
public:
    explicit NotifyPanel(const QString &noticeId, QWidget *parent = nullptr);
    const QString &noticeId() const { return m_id; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void closeWithId();

    QString m_id;
};

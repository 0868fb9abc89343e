#pragma once
// The window's single loading overlay: a spinner with a status text, over a dark mask that
// blocks the window, or without a mask and closed by a tap. Also shows the success notice.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class LoadingOverlay : public QWidget
{
    Q_OBJECT
public:
    // Shows (or updates) the overlay of the window of `context`.
    static LoadingOverlay *showIn(QWidget *context, const QString &text, bool mask,
                                  bool dismissOnTap, bool success = false);
    static void dismiss(QWidget *context);
    static LoadingOverlay *current(QWidget *context);

    QString text() const { return m_text; }
    bool hasMask() const { return m_mask; }
    bool isSuccess() const { return m_success; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit LoadingOverlay(QWidget *window);
    void setup(const QString &text, bool mask, bool dismissOnTap, bool success);

    QString m_text;
    bool m_mask = true;
    bool m_dismissOnTap = false;
    bool m_success = false;
    QWidget *m_spinner = nullptr;
};

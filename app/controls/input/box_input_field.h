#pragma once
// The boxed one-line text input of the trading screens (a QLineEdit in a rounded input box
// whose outline lightens while it has the focus), and the page wrapper that takes the focus
// away from inputs when the user clicks anywhere else.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLineEdit;

class BoxInputField : public QWidget
{
    Q_OBJECT
public:
    struct Args {
        QString hint;
        std::optional<QString> initial;
        std::function<void(const QString &)> onChanged;
        std::optional<int> maxLength;
        bool digitsOnly = false;   // else white space is dropped
        QWidget *rightView = nullptr;
        bool hiddenText = false;   // password: "•" per character, no copy or cut
        bool enabled = true;
    };
    explicit BoxInputField(const Args &args, QWidget *parent = nullptr);

    void updateText(const QString &text);
    QString text() const;
    QLineEdit *editor() const { return m_edit; }
    QColor outlineColor() const;

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    std::function<void(const QString &)> m_onChanged;
};

// Wraps a page: a click on its empty space or on plain views moves the focus to the page
// itself, so a text input loses it; a click that a control takes stays that control's.
class CustomKeyboardDismissOnTap : public QWidget
{
    Q_OBJECT
public:
    explicit CustomKeyboardDismissOnTap(QWidget *child, QWidget *parent = nullptr);
    ~CustomKeyboardDismissOnTap() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#pragma once
// The numeric inputs of the order screens: a boxed line editor with two stepper buttons that
// move the value to the next or previous multiple of the tick. BoxCenterInputField has the text
// centred between minus and plus; BoxRBtnInputField has it left-aligned with up and down
// stacked at the right. The steppers never take keyboard focus.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class MyIconButton;

class StepperFieldBase : public QWidget
{
    Q_OBJECT
public:
    // The text, or "0" when it is empty.
    QString getText() const;
    QLineEdit *editor() const { return m_edit; }
    // Decimals and tick may change with the instrument; the text is not reformatted.
    void setDecimals(int decimals);
    void setStep(double step) { m_step = step; }
    int decimals() const { return m_decimals; }
    void plusCallback();
    void lessCallback();
    QColor outlineColor() const;

protected:
    StepperFieldBase(int decimals, double step, std::function<void(const QString &)> onChanged,
                     const QString &hint, std::optional<int> maxLength, double height,
                     QWidget *parent);
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void applyStep(const QString &text);

    QLineEdit *m_edit;
    QString m_base;
    int m_decimals;
    double m_step;
    std::optional<int> m_maxLength;
    std::function<void(const QString &)> m_onChanged;
};

class BoxCenterInputField : public StepperFieldBase
{
    Q_OBJECT
public:
    BoxCenterInputField(int decimals, std::function<void(const QString &)> onChanged,
                        const QString &hint, double iBase = 0.0,
                        std::optional<int> iMaxLength = std::nullopt, QWidget *parent = nullptr);
    void updateText(const QString &text);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    MyIconButton *m_minus;
    MyIconButton *m_plus;
};

class BoxRBtnInputField : public StepperFieldBase
{
    Q_OBJECT
public:
    BoxRBtnInputField(const QString &hint, std::optional<QString> initial, int decimals,
                      std::function<void(const QString &)> onChanged, double height, double step,
                      std::function<void(QPoint)> onTap = {}, QWidget *parent = nullptr);
    void updateText(const QString &text);
    void clearText();

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MyIconButton *m_up;
    MyIconButton *m_down;
    std::function<void(QPoint)> m_onTap;
};

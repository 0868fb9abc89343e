#pragma once
// Screenshot capture: a ShotWidget wraps the part of a screen that may be captured; the code
// that wants the picture holds the matching ShotController and asks it for PNG bytes at the
// window's device pixel ratio.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class ShotController
{
public:
    void setGlobalKey(QWidget *boundary) { m_boundary = boundary; }
    // The PNG of the wrapped view; an error text when it was never built or is off screen.
    void makeImageUint8List(const std::function<void(QByteArray png, QString error)> &done) const;
    QWidget *boundary() const { return m_boundary; }

private:
    QPointer<QWidget> m_boundary;
};

class ShotWidget : public QWidget
{
    Q_OBJECT
public:
    ShotWidget(QWidget *child, ShotController *controller, QWidget *parent = nullptr);
};

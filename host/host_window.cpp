/*
 * A top-level widget that shows one content view edge to edge and stays on top when floating. Its
 * close handler can keep it open, unless closeNow() was called.
 */
#include "host/host_window.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace tessaly::host {

HostWindow::HostWindow(bool isFloat, QWidget* parent) : QWidget(parent), m_isFloat(isFloat)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_isFloat)
        setWindowFlag(Qt::WindowStaysOnTopHint);
}

void HostWindow::setContent(QWidget* content)
{
    // Without this check, setting the current view again would delete it and then add the deleted
    // widget to the layout.
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (m_content)
        layout()->addWidget(m_content);
}

void HostWindow::closeNow()
{
    m_closing = true;
    close();
}

void HostWindow::bringBack()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void HostWindow::setResizable(bool resizable)
{
    if (resizable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // Pins the window to the size it has now; a later call with true lifts both limits.
        setFixedSize(size());
    }
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closing && m_closeRequest && m_closeRequest()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace tessaly::host

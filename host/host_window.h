#pragma once
// The top-level window of a process: it holds the root view of the window's application code.
// A close request from the window system can be handed to the application first (the main
// window lets its code decide); closeNow() closes for good. With the application's default of
// quitting after the last window, closing this window ends the process.

#include <QWidget>
#include <functional>

namespace tessaly::host {

class HostWindow : public QWidget {
    Q_OBJECT
public:
    explicit HostWindow(bool isFloat, QWidget* parent = nullptr);

    bool isFloat() const { return m_isFloat; }
    // The root view of the application code; the window takes ownership.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // Returns true when it took the request over (the window then stays until closeNow()).
    void setCloseRequestHandler(std::function<bool()> handler) { m_closeRequest = std::move(handler); }
    void closeNow();
    void bringBack();
    void setResizable(bool resizable);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_isFloat;
    bool m_closing = false;
    QWidget* m_content = nullptr;
    std::function<bool()> m_closeRequest;
};

} // namespace tessaly::host

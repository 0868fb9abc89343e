#pragma once
// The running window's view of the terminal's windows: which window this instance is (key and
// index), opening secondary windows, text messages between windows and the window events of
// the platform side, all over the multi-window channel. Every call runs on the UI thread;
// answers and events arrive later on it.
//
// `emit` is spelled emit_ here: Qt reserves the plain word as a macro.

#include "app/shell/data_event.h"

#include <QObject>
#include <QSizeF>
#include <QStringList>
#include <functional>
#include <memory>

namespace embed {
class BinaryMessenger;
}

// The events of one window key, as a Qt signal; the stream a MultiWindow hands out has one
// listener by convention (the object that asked for it).
class DataEventStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void event(const DataEvent& event);
};

class MultiWindow : public QObject {
    Q_OBJECT
public:
    using CreateCallback = std::function<void(std::shared_ptr<MultiWindow> window, const QString& error)>;
    using BoolCallback = std::function<void(std::optional<bool> value, const QString& error)>;
    using TextCallback = std::function<void(std::optional<QString> value, const QString& error)>;

    MultiWindow(QString key, int index);
    ~MultiWindow() override;

    QString key;
    int index = 0;
    bool closed = false;
    // In the main window: the subscriptions last reported by that secondary window.
    QStringList klineCodes;
    QStringList shortQuoteCodes;

    // The window of the running instance; set once by init.
    static std::shared_ptr<MultiWindow> _currentWindow;

    // The application end of this process's engine; the channel works once it is attached.
    static void attachMessenger(embed::BinaryMessenger* messenger);

    // A first argument that does not start with "-" is the window's identity {"key", "index"};
    // otherwise (or when it is not such an object) the window is "main", 0.
    static void init(const QStringList& arguments);
    static bool IsMainWindow();
    static bool IsTradeWindow();
    static bool IsVideoWindow();
    static bool IsChartWindow();
    static bool IsMinQuoteWindow();

    // Opens a secondary window whose instance receives data as its first argument. The index
    // is not sent; it names the returned object's queue. done runs once, unless context dies.
    static void create(const QString& key, int index, const QString& data, QSizeF size, const QString& title,
                       CreateCallback done = {}, QObject* context = nullptr);
    // Sends text to the window of this object's key.
    void emit_(const QString& text);
    // The events addressed to this object's key; the same stream on every call. Null when the
    // channel is not available.
    DataEventStream* events();
    void restore();
    // Sets the closed flag and asks the platform side to close the current window.
    void close();

    static void setDisableResize(bool disable);
    // A Windows-only call; does nothing here.
    static void setAutoStart();
    static void isCreateMainWindow(BoolCallback done, QObject* context = nullptr);
    static void getExePath(TextCallback done, QObject* context = nullptr);
    static void deleteResourcesFile();

private:
    DataEventStream* m_events = nullptr;
};

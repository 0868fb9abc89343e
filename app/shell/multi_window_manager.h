#pragma once
// The window manager. In the main window it opens the chart windows (at most three, keys
// "chart2" to "chart4"), reopens at login as many as were open before, sends them messages,
// and handles what they send back: their wanted quote codes (which it contributes to the main
// window's short-quote and K-line unions), favourite changes, preference and setting writes,
// and their closing. In a secondary window it closes the window; MultiWindowOperate sends
// messages to the main window. Every message is the text of a JSON object with "op" first.
// One per window process (GetInstance); it shares ownership of the MultiWindow objects of the
// windows it opened. UI thread only.

#include "app/net/quote_subscribe.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class MultiWindow;
class StockInfo;
struct DataEvent;

class MultiWindowManager : public QObject, public BaseShortSubscribe, public BaseKlineSubscribe
{
    Q_OBJECT
public:
    static constexpr int kMaxChartWindows = 3;

    // What the favourites store does for a child's "addFavorites" / "removeFavorites"; the
    // store sets them when it starts. Unset, the messages are logged and dropped.
    struct FavoritesHooks
    {
        std::function<void(const std::shared_ptr<StockInfo> &stock, bool tip)> addFavorites;
        std::function<void(const std::shared_ptr<StockInfo> &stock)> removeFavorites;
    };
    static void setFavoritesHooks(FavoritesHooks hooks);

    using CreateDone = std::function<void(bool opened, const QString &error)>;

    static MultiWindowManager &GetInstance();

    // Reopens, one after the other, as many chart windows as "iMulWindowCount" says; runs once
    // per window process. done runs when the last one has answered.
    void init(std::function<void()> done = {});
    // Opens the next free chart window; done(false) when three are open or the platform side
    // failed (then nothing is stored). The caller starts no second opening before done.
    void CreateWindow(CreateDone done = {});
    // Takes a chart window opened by MultiWindow::create under its key, listens to its events
    // and counts it. False (nothing changes) for a key that is not "chart" 2 to 4 or is open.
    bool addChartWindow(const std::shared_ptr<MultiWindow> &window);

    // Sends {"op": op, data's entries...} to that open chart window; nothing for another key.
    void EmitToWindow(const QString &key, const QString &op, const QVariantMap &data = {});
    // The same message to every open chart window.
    void Broadcase(const QString &op, const QVariantMap &data = {});
    // In a secondary window: tells the main window it closes, then closes the current window.
    void Close();

    // The child-event handler of an open chart window (listening calls it; tests feed it).
    void handleChildEvent(const QString &key, const DataEvent &event);

    void getShortQuote(OrderedTextSet &set) override;
    void getKlineQuote(OrderedTextSet &set) override;

    std::shared_ptr<MultiWindow> window(const QString &key) const;
    int openChartWindowCount() const { return static_cast<int>(m_windows.size()); }
    const std::vector<std::shared_ptr<MultiWindow>> &reuseList() const { return m_reuse; }
    bool initialized() const { return m_bInitialized; }

    // The text of {"op": op, data's entries...} with "op" first.
    static QString buildMessage(const QString &op, const QVariantMap &data);

    // A manager of its own, for tests; registers in the subscriber lists like the instance.
    MultiWindowManager();
    ~MultiWindowManager() override;

private:
    void listen(const std::shared_ptr<MultiWindow> &window);
    void removeWindow(const QString &key);
    void storeWindowCount();
    void initNext(int remaining, std::function<void()> done);

    std::map<QString, std::shared_ptr<MultiWindow>> m_windows;
    std::vector<std::shared_ptr<MultiWindow>> m_reuse;
    bool m_bInitialized = false;
    bool m_bInitRunning = false;
};

// Messages of a secondary window to the main window.
class MultiWindowOperate
{
public:
    static const QString Close; // "close"
    // Sends {"op": op, data's entries...} through the current window, which the main window
    // hears on this window's key; nothing when the current window is not set.
    static void EmitToMainWindow(const QString &op, const QVariantMap &data = {});
};

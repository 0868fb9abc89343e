/*
 * Decides from the command line which role the process plays and sets it up: the main process
 * listens for window links through a WindowHub, a secondary window connects back through a
 * ChildLink, and a mini-quote process runs on a SoloFanout. Every role that opens a window does so
 * through openWindow, which makes the HostWindow, points the backend's restoreSelf at it, creates
 * the engine and sets the FanoutPlugin context before plugins register. Lock files in the resource
 * directory mark a running main process (shared) and the single mini-quote window (exclusive).
 */
#include "host/host_app.h"

#include "host/child_link.h"
#include "host/fanout_plugin.h"
#include "host/host_paths.h"
#include "host/host_window.h"
#include "host/plugin_table.h"
#include "host/resource_lock.h"
#include "host/window_frame.h"
#include "host/window_hub.h"

#include "app/app_entry.h"
#include "embed/engine.h"

#include <QApplication>
#include <QDebug>
#include <QScreen>
#include <QTimer>

namespace tessaly::host {

namespace {

constexpr int kWelcomeTimeoutMs = 20000;
const QString kMainKey = QStringLiteral("main");

} // namespace

HostApp::Mode HostApp::modeOf(const QStringList& argv)
{
    const int link = argv.indexOf(QString::fromLatin1(WindowHub::kLinkArgument));
    // link > 0 skips the program path at index 0, and a path must follow the flag; a flag in last
    // place falls through to the other modes.
    if (link > 0 && link + 1 < argv.size())
        return Mode::Secondary;
    // Exact match only, the program path included: "-minQuoteX" is an ordinary argument.
    if (argv.contains(QStringLiteral("-minQuote")))
        return Mode::MiniQuote;
    return Mode::Main;
}

HostApp::HostApp(QString windowProgram, QObject* parent)
    : QObject(parent), m_windowProgram(std::move(windowProgram))
{
}

HostApp::~HostApp()
{
    // Order: window, then context reset, then engine, then backend, so the context never names a
    // backend that has already been freed.
    delete m_window.data();
    FanoutPlugin::setProcessContext(nullptr, nullptr, {});
    m_engine.reset();
    m_backend.reset();
}

WindowHub* HostApp::hub() const
{
    // Null in the secondary and mini-quote roles, whose backends are not WindowHubs.
    return dynamic_cast<WindowHub*>(m_backend.get());
}

int HostApp::start(const QStringList& argv)
{
    m_resourceDir = resourceDirectory();
    if (m_resourceDir.isEmpty())
        qWarning() << "no writable resource directory; running without lock files";
    switch (modeOf(argv)) {
    case Mode::Secondary:
        return startSecondary(argv);
    case Mode::MiniQuote:
        return startMiniQuote(argv);
    case Mode::Main:
        break;
    }
    return startMain(argv);
}

int HostApp::startMain(const QStringList& argv)
{
    if (!m_resourceDir.isEmpty()) {
        // Shared: several main processes may run; a live holder tells others a main window exists.
        m_lock = ResourceLock::acquire(m_resourceDir + QStringLiteral("/lock"), ResourceLock::Mode::Shared, nullptr);
        if (!m_lock)
            qWarning() << "cannot take the lock file" << m_resourceDir + QStringLiteral("/lock");
    }
    // Without an explicit program the windows are started from this same executable.
    auto hub = std::make_unique<WindowHub>(
        m_windowProgram.isEmpty() ? QCoreApplication::applicationFilePath() : m_windowProgram);
    QString error;
    if (!hub->listen(&error))
        qWarning().noquote() << "window link unavailable, secondary windows cannot open:" << error;
    WindowHub* windows = hub.get();
    m_backend = std::move(hub);
    // argv.mid(1) drops the program path; the window has to exist before the close handler below
    // is set on it.
    openWindow(false, argv.mid(1));
    // The main window's code hears from every window that connects, whoever asked for it.
    connect(windows, &WindowHub::windowConnected, this, [](const QString& key) { App::watchSecondaryWindow(key); });

    FanoutBackend* backend = m_backend.get();
    m_window->setCloseRequestHandler([backend] {
        // The main window's code decides; without a listener there is nobody to ask.
        if (!backend->hasListener(kMainKey))
            return false;
        // Stamped as coming from main itself, with data {"event":"windowShouldClose"}.
        backend->deliverLocal(kMainKey, FanoutBackend::systemEvent(kMainKey, QStringLiteral("windowShouldClose")));
        return true;
    });
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_window->setGeometry(firstWindowFrame(screen->geometry(), screen->availableGeometry()));
    m_window->show();
    return kContinue;
}

bool HostApp::takeMiniQuoteLock()
{
    if (m_resourceDir.isEmpty())
        return true;
    const QString path = m_resourceDir + QStringLiteral("/lockFloat");
    ResourceLock::Result result;
    // result is read even when no lock comes back: HeldElsewhere ends the process quietly, other
    // failures only warn and the window opens unlocked.
    m_lock = ResourceLock::acquire(path, ResourceLock::Mode::Exclusive, &result);
    if (result == ResourceLock::Result::HeldElsewhere)
        return false; // a mini-quote window is already running
    if (!m_lock)
        qWarning() << "cannot take the lock file" << path;
    return true;
}

QString HostApp::mainLockPath() const
{
    return m_resourceDir.isEmpty() ? QString() : m_resourceDir + QStringLiteral("/lock");
}

int HostApp::startMiniQuote(const QStringList& argv)
{
    if (!takeMiniQuoteLock())
        return 0;
    m_backend = std::make_unique<SoloFanout>(QString::fromLatin1(WindowHub::kMiniQuoteKey), mainLockPath());
    openMiniQuoteWindow(argv.mid(1));
    return kContinue;
}

void HostApp::openMiniQuoteWindow(const QStringList& appArguments)
{
    openWindow(true, appArguments);
    m_window->adjustSize(); // its own frame, not the first main window's
    m_window->show();
}

void HostApp::miniQuoteAlone(const QString& why)
{
    // Once a window is open it keeps its backend, so this never opens a second window.
    if (m_window)
        return;
    qWarning().noquote() << "mini-quote window: no link to the main window (" + why
                                + "); it runs alone and its preference writes are dropped";
    // Replacing m_backend frees any ChildLink held before, which is why the closed handler below
    // defers this call.
    m_backend = std::make_unique<SoloFanout>(QString::fromLatin1(WindowHub::kMiniQuoteKey), mainLockPath());
    openMiniQuoteWindow({QString::fromLatin1(WindowHub::kMiniQuoteArgument)});
}

int HostApp::startSecondary(const QStringList& argv)
{
    const QString path = argv.at(argv.indexOf(QString::fromLatin1(WindowHub::kLinkArgument)) + 1);
    const QByteArray token = qgetenv(WindowHub::kTokenVariable);
    qunsetenv(WindowHub::kTokenVariable); // nothing this window starts may present it again
    // The main window's hub launches the mini-quote window like its other windows, with its
    // argument added; it takes its lock first, so a second one ends before it connects.
    const bool miniQuote = argv.mid(1).contains(QString::fromLatin1(WindowHub::kMiniQuoteArgument));
    if (miniQuote && !takeMiniQuoteLock())
        return 0;
    auto link = std::make_unique<ChildLink>();
    QString error;
    // An empty token skips the connection attempt; a mini-quote then opens alone and keeps
    // running, any other window exits with 1.
    if (token.isEmpty() || !link->connectTo(path, token, &error)) {
        const QString why = token.isEmpty() ? QStringLiteral("no token") : error;
        if (miniQuote) {
            miniQuoteAlone(why);
            return kContinue;
        }
        qWarning().noquote() << "secondary window cannot reach the main window:" << why;
        return 1;
    }
    ChildLink* child = link.get();
    m_backend = std::move(link);
    connect(child, &ChildLink::closed, this, [this, miniQuote] {
        if (!miniQuote) {
            // Every window other than the mini-quote ends its process with 0 when the link closes.
            QCoreApplication::exit(0);
        } else if (m_window) {
            qWarning() << "mini-quote window: the link to the main window closed; it goes on alone and its"
                          " preference writes are dropped";
        } else {
            // Not from inside the link's own signal: going alone replaces the link.
            QTimer::singleShot(0, this, [this] { miniQuoteAlone(QStringLiteral("refused")); });
        }
    });
    connect(child, &ChildLink::welcomed, this, [this, child, miniQuote] {
        const WindowRequest& r = child->window();
        if (miniQuote) {
            // A mini-quote welcomed under another key exits with 1 instead of opening as a
            // different window.
            if (r.key != QLatin1String(WindowHub::kMiniQuoteKey)) {
                qWarning().noquote() << "mini-quote window: the main window names it" << r.key;
                QCoreApplication::exit(1);
                return;
            }
            // Its socket functions stay local: it opens and frees its own quote socket.
            child->setMainLockPath(mainLockPath());
            openMiniQuoteWindow({QString::fromLatin1(WindowHub::kMiniQuoteArgument)});
            return;
        }
        // Only windows other than the mini-quote route native socket functions through the link,
        // and only once welcomed, which happens at most once.
        child->installNativeForwarder();
        openWindow(false, {r.data});
        m_window->setWindowTitle(r.title);
        // A size with a zero or negative side is ignored and the window keeps its default size.
        if (r.size.width() > 0 && r.size.height() > 0)
            m_window->resize(r.size.toSize());
        m_window->show();
    });
    // If no window has opened after 20 seconds, a mini-quote goes alone and any other window exits
    // with 1; once a window is open the timer does nothing.
    QTimer::singleShot(kWelcomeTimeoutMs, this, [this, miniQuote] {
        if (m_window)
            return;
        if (miniQuote) {
            miniQuoteAlone(QStringLiteral("the main window never answered"));
            return;
        }
        qWarning() << "secondary window: the main window never answered";
        QCoreApplication::exit(1);
    });
    return kContinue;
}

void HostApp::openWindow(bool isFloat, const QStringList& appArguments)
{
    m_window = new HostWindow(isFloat);
    m_window->setWindowTitle(QStringLiteral("Tessaly"));
    QPointer<HostWindow> window = m_window;
    // The QPointer makes a restore after the window is gone do nothing; each openWindow call
    // replaces the previous hook.
    m_backend->restoreSelf = [window] {
        if (window)
            window->bringBack();
    };
    m_engine = std::make_unique<embed::Engine>();
    // Set before registerPlugins so the plugins see this window and backend from their first call.
    FanoutPlugin::setProcessContext(m_backend.get(), m_window, m_resourceDir);
    registerPlugins(m_engine->registry());
    m_window->setContent(App::startWindow(*m_engine, appArguments));
}

} // namespace tessaly::host

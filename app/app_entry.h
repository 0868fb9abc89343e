#pragma once
// The application code's entry for one window: the host calls it once per process with the
// window's engine and argument list and puts the returned root view into its window.

#include <QStringList>

class QWidget;

namespace embed {
class Engine;
}

namespace App {

// The arguments as the window's code sees them: a first "-minQuote" gets the mini-quote
// identity put in front of it.
QStringList windowArguments(const QStringList& arguments);

// In the main window: also listen to the messages of the secondary window of key (one that
// connected under a key the main window does not know from its start). Elsewhere nothing.
void watchSecondaryWindow(const QString& key);

// Identifies the window (MultiWindow::init) and builds its root view; the caller owns it.
QWidget* startWindow(embed::Engine& engine, const QStringList& arguments);

} // namespace App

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

// Identifies the window (MultiWindow::init) and builds its root view; the caller owns it.
QWidget* startWindow(embed::Engine& engine, const QStringList& arguments);

} // namespace App

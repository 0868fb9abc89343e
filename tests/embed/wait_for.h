#pragma once
// Spins the event loop until `done()` holds or a generous limit passes; true when it held.

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

template <typename Pred>
bool waitFor(Pred done, int limitMs = 30000) {
  QDeadlineTimer deadline(limitMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Runs every event posted so far (and those they post), without waiting on any condition.
inline void drainEvents() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// Tells the widgets of this process that the current locale changed, so that they read their
// texts from S again. Owned by S (one per process); never deleted before the process ends.
#pragma once

#include <QtCore/QObject>

class LocaleNotifier : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 signals:
  // Emitted after S::load has made `localeName` current.
  void localeChanged(const QString& localeName);
};

// The localized texts: one accessor per message key that the program reads by name, each
// giving the current locale's text or its English default. S holds no state, so every
// instance reads the same current locale; texts built from a run-time key go through
// messageByKey. Format texts are filled with cformat (app/l10n/c_format.h).
#pragma once

#include <QtCore/QString>
#include <optional>
#include <vector>

class LocaleNotifier;
class QObject;
struct LocaleId;

class S {
 public:
  struct Accessor {
    const char16_t* key;
    QString (S::*get)() const;
  };

  // The texts of the current locale. Every widget of the process shares one locale, so the
  // context only documents who reads; it may be null.
  static S of(const QObject* context = nullptr);
  static std::optional<S> maybeOf(const QObject* context = nullptr);

  // Makes a locale current: adds its catalog when one exists (a locale without one is no
  // failure; its texts are the English ones), then tells the notifier.
  static S load(const LocaleId& locale);
  static S load(const QString& localeName);
  // Emits localeChanged after each load; widgets re-read their texts on it.
  static LocaleNotifier* notifier();

  // Every accessor with its key, in key order.
  static const std::vector<Accessor>& accessors();

  // Accessors whose key is a C++ keyword carry a trailing underscore (delete_, long_, short_).
#include "app/l10n/s_accessors.inc"
};

// The text of a key that the caller builds at run time, or "null" when no catalog has it.
QString messageByKey(const QString& key);

#pragma once
// A named stream of events from the platform side to the application code.
// The application end listens with an argument and gets an EventSubscription; the platform end
// sets a stream handler (onListen with a sink, onCancel). On the wire the channel's name carries
// the method calls "listen" and "cancel" towards the platform, and event messages back: a success
// envelope per event, an error envelope per error, and an empty message for the end of stream.
// One listener per channel name and application end: a new subscription replaces an older one.

#include <functional>
#include <memory>
#include <optional>

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include "embed/method_types.h"
#include "embed/standard_method_codec.h"

class QObject;

namespace embed {

class BinaryMessenger;

// Where the platform side puts its events. Copies share one stream; once the stream has ended or
// the listener cancelled, everything put here is dropped.
class EventSink {
 public:
  void success(const QVariant& event) const;
  void error(const QString& code, const QString& message = {}, const QVariant& details = {}) const;
  void endOfStream() const;
  bool isOpen() const;

  struct State;

 private:
  friend class EventChannel;
  explicit EventSink(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

struct EventCallbacks {
  std::function<void(const QVariant& event)> onEvent;
  std::function<void(const MethodError& error)> onError;
  std::function<void()> onDone;
};

// A live listen on an event channel; destroying it (or cancel()) stops the callbacks and tells
// the platform side to cancel. Owned by whoever listens.
class EventSubscription {
 public:
  ~EventSubscription();
  EventSubscription(const EventSubscription&) = delete;
  EventSubscription& operator=(const EventSubscription&) = delete;

  void cancel();
  bool isActive() const;

  struct State;

 private:
  friend class EventChannel;
  explicit EventSubscription(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

class EventChannel {
 public:
  // Refuses a listen or cancel by returning an error; std::nullopt accepts it.
  using ListenHandler =
      std::function<std::optional<MethodError>(const QVariant& arguments, EventSink sink)>;
  using CancelHandler = std::function<std::optional<MethodError>(const QVariant& arguments)>;

  EventChannel(const QString& name, BinaryMessenger* messenger,
               const StandardMethodCodec& codec = StandardMethodCodec());

  const QString& name() const { return name_; }

  // Platform end. A second listen while one is active cancels the first (onCancel) before
  // onListen runs again. Empty handlers clear the channel.
  void setStreamHandler(ListenHandler onListen, CancelHandler onCancel = {}) const;

  // Application end. Callbacks run later on this thread, in the order the platform sent them;
  // with a `context`, they stop when the context is destroyed. A refused or unhandled listen
  // arrives as onError ("not_implemented" when no stream handler is set).
  std::unique_ptr<EventSubscription> receiveBroadcastStream(const QVariant& arguments,
                                                            EventCallbacks callbacks,
                                                            QObject* context = nullptr) const;

 private:
  QString name_;
  BinaryMessenger* messenger_;
  StandardMethodCodec codec_;
};

}  // namespace embed

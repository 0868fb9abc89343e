/*
 * Builds event streams on top of a method channel of the same name. On the platform end,
 * setStreamHandler answers "listen" and "cancel" calls. A listen opens an EventSink that sends
 * encoded envelopes as raw messages on the channel, and an empty message marks the end of the
 * stream. On the application end, receiveBroadcastStream installs a raw handler for those messages
 * and then invokes "listen"; the returned EventSubscription clears that handler by token and
 * invokes "cancel". Only one stream listens per channel: a new listen stops the current one first.
 */
#include "embed/event_channel.h"

#include <QtCore/QObject>

#include "embed/binary_messenger.h"
#include "embed/method_channel.h"

namespace embed {
namespace {
constexpr QLatin1StringView kListen("listen");
constexpr QLatin1StringView kCancel("cancel");
}  // namespace

// ---- platform end -----------------------------------------------------------------------

struct EventSink::State {
  QString channel;
  BinaryMessenger* messenger = nullptr;
  // Checked before every send, so a sink kept past its messenger's destruction sends nothing.
  std::weak_ptr<const void> messengerAlive;
  StandardMethodCodec codec;
  bool open = true;

  void send(const QByteArray& message) {
    // Sends from a sink that has been closed by endOfStream, a cancel or a newer listen are
    // dropped.
    if (!open || messengerAlive.expired()) return;
    messenger->send(channel, message);
  }
};

EventSink::EventSink(std::shared_ptr<State> state) : state_(std::move(state)) {}

void EventSink::success(const QVariant& event) const {
  QString why;
  // When the event cannot be encoded, the listener gets a kBadResult error carrying the encoder's
  // reason instead.
  if (std::optional<QByteArray> bytes = state_->codec.encodeSuccessEnvelope(event, &why)) {
    state_->send(*bytes);
    return;
  }
  qWarning("embed: event on channel \"%s\" cannot be encoded: %s",
           qUtf8Printable(state_->channel), qUtf8Printable(why));
  error(QString::fromLatin1(error_codes::kBadResult), why);
}

void EventSink::error(const QString& code, const QString& message, const QVariant& details) const {
  std::optional<QByteArray> bytes = state_->codec.encodeErrorEnvelope({code, message, details});
  // If the details cannot be encoded, the error is sent again without them.
  if (!bytes) bytes = state_->codec.encodeErrorEnvelope({code, message, {}});
  state_->send(bytes.value_or(QByteArray()));
}

void EventSink::endOfStream() const {
  // The empty message is the end marker; closing the sink afterwards drops any later sends.
  state_->send(QByteArray());
  state_->open = false;
}

bool EventSink::isOpen() const { return state_->open; }

namespace {

struct StreamState {
  EventChannel::ListenHandler onListen;
  EventChannel::CancelHandler onCancel;
  std::shared_ptr<EventSink::State> current;  // the listening stream's sink, if any
  QVariant arguments;

  // Stopping closes the current sink, so an onListen that kept it goes quiet, and then passes the
  // last arguments to onCancel, whose error is returned.
  std::optional<MethodError> stop() {
    if (!current) return std::nullopt;
    current->open = false;
    current.reset();
    return onCancel ? onCancel(arguments) : std::nullopt;
  }
};

}  // namespace

EventChannel::EventChannel(const QString& name, BinaryMessenger* messenger,
                           const StandardMethodCodec& codec)
    : name_(name), messenger_(messenger), codec_(codec) {
  Q_ASSERT(messenger_);
}

void EventChannel::setStreamHandler(ListenHandler onListen, CancelHandler onCancel) const {
  // The handler is stored in the messenger under the channel name, so this temporary MethodChannel
  // only installs it.
  const MethodChannel methods(name_, messenger_, codec_);
  if (!onListen && !onCancel) {
    methods.setMethodCallHandler({});
    return;
  }
  auto stream = std::make_shared<StreamState>();
  stream->onListen = std::move(onListen);
  stream->onCancel = std::move(onCancel);
  methods.setMethodCallHandler([stream, channel = name_, messenger = messenger_, codec = codec_](
                                   const MethodCall& call, MethodReply result) {
    if (call.method == kListen) {
      // A second listen ends the running stream first, which also calls onCancel for it.
      stream->stop();
      auto sink = std::make_shared<EventSink::State>();
      sink->channel = channel;
      sink->messenger = messenger;
      sink->messengerAlive = messenger->liveness();
      sink->codec = codec;
      // The sink becomes current before onListen runs. On a refusal it is closed, and it is
      // forgotten only if it is still the current one.
      stream->current = sink;
      stream->arguments = call.arguments;
      const std::optional<MethodError> refused =
          stream->onListen ? stream->onListen(call.arguments, EventSink(sink)) : std::nullopt;
      if (refused) {
        sink->open = false;
        if (stream->current == sink) stream->current.reset();
        result.error(refused->code, refused->message, refused->details);
        return;
      }
      result.success();
    } else if (call.method == kCancel) {
      // A cancel with nothing listening is answered with kNoActiveStream and calls no handler.
      if (!stream->current) {
        result.error(QString::fromLatin1(error_codes::kNoActiveStream),
                     QStringLiteral("no stream is listening on \"%1\"").arg(channel));
        return;
      }
      // onCancel sees the cancel's arguments, which replace those of the listen.
      stream->arguments = call.arguments;
      if (const std::optional<MethodError> refused = stream->stop()) {
        result.error(refused->code, refused->message, refused->details);
        return;
      }
      result.success();
    } else {
      result.notImplemented();
    }
  });
}

// ---- application end --------------------------------------------------------------------

struct EventSubscription::State {
  QString channel;
  BinaryMessenger* messenger = nullptr;
  std::weak_ptr<const void> messengerAlive;
  StandardMethodCodec codec;
  QVariant arguments;
  EventCallbacks callbacks;
  QPointer<QObject> context;
  bool hasContext = false;
  quint64 handlerToken = 0;
  bool active = true;  // callbacks still wanted
  bool done = false;   // the platform ended the stream

  // When the subscription was given a context that has since been destroyed, every callback stops.
  bool wanted() const { return active && !done && (!hasContext || context); }

  void receive(const QByteArray& message) {
    if (!wanted()) return;
    // An empty message is the platform's end of stream; it calls onDone once, and later messages
    // are ignored.
    if (message.isEmpty()) {
      done = true;
      if (callbacks.onDone) callbacks.onDone();
      return;
    }
    const MethodResult decoded = codec.decodeEnvelope(message);
    if (decoded.isSuccess()) {
      if (callbacks.onEvent) callbacks.onEvent(decoded.value());
    } else if (callbacks.onError) {
      callbacks.onError(decoded.error());
    }
  }

  void listenAnswered(const MethodResult& result) {
    // Only failures are reported. A not-implemented answer means the platform end has no stream
    // handler, so it becomes a kNotImplemented error.
    if (result.isSuccess() || !wanted()) return;
    MethodError error = result.error();
    if (result.isNotImplemented())
      error = {QString::fromLatin1(error_codes::kNotImplemented),
               QStringLiteral("no stream handler on \"%1\"").arg(channel), {}};
    if (callbacks.onError) callbacks.onError(error);
  }
};

EventSubscription::EventSubscription(std::shared_ptr<State> state) : state_(std::move(state)) {}

EventSubscription::~EventSubscription() { cancel(); }

void EventSubscription::cancel() {
  // cancel runs at most once, whether it is called directly or from the destructor.
  if (!state_->active) return;
  state_->active = false;
  if (state_->messengerAlive.expired()) return;
  // Only the subscription that still owns the channel may cancel: a newer one replaced it.
  if (!state_->messenger->clearMessageHandler(state_->channel, state_->handlerToken)) return;
  // This tells the platform end to stop, which there runs StreamState::stop and onCancel.
  MethodChannel(state_->channel, state_->messenger, state_->codec)
      .invokeMethod(QString(kCancel), state_->arguments);
}

// A subscription stays active until it is cancelled or until the platform ends the stream.
bool EventSubscription::isActive() const { return state_->active && !state_->done; }

std::unique_ptr<EventSubscription> EventChannel::receiveBroadcastStream(
    const QVariant& arguments, EventCallbacks callbacks, QObject* context) const {
  auto state = std::make_shared<EventSubscription::State>();
  state->channel = name_;
  state->messenger = messenger_;
  state->messengerAlive = messenger_->liveness();
  state->codec = codec_;
  state->arguments = arguments;
  state->callbacks = std::move(callbacks);
  state->context = context;
  state->hasContext = context != nullptr;
  // The messenger owns the handler, so it holds only a weak pointer and does not keep the state
  // alive after the subscription is gone.
  std::weak_ptr<EventSubscription::State> weak = state;
  state->handlerToken = messenger_->setMessageHandler(
      name_, [weak](const QByteArray& message, BinaryResponder responder) {
        // Replying at once lets each event's exchange end as Answered before the event is decoded.
        responder.reply({});
        if (auto s = weak.lock()) s->receive(message);
      });
  // The handler was installed just before this, so events sent right after the listen is accepted
  // already find it.
  MethodChannel(name_, messenger_, codec_)
      .invokeMethod(QString(kListen), arguments, [weak](const MethodResult& result) {
        if (auto s = weak.lock()) s->listenAnswered(result);
      });
  return std::unique_ptr<EventSubscription>(new EventSubscription(std::move(state)));
}

}  // namespace embed

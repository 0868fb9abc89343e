#pragma once
// One end of an engine's message link: byte messages on named channels between the
// application code and the platform side (the host's plugins) of one window process.
// An engine owns two linked ends (see embed::Engine); each end sends to its peer and handles
// what its peer sends. Everything is delivered later on the thread the ends live on (queued
// through its event loop), never inside the call that sent it, and in the order sent.
// Not thread-safe: use both ends from the one thread that made them.

#include <functional>
#include <memory>

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

class QObject;

namespace embed {

// What a sender learns about its message.
struct BinaryReply {
  enum class Status {
    Answered,    // the peer's handler replied with `data` (empty data means "not implemented")
    NoHandler,   // nobody handles the channel on the other end, or the other end is gone
    Unanswered,  // the handler let go of its responder without replying
  };
  Status status = Status::NoHandler;
  QByteArray data;
};

using BinaryReplyCallback = std::function<void(const BinaryReply& reply)>;

// The one-shot answer a handler gets with each message. Copies share one answer: the first
// reply() wins, later ones are ignored with a warning. When the last copy goes away without a
// reply, the sender hears Unanswered, so a forgotten message never leaves the sender waiting.
class BinaryResponder {
 public:
  void reply(const QByteArray& data) const;
  bool answered() const;

  struct Exchange;  // shared with the messenger that made it

 private:
  friend class BinaryMessenger;
  explicit BinaryResponder(std::shared_ptr<Exchange> exchange);
  std::shared_ptr<Exchange> exchange_;
};

using BinaryMessageHandler =
    std::function<void(const QByteArray& message, BinaryResponder responder)>;

class BinaryMessenger {
 public:
  BinaryMessenger();
  ~BinaryMessenger();
  BinaryMessenger(const BinaryMessenger&) = delete;
  BinaryMessenger& operator=(const BinaryMessenger&) = delete;

  // Joins two ends; what one sends, the other handles. An end has at most one peer.
  static void link(BinaryMessenger& a, BinaryMessenger& b);

  // Sets the handler for messages arriving on `channel`, replacing any earlier one. Returns a
  // token that clearMessageHandler(channel, token) accepts, so a caller can remove its own
  // handler without removing one that replaced it. An empty handler clears the channel.
  quint64 setMessageHandler(const QString& channel, BinaryMessageHandler handler);
  void clearMessageHandler(const QString& channel);
  bool clearMessageHandler(const QString& channel, quint64 token);
  bool hasMessageHandler(const QString& channel) const;
  void clearAllMessageHandlers();

  // Sends `message` to the peer's handler of `channel`. `reply` (optional) is called later on
  // this thread with the answer. With a `context`, the reply is dropped uncalled when the
  // context has been destroyed by then.
  void send(const QString& channel, const QByteArray& message, BinaryReplyCallback reply = {},
            QObject* context = nullptr);

  // Runs `task` later on this end's thread; dropped when `context` (or, without one, this end)
  // is gone by then.
  void deliverLater(std::function<void()> task, QObject* context = nullptr);

  // Expires when this end is destroyed; for objects that may outlive it.
  std::weak_ptr<const void> liveness() const { return alive_; }

 private:
  void dispatch(const QString& channel, const QByteArray& message,
                std::shared_ptr<BinaryResponder::Exchange> exchange);

  struct Registration {
    quint64 token = 0;
    BinaryMessageHandler handler;
  };

  std::unique_ptr<QObject> dispatcher_;  // receiver of the queued deliveries to this end
  std::shared_ptr<const void> alive_;
  BinaryMessenger* peer_ = nullptr;
  QHash<QString, Registration> handlers_;
  quint64 nextToken_ = 1;
};

}  // namespace embed

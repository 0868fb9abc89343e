#include "embed/binary_messenger.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QtGlobal>

namespace embed {

// One message's way back to its sender. Delivered at most once; if it dies undelivered (the
// handler or the receiving end dropped it) the sender hears why.
struct BinaryResponder::Exchange {
  QString channel;
  BinaryReplyCallback callback;
  QPointer<QObject> context;
  bool hasContext = false;
  QPointer<QObject> senderEnd;
  bool delivered = false;
  BinaryReply::Status undeliveredStatus = BinaryReply::Status::Unanswered;

  ~Exchange() {
    if (!delivered) deliver({undeliveredStatus, {}});
  }

  void deliver(BinaryReply reply) {
    if (delivered) return;
    delivered = true;
    if (!callback) return;
    QObject* target = hasContext ? context.data() : senderEnd.data();
    if (!target) return;
    QMetaObject::invokeMethod(
        target, [cb = std::move(callback), reply = std::move(reply)] { cb(reply); },
        Qt::QueuedConnection);
  }
};

BinaryResponder::BinaryResponder(std::shared_ptr<Exchange> exchange)
    : exchange_(std::move(exchange)) {}

void BinaryResponder::reply(const QByteArray& data) const {
  if (!exchange_) return;
  if (exchange_->delivered) {
    qWarning("embed: a second reply on channel \"%s\" was ignored",
             qUtf8Printable(exchange_->channel));
    return;
  }
  exchange_->deliver({BinaryReply::Status::Answered, data});
}

bool BinaryResponder::answered() const { return !exchange_ || exchange_->delivered; }

BinaryMessenger::BinaryMessenger()
    : dispatcher_(std::make_unique<QObject>()), alive_(std::make_shared<int>(0)) {}

BinaryMessenger::~BinaryMessenger() {
  if (peer_) peer_->peer_ = nullptr;
  // Handlers may own objects whose destructors send; let them find no peer and no handlers.
  QHash<QString, Registration> handlers;
  handlers.swap(handlers_);
  handlers.clear();
}

void BinaryMessenger::link(BinaryMessenger& a, BinaryMessenger& b) {
  Q_ASSERT(&a != &b);
  if (a.peer_) a.peer_->peer_ = nullptr;
  if (b.peer_) b.peer_->peer_ = nullptr;
  a.peer_ = &b;
  b.peer_ = &a;
}

quint64 BinaryMessenger::setMessageHandler(const QString& channel, BinaryMessageHandler handler) {
  Q_ASSERT_X(QThread::currentThread() == dispatcher_->thread(), "BinaryMessenger::setMessageHandler",
             "set handlers from the thread that owns the messenger");
  if (!handler) {
    clearMessageHandler(channel);
    return 0;
  }
  const quint64 token = nextToken_++;
  handlers_.insert(channel, Registration{token, std::move(handler)});
  return token;
}

void BinaryMessenger::clearMessageHandler(const QString& channel) { handlers_.remove(channel); }

bool BinaryMessenger::clearMessageHandler(const QString& channel, quint64 token) {
  auto it = handlers_.find(channel);
  if (it == handlers_.end() || it->token != token) return false;
  handlers_.erase(it);
  return true;
}

bool BinaryMessenger::hasMessageHandler(const QString& channel) const {
  return handlers_.contains(channel);
}

void BinaryMessenger::clearAllMessageHandlers() {
  QHash<QString, Registration> handlers;
  handlers.swap(handlers_);
}

void BinaryMessenger::send(const QString& channel, const QByteArray& message,
                           BinaryReplyCallback reply, QObject* context) {
  Q_ASSERT_X(QThread::currentThread() == dispatcher_->thread(), "BinaryMessenger::send",
             "send from the thread that owns the messenger");
  auto exchange = std::make_shared<BinaryResponder::Exchange>();
  exchange->channel = channel;
  exchange->callback = std::move(reply);
  exchange->context = context;
  exchange->hasContext = context != nullptr;
  exchange->senderEnd = dispatcher_.get();
  // Until a handler holds it, losing the exchange means nobody was there to take the message.
  exchange->undeliveredStatus = BinaryReply::Status::NoHandler;
  if (!peer_) return;  // the exchange dies here and reports NoHandler, queued
  BinaryMessenger* peer = peer_;
  // The posted call dies with the peer's dispatcher, so `peer` is alive whenever it runs.
  QMetaObject::invokeMethod(
      peer->dispatcher_.get(),
      [peer, channel, message, exchange]() mutable {
        peer->dispatch(channel, message, std::move(exchange));
      },
      Qt::QueuedConnection);
}

void BinaryMessenger::dispatch(const QString& channel, const QByteArray& message,
                               std::shared_ptr<BinaryResponder::Exchange> exchange) {
  auto it = handlers_.constFind(channel);
  if (it == handlers_.cend()) {
    exchange->deliver({BinaryReply::Status::NoHandler, {}});
    return;
  }
  exchange->undeliveredStatus = BinaryReply::Status::Unanswered;
  // A copy, since the handler may replace or clear itself while it runs.
  const BinaryMessageHandler handler = it->handler;
  handler(message, BinaryResponder(std::move(exchange)));
}

void BinaryMessenger::deliverLater(std::function<void()> task, QObject* context) {
  QObject* target = context ? context : dispatcher_.get();
  QMetaObject::invokeMethod(target, std::move(task), Qt::QueuedConnection);
}

}  // namespace embed

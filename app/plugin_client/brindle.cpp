/*
 * Calls the platform's "brindle" method channel for the collected terminal bytes. Each kind of
 * answer becomes exactly one of the two callbacks, and every failure is logged through fail.
 */
#include "app/plugin_client/brindle.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include "embed/method_channel.h"

namespace {

void fail(const Brindle::ErrorCallback& onError, const QString& why) {
  qWarning("brindle: getCollectInfo failed: %s", qUtf8Printable(why));
  if (onError) onError(why);
}

}  // namespace

void Brindle::getCollectInfo(embed::BinaryMessenger* appMessenger, BytesCallback onInfo,
                             ErrorCallback onError, QObject* context) {
  // Without a messenger the failure is reported at once, before any channel exists.
  if (!appMessenger) {
    fail(onError, QStringLiteral("no engine to call"));
    return;
  }
  const embed::MethodChannel channel(QStringLiteral("brindle"), appMessenger);
  channel.invokeMethod(
      QStringLiteral("getCollectInfo"), QVariant(),
      [onInfo = std::move(onInfo), onError = std::move(onError)](const embed::MethodResult& r) {
        if (r.isNotImplemented()) {
          // A missing handler means no plugin is registered under the channel; otherwise the
          // plugin exists but lacks the method.
          fail(onError, r.isMissingHandler() ? QStringLiteral("the brindle plugin is not registered")
                                             : QStringLiteral("getCollectInfo is not implemented"));
          return;
        }
        if (r.isError()) {
          fail(onError, QStringLiteral("error %1: %2").arg(r.error().code, r.error().message));
          return;
        }
        const int type = r.value().metaType().id();
        // An absent or null value is read as no information and is given as empty bytes, not as an
        // error.
        if (type == QMetaType::UnknownType || type == QMetaType::Nullptr) {
          if (onInfo) onInfo(QByteArray());
          return;
        }
        if (type != QMetaType::QByteArray) {
          // The message names the type that actually came back, so an answer of the wrong kind can
          // be told apart in the log.
          fail(onError, QStringLiteral("answer is a %1, not bytes")
                            .arg(QString::fromLatin1(r.value().typeName())));
          return;
        }
        if (onInfo) onInfo(r.value().toByteArray());
      },
      context);
}

void Brindle::FuturesLogin(embed::BinaryMessenger* appMessenger, BytesCallback callback,
                           ErrorCallback onError, QObject* context) {
  getCollectInfo(appMessenger, std::move(callback), std::move(onError), context);
}

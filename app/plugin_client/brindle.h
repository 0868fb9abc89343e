#pragma once
// The application side of the "brindle" channel: asks the platform for the terminal
// information that the futures login puts into its client system information record.
// Every outcome reaches the caller: the bytes, or an error text (also logged) when the plugin
// is missing, does not implement the method, answers an error or answers something other than
// bytes. Nothing is kept between calls.

#include <functional>

class QByteArray;
class QObject;
class QString;

namespace embed {
class BinaryMessenger;
}

class Brindle {
 public:
  using BytesCallback = std::function<void(const QByteArray& info)>;
  using ErrorCallback = std::function<void(const QString& error)>;

  // Calls "getCollectInfo" on `appMessenger` (the window engine's application end). A null
  // answer and an empty block both give empty bytes. Callbacks run later on this thread, one of
  // them exactly once, unless `context` is given and destroyed first.
  static void getCollectInfo(embed::BinaryMessenger* appMessenger, BytesCallback onInfo,
                             ErrorCallback onError, QObject* context = nullptr);

  // The futures login's step: hands the collected bytes to `callback`; on failure `onError`
  // runs instead, so the login can tell the user rather than stall.
  static void FuturesLogin(embed::BinaryMessenger* appMessenger, BytesCallback callback,
                           ErrorCallback onError, QObject* context = nullptr);
};

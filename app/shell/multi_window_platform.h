#pragma once
// The platform variant behind MultiWindow: the channel of this operating system and one event
// channel and stream per observed window key. Until a variant is installed the placeholder
// answers every operation with an unimplemented-operation error.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QObject;
class DataEventStream;

namespace embed {
class BinaryMessenger;
}

class MultiWindowInterface {
public:
    using Done = std::function<void(const QVariant& value, const QString& error)>;
    static constexpr char kUnimplemented[] = "unimplemented";

    virtual ~MultiWindowInterface() = default;

    // The variant in use, choosing it first when the placeholder is still installed.
    static MultiWindowInterface& instance();
    static void setMessenger(embed::BinaryMessenger* messenger);

    virtual bool isPlaceholder() const { return true; }
    // Sends one call of the table; done (optional) runs once with the answer or the error.
    virtual void call(const QString& method, const QVariant& arguments, Done done, QObject* context);
    // The shared stream of key's events as seen from currentKey; null when unsupported.
    virtual DataEventStream* streamOf(const QString& currentKey, const QString& key);
};

#pragma once
// The platform end of the multi-window channel inside the test process: records every call
// the application end makes ("create", "emit", "close", ...), answers them (a create can be
// told to fail), and pushes window events to the application's stream of a key. One per test
// program: the channel keeps its streams for the life of the process.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <vector>

namespace subscribe_test {

class WindowHostFake
{
public:
    struct Call
    {
        QString method;
        QVariantMap arguments;
    };

    static WindowHostFake &instance();

    void reset();
    std::vector<Call> callsOf(const QString &method) const;
    // The "data" texts of the "emit" calls towards a key.
    QStringList emittedTo(const QString &key) const;
    // An event on the stream of key, as the host sends it ({"type", "from", "data"}).
    void push(const QString &key, const QVariantMap &event);
    void pushUser(const QString &key, const QString &jsonText) { push(key, {{"type", "user"}, {"from", key}, {"data", jsonText}}); }
    void pushSystem(const QString &key, const QString &jsonText) { push(key, {{"type", "system"}, {"data", jsonText}}); }

    QString createError; // a create is answered with this error when it is not empty

private:
    WindowHostFake();
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace subscribe_test

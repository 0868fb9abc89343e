// Test helper started by the hub in place of a window process: a window's real end of the link
// (ChildLink with the native forwarder) that calls the exported socket functions when the main
// window asks and reports what they did, on its own key:
//   {"op":"regist","index":n}          -> registMsgPacket, then {"op":"registered"}
//   {"op":"pop","index":n,"want":k}    -> pops until k packets (or a long limit), then
//                                         {"op":"popped","packets":[{"socket":id,"hex":..}]}
//   {"op":"send","socket":id,"hex":..} -> sendMsgBySocketID, then {"op":"sent","result":r}
//   {"op":"takeOver","port":p,"socket":id} -> tries CreateClinetSocket and FreeClientSocket(id),
//                                         then {"op":"tookOver","create":r,"free":r}
#include "host/child_link.h"
#include "host/window_hub.h"

#include "native/net/net_exports.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdlib>

using namespace tessaly::host;

namespace {

constexpr int kPopLimitMs = 120000;

QString text(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Pops on the event loop (the packets arrive on it too) until want packets or the limit.
void popInto(ChildLink* link, int index, int want, QJsonArray got, QDeadlineTimer deadline)
{
    while (got.size() < want) {
        ReceiveData* r = popReceiveMsg(index);
        if (!r)
            break;
        const QByteArray bytes(reinterpret_cast<const char*>(r->data), r->length);
        got.append(QJsonObject{{QStringLiteral("socket"), int(r->socketId)},
                               {QStringLiteral("hex"), QString::fromLatin1(bytes.toHex())}});
        std::free(r->data);
        std::free(r);
    }
    if (got.size() >= want || deadline.hasExpired()) {
        link->emitTo(link->currentKey(),
                     text({{QStringLiteral("op"), QStringLiteral("popped")}, {QStringLiteral("packets"), got}}));
        return;
    }
    QTimer::singleShot(5, link, [=] { popInto(link, index, want, got, deadline); });
}

void handle(ChildLink* link, const QJsonObject& m)
{
    const QString op = m.value(QStringLiteral("op")).toString();
    const auto reply = [link](const QJsonObject& o) { link->emitTo(link->currentKey(), text(o)); };
    if (op == QLatin1String("regist")) {
        registMsgPacket(m.value(QStringLiteral("index")).toInt());
        // Sent after the registration on the same link, so the host has taken it by then.
        reply({{QStringLiteral("op"), QStringLiteral("registered")}});
    } else if (op == QLatin1String("pop")) {
        popInto(link, m.value(QStringLiteral("index")).toInt(), m.value(QStringLiteral("want")).toInt(), {},
                QDeadlineTimer(kPopLimitMs));
    } else if (op == QLatin1String("send")) {
        const QByteArray bytes = QByteArray::fromHex(m.value(QStringLiteral("hex")).toString().toLatin1());
        const int32_t result = sendMsgBySocketID(m.value(QStringLiteral("socket")).toInt(),
                                                 reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                 static_cast<int32_t>(bytes.size()));
        reply({{QStringLiteral("op"), QStringLiteral("sent")}, {QStringLiteral("result"), int(result)}});
    } else if (op == QLatin1String("takeOver")) {
        const int32_t created = CreateClinetSocket("127.0.0.1", m.value(QStringLiteral("port")).toInt(), 0x0c0c, 0);
        const int32_t freed = FreeClientSocket(m.value(QStringLiteral("socket")).toInt());
        reply({{QStringLiteral("op"), QStringLiteral("tookOver")}, {QStringLiteral("create"), int(created)},
               {QStringLiteral("free"), int(freed)}});
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = args.indexOf(QString::fromLatin1(WindowHub::kLinkArgument));
    if (at < 0 || at + 1 >= args.size())
        return 2;
    ChildLink link;
    QObject::connect(&link, &ChildLink::closed, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&link, &ChildLink::welcomed, &app, [&link] {
        link.installNativeForwarder();
        link.listen(link.currentKey(), [&link](const QVariantMap& event) {
            if (event.value(QStringLiteral("type")).toString() != QLatin1String("user"))
                return;
            handle(&link, QJsonDocument::fromJson(event.value(QStringLiteral("data")).toString().toUtf8()).object());
        });
        link.emitTo(link.currentKey(), text({{QStringLiteral("op"), QStringLiteral("ready")}}));
    });
    if (!link.connectTo(args.at(at + 1), qgetenv(WindowHub::kTokenVariable)))
        return 3;
    return QCoreApplication::exec();
}

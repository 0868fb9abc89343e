#pragma once
// One handler map of the receive loop: opcode to the function that reads the rest of such a
// message. The quote, simulated-trade, bank-metal and futures handlers each fill one table
// when they start; an opcode without an entry is dropped with a debug line only. A table
// never owns the packets it is handed.

#include <QtCore/QHash>
#include <QtCore/QString>

#include <cstdint>
#include <functional>

class MsgPacket;

class MsgHandlerTable
{
public:
    using Handler = std::function<void(MsgPacket &)>;

    explicit MsgHandlerTable(QString name) : m_name(std::move(name)) {}

    // Replaces an earlier handler of the opcode.
    void registerHandler(std::uint16_t opcode, Handler handler);
    // A known opcode that needs no work: consumed without a log line.
    void registerIgnored(std::uint16_t opcode);
    void unregisterHandler(std::uint16_t opcode) { m_handlers.remove(opcode); }
    bool contains(std::uint16_t opcode) const { return m_handlers.contains(opcode); }
    bool isEmpty() const { return m_handlers.isEmpty(); }
    const QString &name() const { return m_name; }

    // Runs the opcode's handler (the packet's opcode has been read); false when none exists.
    // What the handler throws goes to the caller.
    bool HandleMessage(MsgPacket &packet);

private:
    QString m_name;
    QHash<std::uint16_t, Handler> m_handlers;
};

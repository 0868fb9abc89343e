/*
 * Routes a received packet to the function registered for its opcode. The opcode is read from the
 * packet before the lookup, and the table is keyed by opcode, so registering an opcode again
 * replaces its entry.
 */
#include "app/net/msg_handler_table.h"

#include "app/net/msg_packet.h"

#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcMsgRoute, "tessaly.net.route", QtInfoMsg)

void MsgHandlerTable::registerHandler(std::uint16_t opcode, Handler handler)
{
    // A null handler would throw when called, so it is stored as the no-op entry instead.
    if (!handler) {
        registerIgnored(opcode);
        return;
    }
    m_handlers.insert(opcode, std::move(handler));
}

void MsgHandlerTable::registerIgnored(std::uint16_t opcode)
{
    m_handlers.insert(opcode, [](MsgPacket &) {});
}

bool MsgHandlerTable::HandleMessage(MsgPacket &packet)
{
    const std::uint16_t opcode = packet.getOpcode();
    const auto it = m_handlers.constFind(opcode);
    if (it == m_handlers.constEnd()) {
        qCDebug(lcMsgRoute).noquote() << m_name << "has no handler for opcode" << opcode;
        return false;
    }
    // A copy, so a handler that changes the table while it runs keeps itself alive.
    const Handler handler = it.value();
    handler(packet);
    return true;
}

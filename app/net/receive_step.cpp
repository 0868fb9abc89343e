/*
 * Drains one window's receive queue into a dispatch callback, at most a budget's worth of messages
 * per run, counted across runs. A handler that throws costs only its own message. The inStep flag
 * and the carried msgCount are the shared state, and a nested run started during dispatch returns
 * 0 at once.
 */
#include "app/net/receive_step.h"

#include "app/core/log_utils.h"
#include "app/net/msg_packet.h"
#include "app/net/socket_helper.h"

#include <QtCore/QScopeGuard>

#include <exception>
#include <optional>

int ReceiveStep::run(int windowIndex, const std::function<void(MsgPacket &)> &dispatch)
{
    if (inStep)
        return 0;
    inStep = true;
    // The guard clears inStep on every return path, including the empty-queue return.
    const auto leave = qScopeGuard([this] { inStep = false; });
    int handled = 0;
    for (;;) {
        std::optional<MsgPacket> packet = SocketHelper::popReceiveMsg(windowIndex);
        if (!packet)
            return handled;
        const std::uint16_t opcode = packet->getOpcode();
        try {
            dispatch(*packet);
        } catch (const std::exception &error) {
            LogUtils::e(loopName + QStringLiteral(": message ") + QString::number(opcode)
                        + QStringLiteral(" of socket ") + QString::number(packet->socketId())
                        + QStringLiteral(" skipped: ") + QString::fromUtf8(error.what()));
        } catch (...) {
            LogUtils::e(loopName + QStringLiteral(": message ") + QString::number(opcode)
                        + QStringLiteral(" skipped"));
        }
        // Reached after every dispatch, thrown or not, because both catches swallow the exception,
        // so each popped packet is freed once.
        packet->destroy();
        ++handled;
        // msgCount survives runs that end on an empty queue: with budget 50 and 48 already
        // counted, this run stops after its second message, returns 2 and resets the counter.
        if (++msgCount >= budget) {
            msgCount = 0;
            return handled;
        }
    }
}

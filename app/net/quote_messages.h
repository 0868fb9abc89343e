#pragma once
// Decoders of the quote gateway's replies and pushes, run in every window: short and full
// quotes, trade-state lists, bars, first bars and history-file lists. Each reads its whole
// message before it changes anything, so a message that is cut short or whose count runs past
// its end throws ByteReadError (the receive loop logs and skips it) and leaves every store as
// it was. Stateless; UI thread only.

#include <cstdint>

class MsgHandlerTable;
class MsgPacket;

class QuoteMessages
{
public:
    static constexpr std::uint16_t kShortQuote = 10021;
    static constexpr std::uint16_t kShortQuoteStates = 10020;
    static constexpr std::uint16_t kAdvQuoteStates = 10013;
    static constexpr std::uint16_t kKlineStates = 10002;
    static constexpr std::uint16_t kTradeState = 714;
    static constexpr std::uint16_t kKline = 10004;
    static constexpr std::uint16_t kFirstKline = 10007;
    static constexpr std::uint16_t kAdvanceQuote = 10005;
    static constexpr std::uint16_t kHistoryFile = 10006;

    static void registerHandlers(MsgHandlerTable &table);

    // Each reads the fields after the opcode.
    static void handleShortQuote(MsgPacket &packet);
    static void handleReqChangeStockKline(MsgPacket &packet);
    static void handleCodeTradeState(MsgPacket &packet);
    static void handleKineQuote(MsgPacket &packet);
    static void handleFirstKline(MsgPacket &packet);
    static void handleAdvanceQuote(MsgPacket &packet);
    static void handleOnGetHistoryFile(MsgPacket &packet);
};

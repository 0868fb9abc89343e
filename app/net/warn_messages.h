#pragma once
// Message 10017 of the quote gateway, the price alerts: the handler of its replies and pushes
// (list, add result, removal, clear, trigger) that feeds WarnData, and the three requests the
// alert tools send. Every window installs the handler on its own receive loop, so each
// window's store follows the gateway by itself. Static members only; UI thread only.

#include <cstdint>
#include <vector>

class HandleMsg;
class MsgPacket;
struct STWarn;

class WarnMessages
{
public:
    static constexpr std::uint16_t kOpcode = 10017;
    enum SubCommand : std::uint16_t { eAll = 21, eOperate = 22, eDelete = 23, eClear = 24, eTrigger = 25 };

    // Registers handleWarn for 10017 on the loop's quote table.
    static void install(HandleMsg &loop);

    // Reads a whole reply before the store changes: a message cut short is dropped as a whole
    // (ByteReadError to the loop) and leaves the alerts as they were.
    static void handleWarn(MsgPacket &msg);

    static bool requestAllWarn();
    // Adds or replaces one alert, and records the usage entry of a set alert.
    static bool requestWarnOperate(const STWarn &warn);
    // Nothing is sent for an empty list.
    static bool requestDeleteWarn(const std::vector<int> &ids);
};

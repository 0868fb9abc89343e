#pragma once
// The application's binding of the native library's exported C functions, looked up by name
// (dlsym) at their first use and kept for the life of the process. The library is the one the
// host links (already loaded), else "libnative.so" on the library path or beside the App
// library. A missing library or export is logged once and its calls answer 0 / null.
// Used by SocketHelper only; thread-safe.

#include <cstdint>

struct ReceiveData;

class NativeBridge
{
public:
    static NativeBridge &instance();

    // True when the library was found.
    bool isLoaded();

    std::int32_t createSocket(const char *address, std::int32_t port, std::uint16_t socketId,
                              std::int32_t keyFlag);
    std::int32_t freeSocket(std::int32_t socketId);
    void clearPacket(std::uint16_t socketId);
    void registMsgPacketMethod(std::int32_t windowIndex);
    void unregistMsgPacketMethod(std::int32_t windowIndex);
    ReceiveData *popMsg(std::int32_t windowIndex);
    std::int32_t sendMsg(std::int32_t socketId, const std::uint8_t *bytes, std::int32_t count);
    std::int32_t initTradeTime(const char *directory);
    std::uint32_t isTradeTimeEx(const char *codeMarket, std::uint64_t seconds);
    std::uint32_t getLastOpenTimeEx(const char *codeMarket, std::uint32_t seconds);

private:
    NativeBridge() = default;
    void *symbol(const char *name);
    template <typename Fn> Fn bind(Fn &slot, const char *name);

    struct Bindings;
    Bindings &bindings();
};

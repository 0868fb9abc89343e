/*
 * Resolves the native library's C exports lazily through the dynamic loader. The first call to
 * bindings() opens the library once under call_once. Each wrapper then binds its function pointer
 * on first use under a mutex and caches it in Bindings; it answers 0 or null when the library or
 * export is absent. A missing export is logged only on the first lookup that fails.
 */
#include "app/net/native_bridge.h"

#include "app/core/log_utils.h"
#include "native/net/net_exports.h"
#include "native/tradetime/tradetime_exports.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <atomic>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace {

constexpr const char *kLibraryName = "libnative.so";

// The directory of the library this code is in, so a libnative.so beside it is found even
// when no search path names that directory.
std::string ownDirectory()
{
    Dl_info info{};
    // dladdr on a function of this file reports the path of the object holding it; no answer, or a
    // path without a slash, gives an empty directory.
    if (dladdr(reinterpret_cast<void *>(&ownDirectory), &info) == 0 || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void *openLibrary()
{
    // RTLD_NOLOAD only returns a library already in the process, without loading a new copy.
    if (void *handle = dlopen(kLibraryName, RTLD_NOW | RTLD_NOLOAD))
        return handle;
    // Next comes the loader's normal search path.
    if (void *handle = dlopen(kLibraryName, RTLD_NOW))
        return handle;
    const std::string dir = ownDirectory();
    if (!dir.empty()) {
        const std::string beside = dir + '/' + kLibraryName;
        if (void *handle = dlopen(beside.c_str(), RTLD_NOW))
            return handle;
        // For example, code in /opt/app/bin also tries /opt/app/bin/../lib/libnative.so.
        const std::string libDir = dir + "/../lib/" + kLibraryName;
        if (void *handle = dlopen(libDir.c_str(), RTLD_NOW))
            return handle;
    }
    // A program that holds the exports itself (linked statically).
    void *self = dlopen(nullptr, RTLD_NOW);
    // The process's own symbols count only when they include popReceiveMsg.
    if (self && dlsym(self, "popReceiveMsg"))
        return self;
    return nullptr;
}

} // namespace

struct NativeBridge::Bindings
{
    // Guards the single attempt to open the library; a failure is not retried.
    std::once_flag opened;
    void *handle = nullptr;
    // Serialises filling the function slots and the set of reported names.
    std::mutex mutex;
    QSet<QByteArray> reported; // exports already logged as missing

    decltype(&::CreateClinetSocket) createSocket = nullptr;
    decltype(&::FreeClientSocket) freeSocket = nullptr;
    decltype(&::clearMsgPacket) clearPacket = nullptr;
    decltype(&::registMsgPacket) regist = nullptr;
    decltype(&::unregistMsgPacket) unregist = nullptr;
    decltype(&::popReceiveMsg) pop = nullptr;
    decltype(&::sendMsgBySocketID) send = nullptr;
    decltype(&::initTradeTime) tradeTimeInit = nullptr;
    decltype(&::isTradeTime) tradeTimeIs = nullptr;
    decltype(&::getLastOpenTime) tradeTimeLastOpen = nullptr;
};

NativeBridge &NativeBridge::instance()
{
    // Holds no state of its own; all bound state lives in the Bindings static.
    static NativeBridge bridge;
    return bridge;
}

NativeBridge::Bindings &NativeBridge::bindings()
{
    static Bindings b;
    std::call_once(b.opened, [] {
        b.handle = openLibrary();
        // dlerror gives the loader's text for the last failed dl call.
        if (!b.handle)
            LogUtils::e(QStringLiteral("native library not found: ") + QString::fromLocal8Bit(dlerror()));
    });
    return b;
}

// Forces the one-time open, so the answer reflects that first and only attempt.
bool NativeBridge::isLoaded() { return bindings().handle != nullptr; }

void *NativeBridge::symbol(const char *name)
{
    Bindings &b = bindings();
    if (!b.handle)
        return nullptr;
    void *found = dlsym(b.handle, name);
    // Each missing name is logged once per process.
    if (!found && !b.reported.contains(name)) {
        b.reported.insert(name);
        LogUtils::e(QStringLiteral("native export missing: ") + QString::fromLatin1(name));
    }
    return found;
}

template <typename Fn> Fn NativeBridge::bind(Fn &slot, const char *name)
{
    Bindings &b = bindings();
    std::lock_guard lock(b.mutex);
    // A missing export leaves the slot null, so later calls try dlsym again. A found one is reused
    // without another lookup.
    if (!slot)
        slot = reinterpret_cast<Fn>(symbol(name));
    return slot;
}

std::int32_t NativeBridge::createSocket(const char *address, std::int32_t port,
                                        std::uint16_t socketId, std::int32_t keyFlag)
{
    auto fn = bind(bindings().createSocket, "CreateClinetSocket");
    // Without the export, the call does nothing and reports 0.
    return fn ? fn(address, port, socketId, keyFlag) : 0;
}

std::int32_t NativeBridge::freeSocket(std::int32_t socketId)
{
    auto fn = bind(bindings().freeSocket, "FreeClientSocket");
    return fn ? fn(socketId) : 0;
}

void NativeBridge::clearPacket(std::uint16_t socketId)
{
    if (auto fn = bind(bindings().clearPacket, "clearMsgPacket"))
        fn(socketId);
}

void NativeBridge::registMsgPacketMethod(std::int32_t windowIndex)
{
    if (auto fn = bind(bindings().regist, "registMsgPacket"))
        fn(windowIndex);
}

void NativeBridge::unregistMsgPacketMethod(std::int32_t windowIndex)
{
    if (auto fn = bind(bindings().unregist, "unregistMsgPacket"))
        fn(windowIndex);
}

ReceiveData *NativeBridge::popMsg(std::int32_t windowIndex)
{
    auto fn = bind(bindings().pop, "popReceiveMsg");
    return fn ? fn(windowIndex) : nullptr;
}

std::int32_t NativeBridge::sendMsg(std::int32_t socketId, const std::uint8_t *bytes,
                                   std::int32_t count)
{
    auto fn = bind(bindings().send, "sendMsgBySocketID");
    return fn ? fn(socketId, bytes, count) : 0;
}

std::int32_t NativeBridge::initTradeTime(const char *directory)
{
    auto fn = bind(bindings().tradeTimeInit, "initTradeTime");
    return fn ? fn(directory) : 0;
}

std::uint32_t NativeBridge::isTradeTimeEx(const char *codeMarket, std::uint64_t seconds)
{
    auto fn = bind(bindings().tradeTimeIs, "isTradeTime");
    return fn ? fn(codeMarket, seconds) : 0;
}

std::uint32_t NativeBridge::getLastOpenTimeEx(const char *codeMarket, std::uint32_t seconds)
{
    auto fn = bind(bindings().tradeTimeLastOpen, "getLastOpenTime");
    return fn ? fn(codeMarket, seconds) : 0;
}

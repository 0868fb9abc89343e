#pragma once
// The socket functions of the native library, bound by name (dlsym) by the application of every
// window. Names and signatures are part of the interface and never change.

#include <stdint.h>

#include "native/native_export.h"

#ifdef __cplusplus
extern "C" {
#endif

// A received message handed over by popReceiveMsg. Both the structure and the block behind data
// come from the C allocator; the receiver frees data, then the structure.
typedef struct ReceiveData {
    int32_t length;    // bytes in data: exactly the message (opcode first)
    uint8_t* data;
    uint16_t socketId; // the socket that received it
} ReceiveData;

TESSALY_NATIVE_API void registMsgPacket(int32_t windowIndex);
TESSALY_NATIVE_API void unregistMsgPacket(int32_t windowIndex);
// Always returns 0. The address is a numeric IPv4 or IPv6 text; a key flag of 1 awaits a key.
TESSALY_NATIVE_API int32_t CreateClinetSocket(const char* address, int32_t port, uint16_t socketId, int32_t keyFlag);
// 1 when a socket was removed, 0 when none has the id.
TESSALY_NATIVE_API int32_t FreeClientSocket(int32_t socketId);
TESSALY_NATIVE_API void clearMsgPacket(uint16_t socketId);
// 1 when a socket has the id (the frame may still be dropped inside it), 0 otherwise.
TESSALY_NATIVE_API int32_t sendMsgBySocketID(int32_t socketId, const uint8_t* bytes, int32_t count);
// The oldest message of the window's queue, or null.
TESSALY_NATIVE_API ReceiveData* popReceiveMsg(int32_t windowIndex);
TESSALY_NATIVE_API intptr_t getIPV6(intptr_t value);

#ifdef __cplusplus
}
#endif

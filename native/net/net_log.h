#pragma once
// Diagnostic lines of the socket side. Six levels; by default warnings and worse go to stderr,
// the rest is discarded. Connection keys and payload bytes are never logged.

#include <functional>
#include <string_view>

namespace tessaly::native {

enum class NetLogLevel { Trace = 1, Debug, Info, Warning, Error, Fatal };

using NetLogSink = std::function<void(NetLogLevel, std::string_view)>;
// Replaces the sink; an empty function restores the default.
void setNetLogSink(NetLogSink sink);

void netLog(NetLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace tessaly::native

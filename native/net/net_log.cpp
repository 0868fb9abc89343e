/*
 * Keeps the sink and its mutex in function-local statics, built on first use, and sends each
 * formatted line to the sink or, with none set, to stderr behind a "[native]" prefix.
 */
#include "native/net/net_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace tessaly::native {
namespace {

std::mutex& sinkMutex()
{
    static std::mutex m;
    return m;
}

NetLogSink& sinkSlot()
{
    static NetLogSink sink;
    return sink;
}

} // namespace

void setNetLogSink(NetLogSink sink)
{
    std::lock_guard lock(sinkMutex());
    sinkSlot() = std::move(sink);
}

void netLog(NetLogLevel level, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer lines are cut to 1023 characters; vsnprintf still ends the buffer with a terminator.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);

    // The sink runs with the mutex held, so it must not log or replace the sink itself.
    std::lock_guard lock(sinkMutex());
    if (sinkSlot()) {
        sinkSlot()(level, line);
    } else if (level >= NetLogLevel::Warning) {
        std::fprintf(stderr, "[native] %s\n", line);
    }
}

} // namespace tessaly::native

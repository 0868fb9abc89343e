#pragma once
// Shared by the trading-time tests: a temporary directory for the two files, and instants
// written on the UTC+8 clock.

#include "native/tradetime/trade_clock.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tessaly::testing {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "native_calc_XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(m_path + "/" + name, std::ios::binary) << text;
    }
    void remove(const std::string& name) const { std::filesystem::remove(m_path + "/" + name); }

private:
    std::string m_path;
};

// An instant given as a date and time on the UTC+8 clock.
inline int64_t utc8(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    using namespace native::tradetime;
    return MakeTime(year, month, day, hour, minute, second) - kUtc8Offset;
}

// An instant given as a date and time in UTC.
inline int64_t utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return native::tradetime::MakeTime(year, month, day, hour, minute, second);
}

} // namespace tessaly::testing

#pragma once
// A small reader of sectioned key-value text ("[Section]", "key = value", "#" comments, values
// continued on the following lines). Values are kept under "Section+key"; the first occurrence
// of a key in a section wins.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tessaly::native::tradetime {

class KeyValueFile {
public:
    // True when the file could be read; otherwise the table stays empty.
    bool Load(const std::string& path, char separator = '=', char comment = '#');
    void Parse(std::string_view text, char separator = '=', char comment = '#');

    // The value as a decimal integer (leading white space, optional sign, digits up to the first
    // other character, 0 without digits, clamped to int32), or fallback when the key is absent.
    int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback) const;
    std::string GetString(std::string_view section, std::string_view key,
                          const std::string& fallback) const;

    const std::map<std::string, std::string, std::less<>>& entries() const { return m_entries; }

private:
    std::map<std::string, std::string, std::less<>> m_entries;
};

} // namespace tessaly::native::tradetime

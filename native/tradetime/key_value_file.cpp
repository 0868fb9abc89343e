/*
 * Reads an INI-like text into a flat map keyed "section+key". The comment character cuts the rest
 * of a line, and a line with '[' sets the section. The first separator splits key from value, and
 * a value runs on over later lines until a blank line or one holding a separator.
 */
#include "native/tradetime/key_value_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace tessaly::native::tradetime {
namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

bool isBlank(std::string_view line)
{
    return line.find_first_not_of(kWhiteSpace) == std::string_view::npos;
}

std::string fullKey(std::string_view section, std::string_view key)
{
    std::string out;
    out.reserve(section.size() + key.size() + 1);
    out.append(section).append("+").append(key);
    return out;
}

} // namespace

bool KeyValueFile::Load(const std::string& path, char separator, char comment)
{
    // Entries are cleared first, so a failed Load leaves none.
    m_entries.clear();
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // Binary mode keeps the CR of CRLF lines; isBlank and trimmed count it as white space.
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return false;
    Parse(text, separator, comment);
    return true;
}

void KeyValueFile::Parse(std::string_view text, char separator, char comment)
{
    std::string section;
    std::string pendingKey;
    std::string pendingValue;
    bool inValue = false;
    auto finishValue = [&] {
        m_entries.emplace(pendingKey, std::string(trimmed(pendingValue)));
        inValue = false;
    };

    std::size_t from = 0;
    // The <= also covers a last line with no newline: for "a=1" the first pass takes the whole
    // text and sets from to 4, ending the loop.
    while (from <= text.size()) {
        std::size_t at = text.find('\n', from);
        if (at == std::string_view::npos)
            at = text.size();
        const std::string_view raw = text.substr(from, at - from);
        from = at + 1;
        std::string_view line = raw.substr(0, raw.find(comment));

        if (inValue) {
            // A value runs on over non-blank lines without a separator; a line that held only
            // a comment adds nothing but does not end it.
            if (!isBlank(raw) && line.find(separator) == std::string_view::npos) {
                if (!line.empty())
                    pendingValue.append("\n").append(line);
                continue;
            }
            finishValue();
        }

        // Any line with '[' is a section line, checked before the separator. "a=[b]" sets section
        // b and defines no key; "[]" or a '[' without a later ']' keeps the section.
        if (const std::size_t open = line.find('['); open != std::string_view::npos) {
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos && close >= open + 2)
                section = std::string(line.substr(open + 1, close - open - 1));
            continue;
        }
        if (const std::size_t eq = line.find(separator); eq != std::string_view::npos) {
            // Only the key is trimmed here. The value starts after the first separator, so later
            // separators stay in it, and it is trimmed when finished.
            pendingKey = fullKey(section, trimmed(line.substr(0, eq)));
            pendingValue = std::string(line.substr(eq + 1));
            inValue = true;
        }
    }
    if (inValue)
        finishValue();
}

int32_t KeyValueFile::GetInt(std::string_view section, std::string_view key, int32_t fallback) const
{
    const auto it = m_entries.find(fullKey(section, key));
    if (it == m_entries.end())
        return fallback;
    // A found key parses leniently: white space, an optional sign, then digits up to the first
    // non-digit. "  -12abc" gives -12, and a value with no digits gives 0, not fallback.
    std::string_view text = it->second;
    std::size_t i = 0;
    while (i < text.size() && kWhiteSpace.find(text[i]) != std::string_view::npos)
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Digits stop accumulating once value passes kLimit (2147483648), so the product stays within
    // int64. "-2147483648" reaches kLimit and returns the minimum; "99999999999" saturates to the
    // maximum.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value <= kLimit)
            value = value * 10 + (text[i] - '0');
    }
    if (negative)
        return value >= kLimit ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(-value);
    return value >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(value);
}

std::string KeyValueFile::GetString(std::string_view section, std::string_view key,
                                    const std::string& fallback) const
{
    const auto it = m_entries.find(fullKey(section, key));
    // A key present with an empty value returns the empty string, not fallback.
    return it == m_entries.end() ? fallback : it->second;
}

} // namespace tessaly::native::tradetime

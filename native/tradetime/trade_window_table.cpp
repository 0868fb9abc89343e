/*
 * Parses the trading-time CSV into a map from lookup key to window lists. Each line after the
 * first gives a code, a market, a '|'-separated windows field and a key kind. parseTradeTimeText
 * splits lines and fields, keyFor builds the key from the kind, and AddWindows turns each
 * "hh:mm-hh:mm" pair into seconds after midnight. ReloadTradeTime reads the whole file and passes
 * its text to the parser.
 */
#include "native/tradetime/trade_window_table.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace tessaly::native::tradetime {
namespace {

// Splits at every separator, keeping empty fields ("a,,b," has four fields).
std::vector<std::string_view> splitKeepEmpty(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            // The tail after the last separator is always pushed. Text without a separator
            // therefore gives one field, and a trailing separator gives an empty last field.
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
}

std::string withoutSpaces(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (char c : field) {
        if (c != ' ')
            out.push_back(c);
    }
    return out;
}

std::string keyFor(int32_t kind, const std::string& code, const std::string& market)
{
    switch (kind) {
    // Kind 0 keys the full "code.market" and kind 1 the market alone. Kind 2 keys a product from
    // the first two code characters ("cu2409", "SHF" gives "SHF.cu"), and any other kind yields an
    // empty key.
    case 0:
        return code + "." + market;
    case 1:
        return market;
    case 2:
        return code.size() < 2 ? std::string() : market + "." + code.substr(0, 2);
    default:
        return std::string();
    }
}

} // namespace

int32_t readFileInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ')
            continue;
        if (c < '0' || c > '9')
            return 0;
        // Accumulation stops once value passes kLimit (2^31), so long digit runs cannot overflow
        // int64. The clamp below then maps "-2147483648" to INT32_MIN and "2147483648" to
        // INT32_MAX.
        if (value <= kLimit)
            value = value * 10 + (c - '0');
    }
    if (negative)
        return value >= kLimit ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(-value);
    return value >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(value);
}

bool AddWindows(WindowTable& table, std::string_view windowsText, const std::string& key)
{
    // operator[] creates the key if it is absent, and clear() drops earlier windows, so a later
    // line with the same key replaces an earlier one.
    WindowList& list = table[key];
    list.clear();
    for (std::string_view windowText : splitKeepEmpty(windowsText, '|')) {
        const auto ends = splitKeepEmpty(windowText, '-');
        if (ends.size() < 2)
            return false;
        TradeWindow window;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            const auto parts = splitKeepEmpty(ends[i], ':');
            int64_t seconds = 0;
            if (parts.size() == 2) {
                seconds = int64_t{readFileInt(parts[0])} * 3600 + int64_t{readFileInt(parts[1])} * 60;
            } else if (parts.size() == 3) {
                // A tag on either end marks the window tagged, but only the text "DST" sets dst,
                // so any other tag makes the window apply outside daylight-saving time.
                window.tagged = true;
                if (parts[0] == "DST")
                    window.dst = true;
                seconds = int64_t{readFileInt(parts[1])} * 3600 + int64_t{readFileInt(parts[2])} * 60;
            } else {
                return false;
            }
            if (i == 0)
                window.start = seconds;
            else if (i == 1)
                window.end = seconds;
        }
        list.push_back(window);
    }
    return true;
}

WindowTable parseTradeTimeText(std::string_view text)
{
    WindowTable table;
    bool header = true;
    for (std::string_view line : splitKeepEmpty(text, '\n')) {
        // The first line is skipped as a header, even when it is empty.
        if (header) {
            header = false;
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        const auto fields = splitKeepEmpty(line, ',');
        if (fields.size() < 4)
            continue;
        const std::string code = withoutSpaces(fields[0]);
        const std::string market = withoutSpaces(fields[1]);
        const std::string windows = withoutSpaces(fields[2]);
        const int32_t kind = readFileInt(withoutSpaces(fields[3]));
        // A malformed window drops the rest of its line only; the file goes on.
        AddWindows(table, windows, keyFor(kind, code, market));
    }
    return table;
}

std::optional<WindowTable> ReloadTradeTime(const std::string& dir)
{
    const std::string path = dir + "/tradetime.csv";
    std::error_code error;
    // A directory is answered the same way as an unreadable file.
    if (std::filesystem::is_directory(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // bad() reports a read failure after opening, and the partial text is then not parsed.
    if (file.bad())
        return std::nullopt;
    return parseTradeTimeText(text);
}

} // namespace tessaly::native::tradetime

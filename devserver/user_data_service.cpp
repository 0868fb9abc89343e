/*
 * Answers the user-data HTTP requests. serve routes the coin-balance GET and the "/user/" POSTs,
 * and answer checks the path and the leading user id. It then reads the rest of the little-endian
 * body with a Cursor and reads or changes that user's store, which is built on first use. Replies
 * are binary, written with PacketWriter and led by a u16 result code, and a failed read of the
 * body becomes an invalid-parameter result with nothing changed. All state lives in one
 * function-local service.
 */
#include "devserver/user_data_service.h"

#include "devserver/accounts.h"
#include "devserver/wire_codec.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace devserver {
namespace {

using Json = nlohmann::ordered_json;
using Status = QHttpServerResponder::StatusCode;

// The terminal's answer codes of the drawing and favourite services.
enum Result : uint16_t {
    kSuccess = 1,
    kNotFound = 3,
    kInvalidParam = 5,
    kStorageError = 7,
    kServerError = 8,
};

const QByteArray kUserPrefix = "/user/";
const QByteArray kCoinPath = "/mall/reward/my_coin";

// Reads little-endian fields and raw runs; a short read fails the cursor and yields 0 or
// nothing.
class Cursor
{
public:
    explicit Cursor(const QByteArray &bytes) : m_bytes(bytes) {}
    // Assembles n bytes least significant first, so bytes 34 12 give 0x1234. Once a read fails the
    // cursor stays failed, and every later read gives 0 or empty.
    uint64_t le(int n)
    {
        if (!take(n))
            return 0;
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | uint8_t(m_bytes[m_pos - n + i]);
        return v;
    }
    uint8_t u8() { return uint8_t(le(1)); }
    uint32_t u32() { return uint32_t(le(4)); }
    int32_t i32() { return int32_t(le(4)); }
    uint64_t u64() { return le(8); }
    int64_t i64() { return int64_t(le(8)); }
    QByteArray raw(uint64_t n)
    {
        // Compared while still 64-bit, so a huge length fails instead of wrapping when cast to
        // int.
        if (n > uint64_t(remaining()) || !take(int(n)))
            return fail();
        return m_bytes.mid(m_pos - qsizetype(n), qsizetype(n));
    }
    QByteArray str() { return raw(le(2)); }
    // False unless count entries of at least minSize bytes can still follow.
    bool fits(uint64_t count, int minSize) const
    {
        // e.g. 20 bytes left with a minimum of 6 allow at most 3 entries, so an oversized count
        // fails before any loop runs.
        return m_ok && count <= uint64_t(remaining()) / uint64_t(minSize);
    }
    bool ok() const { return m_ok; }
    qsizetype remaining() const { return m_bytes.size() - m_pos; }

private:
    bool take(int n)
    {
        if (!m_ok || n < 0 || remaining() < n) {
            m_ok = false;
            return false;
        }
        m_pos += n;
        return true;
    }
    QByteArray fail()
    {
        m_ok = false;
        return {};
    }
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

// A byte run as a JSON text of one character per byte.
std::string charText(const QByteArray &bytes)
{
    // Latin-1 maps each byte to the code point of the same value, so any byte run survives as
    // text.
    return QString::fromLatin1(bytes).toStdString();
}

void setEntry(std::vector<std::pair<QByteArray, QByteArray>> &entries, const QByteArray &key,
              const QByteArray &value)
{
    // An existing key keeps its place and takes the new value, and a new key is appended, which
    // keeps first-appearance order.
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto &e) { return e.first == key; });
    if (it != entries.end())
        it->second = value;
    else
        entries.emplace_back(key, value);
}

QByteArray drawingAnswer(uint16_t result, int64_t version, const QByteArray &code, int32_t timeValue)
{
    PacketWriter w;
    w.u16(result);
    // A not-found answer is the code alone; every other result carries the version, the instrument
    // code and the time value.
    if (result != kNotFound)
        w.i64(version).str(code).i32(timeValue);
    return w.bytes();
}

} // namespace

UserDataService::UserDataService(const Accounts &accounts) : m_accounts(accounts) {}

bool UserDataService::serve(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    const QByteArray path = request.url().path(QUrl::FullyEncoded).toUtf8();
    const auto method = request.method();
    if (method == QHttpServerRequest::Method::Get && path == kCoinPath) {
        responder.write(coinBalance(request), "application/json; charset=utf-8");
        return true;
    }
    // Returning false without writing lets the caller pass the request to another handler.
    if (method != QHttpServerRequest::Method::Post || !path.startsWith(kUserPrefix))
        return false;
    const auto body = answer(path.mid(kUserPrefix.size()), request.body());
    if (!body)
        return false;
    responder.write(*body, "application/octet-stream");
    return true;
}

QByteArray UserDataService::coinBalance(const QHttpServerRequest &request) const
{
    const auto account = m_accounts.accountForLoginToken(request.value("x-token"));
    // The status travels in the JSON body; the HTTP reply itself goes out with the responder's
    // default status.
    Json doc = account ? Json{{"status", 200}, {"message", "ok"}, {"data", {{"coin_remain", kDemoCoins}}}}
                       : Json{{"status", 401}, {"message", "未登录"}};
    return QByteArray::fromStdString(doc.dump());
}

QByteArray UserDataService::allDownload(UserStore &user) const
{
    Json doc = Json::object();
    // Only kinds 1, 6 and 7 are listed, each as an object even when empty. operator[] adds missing
    // kinds to the store, which is why the user is taken non-const.
    for (const char *kind : {"1", "6", "7"}) {
        Json entries = Json::object();
        for (const auto &[key, value] : user.kinds[uint8_t(std::atoi(kind))])
            entries[charText(key)] = charText(value);
        doc[kind] = entries;
    }
    // ASCII escapes keep every byte text intact whatever reads the JSON.
    const QByteArray text = QByteArray::fromStdString(doc.dump(-1, ' ', true));
    PacketWriter w;
    // e.g. a 70000-byte text answers with the server-error code alone.
    if (text.size() > 0xFFFF)
        return w.u16(kServerError).bytes(); // a u16 count cannot carry it
    return w.u16(kSuccess).str(text).bytes();
}

std::optional<QByteArray> UserDataService::answer(const QByteArray &path, const QByteArray &body)
{
    static const QByteArray known[] = {"all-download",   "favorite-upload", "favorite-add",
                                       "favorite-delete", "drawing-upload", "drawing-modify",
                                       "drawing-delete", "drawing-download"};
    if (std::find(std::begin(known), std::end(known), path) == std::end(known))
        return std::nullopt;

    Cursor r(body);
    // The user id leads every body; a short body or an id the accounts do not know gets a bare
    // not-found answer.
    const uint64_t uid = r.u64();
    const bool drawing = path.startsWith("drawing-");
    if (!r.ok() || !m_accounts.hasUserId(uid))
        return PacketWriter().u16(kNotFound).bytes();
    // A known user's store is created empty on its first request.
    UserStore &user = m_users[uid];

    if (path == "all-download")
        return allDownload(user);

    if (!drawing) {
        const uint8_t kind = r.u8();
        PacketWriter w;
        if (path == "favorite-upload") {
            Entries entries;
            const uint32_t count = r.u32();
            // Each entry is at least a text count and a value length.
            bool ok = (kind == 1 || kind == 6 || kind == 7) && r.fits(count, 6);
            for (uint32_t i = 0; ok && i < count; ++i) {
                const QByteArray key = r.str();
                const QByteArray value = r.raw(r.u32());
                ok = r.ok();
                if (ok)
                    setEntry(entries, key, value);
            }
            uint16_t result = ok ? kSuccess : kInvalidParam;
            // Duplicates have already collapsed, so the limit counts distinct keys. On success the
            // kind is replaced whole, and on any refusal it is left as it was.
            if (ok && entries.size() > kMaxEntries)
                result = kStorageError;
            if (result == kSuccess)
                user.kinds[kind] = std::move(entries);
            return w.u16(result).u8(kind).bytes();
        }
        const QByteArray key = r.str();
        if (path == "favorite-add") {
            // A negative length turns into a value above any remaining byte count, so the read
            // fails and the answer is invalid-parameter.
            const QByteArray value = r.raw(uint32_t(r.i32()));
            Entries &entries = user.kinds[kind];
            uint16_t result = r.ok() && kind == 1 && !key.isEmpty() ? kSuccess : kInvalidParam;
            const bool present = std::any_of(entries.begin(), entries.end(), [&](const auto &e) { return e.first == key; });
            // Replacing a present key is allowed even at the limit; only a new key is refused.
            if (result == kSuccess && !present && entries.size() >= kMaxEntries)
                result = kStorageError;
            if (result == kSuccess)
                setEntry(entries, key, value);
            return w.u16(result).u8(kind).str(key).bytes();
        }
        // favorite-delete
        const bool ok = r.ok() && kind == 1;
        if (ok) {
            Entries &entries = user.kinds[kind];
            entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto &e) { return e.first == key; }),
                          entries.end());
        }
        // Deleting a key that is not stored still answers success.
        return w.u16(ok ? kSuccess : kInvalidParam).u8(kind).str(key).bytes();
    }

    if (path == "drawing-delete") {
        const int64_t id = r.i64();
        const QByteArray code = r.str();
        const int32_t timeValue = r.i32();
        if (!r.ok())
            return drawingAnswer(kInvalidParam, 0, code, timeValue);
        DrawingSet &set = user.drawings[{code, timeValue}];
        // An id of 0 clears the whole set.
        if (id == 0)
            set.records.clear();
        else
            set.records.erase(id);
        // The lookup creates the set if it did not exist, and the version rises even when nothing
        // was removed.
        return drawingAnswer(kSuccess, ++set.version, code, timeValue);
    }

    const QByteArray code = r.str();
    const int32_t timeValue = r.i32();
    // The lookup creates an empty set at version 0, so downloading an unknown set answers success
    // with no records.
    DrawingSet &set = user.drawings[{code, timeValue}];
    if (path == "drawing-download") {
        r.i64(); // the terminal's version: the whole set comes back whatever it holds
        if (!r.ok())
            return PacketWriter().u16(kInvalidParam).str(code).i32(timeValue).i32(0).u32(0).bytes();
        PacketWriter w;
        w.u16(kSuccess).str(code).i32(timeValue).i32(int32_t(set.version)).u32(uint32_t(set.records.size()));
        for (const auto &[id, record] : set.records)
            w.i64(id).u32(uint32_t(record.size())).raw(record);
        return w.bytes();
    }

    // drawing-upload (32-bit ids) and drawing-modify (64-bit ids): every entry replaces the
    // record of its id.
    const bool upload = path == "drawing-upload";
    const uint32_t count = r.u32();
    std::map<int64_t, QByteArray> records;
    // The minimum entry is a 4-byte or 8-byte id plus a 4-byte record length.
    bool ok = r.fits(count, upload ? 8 : 12);
    for (uint32_t i = 0; ok && i < count; ++i) {
        const int64_t id = upload ? int64_t(r.u32()) : r.i64();
        const QByteArray record = r.raw(r.u32());
        ok = r.ok();
        if (ok)
            records[id] = record;
    }
    if (!ok)
        return drawingAnswer(kInvalidParam, set.version, code, timeValue);
    std::map<int64_t, QByteArray> merged = set.records;
    for (auto &[id, record] : records)
        merged[id] = std::move(record);
    // e.g. 998 stored plus 3 new ids make 1001, which is refused with the set and version
    // unchanged. Ids already stored add nothing to the count.
    if (merged.size() > kMaxDrawings)
        return drawingAnswer(kStorageError, set.version, code, timeValue);
    set.records = std::move(merged);
    // A successful upload raises the version by exactly one, however many records it held.
    return drawingAnswer(kSuccess, ++set.version, code, timeValue);
}

bool serveUserData(const Accounts &accounts, const QHttpServerRequest &request,
                   QHttpServerResponder &responder)
{
    // Built on the first call with that call's accounts, and later calls' accounts are not used.
    // The data lasts for the process.
    static UserDataService service(accounts);
    return service.serve(request, responder);
}

} // namespace devserver

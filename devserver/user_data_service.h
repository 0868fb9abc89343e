#pragma once
// The dev server's user-data service: per registered user id, in memory, the favourite
// entries of kinds 1 (favourites), 6 (group names) and 7 (group contents) as key to value
// blob, stored and returned exactly as uploaded; the drawing sets per instrument and time
// value with a version that grows with every change; and the coin balance of the user whose
// login token comes as "x-token". Lives for the process; event-loop thread only.

#include <QtCore/QByteArray>

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <utility>
#include <vector>

class QHttpServerRequest;
class QHttpServerResponder;

namespace devserver {

class Accounts;

class UserDataService
{
public:
    // Kept per user and kind, and per drawing set; more is refused as a storage error.
    static constexpr std::size_t kMaxEntries = 4096;
    static constexpr std::size_t kMaxDrawings = 1000;
    static constexpr int kDemoCoins = 1280;

    explicit UserDataService(const Accounts &accounts);

    // Answers a request for one of its paths ("/user/…" POSTs and the coin-balance GET);
    // false, writing nothing, for any other request.
    bool serve(const QHttpServerRequest &request, QHttpServerResponder &responder);

    // The answer body of a user-data POST (path after "/user/"); none for a path it does not
    // serve.
    std::optional<QByteArray> answer(const QByteArray &path, const QByteArray &body);

private:
    using Entries = std::vector<std::pair<QByteArray, QByteArray>>;
    struct DrawingSet
    {
        int64_t version = 0;
        std::map<int64_t, QByteArray> records;
    };
    struct UserStore
    {
        std::map<uint8_t, Entries> kinds;
        std::map<std::pair<QByteArray, int32_t>, DrawingSet> drawings;
    };

    QByteArray allDownload(UserStore &user) const;
    QByteArray coinBalance(const QHttpServerRequest &request) const;

    const Accounts &m_accounts;
    std::map<uint64_t, UserStore> m_users;
};

// The process's one service over the server's accounts, for the HTTP dispatch.
bool serveUserData(const Accounts &accounts, const QHttpServerRequest &request,
                   QHttpServerResponder &responder);

} // namespace devserver

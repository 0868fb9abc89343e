#pragma once
// The window's favourites (the watch list), the user's own watch-list groups with their
// instruments, and which of the five system groups are shown. Per-window singleton; it holds
// the catalogue's StockInfo records by shared reference only. Only the main window changes it
// for the user: a visitor's state goes to the preference "favorite", a logged-in user's to the
// user-data service, and the file "favoriteUser" is the copy the secondary windows read back
// when the main window's "FavoritesChange" broadcast reaches them (sent only once that file is
// on the disk). A secondary window forwards the user's add or remove to the main window.
// UI thread only.

#include "app/data/stock_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class MsgPacket;

class FavoritesData
{
public:
    static constexpr int kMaxGroups = 10;
    static constexpr int kMaxGroupStocks = 50;
    static constexpr int kUploadTopSort = 65000;
    static constexpr const char *kFloatFile = "favoriteUser";

    // The server's stored entries of one kind: key bytes and value blob, in the answer's order.
    using BlobMap = std::vector<std::pair<QByteArray, QByteArray>>;
    using StockList = std::vector<StockInfoPtr>;
    // Group name to its instruments, in insertion order.
    using GroupStockMap = std::vector<std::pair<QString, StockList>>;

    // How this window reaches the others: the window manager's calls unless replaced (an
    // empty link makes the window the main window and sends nothing).
    struct WindowLink
    {
        std::function<bool()> isMainWindow;
        // To every open chart window.
        std::function<void(const QString &op, const QVariantMap &data)> broadcast;
        std::function<void(const QString &op, const QVariantMap &data)> emitToMainWindow;
    };
    static void setWindowLink(WindowLink link);
    // Back to the window manager's calls, and its hooks for a chart window's "addFavorites" and
    // "removeFavorites" pointed at this store (also done when the store is first made).
    static void useWindowManager();
    // Opens the group chooser and calls back with the chosen name (not at all when dismissed).
    using GroupChooser = std::function<void(std::function<void(const QString &name)> chosen)>;
    static void setGroupChooser(GroupChooser chooser);
    // The usage statistics' record of a favourite added (true) or removed (false).
    static void setUsageRecorder(std::function<void(const QString &code, bool added)> recorder);

    static FavoritesData &GetInstance();
    // A fresh, empty store (tests).
    static void resetForTest();

    FavoritesData() = default;
    FavoritesData(const FavoritesData &) = delete;
    FavoritesData &operator=(const FavoritesData &) = delete;

    StockList vtFavorite;                 // top of the watch list first
    GroupStockMap mapGroupStock;          // a group that never got an instrument has no entry
    QStringList vtGroupName;              // the user groups in display order
    QMap<QString, bool> mapShowDefaultGroup; // an absent name counts as shown

    // Favourites.
    bool isAtFavorites(const StockInfoPtr &info) const;
    void switchFavorite(const StockInfoPtr &info);
    bool addFavorites(const StockInfoPtr &info, bool showTip, bool bSend = true);
    bool addFavoritesByName(const QString &code);
    bool removeFavorites(const StockInfoPtr &info);
    void setFavorites(const StockList &list);
    void defaultFavorites();

    // Groups.
    static bool isGroupIsDefaultGroup(const QString &name);
    bool isGroupExist(const QString &name) const;
    bool checkCanCreateGroup() const;
    bool addGroup(const QString &name);
    bool removeGroup(const QString &name);
    // False (nothing changed) when old is not a user group or new names another group.
    bool renameGroup(const QString &oldName, const QString &newName);
    void placeTopGroup(const QString &name);
    QStringList getAllGroup() const;
    bool isShowDefaultGroup(const QString &name) const;
    void setShowDefaultGroup(const QString &name, bool shown);
    void loadShowDefaultGroup();
    void getDefaultGroupStock(const QString &name, StockList &out) const;
    void getStockByGroup(const QString &name, StockList &out) const;
    int getStockCountByGroup(const QString &name) const;
    bool addFavoritesToGroup(const QString &name, const StockInfoPtr &info, bool showTip);
    bool removeFavoriteByGroup(const QString &name, const StockInfoPtr &info);
    bool placeTopByGroup(const QString &name, const StockInfoPtr &info);
    bool placeBottomByGroup(const QString &name, const StockInfoPtr &info);
    void setStockInfoByGroup(const QString &name, const StockList &list);

    // Persistence and synchronisation.
    void uploadFavorite();
    void uploadGroup();
    void uploadGroupStock();
    // The upload payloads of kinds 1, 6 and 7 (after the user id and kind). Building the
    // kind-1 payload renumbers the favourites from kUploadTopSort down.
    MsgPacket favoritePayload();
    MsgPacket groupPayload() const;
    MsgPacket groupStockPayload() const;
    // The value of a single add: the int32 sort value.
    static QByteArray favoriteEntryBytes(int sortValue);

    void saveToLocal() const;
    // Writes "favoriteUser" atomically; false (logged) when the write failed.
    bool saveFloatToLocal() const;
    // False, changing nothing, when the preference is empty or not a valid store.
    bool loadFromLocal();
    // Re-reads "favoriteUser" (a missing file is an empty list); a file that is not a JSON
    // array is refused and the list kept. done runs when the read is over.
    void loadFloatFromLocal(const std::function<void()> &done = {});
    void onDownloadFavorite(const BlobMap &map);
    void onDownloadFavoriteGroup(const BlobMap &map);
    void onDownloadFavoriteGroupStock(const BlobMap &map);
    void clear();
    // The main window after a login: defaults and visibility, then a visitor's preference or
    // the download of a logged-in user's favourites.
    void onLoginSuccess();

    // The main window's handling of a chart window's "addFavorites" / "removeFavorites"
    // {"data": key}; false for another op or an instrument the catalogue does not know.
    bool handleWindowMessage(const QString &op, const QVariantMap &data);
    // A chart window's handling of the main window's "FavoritesChange" {"data": key}: reloads
    // the copy, then posts "favoriteChange" and "onFavAddRemove" with the instrument.
    void onFavoritesChange(const QVariantMap &data);

private:
    StockList *groupStocks(const QString &name);
    const StockList *groupStocks(const QString &name) const;
    StockList &ensureGroupStocks(const QString &name);
    // Inserts at the top with the next sort value; posts "onFavAddRemove".
    void insertTop(const StockInfoPtr &info);
    void broadcastChange(const QString &code) const;
    bool isMainWindow() const;
    bool isVisitor() const;
};

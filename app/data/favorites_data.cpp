/*
 * Keeps this window's watch list and user groups in memory and spreads each change. A visitor's
 * whole state is written as one JSON object to a preference. A logged-in user's changes go out as
 * upload, add or delete requests. A JSON array of the favourites' codes is written to a file that
 * chart windows reread after the main window's broadcast. The window link, group chooser and usage
 * recorder are process-wide function slots that the shell or tests can replace. Downloads replace
 * the lists from the server's key/blob answers, and login resets everything to defaults before
 * loading.
 */
#include "app/data/favorites_data.h"

#include "app/data/favorites_support.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/input/hover_buttons.h"
#include "app/controls/notices.h"
#include "app/core/global.h"
#include "app/core/log_utils.h"
#include "app/core/notify_center.h"
#include "app/core/user_default.h"
#include "app/data/stock_data.h"
#include "app/data/user_data.h"
#include "app/net/msg_packet.h"
#include "app/net/user_data_requests.h"
#include "app/shell/multi_window.h"
#include "app/shell/multi_window_manager.h"

#include <nlohmann/json.hpp>

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

using namespace favorites_detail;

namespace {

// Added one by one at the top, so the list reads in reverse.
const char *const kDefaultCodes[] = {
    "NZDUSD.NY$", "USDCAD.NY$", "USDCHF.NY$", "AUDUSD.NY$", "USDJPY.NY$", "GBPUSD.NY$",
    "EURUSD.NY$", "Ag(T+D).ICBCM", "Au(T+D).ICBCM", "XAUUSD.GOODS", "XAGUSD.GOODS", "DXY.NYF",
};

// The window manager's calls, unless a test put its own link in place.
FavoritesData::WindowLink managerLink()
{
    FavoritesData::WindowLink link;
    // Each call builds fresh lambdas that forward to the static window-manager functions, so a
    // restored link never keeps a test's captures.
    link.isMainWindow = [] { return MultiWindow::IsMainWindow(); };
    link.broadcast = [](const QString &op, const QVariantMap &data) {
        MultiWindowManager::GetInstance().Broadcase(op, data);
    };
    link.emitToMainWindow = [](const QString &op, const QVariantMap &data) {
        MultiWindowOperate::EmitToMainWindow(op, data);
    };
    return link;
}

FavoritesData::WindowLink &windowLink()
{
    // Created from the manager's calls on first use; setWindowLink and useWindowManager overwrite
    // this same object, so every later lookup sees the replacement.
    static FavoritesData::WindowLink link = managerLink();
    return link;
}

// The main window's manager hands a chart window's star clicks to the store.
void installManagerHooks()
{
    MultiWindowManager::FavoritesHooks hooks;
    // The hooks capture nothing and go through GetInstance on each call, so they reach whichever
    // store resetForTest last put in place.
    hooks.addFavorites = [](const StockInfoPtr &stock, bool tip) {
        FavoritesData::GetInstance().addFavorites(stock, tip);
    };
    hooks.removeFavorites = [](const StockInfoPtr &stock) { FavoritesData::GetInstance().removeFavorites(stock); };
    MultiWindowManager::setFavoritesHooks(std::move(hooks));
}

FavoritesData::GroupChooser &groupChooser()
{
    // Empty until setGroupChooser runs; while it is empty, the notice's button only logs.
    static FavoritesData::GroupChooser chooser;
    return chooser;
}

std::function<void(const QString &, bool)> &usageRecorder()
{
    // While empty, adds and removes record no usage.
    static std::function<void(const QString &, bool)> recorder;
    return recorder;
}

std::unique_ptr<FavoritesData> &instance()
{
    // Filled by GetInstance on first call; resetForTest swaps in a new store without reinstalling
    // the hooks, which need no reinstall because they look the store up each time.
    static std::unique_ptr<FavoritesData> data;
    return data;
}

QWidget *editGroupAction(const StockInfoPtr &info)
{
    LabelButton::Args args;
    args.text = QStringLiteral("编辑分组");
    args.normalColor = args.hoverColor = ControlsEnv::skin(ControlsEnv::SkinColor::Orange);
    // The button holds only a weak reference, so it does not keep the record alive; if the record
    // is gone when a name comes back, nothing is added.
    std::weak_ptr<StockInfo> weak = info;
    args.action = [weak] {
        const FavoritesData::GroupChooser &choose = groupChooser();
        if (!choose) {
            LogUtils::e(QStringLiteral("favourites: no group chooser to open"));
            return;
        }
        // The chosen name is used only when it is non-empty and the record still exists; the add
        // then shows its own tip.
        choose([weak](const QString &name) {
            if (StockInfoPtr s = weak.lock(); s && !name.isEmpty())
                FavoritesData::GetInstance().addFavoritesToGroup(name, s, true);
        });
    };
    return new LabelButton(args);
}

} // namespace

void FavoritesData::setWindowLink(WindowLink link) { windowLink() = std::move(link); }
void FavoritesData::setGroupChooser(GroupChooser chooser) { groupChooser() = std::move(chooser); }
void FavoritesData::setUsageRecorder(std::function<void(const QString &, bool)> recorder)
{
    usageRecorder() = std::move(recorder);
}

FavoritesData &FavoritesData::GetInstance()
{
    // The manager's hooks are installed only when the store is first created here.
    if (!instance()) {
        instance() = std::make_unique<FavoritesData>();
        installManagerHooks();
    }
    return *instance();
}

void FavoritesData::useWindowManager()
{
    windowLink() = managerLink();
    installManagerHooks();
}

void FavoritesData::resetForTest() { instance() = std::make_unique<FavoritesData>(); }

bool FavoritesData::isMainWindow() const
{
    const WindowLink &link = windowLink();
    // A link with no isMainWindow function, such as a default-constructed one, counts as the main
    // window, so this window writes the preference and the file.
    return !link.isMainWindow || link.isMainWindow();
}

bool FavoritesData::isVisitor() const { return UserData::GetInstance().isVisitor; }

void FavoritesData::broadcastChange(const QString &code) const
{
    // With no broadcast function in the link, nothing is sent.
    if (const auto &send = windowLink().broadcast)
        send(QStringLiteral("FavoritesChange"), QVariantMap{{QStringLiteral("data"), code}});
}

// ---- favourites --------------------------------------------------------------------------

bool FavoritesData::isAtFavorites(const StockInfoPtr &info) const { return containsIn(vtFavorite, info); }

void FavoritesData::switchFavorite(const StockInfoPtr &info)
{
    if (!info)
        return;
    const bool present = isAtFavorites(info);
    // A secondary window does not touch its own list: it asks the main window to do the opposite
    // of the current state, keyed by the market code, and picks up the result when the main
    // window's change broadcast arrives.
    if (!isMainWindow()) {
        if (const auto &send = windowLink().emitToMainWindow)
            send(present ? QStringLiteral("removeFavorites") : QStringLiteral("addFavorites"),
                 QVariantMap{{QStringLiteral("data"), info->strCodeMarket}});
        return;
    }
    if (present)
        removeFavorites(info);
    else
        addFavorites(info, true);
}

void FavoritesData::insertTop(const StockInfoPtr &info)
{
    // The new top gets one more than the current top, which keeps the list in descending sort
    // order; for example, a top of 65000 gives 65001, and an empty list starts at 1.
    info->iFavoritesSort = vtFavorite.empty() ? 1 : vtFavorite.front()->iFavoritesSort + 1;
    vtFavorite.insert(vtFavorite.begin(), info);
    postStock("onFavAddRemove", info);
}

bool FavoritesData::addFavorites(const StockInfoPtr &info, bool showTip, bool bSend)
{
    if (!info)
        return false;
    // Already present without a tip leaves written true, so the change is broadcast again and true
    // is returned even though nothing changed; already present with a tip shows an error and
    // returns false.
    bool written = true;
    if (!isAtFavorites(info)) {
        insertTop(info);
        // With bSend false, the preference or server write, the usage record and the
        // "favoriteChange" post are skipped, but the file copy and the broadcast still happen.
        if (bSend) {
            if (isVisitor())
                saveToLocal();
            else
                UserDataRequests::requestFavoritesAdd(info->strCodeMarket,
                                                      favoriteEntryBytes(info->iFavoritesSort));
            if (const auto &record = usageRecorder())
                record(info->strCode, true);
            post("favoriteChange");
        }
        // The windows' copy follows every change, so that the broadcast below never points a
        // chart window at an older file.
        written = saveFloatToLocal();
        if (showTip)
            Notices::ShowInfo(QStringLiteral("已添加到自选"), [info] { return editGroupAction(info); });
    } else if (showTip) {
        Notices::ShowError(info->strCNName + QStringLiteral("已在自选中"));
        return false;
    }
    // In a secondary window, saveFloatToLocal returns false, so no broadcast leaves it.
    if (written)
        broadcastChange(info->strCodeMarket);
    return true;
}

bool FavoritesData::addFavoritesByName(const QString &code)
{
    const StockInfoPtr info = lookUp(code);
    // This is a local-only add: no tip and nothing sent; an empty or unknown code returns false.
    return info ? addFavorites(info, false, false) : false;
}

bool FavoritesData::removeFavorites(const StockInfoPtr &info)
{
    if (!info)
        return false;
    // An instrument that is not in the list still goes through the delete request, the notice, the
    // posts and the broadcast; any non-null instrument returns true.
    if (auto it = findIn(vtFavorite, info); it != vtFavorite.end())
        vtFavorite.erase(it);
    if (isVisitor())
        saveToLocal();
    else
        UserDataRequests::requestFavoritesDelete(info->strCodeMarket);
    Notices::ShowInfo(QStringLiteral("已从自选移除"));
    post("favoriteChange");
    postStock("onFavAddRemove", info);
    if (const auto &record = usageRecorder())
        record(info->strCode, false);
    if (saveFloatToLocal())
        broadcastChange(info->strCodeMarket);
    return true;
}

void FavoritesData::setFavorites(const StockList &list)
{
    // Nulls and repeats are dropped, and the upload renumbers the sort values; a visitor's upload
    // writes the preference instead.
    vtFavorite = distinct(list);
    uploadFavorite();
    post("favoriteChange");
    saveFloatToLocal();
}

void FavoritesData::defaultFavorites()
{
    // Each code is inserted at the top, so the table's last entry ends up first. Codes that the
    // catalogue does not know are skipped. Only the file copy is written, and no notification is
    // posted here.
    vtFavorite.clear();
    for (const char *code : kDefaultCodes)
        if (const StockInfoPtr info = lookUp(QString::fromLatin1(code)); info && !isAtFavorites(info))
            insertTop(info);
    saveFloatToLocal();
}

// ---- persistence and synchronisation ------------------------------------------------------

QByteArray FavoritesData::favoriteEntryBytes(int sortValue)
{
    MsgPacket p;
    // The value is just the packet's encoding of this one int32.
    p.writeInt32(sortValue);
    return p.getUint8Content();
}

MsgPacket FavoritesData::favoritePayload()
{
    MsgPacket p;
    p.writeUint32(std::uint32_t(vtFavorite.size()));
    // Renumbering also rewrites the in-memory sort values, which is why this method is not const;
    // for example, three favourites get 65000, 64999 and 64998, and a later insertTop then gives
    // 65001.
    int sort = kUploadTopSort;
    for (const StockInfoPtr &s : vtFavorite) {
        s->iFavoritesSort = sort--;
        p.writeUTFString(s->strCodeMarket);
        p.writeInt32(4);
        p.writeInt32(s->iFavoritesSort);
    }
    return p;
}

MsgPacket FavoritesData::groupPayload() const
{
    MsgPacket p;
    // Each name is followed by a 4-byte value that holds its position, starting at 0 for the first
    // group.
    p.writeUint32(std::uint32_t(vtGroupName.size()));
    for (qsizetype i = 0; i < vtGroupName.size(); ++i) {
        p.writeUTFString(vtGroupName[i]);
        p.writeUint32(4);
        p.writeUint32(std::uint32_t(i));
    }
    return p;
}

MsgPacket FavoritesData::groupStockPayload() const
{
    // The group count is known only after the loop, so the entries are built separately and the
    // count is written in front of them.
    std::uint32_t written = 0;
    MsgPacket entries;
    for (const auto &[name, list] : mapGroupStock) {
        MsgPacket value;
        std::int32_t count = 0;
        for (const StockInfoPtr &s : list) {
            const QByteArray code = s->strCodeMarket.toUtf8();
            if (code.isEmpty() || code.size() > 255)
                continue; // a one-byte count cannot carry it
            value.writeUint8(std::uint8_t(code.size()));
            value.writeBytes(code);
            ++count;
        }
        // A group with no writable code is left out of the upload entirely.
        if (count == 0)
            continue;
        const QByteArray codes = value.getUint8Content();
        entries.writeUTFString(name);
        // The length field covers the count and the codes. For example, codes of 3 and 4 bytes
        // take 1+3+1+4 = 9 bytes, so the field is 13 and the count is 2.
        entries.writeInt32(std::int32_t(4 + codes.size()));
        entries.writeInt32(count);
        entries.writeBytes(codes);
        ++written;
    }
    MsgPacket p;
    p.writeUint32(written);
    p.writeBytes(entries.getUint8Content());
    return p;
}

void FavoritesData::uploadFavorite()
{
    // For a visitor, every upload kind writes the whole preference instead.
    if (isVisitor())
        return saveToLocal();
    UserDataRequests::requestFavoritesUpload(kKindFavorite, favoritePayload());
}

void FavoritesData::uploadGroup()
{
    if (isVisitor())
        return saveToLocal();
    UserDataRequests::requestFavoritesUpload(kKindGroup, groupPayload());
}

void FavoritesData::uploadGroupStock()
{
    if (isVisitor())
        return saveToLocal();
    UserDataRequests::requestFavoritesUpload(kKindGroupStock, groupStockPayload());
}

void FavoritesData::saveToLocal() const
{
    // Only the main window writes the preference; ordered_json keeps the keys in the order "fav",
    // "group", "groupStock".
    if (!isMainWindow())
        return;
    Json doc;
    doc["fav"] = codesOf(vtFavorite);
    Json groups = Json::array();
    for (const QString &name : vtGroupName)
        groups.push_back(name.toStdString());
    doc["group"] = groups;
    Json groupStock = Json::object();
    for (const auto &[name, list] : mapGroupStock)
        groupStock[name.toStdString()] = codesOf(list);
    doc["groupStock"] = groupStock;
    UserDefault::SetStringForKey(kPrefFavorite, QString::fromStdString(doc.dump()));
}

bool FavoritesData::saveFloatToLocal() const
{
    // A secondary window gets false here, which stops its callers from broadcasting.
    if (!isMainWindow())
        return false;
    QString error;
    if (!Global::SaveToString(QString::fromStdString(codesOf(vtFavorite).dump()),
                              QString::fromLatin1(kFloatFile), &error)) {
        LogUtils::e(QStringLiteral("favourites: cannot write the windows' copy: ") + error);
        return false;
    }
    return true;
}

bool FavoritesData::loadFromLocal()
{
    const QString text = UserDefault::GetStringForKey(kPrefFavorite);
    // An empty preference clears nothing and returns false.
    if (text.isEmpty())
        return false;
    const Json doc = parseObject(text);
    // parseObject turns any text that is not an object into a null value, so bad text leaves the
    // current state as it was.
    if (!doc.is_object()) {
        LogUtils::e(QStringLiteral("favourites: the stored favourites are not a JSON object, kept"));
        return false;
    }
    vtFavorite.clear();
    vtGroupName.clear();
    mapGroupStock.clear();
    const QStringList fav = doc.contains("fav") ? textsOf(doc["fav"]) : QStringList();
    // Walking backwards through insertTop puts the first stored code back on top, with the highest
    // sort value. For example, [A,B,C] inserts C=1, B=2, A=3, giving A,B,C again. Unknown and
    // repeated codes are skipped.
    for (auto it = fav.crbegin(); it != fav.crend(); ++it)
        if (const StockInfoPtr info = lookUp(*it); info && !isAtFavorites(info))
            insertTop(info);
    if (doc.contains("group"))
        for (const QString &name : textsOf(doc["group"]))
            if (!name.isEmpty() && !isGroupExist(name) && vtGroupName.size() < kMaxGroups)
                vtGroupName << name;
    if (const auto gs = doc.find("groupStock"); gs != doc.end() && gs->is_object()) {
        for (auto it = gs->begin(); it != gs->end(); ++it) {
            const QString name = QString::fromStdString(it.key());
            // Instruments load only for a group name that was kept, and only for the first entry
            // of each name; each list is de-duplicated and then capped at kMaxGroupStocks.
            if (!vtGroupName.contains(name) || groupStocks(name))
                continue;
            StockList list;
            for (const QString &code : textsOf(it.value()))
                if (const StockInfoPtr info = lookUp(code))
                    list.push_back(info);
            ensureGroupStocks(name) = distinct(list, kMaxGroupStocks);
        }
    }
    // The file copy is refreshed, but no broadcast is sent from here.
    post("favoriteChange");
    saveFloatToLocal();
    return true;
}

void FavoritesData::loadFloatFromLocal(const std::function<void()> &done)
{
    const QString name = QString::fromLatin1(kFloatFile);
    QString error;
    const QString text = Global::GetFileString(name, &error);
    // If an existing file cannot be read, the list is kept; a missing file, or one holding only
    // blanks, empties the list.
    if (text.isEmpty() && !error.isEmpty() && Global::IsFileExist(name)) {
        LogUtils::e(QStringLiteral("favourites: cannot read the windows' copy, kept: ") + error);
    } else if (text.trimmed().isEmpty()) {
        vtFavorite.clear();
    } else {
        const QByteArray bytes = text.toUtf8();
        // Parsing with exceptions off yields a discarded value for bad text; that value is not an
        // array, so the list is kept.
        const Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        if (!doc.is_array()) {
            LogUtils::e(QStringLiteral("favourites: the windows' copy is not a JSON array, kept"));
        } else {
            StockList list;
            for (const QString &code : textsOf(doc))
                if (const StockInfoPtr info = lookUp(code))
                    list.push_back(info);
            // Unknown codes and repeats are dropped; the sort values are not touched.
            vtFavorite = distinct(list);
        }
    }
    // done runs in every branch, after the read has finished.
    if (done)
        done();
}

void FavoritesData::onDownloadFavorite(const BlobMap &map)
{
    StockList list;
    for (const auto &[key, value] : map) {
        const StockInfoPtr info = lookUp(QString::fromUtf8(key));
        if (!info || containsIn(list, info))
            continue;
        // The sort value is the blob's first 4 bytes, read little-endian; a shorter blob gives 0.
        // For a repeated key, only its first entry is kept.
        info->iFavoritesSort = int32At(value, 0);
        list.push_back(info);
    }
    // The sort is descending by sort value; a stable sort keeps the answer's order among equal
    // values.
    std::stable_sort(list.begin(), list.end(), [](const StockInfoPtr &a, const StockInfoPtr &b) {
        return a->iFavoritesSort > b->iFavoritesSort;
    });
    vtFavorite = std::move(list);
    // An empty download falls back to the default list, which writes the file copy itself; neither
    // branch posts a notification or uploads.
    if (vtFavorite.empty())
        defaultFavorites();
    else
        saveFloatToLocal();
}

void FavoritesData::onDownloadFavoriteGroup(const BlobMap &map)
{
    // Ordered by position; a gap or a repeated position keeps every name, in answer order
    // among equals.
    std::vector<std::pair<std::int64_t, QString>> byPosition;
    for (const auto &[key, value] : map)
        byPosition.emplace_back(std::uint32_t(int32At(value, 0)), QString::fromUtf8(key));
    std::stable_sort(byPosition.begin(), byPosition.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    vtGroupName.clear();
    for (const auto &[position, name] : byPosition) {
        if (name.isEmpty() || isGroupExist(name) || vtGroupName.size() >= kMaxGroups) {
            LogUtils::e(QStringLiteral("favourites: downloaded group dropped: ") + name);
            continue;
        }
        vtGroupName << name;
    }
}

void FavoritesData::onDownloadFavoriteGroupStock(const BlobMap &map)
{
    mapGroupStock.clear();
    // The catalogue's state is checked once. When it is not loaded, the entries are still walked
    // to keep the byte position right, but no instrument is kept, so each group gets an empty
    // list.
    const bool loaded = StockData::GetInstance().isLoaded();
    for (const auto &[key, value] : map) {
        const QString name = QString::fromUtf8(key);
        // For a repeated name, the first entry wins; every name that is kept gets an entry, even
        // an empty one.
        if (groupStocks(name))
            continue;
        StockList &list = ensureGroupStocks(name);
        const std::int32_t count = int32At(value, 0);
        // The value's layout is an int32 count at offset 0, then entries of one length byte
        // followed by that many code bytes.
        qsizetype at = 4;
        StockList read;
        // Every entry takes at least its count byte, so the bytes bound the count.
        for (std::int32_t i = 0; i < count && at < value.size(); ++i) {
            const int n = std::uint8_t(value[at++]);
            // A cut-off entry ends this group's read, and the instruments read before it are kept.
            if (value.size() - at < n) {
                LogUtils::e(QStringLiteral("favourites: downloaded group cut short: ") + name);
                break;
            }
            const QString code = QString::fromUtf8(value.mid(at, n));
            at += n;
            if (!loaded || code.isEmpty())
                continue;
            if (const StockInfoPtr info = lookUp(code))
                read.push_back(info);
        }
        // The list is de-duplicated and then capped at kMaxGroupStocks.
        list = distinct(read, kMaxGroupStocks);
    }
}

void FavoritesData::clear()
{
    // The shown-state of the system groups is left alone here.
    vtGroupName.clear();
    mapGroupStock.clear();
    defaultFavorites();
    post("favoriteChange");
}

void FavoritesData::onLoginSuccess()
{
    // Clearing first means that a missing or invalid preference leaves the defaults in place. For
    // a logged-in user, the lists stay at the defaults until the download answers are applied.
    clear();
    loadShowDefaultGroup();
    if (isVisitor())
        loadFromLocal();
    else
        UserDataRequests::requestAllSettingFavDownload();
}

// ---- window messages ---------------------------------------------------------------------

bool FavoritesData::handleWindowMessage(const QString &op, const QVariantMap &data)
{
    // Only these two op names are handled; any other op, or an empty or unknown code, returns
    // false.
    const bool add = op == QLatin1String("addFavorites");
    if (!add && op != QLatin1String("removeFavorites"))
        return false;
    const StockInfoPtr info = lookUp(data.value(QStringLiteral("data")).toString());
    if (!info)
        return false;
    // The change is made here with a tip, so the notices appear in the main window.
    return add ? addFavorites(info, true) : removeFavorites(info);
}

void FavoritesData::onFavoritesChange(const QVariantMap &data)
{
    const StockInfoPtr info = lookUp(data.value(QStringLiteral("data")).toString());
    // The instrument is looked up before the reload and may be null for an unknown code. done runs
    // after the reload finishes, so listeners read the refreshed list.
    loadFloatFromLocal([info] {
        post("favoriteChange");
        postStock("onFavAddRemove", info);
    });
}

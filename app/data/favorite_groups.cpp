/*
 * Manages the user's favourite groups next to the system groups. vtGroupName keeps the user
 * groups' names in display order and mapGroupStock the instruments of each as name/list pairs;
 * system groups store nothing and are derived by filtering vtFavorite through inSystemGroup. A
 * change edits these in memory, then uploads names and order (uploadGroup), group contents
 * (uploadGroupStock) or, for system groups, the favourites themselves (uploadFavorite), and most
 * changes post "favoriteChange". Only the visibility of system groups is kept locally, as JSON
 * text in UserDefault.
 */
#include "app/data/favorites_data.h"

#include "app/controls/notices.h"
#include "app/core/log_utils.h"
#include "app/core/user_default.h"
#include "app/data/favorites_support.h"

using namespace favorites_detail;

// ---- groups ------------------------------------------------------------------------------

FavoritesData::StockList *FavoritesData::groupStocks(const QString &name)
{
    // Linear search returning the first pair of that name; a user group can be in vtGroupName
    // without a pair until it first gets an instrument, so nullptr is normal.
    for (auto &entry : mapGroupStock)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

const FavoritesData::StockList *FavoritesData::groupStocks(const QString &name) const
{
    return const_cast<FavoritesData *>(this)->groupStocks(name);
}

// A missing group gets an empty list appended at the end of mapGroupStock.
FavoritesData::StockList &FavoritesData::ensureGroupStocks(const QString &name)
{
    if (StockList *list = groupStocks(name))
        return *list;
    mapGroupStock.emplace_back(name, StockList());
    return mapGroupStock.back().second;
}

bool FavoritesData::isGroupIsDefaultGroup(const QString &name) { return systemGroup(name) != nullptr; }

bool FavoritesData::isGroupExist(const QString &name) const
{
    return isGroupIsDefaultGroup(name) || vtGroupName.contains(name);
}

// Checks only the count of user groups, not the name.
bool FavoritesData::checkCanCreateGroup() const
{
    if (vtGroupName.size() < kMaxGroups)
        return true;
    Notices::ShowError(QStringLiteral("最多创建10个分组"));
    return false;
}

// System group names count as existing, so a user group can never take one.
bool FavoritesData::addGroup(const QString &name)
{
    if (vtGroupName.size() >= kMaxGroups) {
        Notices::ShowError(QStringLiteral("最多创建10个自选分组"));
        return false;
    }
    if (name.isEmpty() || isGroupExist(name)) {
        Notices::ShowError(QStringLiteral("分组已存在"));
        return false;
    }
    vtGroupName << name;
    uploadGroup();
    Notices::ShowInfo(QStringLiteral("成功新建分组"));
    post("favoriteChange");
    return true;
}

bool FavoritesData::removeGroup(const QString &name)
{
    if (!vtGroupName.contains(name))
        return false;
    // The group's instrument list goes with it; system groups are not in vtGroupName, so they
    // cannot be removed here.
    vtGroupName.removeAll(name);
    mapGroupStock.erase(std::remove_if(mapGroupStock.begin(), mapGroupStock.end(),
                                       [&](const auto &e) { return e.first == name; }),
                        mapGroupStock.end());
    uploadGroup();
    uploadGroupStock();
    Notices::ShowInfo(QStringLiteral("分组[") + name + QStringLiteral("]已删除"));
    post("favoriteChange");
    return true;
}

bool FavoritesData::renameGroup(const QString &oldName, const QString &newName)
{
    const qsizetype at = vtGroupName.indexOf(oldName);
    if (at < 0)
        return false;
    // Renaming to the same name is a success without any upload.
    if (newName == oldName)
        return true;
    // Two groups of one name could no longer be told apart, on the disk or on the server.
    if (newName.isEmpty() || isGroupExist(newName)) {
        Notices::ShowError(QStringLiteral("分组已存在"));
        return false;
    }
    vtGroupName[at] = newName;
    for (auto &entry : mapGroupStock)
        if (entry.first == oldName)
            entry.first = newName;
    uploadGroup();
    uploadGroupStock();
    return true;
}

void FavoritesData::placeTopGroup(const QString &name)
{
    const qsizetype at = vtGroupName.indexOf(name);
    if (at < 0)
        return;
    // Only user groups move; getAllGroup still lists the visible system groups before them.
    vtGroupName.move(at, 0);
    uploadGroup();
    post("sortStock");
}

QStringList FavoritesData::getAllGroup() const
{
    QStringList out;
    // Visible system groups in their fixed order first, then the user groups in vtGroupName order.
    for (const SystemGroup &g : systemGroups())
        if (isShowDefaultGroup(QString::fromUtf8(g.name)))
            out << QString::fromUtf8(g.name);
    return out + vtGroupName;
}

bool FavoritesData::isShowDefaultGroup(const QString &name) const
{
    // A group never set is shown, since the lookup defaults to true.
    return mapShowDefaultGroup.value(name, true);
}

void FavoritesData::setShowDefaultGroup(const QString &name, bool shown)
{
    mapShowDefaultGroup.insert(name, shown);
    // The whole map is stored each time as one JSON object of name to boolean, e.g. {"some group":
    // false}.
    Json doc = Json::object();
    for (auto it = mapShowDefaultGroup.cbegin(); it != mapShowDefaultGroup.cend(); ++it)
        doc[it.key().toStdString()] = it.value();
    UserDefault::SetStringForKey(kPrefShowGroup, QString::fromStdString(doc.dump()));
}

void FavoritesData::loadShowDefaultGroup()
{
    const QString text = UserDefault::GetStringForKey(kPrefShowGroup);
    // Empty text clears the map; text that is not an object keeps the current map, and non-boolean
    // members are skipped.
    if (text.isEmpty()) {
        mapShowDefaultGroup.clear();
        return;
    }
    const Json doc = parseObject(text);
    if (!doc.is_object()) {
        LogUtils::e(QStringLiteral("favourites: the stored group visibility is not a JSON object, kept"));
        return;
    }
    mapShowDefaultGroup.clear();
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.value().is_boolean())
            mapShowDefaultGroup.insert(QString::fromStdString(it.key()), it.value().get<bool>());
}

void FavoritesData::getDefaultGroupStock(const QString &name, StockList &out) const
{
    const SystemGroup *g = systemGroup(name);
    if (!g)
        return;
    // Appends to out without clearing it, in vtFavorite order.
    for (const StockInfoPtr &s : vtFavorite)
        if (inSystemGroup(*g, *s))
            out.push_back(s);
}

void FavoritesData::getStockByGroup(const QString &name, StockList &out) const
{
    // Cleared here, because getDefaultGroupStock only appends.
    out.clear();
    if (isGroupIsDefaultGroup(name))
        getDefaultGroupStock(name, out);
    else if (const StockList *list = groupStocks(name))
        out = *list;
}

int FavoritesData::getStockCountByGroup(const QString &name) const
{
    if (isGroupIsDefaultGroup(name)) {
        StockList out;
        getDefaultGroupStock(name, out);
        return int(out.size());
    }
    const StockList *list = groupStocks(name);
    return list ? int(list->size()) : 0;
}

bool FavoritesData::addFavoritesToGroup(const QString &name, const StockInfoPtr &info, bool showTip)
{
    if (!isGroupExist(name)) {
        Notices::ShowError(QStringLiteral("分组不存在"));
        return false;
    }
    // The system groups are computed from the favourites; they hold nothing of their own.
    if (!info || isGroupIsDefaultGroup(name))
        return false;
    StockList &list = ensureGroupStocks(name);
    // An instrument already in the group is taken out and reinserted at the front, so adding it
    // again moves it to the top and is never refused by the limit; only a new one is refused once
    // the list holds kMaxGroupStocks.
    if (auto it = findIn(list, info); it != list.end())
        list.erase(it);
    else if (int(list.size()) >= kMaxGroupStocks) {
        if (showTip)
            Notices::ShowError(QStringLiteral("最多添加50个品种到自选分组"));
        return false;
    }
    list.insert(list.begin(), info);
    if (showTip)
        Notices::ShowInfo(QStringLiteral("[") + info->strCNName + QStringLiteral("]成功添加自选分组"));
    uploadGroupStock();
    post("favoriteChange");
    return true;
}

bool FavoritesData::removeFavoriteByGroup(const QString &name, const StockInfoPtr &info)
{
    if (!isGroupExist(name)) {
        Notices::ShowError(QStringLiteral("分组不存在"));
        return false;
    }
    // Removing from a system group removes the instrument from the favourites themselves, and so
    // from every system group.
    if (isGroupIsDefaultGroup(name))
        return removeFavorites(info);
    StockList *list = groupStocks(name);
    if (!list || !info)
        return false;
    if (auto it = findIn(*list, info); it != list->end())
        list->erase(it);
    Notices::ShowInfo(info->strCNName + QStringLiteral("已从该自选分组移除"));
    post("favoriteChange");
    uploadGroupStock();
    return true;
}

namespace {

// Moves the instrument to one end of the list; false when it is not in it.
bool moveTo(FavoritesData::StockList &list, const StockInfoPtr &info, bool top)
{
    auto it = findIn(list, info);
    if (it == list.end())
        return false;
    // Copied before erasing, since the iterator points into the list.
    const StockInfoPtr s = *it;
    list.erase(it);
    if (top)
        list.insert(list.begin(), s);
    else
        list.push_back(s);
    return true;
}

} // namespace

bool FavoritesData::placeTopByGroup(const QString &name, const StockInfoPtr &info)
{
    if (!isGroupExist(name)) {
        Notices::ShowError(QStringLiteral("分组不存在"));
        return false;
    }
    // A system group's order is vtFavorite's order, so moving here reorders the favourites for
    // every system group.
    if (isGroupIsDefaultGroup(name)) {
        if (!moveTo(vtFavorite, info, true))
            return false;
        uploadFavorite();
    } else {
        StockList *list = groupStocks(name);
        if (!list || !moveTo(*list, info, true))
            return false;
        uploadGroupStock();
    }
    post("favoriteChange");
    return true;
}

bool FavoritesData::placeBottomByGroup(const QString &name, const StockInfoPtr &info)
{
    if (!isGroupExist(name)) {
        Notices::ShowError(QStringLiteral("分组不存在"));
        return false;
    }
    if (isGroupIsDefaultGroup(name)) {
        if (!moveTo(vtFavorite, info, false))
            return false;
        uploadFavorite();
    } else {
        StockList *list = groupStocks(name);
        if (!list || !moveTo(*list, info, false))
            return false;
        uploadGroupStock();
    }
    post("favoriteChange");
    return true;
}

void FavoritesData::setStockInfoByGroup(const QString &name, const StockList &list)
{
    // Only user groups can be reordered; a system group name is logged and ignored.
    if (!vtGroupName.contains(name)) {
        LogUtils::e(QStringLiteral("favourites: no user group to reorder: ") + name);
        return;
    }
    // The list passes through distinct with kMaxGroupStocks and replaces the group's contents,
    // creating its entry if it had none.
    ensureGroupStocks(name) = distinct(list, kMaxGroupStocks);
    uploadGroupStock();
    post("favoriteChange");
}

#pragma once
// Which feature tours (a highlight that points once at a new control) the user has completed,
// kept in the preference "showCase2" as {"<tour index>": completed}, and the element keys of the
// controls the tours point at. Static members only; loaded at the window's start.

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

enum class ShowCaseType { FutuOption, Unknow };

class ShowCaseData
{
public:
    static QMap<ShowCaseType, bool> mapStep;
    static QMap<ShowCaseType, QString> mapKey;

    // Both tours not completed, then the stored flags; a stored text that is not such an object
    // is logged and changes nothing.
    static void Init();
    // A new key for the tour's control, replacing the previous one.
    static QString getKeyByType(ShowCaseType type = ShowCaseType::FutuOption);
    // In the given order, the keys of the tours that are known, not completed and have a key.
    static QStringList getUncompleteKeyByType(const QList<ShowCaseType> &types);
    // Marks the tour whose key this is as completed and stores every flag; an unknown key does
    // nothing.
    static void complete(const QString &key);
};

#pragma once
// One event of the multi-window channel: a message another window emitted ("user") or an event
// of the window system ("system"), such as a window that has closed.

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

enum class DataEventType { system, user };

struct DataEvent {
    std::optional<QString> to;   // not used by the program
    std::optional<QString> from; // key of the window that sent it
    DataEventType type = DataEventType::system;
    QVariant data; // in practice the text of a JSON object

    // "type" equal to "user" gives user; a missing or any other "type" gives system.
    static DataEvent fromMap(const QVariantMap& map);
    QString toString() const;
};
Q_DECLARE_METATYPE(DataEvent)

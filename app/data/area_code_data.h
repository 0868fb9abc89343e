#pragma once
// The countries and areas with their telephone codes, offered wherever a phone number is
// entered. A per-window singleton, filled once per run from the service's list; the default
// item never changes.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vector>

struct AreaItem
{
    QString strZh;   // Chinese name
    QString strEn;   // English name
    int iPCode = 0;  // telephone country code
    QString strCode; // two-letter country code

    bool operator==(const AreaItem &) const = default;
};

class AreaData
{
public:
    static AreaData &GetInstance();

    std::vector<AreaItem> vtArea;
    const AreaItem defaultArea{QStringLiteral("中国大陆"), QStringLiteral("China"), 86,
                               QStringLiteral("CN")};

    // Fetches the list from the configuration's "SmsCountry" address (retried on network
    // failures) and posts "getSmsCountry" once it is in.
    void downloadFile();
    // Appends the items of a JSON array of {"zh", "en", "p_code", "code"}; a document that is
    // not such an array appends nothing and gives false with the reason. Items that are not
    // objects, or whose members have the wrong kinds, are skipped.
    bool appendFromJson(const QByteArray &body, QString *error = nullptr);
};

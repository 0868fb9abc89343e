// The configuration table: its built-in order and kinds, and the merge of a downloaded
// network configuration (wrong kinds, unknown keys, missing members, insecure replacements).
#include "app/core/config_base.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Json = ConfigBase::Json;

// The built-in table must hold 158 rows in a fixed order, since keys() returns them by position:
// indexes 0, 1, 38 to 40, 146 and the last are checked by name. Each typed reader must return the
// built-in value of its kind.
TEST(Config, BuiltInTableKeepsItsOrderAndKinds)
{
    ConfigBase t;
    const auto keys = t.keys();
    // This is an ASSERT rather than an EXPECT because the index checks below would read past the
    // end if the table had fewer rows.
    ASSERT_EQ(keys.size(), 158u);
    EXPECT_EQ(keys.front(), "macChannel");
    EXPECT_EQ(keys[1], "UpdateVersion");
    EXPECT_EQ(keys[38], "InverseDataName");
    EXPECT_EQ(keys[39], "DefaultCode");
    EXPECT_EQ(keys[40], "SubscribeCode");
    EXPECT_EQ(keys[146], "NotifyExpireTime");
    EXPECT_EQ(keys.back(), "webOpen");

    EXPECT_EQ(t.getStringList("DefaultCode"),
              QStringList({"XAUUSD.GOODS", "XAGUSD.GOODS", "USOIL.GOODS", "EURUSD.FXCM"}));
    EXPECT_EQ(t.getInt("UpdateVersion"), 3012);
    EXPECT_EQ(t.getInt("NotifyDue"), 1296000);
    EXPECT_TRUE(t.getBool("IsDev"));
    EXPECT_FALSE(t.getBool("TestUpdate"));
    EXPECT_EQ(t.getString("AppVersion"), QStringLiteral("Tessaly4.2.0"));
    EXPECT_EQ(t.getString("CanOpenDUDO"), QStringLiteral("0"));
    EXPECT_TRUE(t.getString("SendSettingPort") == QStringLiteral("10200|10201|10202|10203|10204"));
    EXPECT_TRUE(t.getString("ConfigUrl").startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(t.getString("TcPointToken").isEmpty()) << "no feed token is shipped";

    // Every text row that is an address is a secure one unless it is one of the plain rows.
    const std::set<std::string> plain{"KWeekDataUrl", "QuvaniosAppUrl", "ExportHistorycalUrl", "Live"};
    for (const auto &k : keys) {
        const Json &v = t[k];
        // rfind(prefix, 0) == 0 is a prefix test, because it only looks for a match that starts at
        // position 0.
        if (v.is_string() && v.get<std::string>().rfind("http", 0) == 0) {
            EXPECT_EQ(v.get<std::string>().rfind("https://", 0) == 0, plain.count(k) == 0) << k;
        }
    }
}

// Reading an absent key through operator[] must give null without inserting the key, so size()
// stays at 158 and the typed readers give an empty string and 0.
TEST(Config, LookupOfAnAbsentKeyIsNull)
{
    ConfigBase t;
    EXPECT_TRUE(t["NoSuchKey"].is_null());
    EXPECT_FALSE(t.contains("NoSuchKey"));
    EXPECT_EQ(t.size(), 158u) << "a lookup adds nothing";
    EXPECT_EQ(t.getString("NoSuchKey"), QString());
    EXPECT_EQ(t.getInt("NoSuchKey"), 0);
}

// A merge stores each value as it was sent. A known key keeps its slot (UpdateVersion stays at
// index 1) and an unknown key is appended (159 rows, BrandNew last). Typed readers check the kind:
// "3013" is a string, so getInt returns the built-in 3012 instead of parsing it.
TEST(Config, MergeReplacesInPlaceAppendsAndFallsBackOnWrongKinds)
{
    ConfigBase t;
    ASSERT_TRUE(t.mergeDocument(R"({"UpdateVersion":"3013","BrandNew":{"a":1}})"));
    const auto keys = t.keys();
    ASSERT_EQ(keys.size(), 159u);
    EXPECT_EQ(keys[1], "UpdateVersion");
    EXPECT_EQ(keys.back(), "BrandNew");
    EXPECT_TRUE(t["UpdateVersion"].is_string()) << "whatever is sent is stored";
    EXPECT_EQ(t.getInt("UpdateVersion"), 3012) << "typed readers fall back to the built-in value";
    EXPECT_EQ(t["BrandNew"]["a"], 1);

    // A table of wrong kinds: each reader still gets something of its kind.
    ASSERT_TRUE(t.mergeDocument(R"({"Login":42,"IsDev":"yes","DefaultCode":["A",1],"NotifyDue":1.5,
                                    "Userdata":null,"ContactPhone":"110"})"));
    // Login sent as 42, IsDev as "yes", a list holding a number, 1.5 for an integer row and null
    // for Userdata must all read back as built-in values. ContactPhone, a string sent for a string
    // row, is the only value taken.
    EXPECT_TRUE(t.getString("Login").startsWith(QStringLiteral("https://login.")));
    EXPECT_TRUE(t.getBool("IsDev"));
    EXPECT_EQ(t.getStringList("DefaultCode").size(), 4);
    EXPECT_EQ(t.getInt("NotifyDue"), 1296000);
    EXPECT_FALSE(t.getString("Userdata").isEmpty());
    EXPECT_EQ(t.getString("ContactPhone"), QStringLiteral("110"));
}

// Merges only add or replace: the second document omits Banner1 and ADUrl3012, yet Banner1 keeps
// its value. A size of 159 means only one of the three keys sent was absent from the built-in
// table.
TEST(Config, MembersMissingFromALaterDocumentKeepTheirValues)
{
    ConfigBase t;
    ASSERT_TRUE(t.mergeDocument(R"({"Banner1":"https://img.example/one.png","ADUrl3012":"https://ad.example/a.png"})"));
    ASSERT_TRUE(t.mergeDocument(R"({"Banner2":"https://img.example/two.png"})"));
    EXPECT_EQ(t.getString("Banner1"), QStringLiteral("https://img.example/one.png"));
    EXPECT_EQ(t.getString("Banner2"), QStringLiteral("https://img.example/two.png"));
    EXPECT_EQ(t.size(), 159u);
}

// getVersionedString(k) must prefer k followed by the current UpdateVersion. With 3012 it reads
// ADUrl3012, and a base with no plain or versioned row gives an empty string.
TEST(Config, VersionedKeysAreUsedForTheirBuildOnly)
{
    ConfigBase t;
    ASSERT_TRUE(t.mergeDocument(R"({"ADUrl":"https://ad.example/plain.png","ADUrl3012":"https://ad.example/3012.png"})"));
    EXPECT_EQ(t.getVersionedString("ADUrl"), QStringLiteral("https://ad.example/3012.png"));
    EXPECT_EQ(t.getVersionedString("ADUrlOpt"), QString());
    // This time the version is sent as a number, so getInt sees 3013. No ADUrl3013 exists, so the
    // lookup falls back to plain ADUrl.
    ASSERT_TRUE(t.mergeDocument(R"({"UpdateVersion":3013})"));
    EXPECT_EQ(t.getVersionedString("ADUrl"), QStringLiteral("https://ad.example/plain.png"));
}

TEST(Config, BadDocumentsChangeNothing)
{
    // The bodies are empty text, non-JSON, an array, a bare string, truncated JSON and a literal
    // null. Each must be refused with an error message and leave all 158 rows as built.
    const char *bad[] = {"", "not json", "[1,2,3]", "\"text\"", "{\"Login\":", "null"};
    for (const char *body : bad) {
        // A fresh table is made per body, so one body's changes cannot hide another's failure.
        ConfigBase t;
        QString error;
        EXPECT_FALSE(t.mergeDocument(QByteArray(body), &error)) << body;
        EXPECT_FALSE(error.isEmpty()) << body;
        EXPECT_EQ(t.size(), 158u);
        // builtIn() gives the compiled-in value, so Login is compared against it instead of
        // against a copied literal.
        EXPECT_EQ(t.getString("Login"), QString::fromStdString(ConfigBase::builtIn("Login").get<std::string>()));
    }
}

TEST(Config, ReplacementAddressesMustStaySecure)
{
    struct Case { const char *key; const char *value; bool taken; };
    const Case cases[] = {
        {"Login", "http://login.evil.example/", false},
        {"Login", "https://login2.tessaly.example/", true},
        {"Login", "http://127.0.0.1:8123/", true},
        {"TradeLogUrl", "http://localhost:9000/tradelog", true},
        {"MacVerUrl", "ftp://files.example/v", false},
        {"Uploaddmp", "https://a.example/x|http://b.example/y", false},
        {"Uploaddmp", "https://a.example/x|https://b.example/y", true},
        {"Live", "http://tv.elsewhere.example/", true}, // a plain row stays plain
        {"ConfigUrl", "http://[::1]:8000/pc_config.file", true},
    };
    for (const Case &c : cases) {
        ConfigBase t;
        // This is the value before the merge. A refused replacement must leave exactly this, while
        // merge() itself still returns true.
        const std::string before = t[c.key].get<std::string>();
        ASSERT_TRUE(t.merge(Json{{c.key, c.value}}));
        EXPECT_EQ(t[c.key].get<std::string>(), c.taken ? std::string(c.value) : before) << c.key << " " << c.value;
    }
}

// The environment variable is set only around the first table's construction, so only that table
// gets the loopback ConfigUrl, still at index 22. The second table shows the built-in https value.
TEST(Config, ConfigurationAddressCanBePointedAtLoopback)
{
    qputenv("TESSALY_CONFIG_URL", "http://127.0.0.1:45678/pc_config.file");
    ConfigBase t;
    qunsetenv("TESSALY_CONFIG_URL");
    EXPECT_EQ(t.getString("ConfigUrl"), QStringLiteral("http://127.0.0.1:45678/pc_config.file"));
    EXPECT_EQ(t.keys()[22], "ConfigUrl") << "the override keeps the key's place";
    ConfigBase untouched;
    EXPECT_TRUE(untouched.getString("ConfigUrl").startsWith(QStringLiteral("https://cdn.")));
}

// Config() and _getInstance() must return the same process-wide table, so a key set through one
// shows through the other. remove() deletes it again so later tests see only built-in rows.
TEST(Config, TableIsOnePerProcessAndRemovable)
{
    ConfigBase &a = Config();
    EXPECT_EQ(&a, &ConfigBase::_getInstance());
    a.set("Temp", 1);
    EXPECT_TRUE(Config().contains("Temp"));
    a.remove("Temp");
    EXPECT_FALSE(Config().contains("Temp"));
}

} // namespace

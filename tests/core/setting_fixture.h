#pragma once
// Settings cases run in a temporary TESSALY_HOME with the window's settings back at their
// defaults and the window link of the case (main window unless the case says otherwise).

#include "core_home.h"

#include "app/core/notify_center.h"
#include "app/core/setting_data.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include <memory>
#include <vector>

// Counts the posts of one notification and keeps their data, for the life of the object.
class PostRecorder
{
public:
    explicit PostRecorder(const QString &name)
    {
        m_id = NotifyCenter::GetInstance().addObserver(name, [this](const QVariant &d) { data.push_back(d); });
    }
    ~PostRecorder() { NotifyCenter::GetInstance().removeCallback(m_id); }
    int count() const { return int(data.size()); }
    std::vector<QVariant> data;

private:
    std::int64_t m_id = 0;
};

struct SentMessage
{
    QString op;
    QVariantMap data;
};

class SettingTest : public CoreHomeTest
{
protected:
    std::vector<SentMessage> broadcasts;
    std::vector<SentMessage> toMain;
    int commits = 0;

    void SetUp() override
    {
        CoreHomeTest::SetUp();
        useWindow(QStringLiteral("main"));
        SettingData::setHooks({});
        SettingData::GetInstance().defaultSetting();
        SettingData::GetInstance().saveToLocal(); // drops a save left scheduled by another case
        settleEvents();
    }
    void TearDown() override
    {
        settleEvents();
        SettingNotify::setWindowLink({});
        CoreHomeTest::TearDown();
    }
    void useWindow(const QString &key)
    {
        SettingNotify::WindowLink link;
        link.windowKey = key;
        link.broadcast = [this](const QString &op, const QVariantMap &d) { broadcasts.push_back({op, d}); };
        link.emitToMainWindow = [this](const QString &op, const QVariantMap &d) { toMain.push_back({op, d}); };
        SettingNotify::setWindowLink(link);
        SettingNotify::init();
    }
    void countCommits()
    {
        Global::setBeforeCommitHook([this](const QString &) { ++commits; });
    }
    // Runs the queued change actions.
    static void settleEvents()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static SettingItem *item(const char *key) { return SettingData::GetInstance().item(QLatin1String(key)); }
};

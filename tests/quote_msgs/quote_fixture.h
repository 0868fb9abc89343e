#pragma once
// Shared by the quote-message tests: a fresh home with the small catalogue of the data tests
// loaded, hand-built little-endian packets run through a stopped receive loop's tables, and a
// chart receiver that records what the chart manager hands it.

#include "user/user_support.h"
#include "support/gzip.h"

#include "app/chart/chart_manager.h"
#include "app/data/stock_data.h"
#include "app/net/handle_msg.h"
#include "app/net/msg_packet.h"

#include <QtCore/QFile>

#include <memory>
#include <vector>

namespace quote_test {

// Little-endian fields of a hand-built message, independent of the code under test.
struct Packet
{
    QByteArray b;
    Packet &i8(int v) { b.append(char(v & 0xFF)); return *this; }
    Packet &u8(int v) { return i8(v); }
    Packet &u16(unsigned v) { i8(int(v)); return i8(int(v >> 8)); }
    Packet &i16(int v) { return u16(unsigned(v) & 0xFFFF); }
    Packet &u32(unsigned v) { u16(v & 0xFFFF); return u16(v >> 16); }
    Packet &i64(std::int64_t v)
    {
        const auto u = static_cast<std::uint64_t>(v);
        u32(unsigned(u & 0xFFFFFFFFu));
        return u32(unsigned(u >> 32));
    }
    Packet &str(const QByteArray &text) { u16(unsigned(text.size())); b.append(text); return *this; }
    Packet &s(const char *text) { return str(QByteArray(text)); }
    Packet &op(unsigned opcode) { return u16(opcode); }
    Packet &bar(std::int64_t time, std::int64_t high, std::int64_t open, std::int64_t low,
                std::int64_t close, std::int64_t volume)
    {
        return i64(time).i64(high).i64(open).i64(low).i64(close).i64(volume);
    }
};

inline QByteArray symbolListFixture()
{
    QFile f(QStringLiteral(TESSALY_DATA_FIXTURES "/symbol_list.json"));
    return f.open(QIODevice::ReadOnly) ? support::gzip(f.readAll()) : QByteArray();
}

// A home, the catalogue loaded, and a stopped receive loop of the main window.
class QuoteTest : public UserHomeTest
{
protected:
    std::unique_ptr<HandleMsg> loop;

    void SetUp() override
    {
        UserHomeTest::SetUp();
        QString error;
        ASSERT_TRUE(Global::Init(QStringLiteral("main"), &error)) << error.toStdString();
        StockData::resetForTest();
        ASSERT_TRUE(StockData::GetInstance().parseSymbleList(symbolListFixture(), false, &error))
            << error.toStdString();
        loop = std::make_unique<HandleMsg>(false);
    }
    void TearDown() override
    {
        loop.reset();
        StockData::resetForTest();
        UserHomeTest::TearDown();
    }

    // Runs one message through the loop's quote table as the loop would: a throw propagates,
    // so a case can see that a message was refused.
    void feed(const Packet &p)
    {
        MsgPacket packet;
        packet.initWithByteData(p.b);
        packet.getOpcode();
        ASSERT_TRUE(loop->quoteHandlers().HandleMessage(packet)) << "no handler";
    }
    static StockInfoPtr stock(const char *key)
    {
        return StockData::GetInstance().getStock(QString::fromLatin1(key));
    }
};

class RecordingChart : public ChartReceiver
{
public:
    RecordingChart(Role role, int id, QString key, int period)
        : m_role(role), m_id(id), m_key(std::move(key)), m_period(period)
    {
        ChartManager::GetInstance().registerChart(this);
    }
    Role chartRole() const override { return m_role; }
    int chartId() const override { return m_id; }
    QString chartCodeMarket() const override { return m_key; }
    int requestPeriod() const override { return m_period; }
    void onUpdateKline(const KLine &bar) override { bars.push_back(bar); }
    void onFirstKLine(const FirstKLine &first) override { firsts.push_back(first); }
    void onHistoryFileName(const HistoryFileResult &r) override { histories.push_back(r); }
    void reRequest() override { ++reRequests; }

    std::vector<KLine> bars;
    std::vector<FirstKLine> firsts;
    std::vector<HistoryFileResult> histories;
    int reRequests = 0;

private:
    Role m_role;
    int m_id;
    QString m_key;
    int m_period;
};

} // namespace quote_test

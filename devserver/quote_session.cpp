/*
 * Handles one quote-gateway connection. A frame reader splits incoming bytes into heartbeats and
 * payloads. The first payload must request a key; every later payload is unscrambled with that key
 * and dispatched by opcode to login, subscriptions, history or the shared user services. After the
 * first successful login, quote pushes spend a rate-limited budget round-robin over the short and
 * full subscriptions, and bar pushes send the forming bar each second plus the closed one at
 * rollover. All output passes through sendFrame and writeRaw, which silence, closing and
 * disconnection stop; gateway faults alter this path or write deliberately bad data.
 */
#include "devserver/quote_session.h"

#include "devserver/accounts.h"
#include "devserver/content.h"
#include "devserver/market.h"
#include "devserver/user_services.h"
#include "devserver/wire_codec.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <random>

namespace devserver {
namespace {

constexpr uint16_t kOpLogin = 21100;
constexpr uint16_t kOpTakeOver = 21105;
constexpr uint16_t kOpShortSubscribe = 10020;
constexpr uint16_t kOpFullSubscribe = 10003;
constexpr uint16_t kOpFullStates = 10013;
constexpr uint16_t kOpBarSubscribe = 10002;
constexpr uint16_t kOpHistory = 10006;
constexpr uint16_t kOpShortQuote = 10021;
constexpr uint16_t kOpFullQuote = 10005;
constexpr uint16_t kOpFirstBars = 10007;
constexpr uint16_t kOpLiveBar = 10004;
constexpr int16_t kLoginOk = 1;
constexpr int16_t kLoginRefused = 13; // the quote gateway's "verification failed"
// Quote pushes pause while more than 8 MiB waits unsent in the socket.
constexpr qint64 kMaxUnsent = 8 * 1024 * 1024;
// A history answer names at most this many files.
constexpr int kMaxHistoryNames = 8;

int64_t wallMs() { return QDateTime::currentMSecsSinceEpoch(); }

void writeBar(PacketWriter &w, const Bar &b)
{
    w.i64(b.time).i64(b.high).i64(b.open).i64(b.low).i64(b.close).i64(b.volume);
}

// Writes the common fields, then an added-information block chosen by the instrument's kind. Depth
// order differs by kind: the stock block writes bids first, the futures block asks first.
void writeFullQuote(PacketWriter &w, const Instrument &inst, const QuoteSnapshot &q)
{
    w.str(inst.key());
    w.i64(q.last).i64(q.bid).i64(q.ask).i64(q.volume).i64(q.high).i64(q.open).i64(q.low);
    w.i64(q.prevClose).u64(0);
    w.u32(q.quoteTime).u8(static_cast<uint8_t>(inst.addedInfo));
    auto levels = [&w](const int64_t *values, int n) {
        for (int i = 0; i < n; ++i)
            w.u64(static_cast<uint64_t>(values[i]));
    };
    switch (inst.addedInfo) {
    case AddedInfo::None:
        break;
    case AddedInfo::ShSz:
        levels(q.bidPrice, 5), levels(q.bidVolume, 5), levels(q.askPrice, 5), levels(q.askVolume, 5);
        break;
    case AddedInfo::BankMetal:
        w.u64(static_cast<uint64_t>(q.preSettle)).u64(0);
        levels(q.bidPrice, 10), levels(q.bidVolume, 10), levels(q.askPrice, 10), levels(q.askVolume, 10);
        w.u64(static_cast<uint64_t>(q.volume)).u64(static_cast<uint64_t>(q.limitUp));
        w.u64(static_cast<uint64_t>(q.limitDown)).u64(static_cast<uint64_t>(q.openInterest));
        w.u64(0).u64(0).u64(static_cast<uint64_t>(q.turnover)).u64(static_cast<uint64_t>(q.average));
        break;
    case AddedInfo::Futures: {
        // Amplitude is the day's range in hundredths of a percent of the pre-settle: a range of
        // 10.00 on 560.00 gives 10000000 × 10000 / 560000000 = 178, i.e. 1.78%. A zero pre-settle
        // gives 0 instead of dividing by zero.
        const int64_t amplitude = q.preSettle > 0 ? (q.high - q.low) * 10000 / q.preSettle : 0;
        // Outer volume is 55% of the day's volume and inner volume is the rest; the field after
        // them falls in -1000..999, derived from open interest.
        const int64_t outer = q.volume * 55 / 100;
        w.i64(q.preSettle).i64(q.limitUp).i64(q.limitDown).i64(q.average).i64(q.openInterest);
        w.i64(amplitude).i64(outer).i64(q.volume - outer).i64(q.openInterest % 2000 - 1000);
        levels(q.askPrice, 5), levels(q.askVolume, 5), levels(q.bidPrice, 5), levels(q.bidVolume, 5);
        break;
    }
    }
}

} // namespace

QuoteSession::QuoteSession(QTcpSocket *socket, const Market &market, Accounts &accounts,
                           const GatewaySettings &settings, uint64_t keySeed, QObject *parent)
    : QObject(parent), m_socket(socket), m_market(market), m_accounts(accounts),
      m_settings(settings), m_keySeed(keySeed), m_pushTimer(new QTimer(this)),
      m_barTimer(new QTimer(this)), m_houseTimer(new QTimer(this))
{
    // The session takes ownership of the socket, so the two are deleted together.
    m_socket->setParent(this);
    m_clock.start();
    m_lastSendMs = wallMs();
    connect(m_socket, &QTcpSocket::readyRead, this, &QuoteSession::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { emit finished(this); });
    // A push tick is 1000 / rate ms, kept within 2..100: rate 50 gives 20 ms, and rate 1 gives 100
    // ms. The budget in pushQuotes, not the tick, sets how many quotes go out.
    m_pushTimer->setInterval(std::clamp(1000 / std::max(1, m_settings.rate), 2, 100));
    connect(m_pushTimer, &QTimer::timeout, this, &QuoteSession::pushQuotes);
    m_barTimer->setInterval(1000);
    connect(m_barTimer, &QTimer::timeout, this, &QuoteSession::pushBars);
    m_houseTimer->setInterval(1000);
    connect(m_houseTimer, &QTimer::timeout, this, &QuoteSession::housekeeping);
    // Only housekeeping runs before login; onLogin starts the push and bar timers.
    m_houseTimer->start();
}

QuoteSession::~QuoteSession() = default;

bool QuoteSession::silent() const { return wallMs() < m_silentUntilMs; }

// The only place bytes reach the socket. Nothing is written once a drop has begun or the socket is
// not connected, and each write resets the idle time housekeeping measures.
void QuoteSession::writeRaw(const QByteArray &bytes)
{
    if (m_closing || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->write(bytes);
    m_lastSendMs = wallMs();
}

// Silence discards frames rather than queueing them. The payload is scrambled with the current key
// before framing; if encodeFrame returns an empty frame, it is logged and nothing is written.
void QuoteSession::sendFrame(const QByteArray &payload)
{
    if (silent())
        return;
    QByteArray scrambled = payload;
    xorWithKey(scrambled, m_key);
    const QByteArray frame = encodeFrame(scrambled);
    if (frame.isEmpty()) {
        qWarning("quote: payload of %lld bytes not sent", static_cast<long long>(payload.size()));
        return;
    }
    writeRaw(frame);
}

// Entry point for gateway broadcasts and user services; a connection that has not logged in
// receives nothing.
void QuoteSession::sendPayload(const QByteArray &payload)
{
    if (m_loggedIn)
        sendFrame(payload);
}

void QuoteSession::onReadyRead()
{
    // Loops until no complete frame remains; a bad header aborts the socket at once.
    m_rx.append(m_socket->readAll());
    for (;;) {
        QByteArray payload;
        switch (m_rx.next(payload)) {
        case FrameReader::Next::Incomplete:
            return;
        case FrameReader::Next::BadHeader:
            qWarning("quote: frame header %d from the client, closing", m_rx.badHeader());
            m_socket->abort();
            return;
        case FrameReader::Next::Heartbeat:
            if (!silent())
                writeRaw(QByteArray("\x00\x02", 2));
            continue;
        case FrameReader::Next::Payload:
            onPayload(std::move(payload));
            // Handling a payload can close the socket (a Drop fault applied at login, for
            // example), so reading stops there.
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                return;
            continue;
        }
    }
}

void QuoteSession::onPayload(QByteArray payload)
{
    // Until a key exists, only the literal KEY request is accepted; anything else is logged and
    // dropped.
    if (m_key.isEmpty()) {
        if (payload != "KEY") {
            qWarning("quote: %lld bytes before the key request dropped",
                     static_cast<long long>(payload.size()));
            return;
        }
        // The key comes from this session's seed: 1..9 with oneDigitKey, otherwise
        // 10000000..4294967294.
        std::mt19937_64 rng(m_keySeed);
        const uint32_t key = m_settings.oneDigitKey
                                 ? static_cast<uint32_t>(1 + rng() % 9)
                                 : static_cast<uint32_t>(10000000 + rng() % (4294967295u - 10000000u));
        PacketWriter w;
        w.u32(key);
        sendFrame(w.bytes()); // the key message itself travels plain
        // m_key is set only after the reply has been sent, so the reply goes out unscrambled; from
        // then on the key is the number's decimal text.
        m_key = QByteArray::number(key);
        return;
    }
    xorWithKey(payload, m_key);
    // Payloads too short to hold an opcode are ignored.
    if (payload.size() < 2)
        return;
    PacketReader r(payload);
    const uint16_t opcode = r.u16();
    switch (opcode) {
    case kOpLogin:
        onLogin(r, false);
        break;
    case kOpTakeOver:
        onLogin(r, true);
        break;
    case kOpShortSubscribe:
    case kOpFullSubscribe:
    case kOpBarSubscribe:
        onSubscribe(opcode, r);
        break;
    case kOpHistory:
        onHistoryQuery(r);
        break;
    default:
        // Alerts, notices and usage records belong to the user's services.
        UserServices::instance().handle(this, opcode, r);
        break;
    }
}

void QuoteSession::onLogin(PacketReader &r, bool takeOver)
{
    // A plain login always counts as forced; a takeover carries a flag, and an unforced takeover
    // is parsed but gets no answer.
    const bool force = takeOver ? r.i8() == 1 : true;
    const QByteArray token = r.str();
    r.i8();       // platform
    r.str();      // empty
    r.str();      // device id
    r.u32();      // version
    r.u32();      // client session number
    r.i64();      // constant
    const uint32_t userId = r.u32();
    const uint32_t guestId = r.u32();
    r.u8();
    const auto account = m_accounts.accountForGatewayToken(token);
    // Login needs the whole message to be read, a known token, and any non-zero user or guest id
    // to match that account.
    const bool ok = r.ok() && account && (userId == 0 || userId == account->userId) &&
                    (guestId == 0 || guestId == account->guestId);
    if (takeOver && !force)
        return;
    const bool wasLoggedIn = m_loggedIn;
    m_loggedIn = ok || wasLoggedIn; // a refused repeat does not end the login in place
    PacketWriter w(kOpLogin);
    w.i16(ok ? kLoginOk : kLoginRefused);
    sendFrame(w.bytes());
    if (!ok) {
        qInfo("quote: gateway login refused");
        return;
    }
    // User services are attached on every successful login, repeats included.
    UserServices::instance().attach(this, *account, m_market,
                                    [this](const QByteArray &payload) { sendPayload(payload); });
    if (wasLoggedIn)
        return;
    // Reached only on a connection's first login. Restarting the clock and zeroing m_lastPushMs
    // make the first push measure time from login.
    m_clock.restart();
    m_lastPushMs = 0;
    m_pushTimer->start();
    m_barTimer->start();
    // Login faults act right after the answer is written, so a Drop still lets the login answer
    // out.
    for (const Fault &f : m_settings.atLogin)
        applyFault(f);
}

void QuoteSession::onSubscribe(uint16_t opcode, PacketReader &r)
{
    if (!m_loggedIn)
        return;
    r.u32();
    const int count = r.u16();
    // Each entry takes at least two bytes, so a larger count is refused before reading.
    if (count > r.remaining() / 2) {
        qWarning("quote: subscription %u with a count past its message dropped", opcode);
        return;
    }
    std::vector<const Instrument *> instruments;
    std::vector<BarItem> bars;
    // Unknown keys are skipped silently. An instrument appears once in the answer however often it
    // is named, but bar entries keep each served (key, period) pair, duplicates included.
    for (int i = 0; i < count; ++i) {
        const QByteArray key = r.str();
        const int period = opcode == kOpBarSubscribe ? r.u16() : 0;
        if (!r.ok()) {
            qWarning("quote: subscription %u cut short, dropped", opcode);
            return;
        }
        const Instrument *inst = m_market.find(key.toStdString());
        if (!inst)
            continue;
        if (std::find(instruments.begin(), instruments.end(), inst) == instruments.end())
            instruments.push_back(inst);
        if (opcode == kOpBarSubscribe && Market::isServedPeriod(period))
            bars.push_back({inst, period, 0});
    }
    // Each subscription replaces the previous list of its kind, and an empty list ends those
    // pushes.
    switch (opcode) {
    case kOpShortSubscribe:
        m_short = instruments;
        sendTradeStates(kOpShortSubscribe, instruments);
        break;
    case kOpFullSubscribe:
        m_full = instruments;
        sendTradeStates(kOpFullStates, instruments);
        break;
    default:
        m_bars = bars;
        sendTradeStates(kOpBarSubscribe, instruments);
        for (BarItem &b : m_bars) {
            sendFirstBars(*b.inst, b.period);
            // lastStart is set after the first bars are sent, so pushBars sends only the forming
            // bar until the period rolls over.
            b.lastStart = Market::barStart(b.period, m_market.nowMs() / 1000);
        }
        break;
    }
}

void QuoteSession::sendTradeStates(uint16_t opcode, const std::vector<const Instrument *> &instruments)
{
    PacketWriter w(opcode);
    w.u16(static_cast<uint16_t>(instruments.size()));
    w.u32(static_cast<uint32_t>(m_market.nowMs() / 1000));
    for (const Instrument *inst : instruments)
        w.str(inst->key()).i8(0).u32(0);
    sendFrame(w.bytes());
}

void QuoteSession::sendFirstBars(const Instrument &inst, int period)
{
    const std::vector<Bar> bars = firstBars(m_market, inst, period, m_market.nowMs());
    PacketWriter w(kOpFirstBars);
    w.str(inst.key()).i8(static_cast<int8_t>(period)).u32(static_cast<uint32_t>(bars.size()));
    for (const Bar &b : bars)
        writeBar(w, b);
    sendFrame(w.bytes());
}

void QuoteSession::onHistoryQuery(PacketReader &r)
{
    if (!m_loggedIn)
        return;
    const QByteArray key = r.str();
    const int period = r.u8();
    const uint64_t time = r.u64();
    const uint16_t chartId = r.u16();
    const int8_t direction = r.i8();
    if (!r.ok()) {
        qWarning("quote: history query cut short, dropped");
        return;
    }
    std::vector<HistoryFileName> files;
    // An unknown key still gets an answer, with no file names; the 64-bit time is capped at
    // INT64_MAX first.
    if (m_market.find(key.toStdString()))
        files = historyFiles(period, static_cast<int64_t>(std::min<uint64_t>(time, INT64_MAX)),
                             direction, kMaxHistoryNames, m_market.nowMs());
    PacketWriter w(kOpHistory);
    // The answer echoes the query's key, chart id, direction, period and time.
    w.str(key).u16(chartId).i8(direction).u8(static_cast<uint8_t>(period)).u64(time);
    w.i8(static_cast<int8_t>(files.size()));
    for (const HistoryFileName &f : files)
        w.str(f.full());
    sendFrame(w.bytes());
}

void QuoteSession::pushQuotes()
{
    const int64_t elapsed = m_clock.elapsed();
    // The budget grows by rate × seconds since the last tick, capped at rate / 5 (at least 1).
    // Example: at rate 50, a 20 ms tick adds 1.0 and sends one quote, and a late tick sends at
    // most 10.
    const double dt = static_cast<double>(elapsed - m_lastPushMs) / 1000.0;
    m_lastPushMs = elapsed;
    const size_t total = m_short.size() + m_full.size();
    // With no subscriptions, with silence, or with more than kMaxUnsent bytes queued, the budget
    // is discarded, so pushes resume at the normal pace instead of in a burst.
    if (total == 0 || silent() || m_socket->bytesToWrite() > kMaxUnsent) {
        m_budget = 0.0;
        return;
    }
    m_budget = std::min(m_budget + m_settings.rate * dt, std::max(1.0, m_settings.rate / 5.0));
    const int64_t now = m_market.nowMs();
    while (m_budget >= 1.0) {
        m_budget -= 1.0;
        // The cursor covers short entries first, then full ones, giving each subscribed instrument
        // its turn in order.
        const size_t i = m_cursor++ % total;
        if (i < m_short.size()) {
            const Instrument &inst = *m_short[i];
            const QuoteSnapshot q = m_market.snapshot(inst, now);
            PacketWriter w(kOpShortQuote);
            w.str(inst.key()).u32(q.quoteTime).i64(q.last).i64(q.prevClose);
            sendFrame(w.bytes());
        } else {
            const Instrument &inst = *m_full[i - m_short.size()];
            PacketWriter w(kOpFullQuote);
            writeFullQuote(w, inst, m_market.snapshot(inst, now));
            sendFrame(w.bytes());
        }
    }
}

void QuoteSession::pushBars()
{
    const int64_t now = m_market.nowMs();
    for (BarItem &item : m_bars) {
        const int64_t start = Market::barStart(item.period, now / 1000);
        // bar() cuts at now, so a bar that has closed is sent complete and the current one as
        // formed so far.
        auto send = [&](int64_t barStart) {
            PacketWriter w(kOpLiveBar);
            w.str(item.inst->key()).i32(item.period);
            writeBar(w, m_market.bar(*item.inst, item.period, barStart, now));
            sendFrame(w.bytes());
        };
        if (item.lastStart != 0 && item.lastStart != start)
            send(item.lastStart); // the bar that just closed, complete
        send(start);
        item.lastStart = start;
    }
}

void QuoteSession::housekeeping()
{
    // Checked each second: a heartbeat goes out after 10 s with nothing sent, unless the session
    // is silenced.
    if (!silent() && wallMs() - m_lastSendMs >= 10000)
        writeRaw(QByteArray("\x00\x02", 2));
}

// Fault injection: two frames built to be inconsistent, then scrambled and framed like normal
// traffic.
void QuoteSession::sendMalformedRecords()
{
    const Instrument &inst = m_market.instruments().front();
    // First bars whose count claims far more bars than the message holds.
    PacketWriter bars(kOpFirstBars);
    bars.str(inst.key()).i8(1).u32(0x7FFFFFFF);
    writeBar(bars, m_market.bar(inst, 1, Market::barStart(1, m_market.nowMs() / 1000), m_market.nowMs()));
    sendFrame(bars.bytes());
    // A short quote whose key length runs past the end of the message.
    PacketWriter quote(kOpShortQuote);
    quote.u16(200).raw(QByteArray::fromStdString(inst.key()));
    sendFrame(quote.bytes());
}

void QuoteSession::applyFault(const Fault &fault)
{
    switch (fault.kind) {
    case FaultKind::Silence:
        // Silence lasts fault.value ms of wall time; frames and heartbeats sent during it are
        // discarded, not delayed.
        m_silentUntilMs = wallMs() + fault.value;
        break;
    case FaultKind::BadHeader: {
        // The two bytes are written raw and big-endian, outside any frame and unscrambled.
        QByteArray header(2, Qt::Uninitialized);
        header[0] = static_cast<char>(fault.value >> 8);
        header[1] = static_cast<char>(fault.value & 0xFF);
        writeRaw(header);
        break;
    }
    case FaultKind::Drop:
        // What was already written (a login answer) still goes out; nothing more is sent.
        m_closing = true;
        m_pushTimer->stop();
        m_barTimer->stop();
        m_houseTimer->stop();
        m_socket->flush();
        m_socket->disconnectFromHost();
        // If the peer has not closed within two seconds, the socket is aborted.
        QTimer::singleShot(2000, this, [this] { m_socket->abort(); });
        break;
    case FaultKind::MalformedRecord:
        // Before the key exchange this fault, like ConnectionCheck, does nothing.
        if (!m_key.isEmpty())
            sendMalformedRecords();
        break;
    case FaultKind::ConnectionCheck:
        if (!m_key.isEmpty())
            sendFrame(PacketWriter(1).u8(0).bytes());
        break;
    case FaultKind::Clear:
        m_silentUntilMs = 0;
        break;
    case FaultKind::DelayAccept:
    case FaultKind::OneDigitKey:
        break; // the gateway's, not a connection's
    }
}

} // namespace devserver

/*
 * Serves each user's view of a fixed set of demo notices. list filters by the requested kinds and
 * the user's deletions, and flags which notices were read. markRead records read marks only for
 * ids that exist and echoes them back. remove records deletions without checking the ids. Read and
 * deleted ids live in per-user sets keyed by the user number passed in, and last only as long as
 * the board.
 */
#include "devserver/notice_board.h"

#include "devserver/wire_codec.h"

#include <QtCore/QDebug>

#include <algorithm>

namespace devserver {

NoticeBoard::NoticeBoard(int64_t nowSeconds)
{
    // Notice times are seconds before nowSeconds, cast to 32 bits.
    const auto at = [nowSeconds](int64_t ago) { return static_cast<int32_t>(nowSeconds - ago); };
    m_notices = {
        {"welcome-1", "欢迎使用 Tessaly", "行情、图表与模拟交易已就绪。", at(3 * 86400), 0, 5},
        {"maintain-1", "系统维护通知", "本周六 22:00 至 24:00 进行系统维护，届时行情可能中断。",
         at(86400), 0, 6},
        {"futures-1", "期货公告", "上期所黄金期货合约保证金比例调整。", at(3 * 3600), 0, 7},
        {"urgent-1", "重要提示", "市场波动加剧，请注意控制风险。", at(60), 1, 8},
    };
}

QByteArray NoticeBoard::list(uint64_t user, PacketReader &r) const
{
    const int count = r.u16();
    // A count larger than the bytes left cannot fit at one byte per kind, so the request is
    // refused before reading.
    if (!r.ok() || count > r.remaining()) {
        qWarning("notices: list request with a count past its message, dropped");
        return {};
    }
    QSet<int> kinds;
    for (int i = 0; i < count; ++i)
        kinds.insert(r.i8());
    // value() gives empty sets for an unseen user, so that user sees every notice, all unread.
    const QSet<QByteArray> read = m_read.value(user);
    const QSet<QByteArray> deleted = m_deleted.value(user);
    std::vector<const Notice *> shown;
    for (const Notice &n : m_notices)
        if (kinds.contains(n.kind) && !deleted.contains(n.id))
            shown.push_back(&n);
    PacketWriter w(kUserNews);
    w.i16(1).i16(static_cast<int16_t>(shown.size()));
    for (const Notice *n : shown) {
        w.str(n->id).str(n->title).str(n->content).i32(n->time).i8(n->popup).i8(n->kind);
        w.i8(read.contains(n->id) ? 1 : 0);
    }
    return w.bytes();
}

bool NoticeBoard::readIds(PacketReader &r, std::vector<QByteArray> &ids)
{
    const int32_t count = r.i32();
    // Allows at least two bytes per id before reading any; a negative count is refused.
    if (!r.ok() || count < 0 || count > r.remaining() / 2)
        return false;
    for (int32_t i = 0; i < count; ++i)
        ids.push_back(r.str());
    return r.ok();
}

QByteArray NoticeBoard::markRead(uint64_t user, PacketReader &r)
{
    std::vector<QByteArray> ids;
    if (!readIds(r, ids)) {
        qWarning("notices: read receipt cut short, dropped");
        return {};
    }
    std::vector<QByteArray> known;
    // Unknown ids are neither marked nor echoed; a known id named twice is echoed twice.
    for (const QByteArray &id : ids) {
        const bool exists = std::any_of(m_notices.begin(), m_notices.end(),
                                        [&](const Notice &n) { return n.id == id; });
        if (exists) {
            m_read[user].insert(id);
            known.push_back(id);
        }
    }
    PacketWriter w(kReadMessage);
    w.i16(1).i32(static_cast<int32_t>(known.size()));
    for (const QByteArray &id : known)
        w.str(id);
    return w.bytes();
}

bool NoticeBoard::remove(uint64_t user, PacketReader &r)
{
    std::vector<QByteArray> ids;
    if (!readIds(r, ids)) {
        qWarning("notices: deletion cut short, dropped");
        return false;
    }
    // Deletions are stored as given, unknown ids included; list hides only the notices that match
    // them.
    for (const QByteArray &id : ids)
        m_deleted[user].insert(id);
    return true;
}

} // namespace devserver

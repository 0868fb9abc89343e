/*
 * Holds the four static subscriber registries and the ordered set that their members fill. Each
 * registry is a plain vector of pointers. A member joins through its constract call, and addOnce
 * makes repeated calls harmless. It leaves through release or its destructor, and removeFrom also
 * accepts a member that has already left. OrderedTextSet pairs a list for order with a hash set
 * for lookup, and insert and clear change both together.
 */
#include "app/net/quote_subscribe.h"

#include <algorithm>

namespace {

template <typename T>
void addOnce(std::vector<T *> &list, T *member)
{
    // The linear search refuses duplicates and keeps registration order.
    if (std::find(list.begin(), list.end(), member) == list.end())
        list.push_back(member);
}

template <typename T>
void removeFrom(std::vector<T *> &list, T *member)
{
    // Erase-remove drops every copy of the pointer; a pointer that is absent leaves the list
    // unchanged.
    list.erase(std::remove(list.begin(), list.end(), member), list.end());
}

} // namespace

OrderedTextSet::OrderedTextSet(std::initializer_list<QString> texts)
{
    for (const QString &t : texts)
        insert(t);
}

bool OrderedTextSet::insert(const QString &text)
{
    // Lookups use the hash set; the list only gives order.
    if (m_index.contains(text))
        return false;
    m_index.insert(text);
    m_order.append(text);
    return true;
}

void OrderedTextSet::clear()
{
    m_order.clear();
    m_index.clear();
}

bool OrderedTextSet::sameElements(const OrderedTextSet &other) const
{
    if (size() != other.size())
        return false;
    // Neither set holds duplicates, so equal sizes plus every element found in the other means
    // equal sets. Example: {a, b} and {b, a} match.
    return std::all_of(m_order.cbegin(), m_order.cend(), [&other](const QString &t) { return other.contains(t); });
}

std::vector<BaseShortSubscribe *> BaseShortSubscribe::sAllShortSubcribe;
std::vector<BaseAdvQuoteSubscribe *> BaseAdvQuoteSubscribe::sAllAdvSubcribe;
std::vector<BaseKlineSubscribe *> BaseKlineSubscribe::sAllAdvSubcribe;
std::vector<BaseLongShortSubscribe *> BaseLongShortSubscribe::sAllSubcribe;

// The destructor releases too, so a destroyed member does not stay in the registry.
BaseShortSubscribe::~BaseShortSubscribe() { release(); }
void BaseShortSubscribe::constract() { addOnce(sAllShortSubcribe, this); }
void BaseShortSubscribe::release() { removeFrom(sAllShortSubcribe, this); }

BaseAdvQuoteSubscribe::~BaseAdvQuoteSubscribe() { release(); }
void BaseAdvQuoteSubscribe::constract() { addOnce(sAllAdvSubcribe, this); }
void BaseAdvQuoteSubscribe::release() { removeFrom(sAllAdvSubcribe, this); }

BaseKlineSubscribe::~BaseKlineSubscribe() { releaseKlineSubscribe(); }
void BaseKlineSubscribe::constractKlineSubscribe() { addOnce(sAllAdvSubcribe, this); }
void BaseKlineSubscribe::releaseKlineSubscribe() { removeFrom(sAllAdvSubcribe, this); }

QString BaseKlineSubscribe::klineKey(const QString &codeMarket, int period)
{
    // Example: code ABC with period 5 gives ABC:5.
    return codeMarket + QLatin1Char(':') + QString::number(period);
}

BaseLongShortSubscribe::~BaseLongShortSubscribe() { releaseLongShortSubscribe(); }
void BaseLongShortSubscribe::constractLongShortSubscribe() { addOnce(sAllSubcribe, this); }
void BaseLongShortSubscribe::releaseLongShortSubscribe() { removeFrom(sAllSubcribe, this); }

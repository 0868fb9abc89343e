#pragma once
// Quote subscriptions of one window: every screen that shows live data registers in one of
// four registries and says what it wants; once a second the window's union pass asks every
// member in registration order and sends the union when it changed. The registries hold
// pointers only and own nothing; a member leaves its registry when it is released or
// destroyed, whichever comes first. UI thread only.

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

// A set of texts that remembers the order of first insertion, so a request lists its keys in
// the order they were first mentioned.
class OrderedTextSet
{
public:
    OrderedTextSet() = default;
    OrderedTextSet(std::initializer_list<QString> texts);

    // False when the text was already there (its first position is kept).
    bool insert(const QString &text);
    bool contains(const QString &text) const { return m_index.contains(text); }
    qsizetype size() const { return m_order.size(); }
    bool isEmpty() const { return m_order.isEmpty(); }
    void clear();
    const QStringList &toList() const { return m_order; }
    QStringList::const_iterator begin() const { return m_order.cbegin(); }
    QStringList::const_iterator end() const { return m_order.cend(); }

    // Same elements, whatever their order (the rule of Global's set comparison).
    bool sameElements(const OrderedTextSet &other) const;

private:
    QStringList m_order;
    QSet<QString> m_index;
};

class BaseShortSubscribe
{
public:
    virtual ~BaseShortSubscribe();
    // Adds strCodeMarket keys of the instruments whose short quotes the member shows.
    virtual void getShortQuote(OrderedTextSet &set) = 0;

    void constract();
    void release();
    static const std::vector<BaseShortSubscribe *> &GetAllShortPanel() { return sAllShortSubcribe; }

private:
    static std::vector<BaseShortSubscribe *> sAllShortSubcribe;
};

class BaseAdvQuoteSubscribe
{
public:
    virtual ~BaseAdvQuoteSubscribe();
    // Adds strCodeMarket keys of the instruments whose full quotes the member shows.
    virtual void getAdvQuote(OrderedTextSet &set) = 0;

    void constract();
    void release();
    static const std::vector<BaseAdvQuoteSubscribe *> &GetAllAdvPanel() { return sAllAdvSubcribe; }

private:
    static std::vector<BaseAdvQuoteSubscribe *> sAllAdvSubcribe;
};

class BaseKlineSubscribe
{
public:
    virtual ~BaseKlineSubscribe();
    // Adds keys "codeMarket:period index" of the bars the member shows.
    virtual void getKlineQuote(OrderedTextSet &set) = 0;

    void constractKlineSubscribe();
    void releaseKlineSubscribe();
    static const std::vector<BaseKlineSubscribe *> &GetAllKLinePanel() { return sAllAdvSubcribe; }

    // "codeMarket:period index", the form getKlineQuote adds.
    static QString klineKey(const QString &codeMarket, int period);

private:
    static std::vector<BaseKlineSubscribe *> sAllAdvSubcribe;
};

class BaseLongShortSubscribe
{
public:
    virtual ~BaseLongShortSubscribe();
    // The strCodeMarket of the member's chart instrument; empty while its chart has none.
    virtual QString longShortCodeMarket() const = 0;

    void constractLongShortSubscribe();
    void releaseLongShortSubscribe();
    static const std::vector<BaseLongShortSubscribe *> &GetAllPanel() { return sAllSubcribe; }

private:
    static std::vector<BaseLongShortSubscribe *> sAllSubcribe;
};

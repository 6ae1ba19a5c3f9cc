#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStringList>

#include <concepts>
#include <functional>
#include <unordered_map>
#include <utility>

// A list whose items have stable identities (keys), republished wholesale by its owner. Each
// publish is compared with the list in place and only the difference is announced: rows removed,
// rows inserted, rows moved (as few as the order allows) and dataChanged for kept rows whose item
// is no longer equal. A publish equal to the list in place announces nothing at all.
//
// Keys are text; an item whose key already occurred earlier in the same publish is told apart by
// its occurrence ("k", then "k" + U+001F + "2", ...), so duplicates never break the comparison.
// Items may belong to a section (see KeyedRowView): the section is text, "" for none.
//
// KeyedListModel<T> below holds the items; this base holds the keys and works out the steps.
// GUI thread only.
class KeyedListModelBase : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, SectionRole };

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_keys.size()); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    QString keyAt(int row) const { return m_keys.value(row); }
    QString sectionAt(int row) const { return m_sections.value(row); }
    // The row of `key`, or -1.
    int rowOfKey(const QString& key) const;
    // True while a publish is announcing its steps; `published` follows when it is done.
    bool isPublishing() const { return m_publishing; }

signals:
    // After a publish that changed anything, once all its row signals are out.
    void published();

protected:
    explicit KeyedListModelBase(QObject* parent);

    // Brings the list to `keys` (and `sections`, parallel to them or empty for none), calling
    // the storage steps below between the matching begin/end calls. True when anything changed.
    bool applyPublish(QStringList keys, const QStringList& sections);
    // Sets the section of every row anew, announcing the rows whose section changed.
    void applySections(const QStringList& sections);

    // Storage steps. "Incoming" indexes are positions in the publish being applied.
    virtual void removeItems(int row, int count) = 0;
    virtual void insertItems(int row, int incoming, int count) = 0;
    virtual void moveItem(int from, int to) = 0;
    // Takes the incoming item into `row` when it differs from the one there; true if it did.
    virtual bool replaceItem(int row, int incoming) = 0;
    virtual QVariant itemData(int row, int role) const;

private:
    // Keys are looked up with Qt's unseeded string hash, several times faster than the seeded one
    // of QHash: a publish of a thousand items looks up a few thousand keys.
    struct KeyHash {
        size_t operator()(QStringView key) const noexcept { return qHash(key, 0); }
    };
    using KeyIndex = std::unordered_map<QStringView, int, KeyHash>;

    static KeyIndex indexKeys(QStringList& keys);
    void removeMissing(QList<int>& destination);
    void insertAndMove(const QStringList& keys, const QStringList& sections, const QList<int>& destination,
                       QList<bool>& fresh);
    bool refreshKept(const QStringList& sections, const QList<bool>& fresh);
    void emitChanged(int first, int last, const QList<int>& roles);

    QStringList m_keys;
    QStringList m_sections;
    mutable std::unordered_map<QString, int, KeyHash> m_rowOfKey;
    mutable bool m_rowOfKeyStale = true;
    bool m_publishing = false;
};

template <class T>
class KeyedListModel : public KeyedListModelBase {
public:
    using KeyOf = std::function<QString(const T&)>;
    using Equal = std::function<bool(const T&, const T&)>;
    using SectionOf = std::function<QString(const T&)>;
    using Display = std::function<QVariant(const T&, int role)>;

    // `equal` decides whether a kept item changed (and its row is updated).
    KeyedListModel(KeyOf key, Equal equal, QObject* parent = nullptr)
        : KeyedListModelBase(parent), m_key(std::move(key)), m_equal(std::move(equal))
    {
    }
    explicit KeyedListModel(KeyOf key, QObject* parent = nullptr)
        requires std::equality_comparable<T>
        : KeyedListModel(std::move(key), std::equal_to<T>(), parent)
    {
    }

    // The section of an item, "" for none; sets the sections of the rows in place at once.
    void setSectionOf(SectionOf sectionOf)
    {
        m_sectionOf = std::move(sectionOf);
        applySections(sectionsOf(m_items));
    }
    // What data() answers for roles other than the key and section ones (for item views).
    void setDisplay(Display display) { m_display = std::move(display); }

    // Replaces the list by `items`, announcing only the difference. True when anything changed.
    // A publish made from a slot of one of this model's signals is applied once that publish's
    // signals are out (and counts as a change).
    bool publish(QList<T> items)
    {
        if (isPublishing()) {
            m_pending = std::move(items);
            m_hasPending = true;
            return true;
        }
        bool changed = false;
        do {
            if (m_hasPending) {
                items = std::exchange(m_pending, {});
                m_hasPending = false;
            }
            m_incoming = std::move(items);
            QStringList keys;
            keys.reserve(m_incoming.size());
            for (const T& item : std::as_const(m_incoming))
                keys.append(m_key(item));
            changed = applyPublish(std::move(keys), sectionsOf(m_incoming)) || changed;
            m_incoming.clear();
        } while (m_hasPending);
        return changed;
    }

    const T& at(int row) const { return m_items.at(row); }
    const QList<T>& items() const { return m_items; }

protected:
    void removeItems(int row, int count) override { m_items.remove(row, count); }
    void insertItems(int row, int incoming, int count) override
    {
        if (row == m_items.size() && incoming == 0 && count == m_incoming.size()) {
            m_items.append(m_incoming);
            return;
        }
        for (int i = 0; i < count; ++i)
            m_items.insert(row + i, m_incoming.at(incoming + i));
    }
    void moveItem(int from, int to) override { m_items.move(from, to); }
    bool replaceItem(int row, int incoming) override
    {
        const T& next = m_incoming.at(incoming);
        if (m_equal(m_items.at(row), next))
            return false;
        m_items[row] = next;
        return true;
    }
    QVariant itemData(int row, int role) const override
    {
        return m_display ? m_display(m_items.at(row), role) : QVariant();
    }

private:
    QStringList sectionsOf(const QList<T>& items) const
    {
        QStringList sections;
        if (!m_sectionOf)
            return sections;
        sections.reserve(items.size());
        for (const T& item : items)
            sections.append(m_sectionOf(item));
        return sections;
    }

    KeyOf m_key;
    Equal m_equal;
    SectionOf m_sectionOf;
    Display m_display;
    QList<T> m_items;
    QList<T> m_incoming;
    QList<T> m_pending;
    bool m_hasPending = false;
};

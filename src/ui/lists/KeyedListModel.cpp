#include "ui/lists/KeyedListModel.h"

#include <algorithm>

namespace {

// Marks the members of one longest strictly increasing run (not necessarily contiguous) of
// `values`: the items that can stay where they are while all others move around them.
QList<bool> longestIncreasing(const QList<int>& values)
{
    const qsizetype n = values.size();
    QList<int> tails;  // tails[k]: index of the smallest last value of an increasing run of k + 1
    QList<int> before(n, -1);
    for (int i = 0; i < int(n); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                         [&values](int index, int value) { return values[index] < value; });
        const int length = int(at - tails.begin());
        before[i] = length > 0 ? tails[length - 1] : -1;
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<bool> member(n, false);
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = before[i])
        member[i] = true;
    return member;
}

// Asks `changes(row)` of every row in turn whether it changed (it may make the change too), and
// hands each run of adjacent changed rows to `announce(first, last)` as soon as the run ends.
// True when any row changed.
template <class Changes, class Announce>
bool announceRuns(int count, Changes changes, Announce announce)
{
    bool any = false;
    int first = -1;
    for (int row = 0; row < count; ++row) {
        if (changes(row)) {
            any = true;
            if (first < 0)
                first = row;
        } else if (first >= 0) {
            announce(first, row - 1);
            first = -1;
        }
    }
    if (first >= 0)
        announce(first, count - 1);
    return any;
}

}  // namespace

KeyedListModelBase::KeyedListModelBase(QObject* parent) : QAbstractListModel(parent) {}

// Gives each repeat of a key its occurrence, so every key of the list is unique; indexes the keys
// (the index views the strings of `keys`).
KeyedListModelBase::KeyIndex KeyedListModelBase::indexKeys(QStringList& keys)
{
    KeyIndex rowOf;
    rowOf.reserve(size_t(keys.size()));
    std::unordered_map<QString, int, KeyHash> repeats;
    for (int i = 0; i < keys.size(); ++i) {
        if (rowOf.emplace(QStringView(keys[i]), i).second)
            continue;
        int& seen = repeats[keys[i]];
        QString unique;
        do {
            unique = keys[i] + QChar(0x1F) + QString::number(++seen + 1);
        } while (rowOf.count(QStringView(unique)));
        keys[i] = unique;
        rowOf.emplace(QStringView(keys[i]), i);
    }
    return rowOf;
}

int KeyedListModelBase::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant KeyedListModelBase::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    switch (role) {
    case KeyRole:
        return m_keys.at(index.row());
    case SectionRole:
        return m_sections.at(index.row());
    default:
        return itemData(index.row(), role);
    }
}

QHash<int, QByteArray> KeyedListModelBase::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KeyRole, "key");
    names.insert(SectionRole, "section");
    return names;
}

QVariant KeyedListModelBase::itemData(int, int) const
{
    return {};
}

int KeyedListModelBase::rowOfKey(const QString& key) const
{
    if (m_rowOfKeyStale) {
        m_rowOfKey.clear();
        m_rowOfKey.reserve(size_t(m_keys.size()));
        for (int row = 0; row < m_keys.size(); ++row)
            m_rowOfKey.emplace(m_keys[row], row);
        m_rowOfKeyStale = false;
    }
    const auto it = m_rowOfKey.find(key);
    return it == m_rowOfKey.end() ? -1 : it->second;
}

bool KeyedListModelBase::applyPublish(QStringList keys, const QStringList& sections)
{
    Q_ASSERT(sections.isEmpty() || sections.size() == keys.size());
    m_publishing = true;
    bool changed = false;
    QList<bool> fresh(keys.size(), false);
    // The usual refresh brings the same keys in the same order: no structure to compare.
    if (keys != m_keys) {
        const KeyIndex incoming = indexKeys(keys);
        if (keys != m_keys) {
            // Where each row in place goes in the publish; -1 for gone.
            QList<int> destination(m_keys.size(), -1);
            for (int row = 0; row < m_keys.size(); ++row) {
                const auto it = incoming.find(QStringView(m_keys[row]));
                if (it != incoming.end())
                    destination[row] = it->second;
            }
            removeMissing(destination);
            insertAndMove(keys, sections, destination, fresh);
            m_rowOfKeyStale = true;
            changed = true;
        }
    }
    Q_ASSERT(m_keys == keys);
    changed = refreshKept(sections, fresh) || changed;
    m_publishing = false;
    if (changed)
        emit published();
    return changed;
}

void KeyedListModelBase::removeMissing(QList<int>& destination)
{
    // From the end, one signal per run of adjacent rows.
    for (int last = count() - 1; last >= 0; --last) {
        if (destination[last] >= 0)
            continue;
        int first = last;
        while (first > 0 && destination[first - 1] < 0)
            --first;
        const int n = last - first + 1;
        beginRemoveRows({}, first, last);
        removeItems(first, n);
        m_keys.remove(first, n);
        m_sections.remove(first, n);
        destination.remove(first, n);
        endRemoveRows();
        last = first;
    }
}

// Every remaining key is in the publish. The rows of one longest run that is already in the
// publish's order stay; every other kept row moves, and every new row is inserted, right after
// the row that precedes it in the publish. Going through the publish in order, what precedes is
// already placed, so the end order is the publish's, with the fewest moves.
void KeyedListModelBase::insertAndMove(const QStringList& keys, const QStringList& sections,
                                       const QList<int>& destination, QList<bool>& fresh)
{
    const QList<bool> staysInRun = longestIncreasing(destination);
    QList<bool> stays(keys.size(), false);
    QList<bool> kept(keys.size(), false);
    for (int row = 0; row < destination.size(); ++row) {
        stays[destination[row]] = staysInRun[row];
        kept[destination[row]] = true;
    }

    const int n = int(keys.size());
    for (int i = 0; i < n; ++i) {
        if (stays[i])
            continue;
        const int target = i == 0 ? 0 : int(m_keys.indexOf(keys[i - 1])) + 1;
        if (!kept[i]) {
            int end = i + 1;
            while (end < n && !kept[end])
                ++end;
            const int added = end - i;
            beginInsertRows({}, target, target + added - 1);
            insertItems(target, i, added);
            for (int k = 0; k < added; ++k) {
                m_keys.insert(target + k, keys[i + k]);
                m_sections.insert(target + k, sections.value(i + k));
                fresh[i + k] = true;
            }
            endInsertRows();
            i = end - 1;
            continue;
        }
        const int from = int(m_keys.indexOf(keys[i]));
        if (from == target)
            continue;
        // Qt names the destination by the row it goes before, counted before the move.
        const int to = from < target ? target - 1 : target;
        beginMoveRows({}, from, from, {}, target);
        moveItem(from, to);
        m_keys.move(from, to);
        m_sections.move(from, to);
        endMoveRows();
    }
}

bool KeyedListModelBase::refreshKept(const QStringList& sections, const QList<bool>& fresh)
{
    return announceRuns(
        count(),
        [&](int row) {
            if (fresh[row])
                return false;
            bool changed = replaceItem(row, row);
            const QString section = sections.value(row);
            if (section != m_sections[row]) {
                m_sections[row] = section;
                changed = true;
            }
            return changed;
        },
        [this](int first, int last) { emitChanged(first, last, {}); });
}

void KeyedListModelBase::applySections(const QStringList& sections)
{
    Q_ASSERT(sections.isEmpty() || sections.size() == count());
    announceRuns(
        count(),
        [&](int row) {
            if (sections.value(row) == m_sections[row])
                return false;
            m_sections[row] = sections.value(row);
            return true;
        },
        [this](int first, int last) { emitChanged(first, last, {SectionRole}); });
}

void KeyedListModelBase::emitChanged(int first, int last, const QList<int>& roles)
{
    emit dataChanged(index(first), index(last), roles);
}

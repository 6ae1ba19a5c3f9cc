#pragma once

#include <QObject>

// How many numbers the user has chosen, against the free quota: the one owner of the stored
// count. It is read from the store at first use and kept in memory; every change is stored and
// announced. Changes on the GUI thread; count() may be read from any thread.
class ChosenNumbers : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 count READ count NOTIFY countChanged)

public:
    // The instance of the process, made on first use and living on the main thread.
    static ChosenNumbers& shared();

    qint64 count() const;
    // Stores `count`; emits countChanged when it differs from the count in memory.
    void setCount(qint64 count);
    // One more number chosen: the stored count plus one, stored. Returns it.
    qint64 increment();

    // Forgets the count in memory, so the next read takes it from the store again (tests).
    static void resetForTesting();

signals:
    void countChanged(qint64 count);

private:
    ChosenNumbers() = default;
};

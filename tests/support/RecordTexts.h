#pragma once

#include <QList>
#include <QStringList>

#include "numbers/Records.h"

// What lists of records say, for comparing them in one line.

// The messages' contents, in the list's order.
inline QStringList contents(const QList<Message>& list)
{
    QStringList out;
    for (const Message& m : list)
        out << m.content;
    return out;
}

// The numbers as they are written, in the list's order.
inline QStringList numberTexts(const QList<PhoneNumber>& list)
{
    QStringList out;
    for (const PhoneNumber& n : list)
        out << n.number;
    return out;
}

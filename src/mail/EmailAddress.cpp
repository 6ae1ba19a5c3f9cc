#include "mail/EmailAddress.h"

#include <QRegularExpression>

namespace email_address {

QString candidate(const QString& login, const QString& domain)
{
    QString address = login + QLatin1Char('@') + domain;
    address.replace(QLatin1Char(' '), QLatin1Char('-'));
    return address;
}

bool isValid(const QString& text)
{
    // Anchored at both ends, so the pattern must cover the whole text, as a predicate match does.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,64}")));
    return pattern.match(text).hasMatch();
}

}  // namespace email_address

/*
 * Decorates scraped senders and builds scraped messages. AvatarGradients hands out the theme's
 * gradient pairs in turn, from an index kept under its mutex, and adds initials made of grapheme
 * clusters. senderIcon maps a listed, lower-cased name to an address on the configuration server,
 * and scrapedMessage sets that address before the avatar is decided.
 */
#include "numbers/SenderDecoration.h"

#include "platform/JsonCoding.h"
#include "platform/RemoteAddresses.h"
#include "core/Theme.h"

#include <QMutexLocker>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QUuid>

namespace {

// The end positions of the first `limit` grapheme clusters of `text`.
QList<qsizetype> graphemeEnds(const QString& text, qsizetype limit)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (ends.size() < limit) {
        const qsizetype next = finder.toNextBoundary();
        // toNextBoundary gives -1 when no boundary is left, so a text with fewer clusters than
        // `limit` yields fewer ends.
        if (next <= 0)
            break;
        ends.append(next);
    }
    return ends;
}

}  // namespace

SMSSender AvatarGradients::decorate(SMSSender sender)
{
    const QList<ThemeColors::GradientPair>& pairs = ThemeColors::gradientPairs();
    const qint64 count = pairs.size();
    qint64 index = 0;
    {
        QMutexLocker lock(&m_mutex);
        // The stored index is reduced by the current pair count, so it stays in range if the
        // theme's list got shorter: with 4 pairs a stored 6 picks pair 2 and stores 3.
        index = count > 0 ? m_index % count : 0;
        if (index < 0)
            index += count;
        m_index = count > 0 ? (index + 1) % count : 0;
    }
    // With no pairs the sender keeps the colours it came with, and the index stays 0.
    if (count > 0) {
        sender.light = pairs.at(index).first;
        sender.dark = pairs.at(index).second;
    }
    sender.iconText = senderInitials(sender.name);
    return sender;
}

void AvatarGradients::reset()
{
    QMutexLocker lock(&m_mutex);
    m_index = 0;
}

qint64 AvatarGradients::index() const
{
    QMutexLocker lock(&m_mutex);
    return m_index;
}

QString senderInitials(const QString& name)
{
    QString compact = name;
    compact.remove(QLatin1Char(' '));
    // Characters as a reader sees them, so an emoji or an accented letter stays whole.
    QList<qsizetype> ends = graphemeEnds(compact, 2);
    // Padding guarantees a second cluster, so ends.at(1) exists. A lone thumbs-up emoji (two
    // UTF-16 units) becomes the emoji plus two blanks, with ends 2 and 3, and its first three
    // units are kept.
    if (ends.size() < 2) {
        compact += QStringLiteral("  ");
        ends = graphemeEnds(compact, 2);
    }
    return compact.left(ends.at(1)).toUpper();
}

QString senderIconAddress(const QString& iconName)
{
    return platform::RemoteAddresses::textFor(platform::Remote::ConfigServer,
                                              QStringLiteral("/Pold/Inboxly/SendersIcon/") +
                                                  QString::fromLatin1(QUrl::toPercentEncoding(iconName)) +
                                                  QStringLiteral(".jpg"));
}

std::optional<QString> senderIcon(const QString& name, const QStringList& icons)
{
    const QString lower = name.toLower();
    if (icons.contains(lower))
        return senderIconAddress(lower);
    return std::nullopt;
}

Message scrapedMessage(const QString& senderName, QString content, const QStringList& icons)
{
    if (content.startsWith(QLatin1Char(' ')))
        content.remove(0, 1);
    Message message;
    message.id = platform::json::uuidText(QUuid::createUuid());
    message.content = std::move(content);
    message.sender.id = platform::json::uuidText(QUuid::createUuid());
    message.sender.name = senderName;
    message.sender.icon = senderIcon(senderName, icons);
    return message;
}

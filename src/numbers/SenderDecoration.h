#pragma once

#include "numbers/Records.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

// The avatar of a sender without an icon picture: the next of the theme's gradient pairs and
// its initials. Both websites' senders are decorated by it. Thread-safe: scrapes on the global
// queue and the grouping on the main thread share one counter.
class AvatarGradients {
public:
    // The sender with `light`, `dark` and `iconText` set; advances to the next gradient. One
    // count (the number of gradient pairs) decides both the wrap-around and the advance.
    SMSSender decorate(SMSSender sender);
    // Starts again from the first gradient.
    void reset();
    qint64 index() const;

private:
    mutable QMutex m_mutex;
    qint64 m_index = 0;
};

// Up to two grapheme clusters of the name without its spaces, upper-cased; a name of at most
// one character is padded with spaces first ("A" gives "A ", "" gives two spaces).
QString senderInitials(const QString& name);

// The configuration server's address of a sender's icon picture; the name comes from a
// downloaded list, so it stays one path segment.
QString senderIconAddress(const QString& iconName);

// The icon address of a sender whose lower-cased name is in `icons`, else none.
std::optional<QString> senderIcon(const QString& name, const QStringList& icons);

// A message as a website's page gives it, before its time and its sender's avatar are settled:
// new ids for the message and its sender, the text without the one blank the pages put before it,
// and the sender's icon address when its name has one in `icons`.
Message scrapedMessage(const QString& senderName, QString content, const QStringList& icons);

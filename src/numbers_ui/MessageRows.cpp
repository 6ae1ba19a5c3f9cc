/*
 * Reads a message the same way for list rows and conversation bubbles. It builds a row key from
 * sender, time and text, gets the moment and clock text of the message's time, lists the chips of
 * the export row, and decides what a tap on a chip does. A time text, when there is one, always
 * wins over the second time field, even when it does not read.
 */
#include "numbers_ui/MessageRows.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include "core/StringEx.h"
#include "platform/Application.h"
#include "platform/Http.h"
#include "ui/indicators/CopyViewModel.h"

QString messageRowKey(const Message& message)
{
    // U+001F, a control character, keeps the fields apart: sender "A", time "t" and text "x" give
    // A, U+001F, t, U+001F, x. With no time the middle field is empty.
    constexpr QChar separator(0x1f);
    QString key = message.sender.name;
    key += separator;
    if (message.time)
        key += *message.time;
    else if (message.timeDateForTPN)
        key += QString::number(message.timeDateForTPN->toMSecsSinceEpoch());
    key += separator;
    key += message.content;
    return key;
}

std::optional<double> messageSeconds(const Message& message)
{
    // The parse result is returned as it is, so a text that does not read gives none without
    // trying the second time field.
    if (message.time)
        return StringEx::isoDateToSeconds(*message.time);
    if (message.timeDateForTPN && message.timeDateForTPN->isValid())
        return double(message.timeDateForTPN->toMSecsSinceEpoch()) / 1000.0;
    return std::nullopt;
}

std::optional<QString> messageClockText(const Message& message)
{
    if (message.time) {
        const std::optional<double> seconds = StringEx::isoDateToSeconds(*message.time);
        if (!seconds)
            return std::nullopt;
        // The text is read as written; its clock is shown as written.
        const QDateTime written = QDateTime::fromMSecsSinceEpoch(qint64(*seconds * 1000.0), QTimeZone::utc());
        return written.toString(QStringLiteral("HH:mm"));
    }
    if (message.timeDateForTPN && message.timeDateForTPN->isValid())
        return message.timeDateForTPN->toLocalTime().toString(QStringLiteral("HH:mm"));
    return std::nullopt;
}

QStringList messageExports(const QString& content)
{
    // The digit runs come first, then one link at most.
    QStringList exports = StringEx::digitRuns(content, 3);
    if (const std::optional<QString> link = StringEx::firstLink(content))
        exports.append(*link);
    return exports;
}

bool exportOpensAsLink(const QString& chip)
{
    return platform::http::isWebAddress(QUrl(chip, QUrl::StrictMode));
}

bool exportTapped(const QString& chip, CopyViewModel* copyVM)
{
    // Returns whether the page opened.
    if (exportOpensAsLink(chip))
        return platform::Application::openURL(QUrl(chip, QUrl::StrictMode));
    if (copyVM)
        copyVM->copy(chip);
    return false;
}

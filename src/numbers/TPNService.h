#pragma once

#include "numbers/Records.h"
#include "numbers/SenderDecoration.h"
#include "platform/Result.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The second receive-SMS website: its country pages list numbers, its number pages list
// messages. The pages are read by fixed class names, not by the downloaded scraping
// configuration (only its removal lists apply).
//
// Threads: the fetches may be called from any thread; the page work runs on the global queue
// and results come back on the main queue, dropped when the caller's context object is gone.
// `icons` and the gradient index are each guarded by a lock.
class TPNService {
public:
    // The app uses shared(); separate instances (with their own gradient index and icons) serve
    // tests. An instance must outlive the fetches it started.
    TPNService() = default;
    virtual ~TPNService() = default;
    TPNService(const TPNService&) = delete;
    TPNService& operator=(const TPNService&) = delete;

    // The one instance of the app, made on first use and never torn down.
    static TPNService& shared();

    // Numbers of a country page, in page order, each with website T_P_N. A page that cannot be
    // read or parsed gives the empty list (and a console line).
    using NumbersCompletion = std::function<void(QList<PhoneNumber>)>;
    // Messages of a number page, in page order. Absent when the page could not be read or
    // parsed (a console line says why), so the caller keeps what it shows; an empty list means
    // the page really holds no messages.
    using MessagesCompletion = std::function<void(std::optional<QList<Message>>)>;

    // Both return at once. They return false, and never call the completion, when no safe
    // address can be formed from their arguments or `context` is null. Otherwise the completion
    // runs once on the main queue, unless `context` is gone by then.
    bool fetchNumbers(const QString& countryPath, QObject* context, NumbersCompletion completion);
    virtual bool fetchMessages(const PhoneNumber& phoneNumber, const QString& countryPath, QObject* context,
                               MessagesCompletion completion);

    // A copy of `sender` with its avatar gradient (the one at the current index) and its
    // initials set; advances the index, wrapping at the number of gradient pairs. One
    // indivisible step per call; any thread.
    virtual SMSSender decorateSender(SMSSender sender);

    // Lower-case sender names that have an icon picture; replaced as a whole by the hub.
    QStringList icons() const;
    void setIcons(QStringList icons);

    // The gradient the next decorated sender gets.
    int gradientColorIndex() const;

    // --- page steps, without network ---

    // base + "/" + countryPath + "/"; absent for a country path that could leave the site.
    static std::optional<QUrl> countryPageAddress(const QString& countryPath);
    // base + "/" + countryPath + "/" + the number without " " and "+" + "/page1"; absent when
    // either piece could leave the site or the number is empty once cleaned.
    static std::optional<QUrl> numberPageAddress(const QString& number, const QString& countryPath);

    // Whether a whole text is a number: an optional leading "+", then 9 to 15 characters each a
    // digit 0-9, white space, "-", "(" or ")".
    static bool isNumberText(const QString& text);

    // The numbers of a country page. An error only when the page cannot be parsed at all.
    static platform::Result<QList<PhoneNumber>> parseNumbers(const QString& html);

    // Message blocks read from one page, newest first; the rest of a longer page is left unread.
    static constexpr qsizetype kMaxMessageBlocks = 500;

    // The messages of a number page, with names and texts cleaned by the current removal lists,
    // icons looked up in `icons`, times worked out against `now`. Every message block's sender is
    // decorated, also when its message is then skipped for an empty text.
    platform::Result<QList<Message>> parseMessages(const QString& html, const QDateTime& now);
    platform::Result<QList<Message>> parseMessages(const QString& html);

private:
    mutable QMutex m_mutex;
    QStringList m_icons;
    AvatarGradients m_gradients;
};

/*
 * Reads the second website's pages. Country paths and numbers are checked and percent-encoded into
 * addresses that must keep the site's scheme, host and port, and platform::pages::read downloads
 * them. Its first callback parses the page and its second passes the outcome to the caller's
 * completion. Parsing uses fixed class names and the removal lists of one configuration snapshot,
 * looks senders up in the icon list, and gives each block's sender the next gradient from this
 * instance's AvatarGradients.
 */
#include "numbers/TPNService.h"

#include "numbers/SenderDecoration.h"

#include "numbers/ScrapingUtils.h"
#include "platform/Console.h"
#include "platform/Dispatch.h"
#include "platform/HtmlDocument.h"
#include "platform/Http.h"
#include "platform/JsonCoding.h"
#include "platform/PageReads.h"
#include "platform/RemoteAddresses.h"
#include "core/StringEx.h"
#include "core/Theme.h"

#include <QMutexLocker>
#include <QRegularExpression>

using platform::html::Document;
using platform::html::Element;
using platform::html::Elements;

namespace {

// The fixed class texts of the second website's pages.
const QString kNumberBlock = QStringLiteral("col-sm-6 col-md-4 col-lg-3 col-xs-12");
const QString kNumberText = QStringLiteral("info-box-number");
const QString kMessageBlock = QStringLiteral("direct-chat-msg left");
const QString kSenderName = QStringLiteral("direct-chat-name");
const QString kSenderFallback = QStringLiteral("pull-right");
const QString kMessageTime = QStringLiteral("timeago direct-chat-timestamp pull-left");
const QString kMessageText = QStringLiteral("direct-chat-text");
const QString kNumberPageTail = QStringLiteral("page1");

// Characters a path segment may carry literally besides the unreserved ones.
const QByteArray kSegmentLiterals = QByteArrayLiteral("!$&'()*+,;=:");

// Whether a piece of an address taken from outside could lead the request elsewhere: to the
// parent folder, to another host, or into a query or fragment.
bool mayLeaveSite(const QString& piece)
{
    // A piece that starts with letters and a colon counts as a scheme, whether "mailto:" or just
    // "a:b".
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    // One sign is enough: "us?x=1" fails for its "?", and "a..b" fails for its "..", though it
    // names no parent folder.
    return piece.startsWith(QLatin1Char('/')) || piece.contains(QLatin1String("..")) ||
           piece.contains(QLatin1Char('\\')) || piece.contains(QLatin1Char('?')) ||
           piece.contains(QLatin1Char('#')) || piece.contains(QLatin1Char('@')) || scheme.match(piece).hasMatch();
}

QString encodeSegment(const QString& segment)
{
    // Unreserved characters and kSegmentLiterals stay as they are; everything else, "/" included,
    // is percent-encoded, so "new york" gives "new%20york".
    return QString::fromLatin1(QUrl::toPercentEncoding(segment, kSegmentLiterals));
}

// The country path with each of its "/"-separated segments percent-encoded.
std::optional<QString> encodedCountryPath(const QString& countryPath)
{
    // The checks see the raw text, before encoding could turn a "?" into something they would not
    // spot.
    if (countryPath.isEmpty() || mayLeaveSite(countryPath))
        return std::nullopt;
    // Only the pieces between slashes are encoded, so "a b/c" keeps its slash and gives "a%20b/c".
    QStringList segments = countryPath.split(QLatin1Char('/'));
    for (QString& s : segments)
        s = encodeSegment(s);
    return segments.join(QLatin1Char('/'));
}

// base + path, kept only when it still names the base's scheme and host.
std::optional<QUrl> onSite(const QString& path)
{
    const QUrl base = platform::RemoteAddresses::base(platform::Remote::SecondSite);
    // The joined text is parsed again in strict mode and compared with the base, so a path that
    // still makes the address invalid or points elsewhere gives no address.
    const QUrl url(base.toString(QUrl::FullyEncoded) + path, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port())
        return std::nullopt;
    return url;
}

QString selectionText(const Element& element, const QString& className, bool& ok, QString& error)
{
    platform::Result<Elements> found = element.selectClass(className);
    if (!found) {
        // `ok` is only ever cleared, never set, so one flag can serve several calls and be checked
        // once; a later failure replaces the error text of an earlier one.
        ok = false;
        error = found.error().message;
        return {};
    }
    return found.value().text();
}


}  // namespace

TPNService& TPNService::shared()
{
    // Never destroyed: page work on the global queue may still use it at exit.
    static TPNService* const instance = new TPNService;
    return *instance;
}

// --- fetches ---

bool TPNService::fetchNumbers(const QString& countryPath, QObject* context, NumbersCompletion completion)
{
    const std::optional<QUrl> url = countryPageAddress(countryPath);
    if (!url || !context)
        return false;
    // The first callback turns the page into the result and the second only hands it on; a failed
    // read and a failed parse both end in the empty list.
    platform::pages::read(
        *url, context,
        [](const platform::Result<QByteArray>& page) -> QList<PhoneNumber> {
            if (!page) {
                platform::Console::print(QStringLiteral("Failed to fetch TPN numbers: ") +
                                         page.error().localizedDescription());
                return {};
            }
            platform::Result<QList<PhoneNumber>> numbers = parseNumbers(QString::fromUtf8(page.value()));
            if (!numbers) {
                platform::Console::print(QStringLiteral("Failed to fetch TPN numbers: ") +
                                         numbers.error().localizedDescription());
                return {};
            }
            return std::move(numbers).value();
        },
        [completion = std::move(completion)](QList<PhoneNumber> numbers) { completion(std::move(numbers)); });
    return true;
}

bool TPNService::fetchMessages(const PhoneNumber& phoneNumber, const QString& countryPath, QObject* context,
                               MessagesCompletion completion)
{
    const std::optional<QUrl> url = numberPageAddress(phoneNumber.number, countryPath);
    if (!url || !context)
        return false;
    // An error page is a failed read, not a page without messages: what is shown stays.
    platform::pages::read(
        *url, context,
        [this](const platform::Result<QByteArray>& page) -> std::optional<QList<Message>> {
            if (!page) {
                platform::Console::print(QStringLiteral("Failed to fetch TPN messages: ") +
                                         page.error().localizedDescription());
                return std::nullopt;
            }
            platform::Result<QList<Message>> messages = parseMessages(QString::fromUtf8(page.value()));
            if (!messages) {
                platform::Console::print(QStringLiteral("Failed to fetch TPN messages: ") +
                                         messages.error().localizedDescription());
                return std::nullopt;
            }
            return std::move(messages).value();
        },
        [completion = std::move(completion)](std::optional<QList<Message>> messages) {
            completion(std::move(messages));
        });
    return true;
}

// --- shared state ---

SMSSender TPNService::decorateSender(SMSSender sender)
{
    return m_gradients.decorate(std::move(sender));
}

QStringList TPNService::icons() const
{
    QMutexLocker lock(&m_mutex);
    // The list is copied under the lock, so callers use it without holding the lock while setIcons
    // replaces it.
    return m_icons;
}

void TPNService::setIcons(QStringList icons)
{
    QMutexLocker lock(&m_mutex);
    m_icons = std::move(icons);
}

int TPNService::gradientColorIndex() const
{
    return static_cast<int>(m_gradients.index());
}

// --- addresses ---

std::optional<QUrl> TPNService::countryPageAddress(const QString& countryPath)
{
    const std::optional<QString> path = encodedCountryPath(countryPath);
    if (!path)
        return std::nullopt;
    return onSite(QLatin1Char('/') + *path + QLatin1Char('/'));
}

std::optional<QUrl> TPNService::numberPageAddress(const QString& number, const QString& countryPath)
{
    const std::optional<QString> path = encodedCountryPath(countryPath);
    QString digits = number;
    // Only blanks and "+" are removed, so "+44 7700 900123" gives "447700900123", while a "-" or
    // "(" stays and is encoded. With the country "uk", the address ends in
    // "/uk/447700900123/page1".
    digits.remove(QLatin1Char(' ')).remove(QLatin1Char('+'));
    // The digits must form a single segment, hence the "/" test on top of the checks shared with
    // the country path.
    if (!path || digits.isEmpty() || digits.contains(QLatin1Char('/')) || mayLeaveSite(digits))
        return std::nullopt;
    return onSite(QLatin1Char('/') + *path + QLatin1Char('/') + encodeSegment(digits) + QLatin1Char('/') +
                  kNumberPageTail);
}


// --- page steps ---

bool TPNService::isNumberText(const QString& text)
{
    // Anchored, so the whole text must match, and the optional "+" is not part of the 9 to 15
    // count: "+1 555 010 0199" has 14 counted characters and matches, while "12345678" has 8 and
    // does not.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\+?[0-9\\s\\-\\(\\)]{9,15}")),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

platform::Result<QList<PhoneNumber>> TPNService::parseNumbers(const QString& html)
{
    platform::Result<Document> doc = Document::parse(html);
    if (!doc)
        return doc.error();
    platform::Result<Elements> blocks = doc.value().root().selectClass(kNumberBlock);
    if (!blocks)
        return blocks.error();

    QList<PhoneNumber> numbers;
    for (const Element& block : blocks.value()) {
        bool ok = true;
        QString error;
        const QString text = selectionText(block, kNumberText, ok, error);
        // One block whose number text cannot be selected fails the whole page, and the numbers
        // collected so far are dropped.
        if (!ok)
            return platform::Error{error};
        if (isNumberText(text))
            numbers.append(PhoneNumber(text, WebsiteService::T_P_N));
    }
    return numbers;
}

platform::Result<QList<Message>> TPNService::parseMessages(const QString& html)
{
    // One instant serves the whole page, so every relative time is read against the same now.
    return parseMessages(html, QDateTime::currentDateTime());
}

platform::Result<QList<Message>> TPNService::parseMessages(const QString& html, const QDateTime& now)
{
    platform::Result<Document> doc = Document::parse(html);
    if (!doc)
        return doc.error();
    platform::Result<Elements> blocks = doc.value().root().selectClass(kMessageBlock);
    if (!blocks)
        return blocks.error();

    // One configuration snapshot serves the whole page, so a setConfig during the loop cannot mix
    // old and new removal lists; the icons are copied once for the same reason.
    const std::shared_ptr<const ScrapingConfig> config = ScrapingUtils::config();
    const QStringList knownIcons = icons();

    QList<Message> messages;
    // The newest blocks only: a page of tens of thousands would cost every refresh dearly.
    const qsizetype count = std::min(blocks.value().size(), kMaxMessageBlocks);
    for (qsizetype i = 0; i < count; ++i) {
        const Element block = blocks.value().at(i);
        bool ok = true;
        QString error;
        QString name = selectionText(block, kSenderName, ok, error);
        // The fallback class is tried only when the name selection worked but gave no text.
        if (ok && name.isEmpty())
            name = selectionText(block, kSenderFallback, ok, error);
        const QString timeText = selectionText(block, kMessageTime, ok, error);
        QString content = selectionText(block, kMessageText, ok, error);
        // All four selections run before the flag is checked, and a failure in any block fails the
        // whole page.
        if (!ok)
            return platform::Error{error};

        // Names are cleaned before scrapedMessage looks up the icon, so icons are matched against
        // cleaned names.
        name = ScrapingUtils::removingAll(name, config->sender_should_remove);
        Message message = scrapedMessage(name, std::move(content), knownIcons);
        message.content = ScrapingUtils::removingAll(message.content, config->message_should_remove);
        message.timeDateForTPN = StringEx::relativeTimeToDate(timeText, now);
        // Decorated before the text is judged: a skipped message still uses up its gradient.
        message.sender = decorateSender(std::move(message.sender));
        if (!message.content.isEmpty())
            messages.append(std::move(message));
    }
    return messages;
}


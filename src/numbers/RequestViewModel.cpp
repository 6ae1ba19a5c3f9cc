#include "numbers/RequestViewModel.h"

#include "core/ChosenNumbers.h"
#include "core/Constants.h"
#include "core/DefaultsKeys.h"
#include "core/InternetViewModel.h"
#include "core/NotificationManager.h"
#include "numbers/ScrapingUtils.h"
#include "numbers/TPNService.h"
#include "platform/Console.h"
#include "platform/Dispatch.h"
#include "platform/Haptics.h"
#include "platform/Http.h"
#include "platform/JsonCoding.h"
#include "platform/PageReads.h"
#include "platform/RemoteAddresses.h"
#include "platform/UserDefaults.h"
#include "core/StringEx.h"
#include "core/Theme.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <unordered_map>
#include <utility>

using namespace std::chrono_literals;
using platform::Console::print;
using platform::UserDefaults;
namespace dispatch = platform::dispatch;
namespace json = platform::json;

namespace {

UserDefaults& defaults()
{
    return UserDefaults::standard();
}

QString configAddress(const QString& path)
{
    return platform::RemoteAddresses::textFor(platform::Remote::ConfigServer, path);
}

bool nativeAdsOn()
{
    return Constants::appConfiguration().admob.native_ad_enabled;
}

// A stored list of records, decoded one record at a time: a record that no longer decodes is
// left out (and reported), never the whole list.
template <class T>
struct StoredList {
    QList<T> records;
    bool present = false;   // the key holds data
    bool damaged = false;   // some of it did not decode
    bool foreign = false;   // the key holds a value that is not data at all
    QString problem;
};

// The list under `key`, from `data` as read from there.
template <class T>
StoredList<T> readStoredList(const QString& key, const std::optional<QByteArray>& data)
{
    StoredList<T> out;
    if (!data) {
        // A value of another kind counts as no list, silently, but is not thrown away.
        out.foreign = defaults().contains(key);
        return out;
    }
    out.present = true;
    const platform::Result<QJsonValue> doc = json::parse(*data);
    if (!doc || !doc.value().isArray()) {
        out.damaged = true;
        out.problem = doc ? QStringLiteral("Expected an array") : doc.error().localizedDescription();
        return out;
    }
    const QJsonArray array = doc.value().toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        platform::Result<T> record = T::fromJson(array.at(i));
        if (record) {
            out.records.append(std::move(record).value());
        } else if (!out.damaged) {
            out.damaged = true;
            out.problem = QStringLiteral("[%1]: %2").arg(i).arg(record.error().localizedDescription());
        }
    }
    return out;
}

template <class T>
StoredList<T> readStoredList(const QString& key)
{
    return readStoredList<T>(key, defaults().data(key));
}

// Writes a list over `key`; when what it replaces held records that no longer decode, or was
// no list data at all, the old value is kept as it is under the backup key first, so nothing
// stored is lost to a bad record.
template <class T>
void writeStoredList(const QString& key, const StoredList<T>& previous, const QList<T>& records)
{
    if (previous.damaged || previous.foreign)
        defaults().copyValue(key, RequestViewModel::backupKey(key));
    defaults().setData(key, json::serialize(json::encodeArray(records)));
}

// Writes one record over `key`, keeping a former value that does not read as a T under the
// backup key first, as writeStoredList does.
template <class T>
void writeStoredRecord(const QString& key, const T& record)
{
    if (defaults().contains(key)) {
        const std::optional<QByteArray> data = defaults().data(key);
        if (!data || !json::decode<T>(*data))
            defaults().copyValue(key, RequestViewModel::backupKey(key));
    }
    defaults().setData(key, json::serialize(record.toJson()));
}

const NotificationManager::AuthorizationOptions kNotifyOptions = NotificationManager::AuthorizationOption::Alert |
                                                                 NotificationManager::AuthorizationOption::Sound |
                                                                 NotificationManager::AuthorizationOption::Badge;

// A page of a website as read on the page queue (UTF-8 checked), parsed from its bytes.
platform::Result<platform::html::Document> parsePage(const platform::Result<QByteArray>& page)
{
    if (!page)
        return page.error();
    return platform::html::Document::parse(page.value());
}

// A quick hash of a short name (FNV-1a over its UTF-16 units).
struct NameHash {
    size_t operator()(const QString& name) const noexcept
    {
        quint64 hash = 14695981039346656037ULL;
        for (const QChar c : name) {
            hash ^= c.unicode();
            hash *= 1099511628211ULL;
        }
        return static_cast<size_t>(hash);
    }
};

QString newId()
{
    return json::uuidText(QUuid::createUuid());
}

double nowSeconds()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

}  // namespace

RequestViewModel::RequestViewModel(QObject* parent) : QObject(parent), m_gradients(std::make_shared<AvatarGradients>())
{
    loadLocalCountries();
    loadChosenNumber();
}

RequestViewModel::~RequestViewModel() = default;

template <class T>
bool RequestViewModel::publish(T& field, T value, void (RequestViewModel::*changed)())
{
    if (field == value)
        return false;
    field = std::move(value);
    Q_EMIT(this->*changed)();
    return true;
}

void RequestViewModel::setMessages(QList<Message> messages)
{
    publish(m_messages, std::move(messages), &RequestViewModel::messagesChanged);
}

void RequestViewModel::setSavedIdentities(QList<IdentityHistory> identities)
{
    if (publish(m_savedIdentities, std::move(identities), &RequestViewModel::savedIdentitiesChanged))
        m_savedIdentitiesSource.clear();  // no longer what the store held at the last read
}

void RequestViewModel::setSelectedTab(Tab tab)
{
    publish(m_selectedTab, tab, &RequestViewModel::selectedTabChanged);
}

void RequestViewModel::setConversation_isPresented(bool presented)
{
    publish(m_conversation_isPresented, presented, &RequestViewModel::conversation_isPresentedChanged);
}

void RequestViewModel::setSelectedConversation(std::optional<SMSSender> sender)
{
    publish(m_selectedConversation, std::move(sender), &RequestViewModel::selectedConversationChanged);
}

qint64 RequestViewModel::gradientColorIndex() const
{
    return m_gradients->index();
}

// --- countries and numbers ---

void RequestViewModel::loadLocalCountries()
{
    fetchIcons();
    QFile file(QStringLiteral(":/resources/countries.json"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    platform::Result<QList<Country>> catalogue = json::decodeArray<Country>(file.readAll());
    if (!catalogue) {
        print(QStringLiteral("Failed to fetch local countries: ") + catalogue.error().localizedDescription());
        return;
    }
    publish(m_localCountries, std::move(catalogue).value(), &RequestViewModel::localCountriesChanged);
    fetchCountries();
}

void RequestViewModel::fetchIcons()
{
    if (!InternetViewModel::shared().checkConnection())
        return;
    const QUrl address(configAddress(QStringLiteral("/Pold/Inboxly/icons.json")));
    if (!address.isValid())
        return;
    dispatch::async(
        this,
        [address]() -> std::optional<QStringList> {
            platform::Result<platform::http::Response> reply = platform::http::get(address);
            platform::Result<QJsonValue> doc = reply ? json::parse(reply.value().body) : platform::Result<QJsonValue>(reply.error());
            platform::Result<QStringList> names = doc ? json::decodeStrings(doc.value()) : platform::Result<QStringList>(doc.error());
            if (!names) {
                print(QStringLiteral("Failed to fetch icons: ") + names.error().localizedDescription());
                return std::nullopt;
            }
            return std::move(names).value();
        },
        [this](std::optional<QStringList> names) {
            if (!names)
                return;
            publish(m_icons, std::move(*names), &RequestViewModel::iconsChanged);
            TPNService::shared().setIcons(m_icons);
        });
}

void RequestViewModel::fetchCountries()
{
    if (!InternetViewModel::shared().checkConnection()) {
        Q_EMIT countriesFetchEnded();
        return;
    }
    fetchTPNCountries();
    const QUrl address(Constants::makeSitePageURL(QStringLiteral("/en")));
    if (!address.isValid() || !m_countries.isEmpty()) {
        Q_EMIT countriesFetchEnded();
        return;
    }
    countryReadStarted();

    // The list is built off the main thread from a copy of the catalogue and published once,
    // so two scrapes running at once (at launch and after a new scraping configuration) never
    // interleave their writes; the last to finish wins.
    platform::pages::read(
        address, this,
        [catalogue = m_localCountries](const platform::Result<QByteArray>& page) -> std::optional<QList<Country>> {
            platform::Result<platform::html::Document> doc = parsePage(page);
            if (!doc) {
                print(QStringLiteral("Failed to fetch countries from server: ") + doc.error().localizedDescription());
                return catalogue;
            }
            const std::optional<platform::html::Element> main = ScrapingUtils::countriesMainContent(doc.value().root());
            if (!main)
                return std::nullopt;
            QList<Country> found;
            for (const platform::html::Element& element : ScrapingUtils::countryElements(*main)) {
                std::optional<QString> link;
                platform::Result<platform::html::Elements> anchors = element.selectTag(QStringLiteral("a"));
                if (!anchors) {
                    print(QStringLiteral("Failed to fetch countries from server: ") + anchors.error().localizedDescription());
                    return catalogue;
                }
                if (!anchors.value().isEmpty())
                    link = anchors.value().at(0).attribute(QStringLiteral("href")).value_or(QString());
                const QString scraped = ScrapingUtils::countryName(element).toLower();
                for (const Country& entry : catalogue) {
                    if (entry.name.isEmpty() || !scraped.contains(entry.name.toLower()))
                        continue;
                    Country copy = entry;
                    if (link)
                        copy.domain = *link;
                    found.append(std::move(copy));
                }
            }
            return found;
        },
        [this](std::optional<QList<Country>> found) {
            if (found)
                publish(m_countries, std::move(*found), &RequestViewModel::countriesChanged);
            countryReadEnded();
        });
}

void RequestViewModel::countryReadStarted()
{
    if (++m_countryReads == 1)
        Q_EMIT fetchingCountriesChanged();
}

void RequestViewModel::countryReadEnded()
{
    if (--m_countryReads == 0)
        Q_EMIT fetchingCountriesChanged();
    Q_EMIT countriesFetchEnded();
}

void RequestViewModel::fetchTPNCountries()
{
    const QUrl address(configAddress(QStringLiteral("/Pold/Android/tpnsite_countries.json")));
    if (!address.isValid() || !m_tpnCountriesList.isEmpty() || m_readingTPNCountries)
        return;
    m_readingTPNCountries = true;
    dispatch::async(
        this,
        [address]() -> std::optional<QList<Country>> {
            platform::Result<platform::http::Response> reply = platform::http::get(address);
            platform::Result<QList<Country>> list =
                reply ? json::decodeArray<Country>(reply.value().body) : platform::Result<QList<Country>>(reply.error());
            if (!list) {
                print(QStringLiteral("Failed to fetch TPN Countries: ") + list.error().localizedDescription());
                return std::nullopt;
            }
            return std::move(list).value();
        },
        [this](std::optional<QList<Country>> list) {
            m_readingTPNCountries = false;
            if (list)
                publish(m_tpnCountriesList, std::move(*list), &RequestViewModel::tpnCountriesListChanged);
            // The message fetch that waited for the list runs now; without a list it waits for the
            // next one, as a failed read leaves nothing to look the number's country up in.
            const std::optional<bool> waiting = std::exchange(m_messageFetchAwaitingTPNCountries, std::nullopt);
            if (waiting && !m_tpnCountriesList.isEmpty())
                dispatchMessageFetch(*waiting);
        });
}

bool RequestViewModel::isPhoneNumberText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("\\A\\+?[0-9\\s\\-\\(\\)]{9,15}\\z"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

void RequestViewModel::fetchPhoneNumbers(const Country& country,
                                         std::function<void(const QList<PhoneNumber>&)> completion)
{
    fetchPhoneNumbers(country, this, std::move(completion));
}

void RequestViewModel::fetchPhoneNumbers(const Country& country, QObject* context,
                                         std::function<void(const QList<PhoneNumber>&)> completion)
{
    // Every delivery checks the caller's context first: a screen that is gone hears nothing.
    const QPointer<QObject> guard(context);
    auto deliver = [guard, completion = std::move(completion)](const QList<PhoneNumber>& list) {
        if (guard)
            completion(list);
    };
    const std::optional<QUrl> address = Constants::countryPageURL(country.domain);
    if (!address) {
        // Nothing to read: say so rather than leave the caller waiting for ever.
        dispatch::onMain(this, [deliver] { deliver({}); });
        return;
    }
    platform::pages::read(
        *address, this,
        [](const platform::Result<QByteArray>& page) -> platform::Result<QList<PhoneNumber>> {
            platform::Result<platform::html::Document> doc = parsePage(page);
            if (!doc)
                return doc.error();
            const QStringList removals = ScrapingUtils::config()->phone_number_should_remove;
            QList<PhoneNumber> numbers;
            for (const platform::html::Element& element : ScrapingUtils::phoneNumberElements(doc.value().root())) {
                const QString text = ScrapingUtils::removingAll(element.text(), removals);
                if (isPhoneNumberText(text))
                    numbers.append(PhoneNumber(text, WebsiteService::SMS24));
            }
            return numbers;
        },
        [this, deliver, country](platform::Result<QList<PhoneNumber>> result) {
            if (!result) {
                deliver({});
                print(QStringLiteral("Failed to fetch phone numbers: ") + result.error().localizedDescription());
                return;
            }
            const QList<PhoneNumber> numbers = result.value();
            // Only the current country's numbers are offered as its suggestions: a list read for
            // another country (the picker's, before a choice) would pair them with the wrong one.
            if (m_currentCountry && m_currentCountry->name == country.name)
                setCurrentCountryNumbers(numbers, country);
            deliver(numbers);
            // The second website's country is looked up now, after the read: a list that
            // arrived meanwhile (at launch, say) counts.
            const auto tpnCountry = std::find_if(m_tpnCountriesList.cbegin(), m_tpnCountriesList.cend(),
                                                 [&country](const Country& c) { return c.name == country.name; });
            if (tpnCountry == m_tpnCountriesList.cend())
                return;
            TPNService::shared().fetchNumbers(tpnCountry->domain, this, [this, deliver, numbers](const QList<PhoneNumber>& more) {
                dispatch::onMain(this, [deliver, all = numbers + more] { deliver(all); });
            });
        });
}

void RequestViewModel::setCurrentCountryNumbers(QList<PhoneNumber> numbers, std::optional<Country> country)
{
    if (numbers.isEmpty())
        country.reset();
    if (numbers == m_currentCountryNumbers && country == m_currentCountryNumbersCountry)
        return;
    m_currentCountryNumbers = std::move(numbers);
    m_currentCountryNumbersCountry = std::move(country);
    Q_EMIT currentCountryNumbersChanged();
}

// --- messages ---

SMSSender RequestViewModel::nativeAdRow(qsizetype position)
{
    SMSSender row;
    row.id = QStringLiteral("inside_chat_") + QString::number(position);
    row.name = QStringLiteral("native_ad");
    return row;
}

Message RequestViewModel::nativeAdMessage()
{
    Message m;
    m.id = newId();
    m.content = QStringLiteral("NativeAd");
    m.time = QString(QLatin1String(""));
    m.sender.id = QStringLiteral("NativeAd");
    m.sender.name = QStringLiteral("NativeAd");
    return m;
}

bool RequestViewModel::isNativeAdRow(const SMSSender& sender)
{
    return sender.name == QLatin1String("native_ad") && sender.id.startsWith(QLatin1String("inside_chat_"));
}

bool RequestViewModel::isNativeAdMessage(const Message& message)
{
    return message.content == QLatin1String("NativeAd") && message.sender.id == QLatin1String("NativeAd") &&
           message.sender.name == QLatin1String("NativeAd");
}

bool RequestViewModel::sameSenders(const QList<SMSSender>& a, const QList<SMSSender>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const SMSSender& x = a.at(i);
        const SMSSender& y = b.at(i);
        // Placeholder rows carry their place in their id; real rows a new UUID at every read.
        if (isNativeAdRow(x) != isNativeAdRow(y) || (isNativeAdRow(x) && x.id != y.id))
            return false;
        if (x.name != y.name || x.icon != y.icon || x.light != y.light || x.dark != y.dark ||
            x.iconText != y.iconText || x.messages.size() != y.messages.size())
            return false;
        for (qsizetype m = 0; m < x.messages.size(); ++m) {
            if (!x.messages.at(m).sameText(y.messages.at(m)) || x.messages.at(m).seen != y.messages.at(m).seen)
                return false;
        }
    }
    return true;
}

void RequestViewModel::markSelectedSenderFirstMessageSeen()
{
    if (!m_selectedConversation)
        return;
    const QString& name = m_selectedConversation->name;
    for (qsizetype i = 0; i < m_senders.size(); ++i) {
        if (m_senders.at(i).name != name)
            continue;
        if (m_senders.at(i).messages.isEmpty() || m_senders.at(i).messages.first().seen == std::optional(true))
            return;
        m_senders[i].messages[0].seen = true;
        Q_EMIT sendersChanged();
        return;
    }
}

SMSSender RequestViewModel::decorateSender(SMSSender sender)
{
    return m_gradients->decorate(std::move(sender));
}


void RequestViewModel::fetchMessages(bool force)
{
    dispatch::after(100ms, this, [this, force] { dispatchMessageFetch(force); });
}

void RequestViewModel::dispatchMessageFetch(bool force)
{
    if (!m_currentNumber || !m_currentCountry)
        return;
    const PhoneNumber number = *m_currentNumber;
    if (number.website == WebsiteService::SMS24) {
        fetchSMS24FirstPage(number, force);
        return;
    }
    if (m_tpnCountriesList.isEmpty()) {
        // The second website's countries were not read at start (the network was down then, or
        // the read failed), and nothing else reads them again while the first website's are in:
        // read them now, and fetch once they are here.
        m_messageFetchAwaitingTPNCountries = m_messageFetchAwaitingTPNCountries.value_or(false) || force;
        fetchTPNCountries();
        if (!m_readingTPNCountries)
            m_messageFetchAwaitingTPNCountries.reset();
        return;
    }
    for (const Country& c : m_tpnCountriesList) {
        if (c.name != m_currentCountry->name)
            continue;
        TPNService::shared().fetchMessages(number, c.domain, this,
                                           [this, number, force](const std::optional<QList<Message>>& list) {
                                               // A failed read keeps what is shown.
                                               if (list && isCurrent(number))
                                                   applyTPNMessages(number, *list, force);
                                           });
        return;
    }
}

bool RequestViewModel::isCurrent(const PhoneNumber& number) const
{
    return m_currentNumber && m_currentNumber->id == number.id && m_currentNumber->number == number.number;
}

QList<Message> RequestViewModel::scrapeSMS24Messages(const platform::Result<QByteArray>& page, const QUrl& address,
                                                     const QString& storedNumber, const QStringList& icons,
                                                     const std::shared_ptr<AvatarGradients>& gradients)
{
    platform::Result<platform::html::Document> doc = parsePage(page);
    if (!doc) {
        print(QStringLiteral("Failed to fetch messages for this number ") + storedNumber + QStringLiteral(": ") +
              doc.error().localizedDescription() + QLatin1Char(' ') + address.toString());
        return {};
    }
    QList<Message> list;
    {
        // The newest messages only: a page of tens of thousands would cost every refresh dearly.
        const QList<ScrapingUtils::ScrapedMessage> scraped =
            ScrapingUtils::scrapeMessages(doc.value().root(), kMaxMessagesPerPage);
        list.reserve(scraped.size());
        for (const ScrapingUtils::ScrapedMessage& found : scraped) {
            Message message = scrapedMessage(found.sender, found.content, icons);
            message.time = found.time;
            if (!message.sender.icon)
                message.sender = gradients->decorate(std::move(message.sender));
            list.append(std::move(message));
        }
    }
    // Freeing a large parsed page takes a few hundred microseconds: leave it to another thread
    // of the global queue, so the messages reach the main thread first. (Nothing above holds
    // a reference into the page any more.)
    dispatch::onGlobal([parsed = std::move(doc).value()] {});
    return list;
}

void RequestViewModel::fetchSMS24FirstPage(const PhoneNumber& number, bool force)
{
    const QString text = QString(number.number).remove(QLatin1Char('+')).remove(QLatin1Char(' '));
    const std::optional<QUrl> address = Constants::numberPageURL(text);
    if (!address) {
        handleFirstSMS24Page(number, QUrl(), {}, force);
        return;
    }
    platform::pages::read(
        *address, this,
        [address = *address, stored = number.number, icons = m_icons, gradients = m_gradients](
            const platform::Result<QByteArray>& page) { return scrapeSMS24Messages(page, address, stored, icons, gradients); },
        [this, number, address = *address, force](QList<Message> page) {
            handleFirstSMS24Page(number, address, std::move(page), force);
        });
}

void RequestViewModel::handleFirstSMS24Page(const PhoneNumber& number, const QUrl& address, QList<Message> firstPage,
                                            bool force)
{
    if (!isCurrent(number))
        return;  // the user has chosen another number meanwhile
    if (firstPage.size() <= kSecondPageThreshold) {
        finishSMS24Pages(number, std::move(firstPage), force);
        return;
    }
    const QUrl second(address.toString() + QStringLiteral("/2"));
    if (!second.isValid()) {
        finishSMS24Pages(number, std::move(firstPage), force);
        return;
    }
    platform::pages::read(
        second, this,
        [second, stored = number.number, icons = m_icons, gradients = m_gradients](const platform::Result<QByteArray>& page) {
            return scrapeSMS24Messages(page, second, stored, icons, gradients);
        },
        [this, number, firstPage = std::move(firstPage), force](QList<Message> secondPage) {
            if (isCurrent(number))
                finishSMS24Pages(number, firstPage + secondPage, force);
        });
}

void RequestViewModel::finishSMS24Pages(const PhoneNumber& number, QList<Message> collected, bool force)
{
    applySMS24Messages(number, collected, force);
    groupMessages(collected);
    // The check sees the merged list of both pages.
    askToNotify(number, collected);
}

void RequestViewModel::askToNotify(const PhoneNumber& number, const QList<Message>& collected)
{
    QPointer<RequestViewModel> self(this);
    NotificationManager::shared().requestAuthorization(
        kNotifyOptions,
        [self, number, collected](bool granted, const std::optional<QString>&) {
            if (self && granted && self->isCurrent(number))
                self->checkNewMessages(collected);
        });
}

void RequestViewModel::applySMS24Messages(const PhoneNumber& number, const QList<Message>& list, bool force)
{
    if (list.isEmpty())
        return;
    if (m_messages.isEmpty() || m_messages.first().content != list.first().content || force)
        dispatch::onMain(this, [this, number, list] { publishMessages(number, list); });
}

void RequestViewModel::applyTPNMessages(const PhoneNumber& number, const QList<Message>& list, bool force)
{
    groupMessages(list);
    const std::optional<QString> shown = m_messages.isEmpty() ? std::nullopt : std::optional(m_messages.first().content);
    const std::optional<QString> fetched = list.isEmpty() ? std::nullopt : std::optional(list.first().content);
    if (shown != fetched || force)
        dispatch::onMain(this, [this, number, list] { publishMessages(number, list); });
}

void RequestViewModel::publishMessages(const PhoneNumber& number, QList<Message> list)
{
    if (!isCurrent(number))
        return;
    if (!list.isEmpty() && nativeAdsOn())
        list.insert(1, nativeAdMessage());
    setMessages(std::move(list));
}

void RequestViewModel::groupMessages(const QList<Message>& list)
{
    if (list.isEmpty())
        return;
    m_gradients->reset();
    const bool ads = nativeAdsOn();
    QList<SMSSender> rows;
    // By sender name: a lookup per message, not a search through the rows. (A page gives at most
    // a few hundred messages, so even names made to collide cost no more than a search.)
    std::unordered_map<QString, qsizetype, NameHash> rowOf;
    for (const Message& message : list) {
        const auto existing = rowOf.find(message.sender.name);
        if (existing != rowOf.end()) {
            rows[existing->second].messages.append(message);
            continue;
        }
        SMSSender row;
        row.id = newId();
        row.name = message.sender.name;
        row.messages = {message};
        row.icon = senderIcon(row.name, m_icons);
        if (!row.icon)
            row = decorateSender(std::move(row));
        if (ads && rows.size() % kNativeAdPeriod == 0)
            rows.append(nativeAdRow(rows.size()));
        rowOf.emplace(row.name, rows.size());
        rows.append(std::move(row));
    }
    // Every read makes new ids: a list that shows the same is no change.
    if (sameSenders(rows, m_senders))
        return;
    m_senders = std::move(rows);
    Q_EMIT sendersChanged();
}

void RequestViewModel::checkNewMessages(const QList<Message>& list)
{
    if (!Constants::messageSoundEnabled())
        return;
    // An empty result says nothing about what is new: keep the baseline, so messages that
    // arrived meanwhile still notify on the next good read.
    if (list.isEmpty())
        return;
    std::optional<double> recorded;
    if (m_lastMessageChecked && m_lastMessageChecked->time)
        recorded = StringEx::isoDateToSeconds(*m_lastMessageChecked->time);
    const bool compares = m_allowNotifications && recorded && list.first().time != m_lastMessageChecked->time;
    if (compares) {
        // A few notifications per read, then one that counts the rest: a flood of new messages
        // must not become a flood of notifications and taps.
        qsizetype unannounced = 0;
        qsizetype announced = 0;
        for (const Message& message : list) {
            if (!message.time)
                continue;
            const std::optional<double> seconds = StringEx::isoDateToSeconds(*message.time);
            if (!seconds || !(*recorded < *seconds))
                continue;
            if (announced == kMaxNotificationsPerRead) {
                ++unannounced;
                continue;
            }
            ++announced;
            notifyNewMessage(message.sender.name, kNotificationBody);
        }
        if (unannounced > 0)
            notifyNewMessage(m_currentNumber ? m_currentNumber->number : NotificationManager::kAppName,
                             moreMessagesText(unannounced));
    }
    m_allowNotifications = true;
    m_lastMessageChecked = list.first();
}

QString RequestViewModel::moreMessagesText(qsizetype count)
{
    return count == 1 ? QStringLiteral("+1 more new message") : QStringLiteral("+%1 more new messages").arg(count);
}

void RequestViewModel::notifyNewMessage(const QString& title, const QString& body)
{
    platform::Haptics::impact(platform::Haptics::Impact::Medium);
    NotificationManager::shared().requestAuthorization(kNotifyOptions, [](bool, const std::optional<QString>&) {});
    NotificationManager::shared().scheduleNotification(newId(), title, body);
}

// --- choices, history, identities ---

void RequestViewModel::loadChosenNumber()
{
    const std::optional<QByteArray> countryData = defaults().data(defaults_key::chosenCountry);
    if (!countryData)
        return;
    platform::Result<Country> country = json::decode<Country>(*countryData);
    if (!country)
        return;
    const std::optional<QByteArray> numberData = defaults().data(defaults_key::chosenPhoneNumber);
    if (!numberData)
        return;
    platform::Result<PhoneNumber> number = json::decode<PhoneNumber>(*numberData);
    if (!number)
        return;
    publish(m_currentCountry, std::optional(country.value()), &RequestViewModel::currentCountryChanged);
    publish(m_currentNumber, std::optional(number.value()), &RequestViewModel::currentNumberChanged);
}

void RequestViewModel::chooseNumber(const Country& country, const PhoneNumber& number, bool switchTab)
{
    m_allowNotifications = false;
    writeStoredRecord(defaults_key::chosenCountry, country);
    writeStoredRecord(defaults_key::chosenPhoneNumber, number);
    // Another country's numbers are no suggestions for this one: they go before the country
    // changes, so whoever watches the country finds the list empty and reads it again.
    if (m_currentCountryNumbersCountry && m_currentCountryNumbersCountry->name != country.name)
        setCurrentCountryNumbers({}, std::nullopt);
    publish(m_currentCountry, std::optional(country), &RequestViewModel::currentCountryChanged);
    publish(m_currentNumber, std::optional(number), &RequestViewModel::currentNumberChanged);

    // Read, prepend and write in one step on the main thread, so two choices in one turn both
    // land in the stored history.
    const History record{country, number, std::nullopt, nowSeconds()};
    const StoredList<History> stored = readStoredList<History>(defaults_key::history);
    if (stored.damaged)
        print(QStringLiteral("Failed to update history: ") + stored.problem);
    QList<History> history = stored.records;
    history.prepend(record);
    writeStoredList(defaults_key::history, stored, history);
    publish(m_historyList, std::move(history), &RequestViewModel::historyListChanged);

    if (switchTab)
        dispatch::after(200ms, this, [this] { setSelectedTab(Tab::home); });

    ChosenNumbers::shared().increment();
}

void RequestViewModel::loadHistory(std::function<void(const QList<History>&)> completion)
{
    // The store is in memory, so the read is cheap; doing it when the answer is delivered (not
    // earlier on another thread) means a choice made meanwhile is never overwritten by a
    // stale read.
    dispatch::onMain(this, [this, completion] {
        StoredList<History> stored = readStoredList<History>(defaults_key::history);
        if (stored.damaged)
            print(QStringLiteral("Failed to update history: ") + stored.problem);
        completion(stored.records);
        if (stored.present && (!stored.damaged || !stored.records.isEmpty()))
            publish(m_historyList, std::move(stored.records), &RequestViewModel::historyListChanged);
    });
}

void RequestViewModel::saveIdentity(const QString& name, const FakeIdentity& identity)
{
    const IdentityHistory record{name, nowSeconds(), identity};
    const StoredList<IdentityHistory> stored = readStoredList<IdentityHistory>(defaults_key::identityHistory);
    if (stored.damaged)
        print(QStringLiteral("Some saved identities could not be read: ") + stored.problem);
    QList<IdentityHistory> list = stored.records;
    if (stored.present)
        setSavedIdentities(list);
    list.prepend(record);
    setSavedIdentities(list);
    writeStoredList(defaults_key::identityHistory, stored, list);
}

void RequestViewModel::loadSavedIdentities()
{
    // The tab reads at every appearance; a stored value it has read already is not decoded again.
    const std::optional<QByteArray> source = defaults().data(defaults_key::identityHistory);
    if (source && !m_savedIdentitiesSource.isNull() && *source == m_savedIdentitiesSource)
        return;
    StoredList<IdentityHistory> stored = readStoredList<IdentityHistory>(defaults_key::identityHistory, source);
    if (stored.damaged)
        print(QStringLiteral("Some saved identities could not be read: ") + stored.problem);
    if (stored.present && (!stored.damaged || !stored.records.isEmpty())) {
        setSavedIdentities(std::move(stored.records));
        m_savedIdentitiesSource = source.value_or(QByteArray());
    }
}

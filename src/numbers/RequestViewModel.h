#pragma once

#include "core/DefaultsKeys.h"
#include "core/Tab.h"
#include "identity/IdentityRecords.h"
#include "numbers/Records.h"
#include "numbers/SenderDecoration.h"
#include "platform/Result.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The app-wide hub of the numbers feature: the country catalogue and the countries of both
// receive-SMS websites, a country's numbers, the chosen country and number, the chosen
// number's messages and sender rows, the number history and the saved identities.
//
// Every published property is written on the main thread only, and its change signal fires
// only on a real change. Page and file reads run on the global queue; their results come back
// to the main thread, where they are dropped when they belong to a number that is no longer
// the current one.
class RequestViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Country> localCountries READ localCountries NOTIFY localCountriesChanged)
    Q_PROPERTY(QList<Country> countries READ countries NOTIFY countriesChanged)
    Q_PROPERTY(QList<Country> tpnCountriesList READ tpnCountriesList NOTIFY tpnCountriesListChanged)
    Q_PROPERTY(QList<PhoneNumber> currentCountryNumbers READ currentCountryNumbers NOTIFY currentCountryNumbersChanged)
    Q_PROPERTY(std::optional<Country> currentCountryNumbersCountry READ currentCountryNumbersCountry NOTIFY currentCountryNumbersChanged)
    Q_PROPERTY(std::optional<Country> currentCountry READ currentCountry NOTIFY currentCountryChanged)
    Q_PROPERTY(std::optional<PhoneNumber> currentNumber READ currentNumber NOTIFY currentNumberChanged)
    Q_PROPERTY(QList<Message> messages READ messages WRITE setMessages NOTIFY messagesChanged)
    Q_PROPERTY(QList<History> historyList READ historyList NOTIFY historyListChanged)
    Q_PROPERTY(QList<IdentityHistory> savedIdentities READ savedIdentities WRITE setSavedIdentities NOTIFY savedIdentitiesChanged)
    Q_PROPERTY(Tab selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QList<SMSSender> senders READ senders NOTIFY sendersChanged)
    Q_PROPERTY(bool conversation_isPresented READ conversation_isPresented WRITE setConversation_isPresented NOTIFY conversation_isPresentedChanged)
    Q_PROPERTY(std::optional<SMSSender> selectedConversation READ selectedConversation WRITE setSelectedConversation NOTIFY selectedConversationChanged)
    Q_PROPERTY(QStringList icons READ icons NOTIFY iconsChanged)
    Q_PROPERTY(bool fetchingCountries READ fetchingCountries NOTIFY fetchingCountriesChanged)

public:
    // Where a stored list or record is kept, as it was, before a save replaces a value there that
    // no longer decodes.
    static QString backupKey(const QString& key) { return key + defaults_key::backupSuffix; }

    static constexpr int kSecondPageThreshold = 7;  // more than this on page one: read "/2"
    static constexpr int kNativeAdPeriod = 5;
    // The newest messages taken from one page; the rest of a longer page is left unread.
    static constexpr qsizetype kMaxMessagesPerPage = 500;
    // New messages notified one by one in one read; one more notification counts the rest.
    static constexpr qsizetype kMaxNotificationsPerRead = 3;
    static inline const QString kNotificationBody = QStringLiteral("New message...!");

    // Creation loads the catalogue (which starts the country loads) and restores the chosen
    // country and number.
    explicit RequestViewModel(QObject* parent = nullptr);
    ~RequestViewModel() override;

    const QList<Country>& localCountries() const { return m_localCountries; }
    const QList<Country>& countries() const { return m_countries; }
    const QList<Country>& tpnCountriesList() const { return m_tpnCountriesList; }
    // The first website's numbers of the current country, as last read; emptied when another
    // country becomes current. Numbers read for any other country are never published here.
    const QList<PhoneNumber>& currentCountryNumbers() const { return m_currentCountryNumbers; }
    // The country those numbers were read for; none while there are none.
    const std::optional<Country>& currentCountryNumbersCountry() const { return m_currentCountryNumbersCountry; }
    const std::optional<Country>& currentCountry() const { return m_currentCountry; }
    const std::optional<PhoneNumber>& currentNumber() const { return m_currentNumber; }
    const QList<Message>& messages() const { return m_messages; }
    const QList<History>& historyList() const { return m_historyList; }
    const QList<IdentityHistory>& savedIdentities() const { return m_savedIdentities; }
    Tab selectedTab() const { return m_selectedTab; }
    const QList<SMSSender>& senders() const { return m_senders; }
    bool conversation_isPresented() const { return m_conversation_isPresented; }
    const std::optional<SMSSender>& selectedConversation() const { return m_selectedConversation; }
    const QStringList& icons() const { return m_icons; }
    // Whether a read of the first website's country list is under way.
    bool fetchingCountries() const { return m_countryReads > 0; }

    void setMessages(QList<Message> messages);
    void setSavedIdentities(QList<IdentityHistory> identities);
    void setSelectedTab(Tab tab);
    void setConversation_isPresented(bool presented);
    void setSelectedConversation(std::optional<SMSSender> sender);

    // Whether the next new-SMS check may notify, and the newest message it recorded.
    bool allowNotifications() const { return m_allowNotifications; }
    const std::optional<Message>& lastMessageChecked() const { return m_lastMessageChecked; }
    qint64 gradientColorIndex() const;

    // --- countries and numbers ---
    void loadLocalCountries();
    void fetchIcons();
    // Every call ends with countriesFetchEnded: at once when it reads nothing (offline, no
    // address, countries already in), else once the read is over, whatever it found.
    void fetchCountries();
    // Reads the second website's countries while there are none, one read at a time. A message
    // fetch for a number of that website, finding none, starts it and runs once they are in.
    void fetchTPNCountries();
    // Calls `completion` on the main thread with the first website's numbers (which also become
    // `currentCountryNumbers` when `country` is the current country), and again with
    // the second website's appended when that site lists a country of the same name (looked up
    // once the first website's page has been read). A country without a usable page address
    // completes with the empty list. Completions are dropped once `context` is gone; without
    // one, the hub is the context.
    void fetchPhoneNumbers(const Country& country, QObject* context,
                           std::function<void(const QList<PhoneNumber>&)> completion);
    void fetchPhoneNumbers(const Country& country, std::function<void(const QList<PhoneNumber>&)> completion);

    // --- messages ---
    // Reads the current number's messages 0.1 s later. `force` publishes even an unchanged list.
    void fetchMessages(bool force = false);
    // The read itself, started at once: the step fetchMessages runs after its delay.
    void dispatchMessageFetch(bool force = false);
    // Rebuilds `senders` from a non-empty list, with native-ad rows while native ads are on. A
    // list that groups into the rows in place (new ids aside) changes nothing.
    void groupMessages(const QList<Message>& list);
    // Marks the first message of the first sender row named as `selectedConversation` seen, in
    // `senders`; nothing changes (or signals) when there is no such row, no message, or the mark
    // is there already.
    void markSelectedSenderFirstMessageSeen();
    // The sender with avatar colours and initials; advances the gradient index. Thread-safe.
    SMSSender decorateSender(SMSSender sender);
    // The new-SMS check: notifies each message newer than the one recorded last time.
    void checkNewMessages(const QList<Message>& list);

    // --- choices, history, identities ---
    void loadChosenNumber();
    void chooseNumber(const Country& country, const PhoneNumber& number, bool switchTab);
    void loadHistory(std::function<void(const QList<History>&)> completion);
    void saveIdentity(const QString& name, const FakeIdentity& identity);
    // Publishes the stored saved identities, read as a save reads them: records that no longer
    // decode are left out (and reported), the rest kept in their order. Absent, or nothing
    // readable: the list stays as it is.
    void loadSavedIdentities();

    // The placeholders that stand for native ads in `senders` and `messages`.
    static SMSSender nativeAdRow(qsizetype position);
    static Message nativeAdMessage();
    // Whether a row or a message is one of those placeholders (and not an SMS that happens to
    // speak of native ads): a row named "native_ad" whose id starts with "inside_chat_"; a message
    // whose text, sender id and sender name are all "NativeAd".
    static bool isNativeAdRow(const SMSSender& sender);
    static bool isNativeAdMessage(const Message& message);
    // Whether two sender lists show the same: the same rows in the same order, with the same
    // names, avatars and messages (by their text, times, sender and seen mark); the ids of
    // rows and messages, new at every read, are not compared.
    static bool sameSenders(const QList<SMSSender>& a, const QList<SMSSender>& b);
    // The body of the notification that counts the new messages not notified one by one.
    static QString moreMessagesText(qsizetype count);
    // Whether a number text is one: an optional "+" and 9 to 15 digits, blanks, "-", "(" or ")".
    static bool isPhoneNumberText(const QString& text);

Q_SIGNALS:
    void localCountriesChanged();
    void countriesChanged();
    void tpnCountriesListChanged();
    void currentCountryNumbersChanged();
    void currentCountryChanged();
    void currentNumberChanged();
    void messagesChanged();
    void historyListChanged();
    void savedIdentitiesChanged();
    void selectedTabChanged();
    void sendersChanged();
    void conversation_isPresentedChanged();
    void selectedConversationChanged();
    void iconsChanged();
    void fetchingCountriesChanged();
    // A fetchCountries call is over (see there).
    void countriesFetchEnded();

private:
    static QList<Message> scrapeSMS24Messages(const platform::Result<QByteArray>& page, const QUrl& address,
                                              const QString& storedNumber, const QStringList& icons,
                                              const std::shared_ptr<AvatarGradients>& gradients);
    void notifyNewMessage(const QString& title, const QString& body);
    void fetchSMS24FirstPage(const PhoneNumber& number, bool force);
    void handleFirstSMS24Page(const PhoneNumber& number, const QUrl& address, QList<Message> firstPage, bool force);
    void finishSMS24Pages(const PhoneNumber& number, QList<Message> collected, bool force);
    void applySMS24Messages(const PhoneNumber& number, const QList<Message>& list, bool force);
    void applyTPNMessages(const PhoneNumber& number, const QList<Message>& list, bool force);
    void publishMessages(const PhoneNumber& number, QList<Message> list);
    void askToNotify(const PhoneNumber& number, const QList<Message>& collected);
    bool isCurrent(const PhoneNumber& number) const;
    void countryReadStarted();
    void countryReadEnded();
    void setCurrentCountryNumbers(QList<PhoneNumber> numbers, std::optional<Country> country);

    template <class T>
    bool publish(T& field, T value, void (RequestViewModel::*changed)());

    QList<Country> m_localCountries;
    QList<Country> m_countries;
    QList<Country> m_tpnCountriesList;
    QList<PhoneNumber> m_currentCountryNumbers;
    std::optional<Country> m_currentCountryNumbersCountry;
    std::optional<Country> m_currentCountry;
    std::optional<PhoneNumber> m_currentNumber;
    QList<Message> m_messages;
    QList<History> m_historyList;
    QList<IdentityHistory> m_savedIdentities;
    QByteArray m_savedIdentitiesSource;  // the stored value savedIdentities was last read from
    Tab m_selectedTab = Tab::home;
    QList<SMSSender> m_senders;
    bool m_conversation_isPresented = false;
    std::optional<SMSSender> m_selectedConversation;
    QStringList m_icons;
    int m_countryReads = 0;
    bool m_readingTPNCountries = false;  // one read of the second website's countries at a time
    // A message fetch that waits for that read (with its `force`).
    std::optional<bool> m_messageFetchAwaitingTPNCountries;

    bool m_allowNotifications = false;
    std::optional<Message> m_lastMessageChecked;
    // Shared with scrapes still running on the global queue.
    std::shared_ptr<AvatarGradients> m_gradients;
};

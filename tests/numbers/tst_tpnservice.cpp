// The second website's service: its page addresses, the numbers and messages of saved pages, the
// sender decoration and its shared gradient index, and how a fetch hands back failures.
#include "numbers/ScrapingUtils.h"
#include "numbers/TPNService.h"
#include "platform/RemoteAddresses.h"
#include "support/ConsoleCapture.h"
#include "core/Theme.h"
#include "support/RecordTexts.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace {

// A fixed UTC instant passed to parseMessages. Relative times such as "4 min ago" then turn into
// exact instants the tests can compare.
const QDateTime kNow(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// Returns the saved page decoded as UTF-8, because parseNumbers and parseMessages take text.
QString fixture(const QString& name)
{
    QFile f(QStringLiteral(FERROW_FIXTURES "/pages/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(f.readAll());
}

// Wraps a body in a minimal complete document, so each row writes only the part under test.
QString page(const QString& body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><title>t</title></head><body>") + body +
           QStringLiteral("</body></html>");
}

// A number block: an outer div with the column classes the service looks for, around an info-box
// div. cls can be changed to test how the block's class is matched.
QString numberBlock(const QString& inner, const QString& cls = QStringLiteral("col-sm-6 col-md-4 col-lg-3 col-xs-12"))
{
    return QStringLiteral("<div class=\"%1\"><div class=\"info-box\">%2</div></div>").arg(cls, inner);
}

// Puts removal lists in force for one test and restores the previous configuration afterwards.
class RemovalScope {
public:
    // Starts from the configuration in force, not the default one, and replaces only the sender
    // and message removal lists.
    RemovalScope(QStringList senderRemove, QStringList messageRemove) : m_previous(*ScrapingUtils::config())
    {
        ScrapingConfig c = m_previous;
        c.sender_should_remove = std::move(senderRemove);
        c.message_should_remove = std::move(messageRemove);
        ScrapingUtils::setConfig(std::move(c));
    }
    ~RemovalScope() { ScrapingUtils::setConfig(m_previous); }
    RemovalScope(const RemovalScope&) = delete;
    RemovalScope& operator=(const RemovalScope&) = delete;

private:
    ScrapingConfig m_previous;
};

// Index of the theme pair whose colours equal the sender's light and dark colours. It is -1 when
// none matches, which reveals an index that left the theme's range.
int gradientOf(const SMSSender& s)
{
    const QList<ThemeColors::GradientPair> pairs = ThemeColors::gradientPairs();
    for (int i = 0; i < pairs.size(); ++i)
        if (s.light == pairs.at(i).first && s.dark == pairs.at(i).second)
            return i;
    return -1;
}

}  // namespace

class TestTPNService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The second site and the config server get test addresses. The expected URLs in the rows
        // below are built on them.
        QVERIFY(platform::RemoteAddresses::set(platform::Remote::SecondSite, QStringLiteral("https://tpn.example.test")));
        QVERIFY(platform::RemoteAddresses::set(platform::Remote::ConfigServer,
                                               QStringLiteral("https://config.example.test")));
    }
    // Drops the test addresses after the last test.
    void cleanupTestCase() { platform::RemoteAddresses::reset(); }

    // --- addresses ---

    void countryPageAddress_data()
    {
        // Rows give a country path and the fully encoded address. An empty address means the path
        // is refused.
        QTest::addColumn<QString>("countryPath");
        QTest::addColumn<QString>("expected");  // empty: refused
        QTest::newRow("plain") << "united-states" << "https://tpn.example.test/united-states/";
        // Inner folders are allowed, and a trailing slash is always added.
        QTest::newRow("inner folder") << "free/united-states" << "https://tpn.example.test/free/united-states/";
        QTest::newRow("blank encoded") << "united states" << "https://tpn.example.test/united%20states/";
        // Non-ASCII characters are percent-encoded as UTF-8 bytes.
        QTest::newRow("non-ASCII encoded") << QStringLiteral("m\u00e9xico") << "https://tpn.example.test/m%C3%A9xico/";
        // A percent sequence that would decode to a slash before a parent step is refused. Other
        // percent signs are kept as text and encoded as %25, as the next row shows.
        QTest::newRow("encoded parent") << "us%2F.." << "";
        QTest::newRow("percent encoded") << "50%off" << "https://tpn.example.test/50%25off/";
        // Refused: empty paths, a leading slash, parent steps anywhere, backslashes, queries,
        // fragments, user info and any scheme.
        QTest::newRow("empty") << "" << "";
        QTest::newRow("absolute path") << "/etc" << "";
        QTest::newRow("other host") << "//evil.test/x" << "";
        QTest::newRow("parent") << "../admin" << "";
        QTest::newRow("inner parent") << "a/../../b" << "";
        QTest::newRow("backslash") << "a\\b" << "";
        QTest::newRow("query") << "us?page=2" << "";
        QTest::newRow("fragment") << "us#top" << "";
        QTest::newRow("user info") << "user@evil.test" << "";
        QTest::newRow("scheme") << "https://evil.test/us" << "";
        QTest::newRow("script scheme") << "javascript:alert(1)" << "";
    }
    void countryPageAddress()
    {
        QFETCH(QString, countryPath);
        QFETCH(QString, expected);
        const std::optional<QUrl> url = TPNService::countryPageAddress(countryPath);
        // A refused path gives nullopt, which is shown as an empty string to match the rows.
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), expected);
    }

    void numberPageAddress_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        // Blanks and plus signs are removed wherever they stand, while brackets and dashes stay.
        // The address is /<country>/<number>/page1.
        QTest::newRow("spaces and plus go") << "+1 555 010 2001" << "https://tpn.example.test/us/15550102001/page1";
        QTest::newRow("dashes and brackets stay") << "+1 (555) 010-2002"
                                                  << "https://tpn.example.test/us/1(555)010-2002/page1";
        QTest::newRow("inner plus goes") << "1+555 0102003" << "https://tpn.example.test/us/15550102003/page1";
        // When nothing is left after removal, the number is refused.
        QTest::newRow("nothing left") << " + " << "";
        QTest::newRow("slash") << "555/../x" << "";
        QTest::newRow("query") << "555?x=1" << "";
        QTest::newRow("parent") << ".." << "";
    }
    void numberPageAddress()
    {
        QFETCH(QString, number);
        QFETCH(QString, expected);
        const std::optional<QUrl> url = TPNService::numberPageAddress(number, QStringLiteral("us"));
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), expected);
        // A country with a parent step is refused for every number, including numbers that pass on
        // their own.
        QVERIFY(!TPNService::numberPageAddress(number, QStringLiteral("../us")));
    }

    // --- numbers ---

    void numberPattern_data()
    {
        // Rows pin what isNumberText accepts: nine characters pass and eight fail, fifteen digits
        // after one leading plus pass and sixteen fail.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("international") << "+1 555 010 2001" << true;
        QTest::newRow("national") << "555 010 2001" << true;
        QTest::newRow("nine characters") << "555010200" << true;
        QTest::newRow("eight characters") << "55501020" << false;
        QTest::newRow("fifteen after plus") << "+123456789012345" << true;
        QTest::newRow("sixteen") << "1234567890123456" << false;
        QTest::newRow("brackets push past fifteen") << "+1 (555) 010-2002" << false;
        // A plus is allowed only once and only at the start.
        QTest::newRow("plus inside") << "1+555 010 2005" << false;
        QTest::newRow("two plus") << "++15550102001" << false;
        QTest::newRow("letters") << "+1 555 010 2004 ext" << false;
        // Only ASCII digits count. Digits from other scripts are refused.
        QTest::newRow("other digits") << QStringLiteral("\u0665\u0665\u0665\u0660\u0661\u0660\u0662\u0660\u0660") << false;
        // No-break spaces count as blanks, and a trailing newline is accepted.
        QTest::newRow("no-break spaces") << QStringLiteral("555\u00a0010\u00a02001") << true;
        QTest::newRow("trailing newline") << "555 010 2001\n" << true;
        QTest::newRow("empty") << "" << false;
    }
    void numberPattern()
    {
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(TPNService::isNumberText(text), matches);
    }

    void numbersOfSavedCountryPage()
    {
        // The saved page yields four numbers, in page order, with their text kept as written.
        const platform::Result<QList<PhoneNumber>> numbers =
            TPNService::parseNumbers(fixture(QStringLiteral("tpn_country_united-states.html")));
        QVERIFY(numbers.ok());
        QCOMPARE(numberTexts(numbers.value()), (QStringList{QStringLiteral("+1 555-010-2001"), QStringLiteral("555 010 2003"),
                                                            QStringLiteral("+1 555 010 2006"),
                                                            QStringLiteral("+15550102008")}));
        QSet<QUuid> ids;
        for (const PhoneNumber& n : numbers.value()) {
            // Every parsed number is tagged with the second website.
            QCOMPARE(n.website, std::optional<WebsiteService>(WebsiteService::T_P_N));
            ids.insert(n.id);
        }
        // Each number gets its own id, so the set holds as many ids as there are numbers.
        QCOMPARE(ids.size(), numbers->size());
    }

    void numberBlocks_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("expected");
        const QString num = QStringLiteral("<span class=\"info-box-number\">%1</span>");
        // A page without number blocks gives an empty list, not a failure.
        QTest::newRow("no blocks") << "<p>No numbers right now.</p>" << QStringList();
        QTest::newRow("block without number") << numberBlock(QStringLiteral("<span>soon</span>")) << QStringList();
        // Two number spans in one block are joined with one blank before the pattern is checked.
        // "+44 555 0103 001" passes.
        QTest::newRow("two numbers joined") << numberBlock(num.arg("+44 555") + num.arg("0103 001"))
                                            << QStringList{"+44 555 0103 001"};
        // When the joined text is too long for the pattern, the block gives no number at all.
        QTest::newRow("two numbers too long joined") << numberBlock(num.arg("+44 555 0103") + num.arg("001 002"))
                                                     << QStringList();
        // One class name more means the div is not a number block.
        QTest::newRow("extra class is another block")
            << numberBlock(num.arg("555 010 4001"), "col-sm-6 col-md-4 col-lg-3 col-xs-12 ad") << QStringList();
        // Block classes are matched whole but in any letter case.
        QTest::newRow("class letter case ignored")
            << numberBlock(num.arg("555 010 4002"), "COL-SM-6 col-md-4 col-lg-3 col-xs-12")
            << QStringList{"555 010 4002"};
        // The number class only has to be one of the element's class names.
        QTest::newRow("number class among others")
            << numberBlock("<b class=\"info-box-number text-bold\">555 010 4003</b>") << QStringList{"555 010 4003"};
        // Numbers keep page order. They are not sorted.
        QTest::newRow("page order") << numberBlock(num.arg("555 010 4005")) + numberBlock(num.arg("555 010 4004"))
                                    << QStringList{"555 010 4005", "555 010 4004"};
    }
    void numberBlocks()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, expected);
        const platform::Result<QList<PhoneNumber>> numbers = TPNService::parseNumbers(page(body));
        QVERIFY(numbers.ok());
        QCOMPARE(numberTexts(numbers.value()), expected);
    }

    // --- messages ---

    void messagesOfSavedNumberPage()
    {
        // The default removal lists are put in force, whatever an earlier test left.
        RemovalScope removal(ScrapingUtils::defaultConfig().sender_should_remove,
                             ScrapingUtils::defaultConfig().message_should_remove);
        TPNService service;
        // Icon entries are matched against each sender name in lower case. "payquill" matches its
        // sender, while "Glimmo" with a capital letter gives no icon.
        service.setIcons({QStringLiteral("payquill"), QStringLiteral("Glimmo")});
        const platform::Result<QList<Message>> messages =
            service.parseMessages(fixture(QStringLiteral("tpn_number_page1.html")), kNow);
        QVERIFY(messages.ok());

        struct Expected {
            const char* name;
            const char* initials;
            int gradient;
            // Seconds before kNow that the relative time on the page should give.
            qint64 secondsAgo;
            bool icon;
            const char* contentStart;
        };
        // Six messages are kept out of seven blocks. Gradients count decorations, not kept
        // messages.
        const QList<Expected> expected{
            {"PayQuill", "PA", 0, 5 * 60, true, "Your PayQuill verification code is 481223."},
            {"Zentrobank", "ZE", 1, 2 * 3600, false, "Zentrobank: 7731"},
            {"Glimmo", "GL", 2, 86400, false, "Glimmo code: 552 019"},
            {"", "  ", 3, 3 * 86400, false, "Use 660142"},
            {"q", "Q ", 4, 30, false, "Q-Cabs:"},
            // the "From: " message of Blue Harbor Mail is dropped but took gradient 5
            {"Tele Nova", "TE", 6, 0, false, "TeleNova: 0042"},
        };
        // The dropped block is not returned, so six results are expected.
        QCOMPARE(messages->size(), expected.size());
        QSet<QString> ids;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const Message& m = messages->at(i);
            const Expected& e = expected.at(i);
            QCOMPARE(m.sender.name, QString::fromUtf8(e.name));
            // Initials are the first two letters of the name in upper case. A one-letter name is
            // padded with a blank, and an empty name gives two blanks.
            QCOMPARE(m.sender.iconText, std::optional<QString>(QString::fromUtf8(e.initials)));
            QCOMPARE(gradientOf(m.sender), e.gradient);
            QCOMPARE(m.timeDateForTPN, std::optional<QDateTime>(kNow.addSecs(-e.secondsAgo)));
            QCOMPARE(m.sender.icon.has_value(), e.icon);
            QVERIFY2(m.content.startsWith(QString::fromUtf8(e.contentStart)), qPrintable(m.content));
            // The plain time, the seen flag and the sender's message list are left unset by
            // parsing.
            QVERIFY(!m.time && !m.seen && m.sender.messages.isEmpty());
            // Message ids and sender ids are collected together. All of them must differ, so each
            // is new per message.
            ids << m.id << m.sender.id;
        }
        // The icon address is the config server, a fixed folder, the lower-case entry and ".jpg".
        QCOMPARE(messages->first().sender.icon,
                 std::optional<QString>(QStringLiteral("https://config.example.test/Pold/Inboxly/SendersIcon/payquill.jpg")));
        QCOMPARE(ids.size(), 2 * expected.size());
        // Seven blocks were decorated, the dropped one included, so the next index is 7.
        QCOMPARE(service.gradientColorIndex(), 7);
    }

    // One message block with the given name, fallback name and text under the removal lists
    // "<ad>" (sender) and "#>" (message).
    void messageBlock_data()
    {
        // Rows give the inner markup of one block, the expected name, content (empty means
        // skipped), initials and age.
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");  // empty: the message is skipped
        QTest::addColumn<QString>("initials");
        QTest::addColumn<qint64>("secondsAgo");
        const QString time = QStringLiteral("<span class=\"timeago direct-chat-timestamp pull-left\">%1</span>");
        const QString text = QStringLiteral("<div class=\"direct-chat-text\">%1</div>");
        // "4 min ago" gives 240 seconds before kNow.
        QTest::newRow("name")
            << "<span class=\"direct-chat-name\">Orbly Pay</span>" + time.arg("4 min ago") + text.arg("code 1")
            << "Orbly Pay" << "code 1" << "OR" << qint64(240);
        // Without a name element, the text of the "pull-right" span is the name. "1 hour" without
        // "ago" still gives 3600 seconds.
        QTest::newRow("no name element takes fallback")
            << "<span class=\"pull-right\">Fernly</span>" + time.arg("1 hour") + text.arg("code 2") << "Fernly"
            << "code 2" << "FE" << qint64(3600);
        QTest::newRow("no names at all") << time.arg("2 days ago") + text.arg("code 3") << "" << "code 3" << "  "
                                         << qint64(2 * 86400);
        // Removing "<ad>" leaves only a blank, and the name comes out empty, so the initials are
        // two blanks.
        QTest::newRow("name emptied by removal list")
            << "<span class=\"direct-chat-name\">&lt;ad&gt; </span>" + text.arg("code 4") << "" << "code 4" << "  "
            << qint64(0);
        // "<AD>" does not match the lower-case entry and stays, so the initials come from "<A".
        QTest::newRow("removal is case-sensitive")
            << "<span class=\"direct-chat-name\">&lt;AD&gt; x</span>" + text.arg("code 5") << "<AD> x" << "code 5"
            << "<A" << qint64(0);
        // Content left empty after removal means the message is skipped.
        QTest::newRow("text of removal entries only")
            << "<span class=\"direct-chat-name\">Fernly</span>" + text.arg("#&gt;#&gt;") << "Fernly" << "" << "FE"
            << qint64(0);
        QTest::newRow("no text element") << "<span class=\"direct-chat-name\">Fernly</span>" << "Fernly" << ""
                                         << "FE" << qint64(0);
        // Two text elements are joined with one blank.
        QTest::newRow("two texts joined")
            << "<span class=\"direct-chat-name\">Fernly</span>" + text.arg("part 1") + text.arg("part 2") << "Fernly"
            << "part 1 part 2" << "FE" << qint64(0);
        // The time class must be all three names. With only two, the time is not read and defaults
        // to kNow.
        QTest::newRow("time class must be whole")
            << "<span class=\"direct-chat-name\">Fernly</span><span class=\"timeago pull-left\">9 days ago</span>" +
                   text.arg("code 6")
            << "Fernly" << "code 6" << "FE" << qint64(0);
        // Time text that cannot be read also gives kNow, not a failure.
        QTest::newRow("unreadable time is now")
            << "<span class=\"direct-chat-name\">Fernly</span>" + time.arg("yesterday-ish") + text.arg("code 7")
            << "Fernly" << "code 7" << "FE" << qint64(0);
    }
    void messageBlock()
    {
        QFETCH(QString, inner);
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, initials);
        QFETCH(qint64, secondsAgo);
        RemovalScope removal({QStringLiteral("<ad>")}, {QStringLiteral("#>")});
        TPNService service;
        const platform::Result<QList<Message>> messages =
            service.parseMessages(page(QStringLiteral("<div class=\"direct-chat-msg left\">") + inner +
                                       QStringLiteral("</div><div class=\"direct-chat-msg right\">") + inner +
                                       QStringLiteral("</div>")),
                                  kNow);
        QVERIFY(messages.ok());
        // Only the "left" block is read, and it is decorated even when skipped.
        QCOMPARE(service.gradientColorIndex(), 1);
        // Skipped rows end here, once the decoration count has been checked.
        if (content.isEmpty()) {
            QVERIFY(messages->isEmpty());
            return;
        }
        QCOMPARE(messages->size(), 1);
        const Message& m = messages->first();
        QCOMPARE(m.sender.name, name);
        QCOMPARE(m.content, content);
        QCOMPARE(m.sender.iconText, std::optional<QString>(initials));
        QCOMPARE(m.timeDateForTPN, std::optional<QDateTime>(kNow.addSecs(-secondsAgo)));
    }

    void pageWithoutMessagesIsEmptyNotFailed()
    {
        TPNService service;
        const platform::Result<QList<Message>> messages =
            service.parseMessages(page(QStringLiteral("<div class=\"direct-chat-messages\"></div>")), kNow);
        // A page with no message blocks is a success with an empty list.
        QVERIFY(messages.ok());
        QVERIFY(messages->isEmpty());
        // Nothing was decorated, so the index has not moved.
        QCOMPARE(service.gradientColorIndex(), 0);
    }

    void iconNeedsExactLowerCaseEntry_data()
    {
        QTest::addColumn<QStringList>("icons");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");  // empty: none
        const QString base = QStringLiteral("https://config.example.test/Pold/Inboxly/SendersIcon/");
        // The icon requires an entry equal to the lower-cased name. An entry with capitals never
        // matches.
        QTest::newRow("lower-case entry") << QStringList{"fernly"} << "Fernly" << base + "fernly.jpg";
        QTest::newRow("upper-case entry") << QStringList{"Fernly"} << "Fernly" << "";
        // The blank in the entry is percent-encoded in the address.
        QTest::newRow("entry with blank") << QStringList{"blue harbor"} << "Blue Harbor" << base + "blue%20harbor.jpg";
        // The slash is encoded as %2F, so the entry stays one path segment and cannot add folders.
        QTest::newRow("entry with slash kept in one segment") << QStringList{"a/../b"} << "A/../B"
                                                              << base + "a%2F..%2Fb.jpg";
        QTest::newRow("no icons") << QStringList{} << "Fernly" << "";
    }
    void iconNeedsExactLowerCaseEntry()
    {
        QFETCH(QStringList, icons);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        TPNService service;
        service.setIcons(icons);
        const platform::Result<QList<Message>> messages = service.parseMessages(
            page(QStringLiteral("<div class=\"direct-chat-msg left\"><span class=\"direct-chat-name\">%1</span>"
                                "<div class=\"direct-chat-text\">hi</div></div>")
                     .arg(name.toHtmlEscaped())),
            kNow);
        QVERIFY(messages.ok());
        QCOMPARE(messages->size(), 1);
        QCOMPARE(messages->first().sender.icon.value_or(QString()), icon);
    }

    // --- decoration ---

    void gradientsOfTheTheme()
    {
        const QList<ThemeColors::GradientPair> pairs = ThemeColors::gradientPairs();
        // The theme has 11 pairs. Gradient indices wrap at this count.
        QCOMPARE(pairs.size(), 11);
        QCOMPARE(pairs.first(), ThemeColors::GradientPair(QColor(247, 180, 44), QColor(255, 78, 0)));
        QCOMPARE(pairs.last(), ThemeColors::GradientPair(QColor(102, 126, 234), QColor(118, 75, 162)));
        // The theme's colour list has one entry per pair.
        QCOMPARE(themeColors().gradientColors.size(), pairs.size());
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("word") << "PayQuill" << "PA";
        // Blanks are removed before the first two characters are taken, so " b lue Harbor" gives
        // "BL".
        QTest::newRow("blanks removed first") << " b lue Harbor" << "BL";
        QTest::newRow("two letters") << "ox" << "OX";
        QTest::newRow("one letter") << "q" << "Q ";
        QTest::newRow("blanks only") << "   " << "  ";
        QTest::newRow("empty") << "" << "  ";
        QTest::newRow("accented") << QStringLiteral("\u00e9") << QStringLiteral("\u00c9 ");
        QTest::newRow("digits") << "12345" << "12";
        // An emoji stored as a surrogate pair counts as one character and is not split.
        QTest::newRow("emoji stays whole") << QStringLiteral("\U0001F600x") << QStringLiteral("\U0001F600X");
        // An emoji with a skin tone modifier counts as one character, so it is padded like a
        // single letter.
        QTest::newRow("emoji with modifier is one character")
            << QStringLiteral("\U0001F44D\U0001F3FD") << QStringLiteral("\U0001F44D\U0001F3FD ");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(senderInitials(name), initials);
    }

    void gradientIndexWrapsAtTheNumberOfPairs()
    {
        TPNService service;
        const QList<ThemeColors::GradientPair> pairs = ThemeColors::gradientPairs();
        SMSSender sender;
        sender.id = QStringLiteral("S1");
        sender.name = QStringLiteral("Fernly");
        sender.icon = QStringLiteral("https://config.example.test/x.jpg");
        // Runs through the pairs twice and once more, i.e. 23 decorations with 11 pairs.
        for (int i = 0; i < 2 * pairs.size() + 1; ++i) {
            const SMSSender d = service.decorateSender(sender);
            QCOMPARE(gradientOf(d), i % pairs.size());  // the eleventh gets 10, the twelfth 0 again
            // The index already points at the next pair. After the eleventh decoration it is 0
            // again.
            QCOMPARE(service.gradientColorIndex(), (i + 1) % pairs.size());
            // Id and icon are copied unchanged, and only the gradient and initials are added.
            QCOMPARE(d.id, sender.id);
            QCOMPARE(d.icon, sender.icon);
            QCOMPARE(d.iconText, std::optional<QString>(QStringLiteral("FE")));
        }
    }

    void concurrentDecorationLosesNoStep()
    {
        TPNService service;
        constexpr int kThreads = 8;
        constexpr int kEach = 500;
        std::atomic<int> outOfRange{0};
        QList<QThread*> threads;
        for (int t = 0; t < kThreads; ++t) {
            // Each thread decorates 500 empty senders. Thread 0 also replaces the icon list each
            // round while the others read it.
            threads << QThread::create([&service, &outOfRange, t] {
                for (int i = 0; i < kEach; ++i) {
                    // An index read outside the theme's range would give no matching pair, and
                    // such a result is counted.
                    if (gradientOf(service.decorateSender(SMSSender{})) < 0)
                        ++outOfRange;
                    if (t == 0)
                        service.setIcons({QStringLiteral("n%1").arg(i)});
                    else
                        (void)service.icons().size();
                }
            });
            // Threads start as soon as they are made. service and outOfRange outlive them, because
            // every thread is waited for below.
            threads.last()->start();
        }
        for (QThread* th : threads) {
            // Waits up to 60 seconds per thread, then deletes it.
            QVERIFY(th->wait(60000));
            delete th;
        }
        QCOMPARE(outOfRange.load(), 0);
        // 8 × 500 = 4000 steps. 4000 mod 11 is 7, and a lost step would show a different index.
        QCOMPARE(service.gradientColorIndex(), (kThreads * kEach) % int(ThemeColors::gradientPairs().size()));
        // The last list thread 0 set was "n499".
        QCOMPARE(service.icons(), QStringList{QStringLiteral("n%1").arg(kEach - 1)});
    }

    // --- fetches ---

    void unsafeAddressStartsNothing()
    {
        QObject context;
        int calls = 0;
        // A refused country path makes fetchNumbers return false at once without a callback.
        QVERIFY(!TPNService::shared().fetchNumbers(QStringLiteral("../private"), &context,
                                                   [&](const QList<PhoneNumber>&) { ++calls; }));
        // A country with user info is refused in the same way by fetchMessages.
        QVERIFY(!TPNService::shared().fetchMessages(PhoneNumber(QStringLiteral("+1 555 010 2001")),
                                                    QStringLiteral("us@evil.test"), &context,
                                                    [&](const std::optional<QList<Message>>&) { ++calls; }));
        // Waits for the pool and runs pending events, so a late callback would still be counted.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    // A read that fails (nothing listens on the loopback port) is reported as a failure, not as
    // a page without messages, with one console line per fetch.
    void failedReadIsReportedAsFailure()
    {
        QVERIFY(platform::RemoteAddresses::set(platform::Remote::SecondSite, QStringLiteral("http://127.0.0.1:1")));
        ConsoleCapture console;
        QObject context;
        // The outer optional records that the callback ran. The inner one separates a failure
        // (nullopt) from an empty list.
        std::optional<std::optional<QList<Message>>> messages;
        std::optional<QList<PhoneNumber>> numbers;
        QThread* mainThread = QThread::currentThread();
        // Each callback clears this if it runs on any thread other than the main one.
        bool onMain = true;
        QVERIFY(TPNService::shared().fetchMessages(PhoneNumber(QStringLiteral("+1 555 010 2001")), QStringLiteral("us"),
                                                   &context, [&](std::optional<QList<Message>> m) {
                                                       onMain = onMain && QThread::currentThread() == mainThread;
                                                       messages = std::move(m);
                                                   }));
        QVERIFY(TPNService::shared().fetchNumbers(QStringLiteral("us"), &context, [&](QList<PhoneNumber> n) {
            onMain = onMain && QThread::currentThread() == mainThread;
            numbers = std::move(n);
        }));
        // Runs the event loop for up to 30 seconds until both callbacks have run.
        QTRY_VERIFY_WITH_TIMEOUT(messages.has_value() && numbers.has_value(), 30000);
        QVERIFY(onMain);
        // The failed message fetch hands back nullopt, not an empty list.
        QVERIFY(!messages->has_value());
        // The failed number fetch hands back an empty list.
        QVERIFY(numbers->isEmpty());
        const QStringList lines = console.lines();
        QCOMPARE(lines.filter(QStringLiteral("Failed to fetch TPN messages: ")).size(), 1);
        QCOMPARE(lines.filter(QStringLiteral("Failed to fetch TPN numbers: ")).size(), 1);
        // The test address is put back for the later tests in this run.
        QVERIFY(platform::RemoteAddresses::set(platform::Remote::SecondSite, QStringLiteral("https://tpn.example.test")));
    }

    void resultIsDroppedWhenTheCallerIsGone()
    {
        QVERIFY(platform::RemoteAddresses::set(platform::Remote::SecondSite, QStringLiteral("http://127.0.0.1:1")));
        ConsoleCapture console;
        int calls = 0;
        {
            // The context is destroyed right after the fetch starts, before any result can arrive.
            auto context = std::make_unique<QObject>();
            QVERIFY(TPNService::shared().fetchNumbers(QStringLiteral("us"), context.get(),
                                                      [&](const QList<PhoneNumber>&) { ++calls; }));
        }
        QThreadPool::globalInstance()->waitForDone();
        // One console line shows that the fetch ended and reported its failure.
        QTRY_COMPARE_WITH_TIMEOUT(console.lines().size(), 1, 30000);
        QCoreApplication::processEvents();
        // With its context gone, the callback was never called.
        QCOMPARE(calls, 0);
        QVERIFY(platform::RemoteAddresses::set(platform::Remote::SecondSite, QStringLiteral("https://tpn.example.test")));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestTPNService)
#include "tst_tpnservice.moc"

// The sandbox server as the app reads it: the first website through the scraping engine, the
// second website by its page classes, the configuration files through their decoders, and the
// controls tests use (page replacement, 404, delay, request log, new messages). Browsed as a
// person would: every link from the start page down answers, inside its site's mount.
#include "Sandbox.h"

#include "core/AppConfiguration.h"
#include "core/Constants.h"
#include "numbers/Records.h"
#include "numbers/ScrapingUtils.h"
#include "platform/Http.h"
#include "platform/JsonCoding.h"
#include "platform/RemoteAddresses.h"

#include <QElapsedTimer>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <deque>

using platform::html::Document;
using platform::html::Element;
namespace http = platform::http;

namespace {

// One message as a test reads it off a first-website number page: sender and content trimmed, and
// `created` invalid when the page gave no readable time.
struct Sms {
    QString sender;
    QString content;
    QDateTime created;
};

using Links = sandbox::Sandbox::Links;

// The app's own country catalogue.
QList<Country> catalogue()
{
    // The catalogue is the file the app ships, found from the fixtures folder two levels up, so
    // these tests check the real data rather than a copy.
    QFile file(QStringLiteral(FERROW_FIXTURES "/../../resources/files/countries.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no country catalogue");
    // A catalogue that is missing or fails to decode ends the whole run with qFatal instead of
    // failing one test.
    platform::Result<QList<Country>> list = platform::json::decodeArray<Country>(file.readAll());
    if (!list)
        qFatal("unreadable country catalogue");
    return std::move(list).value();
}

// Looks a country up by name ignoring case, so "germany" finds "Germany"; nullopt when no name
// matches, and the first match when several do.
std::optional<Country> catalogueEntry(const QList<Country>& catalogue, const QString& name)
{
    const auto it = std::find_if(catalogue.cbegin(), catalogue.cend(),
                                 [&](const Country& c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; });
    return it == catalogue.cend() ? std::nullopt : std::optional(*it);
}

}  // namespace

// Registers Links with the meta-type system so data-driven rows can carry it through addColumn and
// QFETCH.
Q_DECLARE_METATYPE(sandbox::Sandbox::Links)

class TestSandbox : public QObject {
    Q_OBJECT

private:
    // Two servers run side by side for the whole run: m_server serves pages whose links start at
    // the site root, as the real site does, and m_mounted serves pages whose links stay under the
    // mount.
    sandbox::Sandbox m_server;
    sandbox::Sandbox m_mounted{Links::UnderMount};

    // Picks the server a data row asks for; every value other than UnderMount gets m_server.
    sandbox::Sandbox& server(Links links) { return links == Links::UnderMount ? m_mounted : m_server; }

    // Returns the body only when the request succeeded and the status is the expected one.
    // Otherwise it logs a warning and returns empty, so callers detect failure by an empty result.
    // A matching status with an empty body also comes back empty.
    static QByteArray fetchUrl(const QUrl& url, int expectedStatus = 200)
    {
        const platform::Result<http::Response> r = http::get(url);
        if (!r.ok()) {
            qWarning("GET %s failed: %s", qPrintable(url.toString()), qPrintable(r.error().message));
            return {};
        }
        if (r->status != expectedStatus)
            qWarning("GET %s answered %d", qPrintable(url.toString()), r->status);
        return r->status == expectedStatus ? r->body : QByteArray();
    }

    // Always asks m_server, never m_mounted.
    QByteArray fetch(const QString& path, int expectedStatus = 200)
    {
        return fetchUrl(QUrl(m_server.urlFor(path)), expectedStatus);
    }

    // A page the HTML parser rejects also ends the run with qFatal; callers get the document's
    // root element.
    static Element parse(const QByteArray& html)
    {
        platform::Result<Document> doc = Document::parse(html);
        if (!doc)
            qFatal("unparsable page");
        return doc.value().root();
    }

    // The messages of a first-website number page, read the way the app reads them.
    QList<Sms> messagesAt(const QString& path, Links links = Links::FromSiteRoot)
    {
        // Message blocks and their time elements are paired by index. If the counts differ, the
        // pairing would be wrong, so the list comes back empty with a warning. A missing time
        // becomes an invalid QDateTime, which the callers' validity checks catch.
        const Element page = parse(fetchUrl(QUrl(server(links).urlFor(path))));
        const ScrapingUtils::Elements blocks = ScrapingUtils::messageElements(page);
        const ScrapingUtils::Elements times = ScrapingUtils::messageTimeElements(page);
        QList<Sms> out;
        if (blocks.size() != times.size()) {
            qWarning("%s: %lld messages but %lld times", qPrintable(path), qlonglong(blocks.size()), qlonglong(times.size()));
            return out;
        }
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            const std::optional<QString> time = ScrapingUtils::messageTime(times.at(i));
            out.append({ScrapingUtils::messageSender(blocks.at(i)).trimmed(), ScrapingUtils::messageContent(blocks.at(i)).trimmed(),
                        time ? QDateTime::fromString(*time, Qt::ISODateWithMs) : QDateTime()});
        }
        return out;
    }

    QStringList firstSiteCountryNames()
    {
        // The first website's country list as the app scrapes it; empty when the page has no main
        // content to find.
        const std::optional<Element> main = ScrapingUtils::countriesMainContent(parse(fetch(QStringLiteral("/site1/en"))));
        QStringList names;
        if (main)
            for (const Element& e : ScrapingUtils::countryElements(*main))
                names << ScrapingUtils::countryName(e).trimmed();
        return names;
    }

private slots:
    void initTestCase()
    {
        // Both servers must be up before any test runs, since data rows can switch between them.
        QVERIFY(m_server.start());
        QVERIFY(m_mounted.start());
    }
    void cleanupTestCase()
    {
        m_server.stop();
        m_mounted.stop();
        // Tests point remote addresses at the servers, so they are put back once the servers are
        // gone.
        platform::RemoteAddresses::reset();
    }

    void firstWebsiteReadsThroughTheScrapingEngine_data()
    {
        QTest::addColumn<Links>("links");
        QTest::newRow("links from the site root, as the real site") << Links::FromSiteRoot;
        QTest::newRow("links under the mount") << Links::UnderMount;
    }
    void firstWebsiteReadsThroughTheScrapingEngine()
    {
        QFETCH(Links, links);
        // `site` is whichever server this row uses; its base address feeds both the app's
        // first-site address and the prefix expected on every country page.
        const sandbox::Sandbox& site = server(links);
        const QString base = site.baseUrl().toString();
        // Sets the app's first-site address to this server's "/site1", so the country addresses
        // the app builds from scraped links land on this server.
        QVERIFY(platform::RemoteAddresses::set(platform::Remote::FirstSite, base + QStringLiteral("/site1")));

        // The country list page, resolved against this server's address, is also the base that
        // relative links on it are resolved against under the mount.
        const QUrl listAddress(site.urlFor(QStringLiteral("/site1/en")));
        const std::optional<Element> main = ScrapingUtils::countriesMainContent(parse(fetchUrl(listAddress)));
        QVERIFY(main);
        const ScrapingUtils::Elements countries = ScrapingUtils::countryElements(*main);
        QVERIFY(countries.size() >= 5);

        QStringList names;
        int numbersSeen = 0;
        int pagedNumbers = 0;
        for (const Element& country : countries) {
            names << ScrapingUtils::countryName(country).trimmed();
            // Each country element must hold a link; its first anchor's href is the path the app
            // turns into a country page address.
            const platform::Result<ScrapingUtils::Elements> anchors = country.selectTag(QStringLiteral("a"));
            QVERIFY(anchors && !anchors->isEmpty());
            const QString href = anchors->at(0).attribute(QStringLiteral("href")).value_or(QString());

            // The app reads a country page at the address it builds from its site base and the
            // scraped link; under the mount, a browser following the link lands on the same page.
            const std::optional<QUrl> address = Constants::countryPageURL(href);
            QVERIFY2(address, qPrintable(href));
            // The two link styles are checked differently. From the site root, the href is a bare
            // "/en/countries/..." path that only the app's builder places under "/site1". Under
            // the mount, a browser resolving the href against the list page must reach exactly the
            // address the app builds.
            if (links == Links::FromSiteRoot)
                QVERIFY2(href.startsWith(QLatin1String("/en/countries/")), qPrintable(href));
            else
                QCOMPARE(listAddress.resolved(QUrl(href)), *address);
            QVERIFY2(address->toString().startsWith(base + QStringLiteral("/site1/en/countries/")), qPrintable(address->toString()));
            const ScrapingUtils::Elements numbers = ScrapingUtils::phoneNumberElements(parse(fetchUrl(*address)));
            // Every country page lists between two and four numbers.
            QVERIFY2(numbers.size() >= 2 && numbers.size() <= 4, qPrintable(href));
            for (const Element& number : numbers) {
                const QString text = number.text().trimmed();
                // A number is a plus followed only by digits and spaces.
                QVERIFY2(QRegularExpression(QStringLiteral("^\\+[0-9 ]+$")).match(text).hasMatch(), qPrintable(text));
                // The number page path is the number with spaces and plus removed, e.g. "+44 7700
                // 900123" gives "/site1/en/numbers/447700900123".
                const QString page = QStringLiteral("/site1/en/numbers/") + QString(text).remove(QLatin1Char(' ')).remove(QLatin1Char('+'));
                const QList<Sms> first = messagesAt(page, links);
                for (const Sms& sms : first) {
                    // A sender must not still carry a "From" prefix, so the scraping engine's
                    // sender extraction is checked along with the page.
                    QVERIFY(!sms.sender.isEmpty() && !sms.sender.startsWith(QLatin1String("From")));
                    QVERIFY(!sms.content.isEmpty());
                    QVERIFY2(sms.created.isValid(), qPrintable(page));
                }
                // Messages on a page run strictly newest first; equal times fail too.
                for (qsizetype i = 1; i < first.size(); ++i)
                    QVERIFY(first[i - 1].created > first[i].created);
                // More than seven messages on the first page is the cue that a second page exists.
                // Its first message must be older than the first page's last.
                if (first.size() > 7) {
                    const QList<Sms> second = messagesAt(page + QStringLiteral("/2"), links);
                    QVERIFY(!second.isEmpty());
                    QVERIFY(second.first().created < first.last().created);
                    ++pagedNumbers;
                }
                ++numbersSeen;
            }
        }
        for (const char* wanted : {"United States", "United Kingdom", "France", "Germany", "Canada"})
            QVERIFY2(names.contains(QLatin1String(wanted)), wanted);
        QVERIFY(numbersSeen >= 10);
        // Exactly one number across all countries has a second page, which is the number
        // newMessageComesFirst works with.
        QCOMPARE(pagedNumbers, 1);
    }

    void secondWebsiteHasItsPageShapes()
    {
        // The second website's countries come from the configuration server's JSON, the same list
        // the app decodes.
        const platform::Result<QList<Country>> countries =
            platform::json::decodeArray<Country>(fetch(QStringLiteral("/config/Pold/Android/tpnsite_countries.json")));
        QVERIFY(countries.ok());
        const QStringList firstSite = firstSiteCountryNames();
        int shared = 0;
        // Between nine and fifteen characters of digits, spaces, dashes and parentheses after an
        // optional plus.
        const QRegularExpression pattern(QStringLiteral("^\\+?[0-9\\s\\-\\(\\)]{9,15}$"));
        for (const Country& country : countries.value()) {
            // Counts second-site countries whose exact name also appears on the first site; at
            // least two must overlap.
            shared += firstSite.contains(country.name) ? 1 : 0;
            const Element page = parse(fetch(QStringLiteral("/site2/%1/").arg(country.domain)));
            const platform::Result<ScrapingUtils::Elements> blocks = page.selectClass(QStringLiteral("col-sm-6 col-md-4 col-lg-3 col-xs-12"));
            QVERIFY(blocks && !blocks->isEmpty());
            for (const Element& block : blocks.value()) {
                const QString number = block.selectClass(QStringLiteral("info-box-number"))->text();
                QVERIFY2(pattern.match(number).hasMatch(), qPrintable(number));
                // A number's first chat page is "/site2/<domain>/<digits>/page1", with the digits
                // taken the same way as on the first site.
                const QString path = QStringLiteral("/site2/%1/%2/page1")
                                         .arg(country.domain, QString(number).remove(QLatin1Char(' ')).remove(QLatin1Char('+')));
                const Element chat = parse(fetch(path));
                const platform::Result<ScrapingUtils::Elements> messages = chat.selectClass(QStringLiteral("direct-chat-msg left"));
                QVERIFY2(messages && !messages->isEmpty(), qPrintable(path));
                for (const Element& m : messages.value()) {
                    const QString name = m.selectClass(QStringLiteral("direct-chat-name"))->text().trimmed();
                    const QString fallback = m.selectClass(QStringLiteral("pull-right"))->text().trimmed();
                    // A message may lack the chat name if the right-aligned text is there instead,
                    // so at least one of the two must give a sender.
                    QVERIFY(!name.isEmpty() || !fallback.isEmpty());
                    QVERIFY(!m.selectClass(QStringLiteral("timeago direct-chat-timestamp pull-left"))->text().trimmed().isEmpty());
                    QVERIFY(!m.selectClass(QStringLiteral("direct-chat-text"))->text().trimmed().isEmpty());
                }
            }
        }
        QVERIFY(shared >= 2);
    }

    // The second website's flags, in its country list and on its home page, are the catalogue's
    // flag emoji of the same countries.
    void secondWebsiteFlagsAreTheCatalogues()
    {
        // Flags are compared with the catalogue the app ships, not with anything the sandbox
        // itself defines.
        const QList<Country> known = catalogue();
        const platform::Result<QList<Country>> countries =
            platform::json::decodeArray<Country>(fetch(QStringLiteral("/config/Pold/Android/tpnsite_countries.json")));
        QVERIFY(countries.ok() && !countries->isEmpty());

        // Keyed by country name, so two boxes with one name would collapse into one entry and fail
        // the size comparison below.
        QHash<QString, QString> homeFlags;  // country name -> flag, as the home page shows them
        const platform::Result<ScrapingUtils::Elements> boxes = parse(fetch(QStringLiteral("/site2/"))).selectClass(QStringLiteral("info-box"));
        QVERIFY(boxes);
        for (const Element& box : boxes.value())
            homeFlags.insert(box.selectClass(QStringLiteral("info-box-text"))->text().trimmed(),
                             box.selectClass(QStringLiteral("flag"))->text().trimmed());
        // One box per listed country: the home page shows every country in the JSON and nothing
        // more.
        QCOMPARE(homeFlags.size(), countries->size());

        for (const Country& country : countries.value()) {
            const std::optional<Country> entry = catalogueEntry(known, country.name);
            QVERIFY2(entry, qPrintable(country.name));
            // Both the JSON list's icon and the home page's flag must equal the catalogue entry's
            // icon.
            QCOMPARE(country.icon, entry->icon);
            QCOMPARE(homeFlags.value(country.name), entry->icon);
        }
    }

    // A person browsing from the start page: every link, picture and style sheet a page names
    // answers 200, and a website's pages only lead to pages under the path it is mounted at.
    void everyLinkAnswersInsideItsMount()
    {
        // Browsed on m_mounted, whose links stay under their mount, with a breadth-first queue
        // from the server's root page.
        const QUrl base = m_mounted.baseUrl();
        const QStringList mounts{QStringLiteral("/site1"), QStringLiteral("/site2"), QStringLiteral("/web")};
        const QUrl start = base.resolved(QUrl(QStringLiteral("/")));
        std::deque<QUrl> pending{start};
        // Pages are remembered by path only, so links that differ only in query or fragment are
        // fetched once.
        QSet<QString> seen{start.path()};
        while (!pending.empty()) {
            const QUrl page = pending.front();
            pending.pop_front();
            const QByteArray body = fetchUrl(page);
            // Every linked resource, page or not, must answer 200 with a non-empty body.
            QVERIFY2(!body.isEmpty(), qPrintable(page.toString()));
            // Style sheets, pictures and JSON are only checked for answering; only HTML pages are
            // searched for further links.
            if (!body.startsWith("<!DOCTYPE html"))
                continue;
            // The mount the current page lies under, if any. The root page lies under none and may
            // link into every site.
            const auto mount = std::find_if(mounts.cbegin(), mounts.cend(),
                                            [&](const QString& m) { return page.path().startsWith(m + QLatin1Char('/')); });
            const Element root = parse(body);
            for (const QString& attribute : {QStringLiteral("href"), QStringLiteral("src")}) {
                const platform::Result<ScrapingUtils::Elements> linking = root.selectAttribute(attribute);
                QVERIFY(linking);
                for (const Element& element : linking.value()) {
                    const QString link = element.attribute(attribute).value_or(QString());
                    const QString where = page.path() + QStringLiteral(" -> ") + link;
                    const QUrl target = page.resolved(QUrl(link));
                    // No link may leave this server: scheme, host and port must all match the
                    // base.
                    QVERIFY2(target.scheme() == base.scheme() && target.host() == base.host() && target.port() == base.port(),
                             qPrintable(where));
                    if (mount != mounts.cend())
                        QVERIFY2(target.path().startsWith(*mount + QLatin1Char('/')), qPrintable(where));
                    if (!seen.contains(target.path())) {
                        seen.insert(target.path());
                        pending.push_back(target);
                    }
                }
            }
        }

        // Down to the deepest pages of both sites, with their style sheets and pictures.
        for (const QString& path : {QStringLiteral("/site1/en/countries/germany"), m_mounted.busiestNumberPath() + QStringLiteral("/2"),
                                    QStringLiteral("/site1/en/faq"), QStringLiteral("/site1/static/css/site.min.css"),
                                    QStringLiteral("/site1/static/flags/se.svg"), QStringLiteral("/site2/japan/"),
                                    QStringLiteral("/site2/france/33639980333/page1"), QStringLiteral("/site2/dist/css/AdminLTE.min.css"),
                                    QStringLiteral("/site2/dist/img/avatar.png"), QStringLiteral("/config/Pold/Android/tpnsite_countries.json"),
                                    QStringLiteral("/web/ferrow/privacy-policy/"), QStringLiteral("/web/ferrow/terms-of-service/"),
                                    QStringLiteral("/web/eula/")})
            QVERIFY2(seen.contains(path), qPrintable(path));
    }

    // Each configuration file is decoded by the app's own decoder and checked for content as well
    // as for decoding.
    void configurationFilesDecode()
    {
        const platform::Result<ScrapingConfig> scraping =
            ScrapingConfig::fromJson(fetch(QStringLiteral("/config/Pold/Inboxly/scraping_config.json")));
        QVERIFY(scraping.ok());
        // The served scraping configuration must equal the one built into the app, field for
        // field.
        QCOMPARE(scraping.value(), ScrapingConfig::builtInDefault());

        const platform::Result<AppConfiguration> app = AppConfiguration::decode(fetch(QStringLiteral("/config/Pold/iOS/ferrow_config.json")));
        QVERIFY2(app.ok(), qPrintable(app.ok() ? QString() : app.error().message));
        QVERIFY(app->admob.banner_ad_enabled && app->admob.native_ad_enabled && app->admob.reward_ad_enabled);
        // The premium banner must be active and titled; its icon address must start with
        // m_server's base, so the server writes its own address into the file it serves.
        QVERIFY(app->premium_banner.is_active && !app->premium_banner.title.isEmpty());
        // Its picture lives on this server, at the address it was started on.
        QVERIFY(app->premium_banner.icon.startsWith(m_server.baseUrl().toString()));

        const platform::Result<QJsonValue> icons = platform::json::parse(fetch(QStringLiteral("/config/Pold/Inboxly/icons.json")));
        QVERIFY(icons.ok() && icons->isArray() && !icons->toArray().isEmpty());
        for (const QJsonValue& name : icons->toArray()) {
            // Icon names must be lower case, since each name becomes part of an icon file path
            // fetched next.
            QCOMPARE(name.toString(), name.toString().toLower());
            const QByteArray jpeg = fetch(QStringLiteral("/config/Pold/Inboxly/SendersIcon/%1.jpg").arg(name.toString()));
            // Every sender icon must start with the JPEG start-of-image marker and also decode as
            // a JPEG.
            QVERIFY(jpeg.startsWith("\xff\xd8\xff"));
            QVERIFY(!QImage::fromData(jpeg, "JPG").isNull());
        }

        const platform::Result<http::Response> probe = http::get(QUrl(m_server.urlFor(QStringLiteral("/probe"))));
        QVERIFY(probe.ok());
        // The connectivity probe answers 204, not 200, so the request is made directly rather than
        // through fetch's default.
        QCOMPARE(probe->status, 204);
    }

    // The maker's legal pages, where the app's links lead once its website address is the
    // sandbox's "/web": each a page of its own with its title.
    void legalPagesAnswerWhereTheAppLinks_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("privacy policy") << "privacy" << "Privacy Policy";
        QTest::newRow("terms of service") << "terms" << "Terms of Service";
        QTest::newRow("EULA") << "eula" << "End User License Agreement";
    }
    void legalPagesAnswerWhereTheAppLinks()
    {
        QFETCH(QString, page);
        QFETCH(QString, title);
        // The maker website address is set before the URLs are built, so all three legal links
        // land on this server.
        QVERIFY(platform::RemoteAddresses::set(platform::Remote::MakerWebsite, m_server.urlFor(QStringLiteral("/web"))));
        const QUrl url = page == u"privacy" ? Constants::privacyPolicyURL()
                         : page == u"terms" ? Constants::termsOfServiceURL()
                                            : Constants::eulaURL();
        // The app's link must fall under "/web/", proving it was built from the address just set.
        QVERIFY(url.path().startsWith(QStringLiteral("/web/")));
        const platform::Result<http::Response> r = http::get(url);
        QVERIFY(r.ok());
        QCOMPARE(r->status, 200);
        QVERIFY(r->body.startsWith("<!DOCTYPE html"));
        const Element root = parse(r->body);
        const platform::Result<ScrapingUtils::Elements> heading = root.selectTag(QStringLiteral("h1"));
        // Each legal page has exactly one h1, and its text is the page's title.
        QVERIFY(heading && heading->size() == 1);
        QCOMPARE(heading->at(0).text().trimmed(), title);
        // Puts the addresses back once the page has passed, so the maker website setting does not
        // carry into other rows or tests.
        platform::RemoteAddresses::reset();
    }

    // The mail service's attachment pictures: a still PNG and JPEG, and a looping GIF whose frames
    // differ and keep their delay; another attachment of the mail is not there.
    void mailServiceServesAttachmentPictures()
    {
        using sandbox::Sandbox;
        // All attachments belong to one mail, whose id gives the shared path prefix.
        const QString attachments = QStringLiteral("/mail/api/emails/%1/attachments/").arg(QLatin1String(Sandbox::kMailId));
        struct Expected {
            const char* id;
            const char* format;
            QSize size;
            int frames;
        };
        // Two stills with one frame each, and an eight-frame GIF of 96 by 96 that must loop.
        for (const Expected& e : {Expected{Sandbox::kPhotoAttachmentId, "png", {640, 400}, 1},
                                  Expected{Sandbox::kScanAttachmentId, "jpeg", {360, 480}, 1},
                                  Expected{Sandbox::kAnimationAttachmentId, "gif", {96, 96}, 8}}) {
            QByteArray body = fetch(attachments + QLatin1String(e.id));
            // The body is read from memory, and QImageReader finds the format from the data
            // itself, so the format check is a real test.
            QBuffer buffer(&body);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            QImageReader reader(&buffer);
            QCOMPARE(reader.format(), QByteArray(e.format));
            QList<QImage> frames;
            // Reads frames until a null image or until canRead says nothing is left. Each GIF
            // frame's delay must be the sandbox's frame constant times ten, since nextImageDelay
            // counts milliseconds.
            for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
                frames << frame;
                if (e.frames > 1)
                    QCOMPARE(reader.nextImageDelay(), Sandbox::kAnimationFrameCs * 10);
                if (!reader.canRead())
                    break;
            }
            QCOMPARE(frames.size(), e.frames);
            QCOMPARE(frames.first().size(), e.size);
            if (e.frames > 1) {
                // The first two frames must differ, so the file really animates. A loop count of
                // -1 means QImageReader reports it loops forever.
                QVERIFY(frames[0] != frames[1]);
                QCOMPARE(reader.loopCount(), -1);
            }
        }
        // An unknown attachment id is fetched expecting 404; any other status only adds a warning
        // to the log.
        fetch(attachments + QStringLiteral("missing-9"), 404);
    }

    // Every country the sandbox lists is in the app's own catalogue, on its first-website path.
    void catalogueCoversTheSandbox()
    {
        const QList<Country> known = catalogue();
        // The catalogue has at least 35 countries, and every continent except Antarctica has at
        // least one.
        QVERIFY(known.size() >= 35);
        for (const Continents continent : allContinents()) {
            if (continent == Continents::Antarctica)
                continue;
            QVERIFY2(std::any_of(known.cbegin(), known.cend(), [&](const Country& c) { return c.liesIn(continent); }),
                     qPrintable(rawValue(continent)));
        }
        // Each first-site country must have a catalogue entry. That entry's domain, appended to
        // "/site1", must answer 200 with a body.
        for (const QString& name : firstSiteCountryNames()) {
            const std::optional<Country> entry = catalogueEntry(known, name);
            QVERIFY2(entry, qPrintable(name));
            QCOMPARE(fetch(QStringLiteral("/site1") + entry->domain).isEmpty(), false);
        }
    }

    void logsRequestsInArrivalOrder()
    {
        // The log is cleared first, so requests made by earlier tests do not show up.
        m_server.clearRequests();
        fetch(QStringLiteral("/probe"), 204);
        fetch(QStringLiteral("/site1/en?lang=en&x=1"));
        fetch(QStringLiteral("/nowhere"), 404);
        // The log keeps each request's path with its query string, in arrival order, whatever its
        // status, including the 404.
        QCOMPARE(m_server.requests(),
                 QStringList({QStringLiteral("/probe"), QStringLiteral("/site1/en?lang=en&x=1"), QStringLiteral("/nowhere")}));
        m_server.clearRequests();
        QVERIFY(m_server.requests().isEmpty());
    }

    void pagesCanBeReplacedRemovedAndDelayed()
    {
        const QString path = QStringLiteral("/site1/en/countries/france");
        const QByteArray original = fetch(path);
        QVERIFY(!original.isEmpty());

        // A replacement page carries its own body, content type and status; the next fetch must
        // see all three.
        m_server.setPage(path, QByteArrayLiteral("{\"x\":1}"), QByteArrayLiteral("application/json"), 201);
        QCOMPARE(fetch(path, 201), QByteArrayLiteral("{\"x\":1}"));

        // setStatus changes only the status; the replacement body still comes back with a 503.
        m_server.setStatus(path, 503);
        QCOMPARE(fetch(path, 503), QByteArrayLiteral("{\"x\":1}"));

        m_server.removePage(path);
        // A removed page answers 404 with a non-empty body.
        QVERIFY(!fetch(path, 404).isEmpty());

        // The original page is put back before delaying it, so later tests see the usual French
        // country page.
        m_server.setPage(path, original);
        m_server.setDelay(path, 400);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(fetch(path), original);
        // The answer must take at least the 400 ms delay; the delay is then cleared so later
        // fetches of this path are not slowed.
        QVERIFY(clock.elapsed() >= 400);
        m_server.setDelay(path, 0);
    }

    void newMessageComesFirst()
    {
        // The busiest number is the one with a second page, so both pages are read before and
        // after the additions.
        const QString page = m_server.busiestNumberPath();
        const QList<Sms> before = messagesAt(page);
        const QList<Sms> olderBefore = messagesAt(page + QStringLiteral("/2"));
        QVERIFY(before.size() > 7);

        QVERIFY(m_server.addMessage(page, QStringLiteral("Zappio"), QStringLiteral("Zappio code 777 & <b>friends</b>")));
        QVERIFY(m_server.addMessage(page, QStringLiteral("Zappio"), QStringLiteral("second one")));
        // addMessage refuses a number path the server does not have.
        QVERIFY(!m_server.addMessage(QStringLiteral("/site1/en/numbers/0000"), QStringLiteral("x"), QStringLiteral("y")));

        const QList<Sms> after = messagesAt(page);
        const QList<Sms> olderAfter = messagesAt(page + QStringLiteral("/2"));
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after[0].content, QStringLiteral("second one"));
        QCOMPARE(after[1].sender, QStringLiteral("Zappio"));
        // Markup characters in a message must come back as the same literal text through the page
        // and the scraping engine.
        QCOMPARE(after[1].content, QStringLiteral("Zappio code 777 & <b>friends</b>"));
        QVERIFY(after[0].created > after[1].created);
        // New messages are dated after every older one and sit above them, newest first, and the
        // previous top message moves down two places.
        QVERIFY(after[1].created > before[0].created);
        QCOMPARE(after[2].content, before[0].content);
        // Nothing is lost: the two oldest of page 1 moved to the top of page 2.
        QCOMPARE(olderAfter.size(), olderBefore.size() + 2);
        QCOMPARE(olderAfter[0].content, before[before.size() - 2].content);
    }
};

QTEST_MAIN(TestSandbox)
#include "tst_sandbox.moc"

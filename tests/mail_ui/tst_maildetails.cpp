// The mail details: the read time's text, the attachment picture's address (ids kept inside
// their path segments), which file names open the viewer, the read mark on the inbox and the
// user defaults, and the screen itself: header, subject, sealed HTML body or "Loading",
// attachment cards and the picture viewer loading from the mail service.
#include "MailFixture.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTextDocument>

#include <cstdlib>
#include <ctime>

#include "Sandbox.h"
#include "ads/BannerView.h"
#include "core/DefaultsKeys.h"
#include "mail_ui/MailDetailsView.h"
#include "mail_ui/MailItemView.h"
#include "platform/Dispatch.h"
#include "platform/HtmlRichText.h"
#include "platform/RemoteAddresses.h"
#include "platform/WebImage.h"
#include "support/MailBodies.h"
#include "support/ReaderTree.h"
#include "support/Screenshot.h"
#include "ui/text/HTMLWebView.h"
#include "ui/text/PlainLabel.h"
#include "ui/controls/ProgressView.h"
#include "ui/media/WebImageView.h"

using mailtest::Models;
using mailtest::Tab;
using mailtest::settleEvents;
using platform::Remote;
using platform::UserDefaults;
using platform::dispatch::ManualClock;
using sandbox::Sandbox;

namespace {

MailAttachment attachment(const QString& id, const QString& fileName, const QString& mailId = QStringLiteral("mail-1"))
{
    return MailAttachment{id, mailId, fileName, QStringLiteral("image/png"), QStringLiteral("12 KB"), 12288};
}

// A mail of the sandbox's mail service, with its three pictures and a file that is none.
MailInfo serviceMail()
{
    MailInfo m = mailtest::mail(QStringLiteral("svc-1"), QStringLiteral("Your holiday photos"));
    m.sender = Sender{QStringLiteral("s9"), QStringLiteral("Ana Lumen"), QStringLiteral("ana@lumen.example")};
    const QString mailId = QString::fromLatin1(Sandbox::kMailId);
    m.attachments = QList<MailAttachment>{
        attachment(QString::fromLatin1(Sandbox::kPhotoAttachmentId), QStringLiteral("lake.PNG"), mailId),
        attachment(QString::fromLatin1(Sandbox::kScanAttachmentId), QStringLiteral("receipt.jpeg"), mailId),
        attachment(QString::fromLatin1(Sandbox::kAnimationAttachmentId), QStringLiteral("orbit.jpg.gif"), mailId),
        attachment(QStringLiteral("doc-4"), QStringLiteral("itinerary.pdf"), mailId)};
    m.content = QStringLiteral("<h2>Hello from the lake</h2><p>Here are the pictures, and the "
                               "<a href=\"https://example.com/receipt\">receipt</a>.</p>"
                               "<script>document.body.innerHTML = 'changed';</script>");
    return m;
}

// Points the device's time zone at `zone` (a POSIX TZ value) for as long as it lives.
struct DeviceZone {
    explicit DeviceZone(const char* zone) : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~DeviceZone()
    {
        qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

}  // namespace

class TestMailDetails : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_counter = 0;
    Sandbox m_server;
    QString defaultsPath() { return m_dir.filePath(QStringLiteral("defaults-%1.json").arg(++m_counter)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QVERIFY(platform::RemoteAddresses::set(Remote::MailService, m_server.urlFor(QStringLiteral("/mail"))));
    }
    void init()
    {
        setAppearance(Appearance::Light);
        platform::WebImage::clearCache();
    }
    void cleanupTestCase()
    {
        MailServiceViewModel::resetSelectedEmailForTesting();
        platform::RemoteAddresses::reset();
        m_server.stop();
    }

    // The read time: date, "T", time to the second and the offset as hours:minutes, "Z" at UTC.
    void readTimestamp_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTC") << 0 << "2024-03-05T01:05:09Z";
        QTest::newRow("two hours ahead") << 7200 << "2024-03-05T01:05:09+02:00";
        QTest::newRow("a quarter past") << 5 * 3600 + 45 * 60 << "2024-03-05T01:05:09+05:45";
        QTest::newRow("behind") << -(9 * 3600 + 30 * 60) << "2024-03-05T01:05:09-09:30";
    }
    void readTimestamp()
    {
        QFETCH(int, offset);
        QFETCH(QString, text);
        const QDateTime moment(QDate(2024, 3, 5), QTime(1, 5, 9), Qt::OffsetFromUTC, offset);
        QCOMPARE(MailDetailsView::readTimestamp(moment), text);
    }

    // The plain form is now, in the device's zone.
    void readTimestampIsInTheDevicesZone()
    {
        {
            const DeviceZone zone("UTC0");
            QVERIFY(MailDetailsView::readTimestamp().endsWith(u'Z'));
        }
        const DeviceZone zone("XYZ-3");  // three hours ahead of UTC
        const QString text = MailDetailsView::readTimestamp();
        QVERIFY2(text.endsWith(QStringLiteral("+03:00")), qPrintable(text));
        const QDateTime read = QDateTime::fromString(text, Qt::ISODate);
        QVERIFY(qAbs(read.secsTo(QDateTime::currentDateTimeUtc())) < 5);
    }

    // Which names open the viewer (the test is for the text anywhere in the lower-cased name), and
    // where the picture is: each id percent-encoded as one path segment; "." and ".." name none.
    void attachmentPictures_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("mailId");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("path");
        const QString uuid = QStringLiteral("5f0c2a8e-4b1d-4c57-9a3e-1d2b3c4d5e6f");
        QTest::newRow("capital extension") << "photo.JPG" << "m1" << "a1" << true << "/mail/api/emails/m1/attachments/a1";
        QTest::newRow("png in capitals") << "SHOT.PNG" << "m1" << "a2" << true << "/mail/api/emails/m1/attachments/a2";
        QTest::newRow("jpeg") << "scan.jpeg" << "m1" << "a3" << true << "/mail/api/emails/m1/attachments/a3";
        QTest::newRow("extension inside the name") << "notes.jpg.txt" << "m1" << "a4" << true
                                                    << "/mail/api/emails/m1/attachments/a4";
        QTest::newRow("pdf") << "report.pdf" << "m1" << "a5" << false << "/mail/api/emails/m1/attachments/a5";
        QTest::newRow("uuids unchanged") << "x.png" << uuid << uuid << true
                                         << "/mail/api/emails/" + uuid + "/attachments/" + uuid;
        QTest::newRow("path, query and fragment stay inside") << "x.png" << "m#1" << "../x?y" << true
                                                              << "/mail/api/emails/m%231/attachments/..%2Fx%3Fy";
        QTest::newRow("a path step") << "x.png" << "m1" << ".." << true << "";
        QTest::newRow("the current folder") << "x.png" << "." << "a1" << true << "";
    }
    void attachmentPictures()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, mailId);
        QFETCH(QString, id);
        QFETCH(bool, picture);
        QFETCH(QString, path);
        QCOMPARE(MailDetailsView::isPicture(fileName), picture);
        const std::optional<QString> link = MailDetailsView::pictureLink(attachment(id, fileName, mailId));
        QCOMPARE(link.has_value(), !path.isEmpty());
        if (!link)
            return;
        QCOMPARE(*link, m_server.urlFor(path));
        // The address reaches the service as it was made.
        const std::optional<QUrl> url = platform::WebImage::parseAddress(*link);
        QVERIFY(url);
        QCOMPARE(url->toString(QUrl::FullyEncoded), *link);
    }

    // The mark: every entry with the mail's id gets a read time, each write published; the user
    // defaults get one under "<id>_read_at". A mail read already, or none, writes nothing.
    void markAsRead()
    {
        Models models(defaultsPath());
        QList<MailInfo> inbox = mailtest::sampleInbox();
        inbox.append(inbox.first());  // the same mail twice
        models.mailVM->setMails(inbox);
        QSignalSpy published(models.mailVM.get(), &MailServiceViewModel::mailsChanged);

        MailDetailsView::markAsRead(models.mailVM.get(), inbox.at(1));  // read already
        MailDetailsView::markAsRead(models.mailVM.get(), std::nullopt);
        MailDetailsView::markAsRead(nullptr, inbox.at(0));
        QCOMPARE(published.count(), 0);
        QVERIFY(!UserDefaults::standard().contains(QStringLiteral("m2_read_at")));

        MailDetailsView::markAsRead(models.mailVM.get(), inbox.at(0));
        QCOMPARE(published.count(), 2);
        QVERIFY(models.mailVM->mails().at(0).read);
        QVERIFY(models.mailVM->mails().at(3).read);
        QVERIFY(!models.mailVM->mails().at(2).read);
        QCOMPARE(models.mailVM->mails().at(1).read, inbox.at(1).read);
        const std::optional<QString> stored = UserDefaults::standard().string(QStringLiteral("m1_read_at"));
        QVERIFY(stored);
        QVERIFY(QDateTime::fromString(*stored, Qt::ISODate).isValid());
        QVERIFY(stored->endsWith(u'Z'));
    }

    // Opened from the inbox: the sender, the time, the subject as title and line, the body drawn
    // sealed, the attachment cards; a tap on a picture's card loads it from the mail service, a
    // second replaces it, a file that is no picture does nothing.
    void theScreenShowsTheMailAndItsPictures()
    {
        ManualClock clock;
        const QString path = defaultsPath();
        UserDefaults::setStandardPath(path);
        UserDefaults::standard().setString(defaults_key::selectedEmail, QStringLiteral("ab@example.com"));
        Models models(path);
        Tab tab(models);
        models.mailVM->setMails({serviceMail()});
        QTest::mouseClick(tab.view->row(QStringLiteral("svc-1")), Qt::LeftButton);
        MailDetailsView* details = tab.view->detailsView();
        QVERIFY(details);
        QVERIFY(details->content()->isVisible());
        QCOMPARE(details->title(), QStringLiteral("Your holiday photos"));
        QCOMPARE(tab.stack->screenTitleLabel()->text(), QStringLiteral("Your holiday photos"));
        QCOMPARE(details->nameLabel()->text(), QStringLiteral("Ana Lumen"));
        QCOMPARE(details->addressLabel()->text(), QStringLiteral("ana@lumen.example"));
        QCOMPARE(details->timeLabel()->text(), QStringLiteral("07:03"));
        QCOMPARE(details->subjectLabel()->text(), QStringLiteral("Your holiday photos"));
        QVERIFY(details->body()->isVisible());
        QVERIFY(!details->loading()->isVisible());
        QTRY_VERIFY(!details->body()->isLoading());
        // The body's own text, whole, and nothing of its script: it neither ran nor shows.
        QCOMPARE(details->body()->plainText().simplified(),
                 QStringLiteral("Hello from the lake Here are the pictures, and the receipt."));
        QCOMPARE(details->body()->height(), qCeil(PhoneWindow::kPhoneSize.height() * 0.7));
        QCOMPARE(details->attachmentCards().size(), 4);
        // The banner slot under the content.
        auto* banner = details->findChild<BannerView*>();
        QVERIFY(banner);
        QVERIFY(!details->scrollArea()->isAncestorOf(banner));
        QCOMPARE(details->attachmentCards().first()->width(), AttachmentCardView::kWidth);
        QVERIFY(!details->pictureViewer()->isVisible());
        settleEvents();
        screenshot::save(tab.window.get(), QStringLiteral("tmail-details"));
        setAppearance(Appearance::Dark);
        QTRY_VERIFY(!details->body()->isLoading());
        screenshot::save(tab.window.get(), QStringLiteral("tmail-details-dark"));
        setAppearance(Appearance::Light);
        QTRY_VERIFY(!details->body()->isLoading());
        QCOMPARE(reader::problems(tab.window.get()), QStringList());

        // Not a picture: nothing.
        QTest::mouseClick(details->attachmentCards().at(3), Qt::LeftButton);
        QVERIFY(!details->imageToShowLink());
        QVERIFY(!details->pictureViewer()->isVisible());

        const QString attachments = QStringLiteral("/mail/api/emails/%1/attachments/").arg(QLatin1String(Sandbox::kMailId));
        QTest::mouseClick(details->attachmentCards().at(0), Qt::LeftButton);
        QCOMPARE(details->imageToShowLink(),
                 std::optional<QString>(m_server.urlFor(attachments + QLatin1String(Sandbox::kPhotoAttachmentId))));
        QVERIFY(details->pictureViewer()->isVisible());
        QTRY_VERIFY(!details->pictureViewer()->image().isNull());
        QCOMPARE(details->pictureViewer()->image().size(), QSize(640, 400));
        settleEvents();
        details->scrollArea()->ensureWidgetVisible(details->pictureViewer());
        screenshot::save(tab.window.get(), QStringLiteral("tmail-details-picture"));
        setAppearance(Appearance::Dark);
        QTRY_VERIFY(!details->body()->isLoading());
        screenshot::save(tab.window.get(), QStringLiteral("tmail-details-picture-dark"));
        setAppearance(Appearance::Light);
        QTRY_VERIFY(!details->body()->isLoading());

        // The animation replaces the photo and plays.
        QTest::mouseClick(details->attachmentCards().at(2), Qt::LeftButton);
        QTRY_COMPARE(details->pictureViewer()->frameCount(), 8);
        QVERIFY(details->pictureViewer()->isPlaying());
        QVERIFY(m_server.requests().contains(attachments + QLatin1String(Sandbox::kAnimationAttachmentId)));
    }

    // Ids that would lead elsewhere reach the service inside their segment, or not at all.
    void oddIdsStayInTheirSegment()
    {
        Models models(defaultsPath());
        MailInfo m = mailtest::mail(QStringLiteral("odd"), QStringLiteral("Odd"));
        m.attachments = QList<MailAttachment>{attachment(QStringLiteral("../x?y"), QStringLiteral("a.png"), QStringLiteral("m#1")),
                                              attachment(QStringLiteral(".."), QStringLiteral("b.png"))};
        models.mailVM->setSelectedMail(m);
        MailDetailsView details(models.mailVM.get());
        details.resize(PhoneWindow::kPhoneSize);
        details.show();
        QVERIFY(QTest::qWaitForWindowExposed(&details));
        m_server.clearRequests();

        QTest::mouseClick(details.attachmentCards().at(0), Qt::LeftButton);
        QTRY_VERIFY(!details.pictureViewer()->isLoading());
        QCOMPARE(m_server.requests(), QStringList{QStringLiteral("/mail/api/emails/m%231/attachments/..%2Fx%3Fy")});

        // No address: the grey placeholder, no request.
        QTest::mouseClick(details.attachmentCards().at(1), Qt::LeftButton);
        QCOMPARE(details.imageToShowLink(), std::optional<QString>(QString()));
        QVERIFY(details.pictureViewer()->isVisible());
        QVERIFY(!details.pictureViewer()->isLoading());
        QVERIFY(details.pictureViewer()->image().isNull());
        QCOMPARE(m_server.requests().size(), 1);
    }

    // Bodies built to hold up or crash a text layout show in a moment with their text, and the
    // screen works on meanwhile; a long unbroken sender, address and subject wrap whole. (What
    // the bodies cost the main thread is measured by bench_mailbody.)
    void hostileBodiesShowWithTheirText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        for (const int depth : {16, 18, 20, 24, 4000})
            QTest::newRow(qPrintable(QStringLiteral("tables nested %1 deep").arg(depth)))
                << mailbodies::nestedTables(depth) << QStringLiteral("L1") << QStringLiteral("Deepest");
        QTest::newRow("divs nested 4000 deep") << mailbodies::nested(QStringLiteral("div"), 4000) << QStringLiteral("N1")
                                               << QStringLiteral("Deepest");
        QTest::newRow("a 2 MB body") << mailbodies::largeBody(2 * 1024 * 1024) << QStringLiteral("Paragraph 0 of a long mail")
                                     << QStringLiteral("Paragraph 1000 of a long mail");
        QTest::newRow("a newsletter") << mailbodies::newsletter(12) << QStringLiteral("Your week in review")
                                      << QStringLiteral("Example Inc., 1 Main Street, Springfield");
        // Forwarded and quoted over and over: the newsletter twelve more tables deep.
        QString deep = mailbodies::newsletter(6);
        for (int i = 0; i < 12; ++i)
            deep = QStringLiteral("<table width=\"100%\"><tr><td style=\"padding:2px\">") + deep + QStringLiteral("</td></tr></table>");
        QTest::newRow("a deep newsletter") << deep << QStringLiteral("Your week in review")
                                           << QStringLiteral("Example Inc., 1 Main Street, Springfield");
        // Elements that draw nearly nothing, deep in tables; control characters after each letter.
        // (Pictures 2,000 only: Qt's reader takes time that grows with the square of their number,
        // off the main thread, 12 s for 8,000.)
        for (const auto& [filler, count] : {std::pair{"<hr>", 8000}, std::pair{"<br>", 8000}, std::pair{"<img width=10 height=10>", 2000}})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 in 8 tables").arg(count).arg(QLatin1String(filler))))
                << mailbodies::fillersInTables(QLatin1String(filler), 8, count) << QStringLiteral("Top") << QStringLiteral("Bottom");
        QTest::newRow("controls after each letter") << mailbodies::wordsInCells(9500, QChar(0x0F)) << QStringLiteral("Your order ships")
                                                    << QStringLiteral("today from Springfield");
        // Markup hidden in style text, behind each way into it.
        using mailbodies::StyleRoute;
        for (const auto& [route, name] : {std::pair{StyleRoute::InStyle, "style text"}, std::pair{StyleRoute::InSvgStyle, "an SVG's style text"},
                                          std::pair{StyleRoute::StyleBelowDepth, "style text below 70 divs"}})
            QTest::newRow(qPrintable(QStringLiteral("tables 4000 deep in %1").arg(QLatin1String(name))))
                << mailbodies::styleSmuggledTables(route, 4000) << QStringLiteral("Hello") << QStringLiteral("Hello");
        // Colours written for a browser: keywords the view cannot read, black text, a background
        // picture never loaded.
        const QString colours = QStringLiteral(
            "<p style=\"color:#000000\">Dear Sam, black on any page.</p>"
            "<h1 style=\"background-color:inherit; color:currentColor\">Your week in review</h1>"
            "<table width=\"100%\"><tr><td background=\"https://cdn.example.com/hero.jpg\" style=\"color:#1a1a1a; padding:20px\">"
            "Text meant for a light picture.</td></tr></table>"
            "<table width=\"100%\" bgcolor=\"#ffffff\"><tr><td style=\"padding:20px\">On a white card, as the page meant.</td></tr></table>"
            "<p style=\"color:#888888\">Example Inc., 1 Main Street, Springfield</p>");
        QTest::newRow("colours for a browser") << colours << QStringLiteral("Dear Sam") << QStringLiteral("Example Inc., 1 Main Street, Springfield");
    }
    void hostileBodiesShowWithTheirText()
    {
        QFETCH(QString, body);
        QFETCH(QString, first);
        QFETCH(QString, last);
        Models models(defaultsPath());
        MailInfo m = mailtest::mail(QStringLiteral("h"), QStringLiteral("Re: ") + QString(200, QLatin1Char('R')));
        m.sender = Sender{QStringLiteral("s"), QStringLiteral("Sender") + QString(80, QLatin1Char('S')),
                          QStringLiteral("news@") + QString(120, QLatin1Char('n')) + QStringLiteral(".example")};
        m.content = body;
        models.mailVM->setSelectedMail(m);
        MailDetailsView details(models.mailVM.get());
        details.resize(PhoneWindow::kPhoneSize);
        details.show();
        QVERIFY(QTest::qWaitForWindowExposed(&details));
        QTRY_VERIFY_WITH_TIMEOUT(!details.body()->isLoading(), 20000);
        const QString shown = details.body()->plainText();
        QVERIFY2(shown.contains(first), qPrintable(shown.left(200)));
        QVERIFY2(shown.contains(last), qPrintable(shown.right(200)));
        // What the screen lays out is what the bound counted: within the budget and a half.
        const platform::html::RichTextLimits limits;
        if (platform::html::boundForRichText(body, limits).kind == platform::html::RichText::Kind::Html) {
            const double work = platform::html::layoutWorkOf(*details.body()->findChild<QTextBrowser*>()->document());
            QVERIFY2(work <= limits.layoutBudget * 1.5, qPrintable(QString::number(work)));
        }
        settleEvents();

        for (QLabel* text : {details.nameLabel(), details.addressLabel(), details.subjectLabel()}) {
            auto* label = qobject_cast<PlainLabel*>(text);
            QVERIFY(label && label->isWrapped());
            const wrapped::Lines& lines = label->lines();
            QVERIFY2(lines.count() >= 2, qPrintable(label->text()));
            QVERIFY(!lines.cut);
            QVERIFY(label->height() >= lines.height());
            QVERIFY(label->geometry().right() < details.width());
        }
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QHash<QString, QString> shots{{QStringLiteral("a newsletter"), QStringLiteral("newsletter")},
                                            {QStringLiteral("a deep newsletter"), QStringLiteral("deep-newsletter")},
                                            {QStringLiteral("tables nested 24 deep"), QStringLiteral("deep-tables")},
                                            {QStringLiteral("tables 4000 deep in style text"), QStringLiteral("style-tables")},
                                            {QStringLiteral("colours for a browser"), QStringLiteral("browser-colours")}};
        if (shots.contains(tag)) {
            const QString name = QStringLiteral("tmail-details-") + shots.value(tag);
            details.scrollArea()->verticalScrollBar()->setValue(details.body()->y() - 120);
            screenshot::save(&details, name);
            setAppearance(Appearance::Dark);
            QTRY_VERIFY(!details.body()->isLoading());
            screenshot::save(&details, name + QStringLiteral("-dark"));
            setAppearance(Appearance::Light);
            QTRY_VERIFY(!details.body()->isLoading());
        }
    }

    // A mail without a body shows "Loading" in its place; absent and empty attachment lists show
    // no cards; outside text is plain text; no selected mail leaves only the background.
    void bodylessMailsAndPlainText()
    {
        Models models(defaultsPath());
        {
            MailDetailsView details(models.mailVM.get());
            details.show();
            QVERIFY(!details.content()->isVisible());
            QCOMPARE(details.title(), QString());
        }
        for (const bool emptyList : {false, true}) {
            MailInfo m = mailtest::mail(QStringLiteral("p"), QStringLiteral("<b>Bold</b> & more"));
            m.sender.display_name = QStringLiteral("<i>Ana</i>");
            m.content.reset();
            if (emptyList)
                m.attachments = QList<MailAttachment>{};
            models.mailVM->setSelectedMail(m);
            MailDetailsView details(models.mailVM.get());
            details.resize(PhoneWindow::kPhoneSize);
            details.show();
            QVERIFY(details.loading()->isVisible());
            QCOMPARE(details.loading()->label()->text(), QStringLiteral("Loading"));
            QVERIFY(!details.body()->isVisible());
            QVERIFY(details.attachmentCards().isEmpty());
            QCOMPARE(details.subjectLabel()->textFormat(), Qt::PlainText);
            QCOMPARE(details.nameLabel()->textFormat(), Qt::PlainText);
            QCOMPARE(details.subjectLabel()->text(), QStringLiteral("<b>Bold</b> & more"));
        }
    }
};

QTEST_MAIN(TestMailDetails)
#include "tst_maildetails.moc"

// The EMail tab's view models: the process-wide address loaded once from the user defaults,
// the inbox list, and the alert's present/dismiss cycle.
#include "mail/MailViewModels.h"
#include "core/DefaultsKeys.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using platform::UserDefaults;

namespace {

// How a stored "selected_email" starts out in a test.
enum class Stored { Nothing, Text, EmptyText, Number, Flag };

void store(Stored kind, const QString& address)
{
    UserDefaults& d = UserDefaults::standard();
    const QString key = defaults_key::selectedEmail;
    switch (kind) {
    case Stored::Nothing:
        d.remove(key);
        break;
    case Stored::Text:
        d.setString(key, address);
        break;
    case Stored::EmptyText:
        d.setString(key, QString());
        break;
    case Stored::Number:
        d.setInteger(key, 42);
        break;
    case Stored::Flag:
        d.setBool(key, true);
        break;
    }
}

// Every alert signal in the order it came, each with the model's state at that moment.
struct AlertLog {
    QStringList events;

    explicit AlertLog(TMailAlertViewModel& m)
    {
        const auto snapshot = [&m, this](const QString& what) {
            events.append(QStringLiteral("%1 [%2|%3|%4]")
                              .arg(what, m.shouldPresent() ? QStringLiteral("up") : QStringLiteral("down"),
                                   m.title(), m.msg()));
        };
        QObject::connect(&m, &TMailAlertViewModel::shouldPresentChanged, &m,
                         [snapshot](bool v) { snapshot(QStringLiteral("flag=%1").arg(v ? "true" : "false")); });
        QObject::connect(&m, &TMailAlertViewModel::titleChanged, &m,
                         [snapshot](const QString& v) { snapshot(QStringLiteral("title=") + v); });
        QObject::connect(&m, &TMailAlertViewModel::msgChanged, &m,
                         [snapshot](const QString& v) { snapshot(QStringLiteral("msg=") + v); });
    }
};

MailInfo mail(const QString& id)
{
    MailInfo m;
    m.id = id;
    m.subject = QStringLiteral("Code");
    m.created_at = QStringLiteral("2024-05-01T09:30:00+0000");
    m.sender = Sender{QStringLiteral("s1"), QStringLiteral("Larch Post"), QStringLiteral("post@larch.example")};
    return m;
}

}  // namespace

Q_DECLARE_METATYPE(Stored)

class TestMailViewModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("defaults-%1.json").arg(++m_counter));
        UserDefaults::setStandardPath(m_path);
        MailServiceViewModel::resetSelectedEmailForTesting();
    }

    void cleanupTestCase() { MailServiceViewModel::resetSelectedEmailForTesting(); }

    // Making the model reads the stored address there and then; a later change of the key is
    // not seen, because the address is loaded once per process.
    void addressIsLoadedWhenTheModelIsMade_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing stored") << Stored::Nothing << false << QString();
        QTest::newRow("an address") << Stored::Text << true << QStringLiteral("mara@example.com");
        QTest::newRow("empty text") << Stored::EmptyText << true << QString();
        QTest::newRow("a number") << Stored::Number << false << QString();
        QTest::newRow("a flag") << Stored::Flag << false << QString();
    }
    void addressIsLoadedWhenTheModelIsMade()
    {
        QFETCH(Stored, stored);
        QFETCH(bool, present);
        QFETCH(QString, expected);
        store(stored, QStringLiteral("mara@example.com"));

        const MailServiceViewModel model;
        UserDefaults::standard().setString(defaults_key::selectedEmail, QStringLiteral("later@example.com"));
        const MailServiceViewModel second;

        const std::optional<QString> address = MailServiceViewModel::selectedEmail();
        QCOMPARE(address.has_value(), present);
        if (present)
            QCOMPARE(*address, expected);

        // Only a reset (a new process) reads the key again.
        MailServiceViewModel::resetSelectedEmailForTesting();
        QCOMPARE(MailServiceViewModel::selectedEmail(), std::optional<QString>(QStringLiteral("later@example.com")));
    }

    // Assigning the address changes memory only: the key keeps the old address (or stays
    // absent), on disk too, and the model signals nothing.
    void assignmentsDoNotWriteTheKey_data()
    {
        QTest::addColumn<bool>("storedBefore");
        QTest::newRow("old address stored") << true;
        QTest::newRow("nothing stored") << false;
    }
    void assignmentsDoNotWriteTheKey()
    {
        QFETCH(bool, storedBefore);
        const QString key = defaults_key::selectedEmail;
        const QString old = QStringLiteral("old@example.com");
        if (storedBefore)
            store(Stored::Text, old);

        MailServiceViewModel model;
        QSignalSpy mailsSpy(&model, &MailServiceViewModel::mailsChanged);
        const std::optional<QString> expectedStored = storedBefore ? std::optional<QString>(old) : std::nullopt;
        QCOMPARE(MailServiceViewModel::selectedEmail(), expectedStored);

        MailServiceViewModel::setSelectedEmail(QStringLiteral("new@example.com"));
        QCOMPARE(MailServiceViewModel::selectedEmail(), std::optional<QString>(QStringLiteral("new@example.com")));
        QCOMPARE(UserDefaults::standard().string(key), expectedStored);

        MailServiceViewModel::setSelectedEmail(std::nullopt);
        QVERIFY(!MailServiceViewModel::selectedEmail().has_value());
        QCOMPARE(UserDefaults::standard().string(key), expectedStored);
        QVERIFY(UserDefaults::standard().synchronize());
        QCOMPARE(UserDefaults(m_path).string(key), expectedStored);
        QCOMPARE(mailsSpy.count(), 0);

        // The assigned value is what later models and readers see.
        MailServiceViewModel::setSelectedEmail(QStringLiteral("kept@example.com"));
        const MailServiceViewModel another;
        QCOMPARE(MailServiceViewModel::selectedEmail(), std::optional<QString>(QStringLiteral("kept@example.com")));
    }

    void inboxStartsEmptyAndSignalsRealChangesOnly()
    {
        MailServiceViewModel model;
        QVERIFY(model.mails().isEmpty());
        QCOMPARE(model.property("mails").value<QList<MailInfo>>(), QList<MailInfo>{});
        QSignalSpy spy(&model, &MailServiceViewModel::mailsChanged);

        model.setMails({});
        QCOMPARE(spy.count(), 0);

        const QList<MailInfo> inbox{mail(QStringLiteral("m1")), mail(QStringLiteral("m2"))};
        model.setMails(inbox);
        QCOMPARE(spy.count(), 1);
        model.setMails(inbox);
        QCOMPARE(spy.count(), 1);

        // Marking one entry read is a change.
        QList<MailInfo> read = inbox;
        read[1].read = QStringLiteral("2024-05-01T11:02:15+02:00");
        model.setMails(read);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(model.mails().at(1).read, read[1].read);
    }

    void alertStartsDown()
    {
        TMailAlertViewModel model;
        QVERIFY(!model.shouldPresent());
        QCOMPARE(model.title(), QString());
        QCOMPARE(model.msg(), QString());

        // Dismissing an alert that was never raised changes and signals nothing.
        AlertLog log(model);
        model.dismiss();
        QCOMPARE(log.events, QStringList{});
        QVERIFY(!model.shouldPresent());
        QCOMPARE(model.title(), QString());
        QCOMPARE(model.msg(), QString());
    }

    // present sets the title, then the message, then raises the flag: by the time the flag
    // rises both texts are in place. dismiss lowers the flag before it clears the texts.
    void presentAndDismissPublishInOrder()
    {
        TMailAlertViewModel model;
        AlertLog log(model);
        QSignalSpy flagSpy(&model, &TMailAlertViewModel::shouldPresentChanged);

        model.present(QStringLiteral("Oops"), QStringLiteral("Try again"));
        QCOMPARE(log.events, (QStringList{QStringLiteral("title=Oops [down|Oops|]"),
                                          QStringLiteral("msg=Try again [down|Oops|Try again]"),
                                          QStringLiteral("flag=true [up|Oops|Try again]")}));
        QCOMPARE(flagSpy.count(), 1);
        QCOMPARE(flagSpy.at(0).at(0).toBool(), true);

        log.events.clear();
        model.dismiss();
        QCOMPARE(log.events, (QStringList{QStringLiteral("flag=false [down|Oops|Try again]"),
                                          QStringLiteral("title= [down||Try again]"),
                                          QStringLiteral("msg= [down||]")}));
        QVERIFY(!model.shouldPresent());
        QCOMPARE(model.property("title").toString(), QString());
        QCOMPARE(model.property("msg").toString(), QString());
    }

    // A second present while the alert is up changes the texts but is no new rise of the flag.
    void secondPresentWhilePresented()
    {
        TMailAlertViewModel model;
        model.present(QStringLiteral("First"), QStringLiteral("Same text"));
        AlertLog log(model);

        model.present(QStringLiteral("Second"), QStringLiteral("Same text"));
        QCOMPARE(log.events, QStringList{QStringLiteral("title=Second [up|Second|Same text]")});
        QVERIFY(model.shouldPresent());

        log.events.clear();
        model.present(QStringLiteral("Second"), QStringLiteral("Same text"));
        QCOMPARE(log.events, QStringList{});

        // The model's own texts may be passed back in; they are read before anything changes.
        model.present(model.msg(), model.title());
        QCOMPARE(model.title(), QStringLiteral("Same text"));
        QCOMPARE(model.msg(), QStringLiteral("Second"));
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    int m_counter = 0;
};

QTEST_GUILESS_MAIN(TestMailViewModels)
#include "tst_mailviewmodels.moc"

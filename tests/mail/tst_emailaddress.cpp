// The temporary address the builder makes: user name, "@" and domain with spaces as hyphens, and
// the address check held to the whole text.
#include "mail/EmailAddress.h"

#include <QTest>

// Each row of candidateAndCheck_data gives a user name and a domain, the address the builder is
// expected to make from them, and whether the check is expected to accept that address.
class TestEmailAddress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first five rows show the builder turning a space in either part into a hyphen and
    // leaving capitals as they are. The rows after them expect the check to reject an empty user
    // name, a domain without a dot, a one-letter or all-digit ending, a non-ASCII letter and a
    // second "@".
    void candidateAndCheck_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ab" << "example.com" << "ab@example.com" << true;
        QTest::newRow("space becomes a hyphen") << "a b" << "example.com" << "a-b@example.com" << true;
        QTest::newRow("spaces in the domain too") << "ab" << "exa mple.com" << "ab@exa-mple.com" << true;
        // This row puts dots, an underscore, a digit, "%", "+" and "-" in the user name, and a
        // hyphen and a digit in the domain, all in one address that must pass.
        QTest::newRow("every allowed sign") << "A.z_0%+-" << "mail-1.example.org" << "A.z_0%+-@mail-1.example.org" << true;
        QTest::newRow("capitals kept") << "Hello" << "example.net" << "Hello@example.net" << true;
        QTest::newRow("no user name") << "" << "example.com" << "@example.com" << false;
        QTest::newRow("no dot in the domain") << "x" << "y" << "x@y" << false;
        QTest::newRow("no domain") << "x" << "" << "x@" << false;
        QTest::newRow("one-letter ending") << "x" << "example.c" << "x@example.c" << false;
        QTest::newRow("digits ending") << "x" << "example.12" << "x@example.12" << false;
        // The builder turns the space into a hyphen, so the candidate holds no space at all, yet
        // the check is still expected to reject it.
        QTest::newRow("text after the address") << "ok" << "example.com junk" << "ok@example.com-junk" << false;
        QTest::newRow("accented letter") << QString::fromUtf8("jos\xc3\xa9") << "example.com"
                                         << QString::fromUtf8("jos\xc3\xa9@example.com") << false;
        QTest::newRow("second at sign") << "a@b" << "example.com" << "a@b@example.com" << false;
        // These two rows bound the ending: 64 letters after the last dot pass and 65 fail.
        QTest::newRow("longest ending") << "x" << "e." + QString(64, u'a') << "x@e." + QString(64, u'a') << true;
        QTest::newRow("ending too long") << "x" << "e." + QString(65, u'a') << "x@e." + QString(65, u'a') << false;
    }
    void candidateAndCheck()
    {
        QFETCH(QString, login);
        QFETCH(QString, domain);
        QFETCH(QString, candidate);
        QFETCH(bool, valid);
        QCOMPARE(email_address::candidate(login, domain), candidate);
        // The check runs on the expected text, not on the builder's output, so a builder that goes
        // wrong fails only the compare above.
        QCOMPARE(email_address::isValid(candidate), valid);
    }

    // The check covers the whole text: an address with anything before or after it is none.
    void checkIsAnchored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("trailing words") << "ok@example.com junk";
        QTest::newRow("leading words") << "junk ok@example.com";
        // A check that matched per line instead of against the whole text would accept these two
        // rows.
        QTest::newRow("trailing line break") << "ok@example.com\n";
        QTest::newRow("leading line break") << "\nok@example.com";
        QTest::newRow("two addresses") << "a@example.com,b@example.com";
    }
    void checkIsAnchored()
    {
        QFETCH(QString, text);
        // Every row here must be rejected, so the table needs no expected-result column.
        QVERIFY(!email_address::isValid(text));
    }
};

QTEST_GUILESS_MAIN(TestEmailAddress)
#include "tst_emailaddress.moc"

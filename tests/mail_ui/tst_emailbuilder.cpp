// The address builder: the chips' marks and separators, the user-name strip that a tap on the
// field opens and a tap elsewhere closes, the domain field that takes no typing, Create dimmed and
// inert while the address is none, and its look.
#include "MailFixture.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include "core/Constants.h"
#include "core/DefaultsKeys.h"
#include "mail_ui/EmailBuilderCardView.h"
#include "support/ReaderTree.h"
#include "support/Screenshot.h"

using platform::UserDefaults;

namespace {

// The builder alone in a phone window, writing an address of the test's own.
struct Builder {
    Builder()
    {
        animation::setEnabled(false);
        UserDefaults::setStandardPath(dir.filePath(QStringLiteral("defaults.json")));
        MailServiceViewModel::resetSelectedEmailForTesting();
        window = std::make_unique<PhoneWindow>();
        view = new EmailBuilderCardView(Binding<std::optional<QString>>([this] { return email; },
                                                                         [this](const std::optional<QString>& e) { email = e; }),
                                        Binding<bool>::of(&bannerTapped));
        window->setRootView(view);
        window->resize(PhoneWindow::kPhoneSize);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    QTemporaryDir dir;
    std::optional<QString> email;
    State bannerTapped{true};
    std::unique_ptr<PhoneWindow> window;
    EmailBuilderCardView* view = nullptr;
};

}  // namespace

class TestEmailBuilder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { setAppearance(Appearance::Light); }

    // User names: the gradient when the lower-cased name is the chip's, white text only for the
    // exact name. Domains: both only for the exact domain.
    void chipMarks_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("helloBackground");
        QTest::addColumn<bool>("helloWhite");
        QTest::addColumn<bool>("domainBackground");
        QTest::newRow("exact") << "hello" << "example.net" << true << true << true;
        QTest::newRow("capital first letter") << "Hello" << "example.net" << true << false << true;
        QTest::newRow("all capitals") << "HELLO" << "example.net" << true << false << true;
        QTest::newRow("another name") << "hell" << "example.net" << false << false << true;
        QTest::newRow("domain in capitals") << "hello" << "EXAMPLE.NET" << true << true << false;
    }
    void chipMarks()
    {
        QFETCH(QString, login);
        QFETCH(QString, domain);
        QFETCH(bool, helloBackground);
        QFETCH(bool, helloWhite);
        QFETCH(bool, domainBackground);
        Builder b;
        b.view->setLogin(login);
        b.view->setDomain(domain);
        QCOMPARE(b.view->chipHasBackground(QStringLiteral("hello"), false), helloBackground);
        QCOMPARE(b.view->chipHasWhiteText(QStringLiteral("hello"), false), helloWhite);
        QCOMPARE(b.view->chipHasBackground(QStringLiteral("example.net"), true), domainBackground);
        QCOMPARE(b.view->chipHasWhiteText(QStringLiteral("example.net"), true), domainBackground);
        // Only the matching chips are marked.
        QVERIFY(!b.view->chipHasBackground(QStringLiteral("admin"), false));
        QVERIFY(!b.view->chipHasBackground(QStringLiteral("example.com"), true));
    }

    // As the strips show: one "|" stands in each gap between two neighbouring chips, in the
    // chips' order, and none after the last chip.
    void separatorsStandBetweenTheChips()
    {
        Builder b;
        QTest::mouseClick(b.view->loginField(), Qt::LeftButton);  // opens the user-name strip
        for (const bool domains : {false, true}) {
            QWidget* strip = domains ? b.view->domainStrip() : b.view->loginStrip();
            QVERIFY(strip->isVisible());
            const auto placed = [strip](const QWidget* w) { return QRect(w->mapTo(strip, QPoint(0, 0)), w->size()); };
            QList<QRect> chips;
            for (const QString& text : domains ? Keys::emailDomains() : Keys::emailUserNames())
                chips << placed(b.view->chip(text, domains));
            QList<QRect> bars;
            for (const QLabel* label : strip->findChildren<QLabel*>()) {
                if (label->text() == u"|" && label->isVisible())
                    bars << placed(label);
            }
            std::sort(bars.begin(), bars.end(), [](const QRect& a, const QRect& c) { return a.left() < c.left(); });
            QCOMPARE(bars.size(), chips.size() - 1);
            for (qsizetype i = 0; i < bars.size(); ++i) {
                QVERIFY(chips.at(i).right() < bars.at(i).left());
                QVERIFY(bars.at(i).right() < chips.at(i + 1).left());
                QVERIFY(qAbs(bars.at(i).center().y() - chips.at(i).center().y()) <= 1);
            }
        }
    }

    // The builder that comes back shows its strips from where their choice is seen, whatever
    // they were scrolled to before: the chosen domain chip lies whole inside its band, and the
    // user-name strip, with nothing chosen, shows its first chip.
    void stripsComeBackShowingTheirChoice_data()
    {
        QTest::addColumn<bool>("domains");
        QTest::addColumn<QString>("shown");
        QTest::newRow("domain strip") << true << Keys::emailDomains().first();
        QTest::newRow("user-name strip") << false << Keys::emailUserNames().first();
    }
    void stripsComeBackShowingTheirChoice()
    {
        QFETCH(bool, domains);
        QFETCH(QString, shown);
        Builder b;
        QTest::mouseClick(b.view->loginField(), Qt::LeftButton);  // opens the user-name strip
        QWidget* strip = domains ? b.view->domainStrip() : b.view->loginStrip();
        auto* band = strip->findChild<QScrollArea*>();
        QVERIFY(band);
        QVERIFY(band->horizontalScrollBar()->maximum() > 0);
        band->horizontalScrollBar()->setValue(band->horizontalScrollBar()->maximum());
        QTest::mouseClick(b.view->chip(domains ? Keys::emailDomains().last() : Keys::emailUserNames().last(), domains),
                          Qt::LeftButton);

        b.view->reset();
        b.view->setShowLoginSuggestions(true);
        QWidget* chip = b.view->chip(shown, domains);
        QCOMPARE(b.view->chipHasBackground(shown, domains), domains);
        const QRect placed(chip->mapTo(band->viewport(), QPoint(0, 0)), chip->size());
        QVERIFY2(band->viewport()->rect().contains(placed), qPrintable(QStringLiteral("chip at x = %1").arg(placed.x())));
    }

    // A tap on the user-name field opens its strip, a pick keeps it open, a tap on the card
    // elsewhere closes it. The domain field is faded and takes no typing; a domain chip picks.
    void stripsAndFields()
    {
        Builder b;
        QCOMPARE(b.view->domain(), Keys::emailDomains().first());
        QVERIFY(!b.view->loginStrip()->isVisible());
        QTest::mouseClick(b.view->loginField(), Qt::LeftButton);
        QVERIFY(b.view->loginStrip()->isVisible());
        QTest::mouseClick(b.view->chip(QStringLiteral("support"), false), Qt::LeftButton);
        QCOMPARE(b.view->login(), QStringLiteral("support"));
        QCOMPARE(b.view->loginField()->text(), QStringLiteral("support"));
        QVERIFY(b.view->loginStrip()->isVisible());
        screenshot::save(b.window.get(), QStringLiteral("tmail-builder-suggestions"));
        setAppearance(Appearance::Dark);
        screenshot::save(b.window.get(), QStringLiteral("tmail-builder-suggestions-dark"));
        setAppearance(Appearance::Light);
        QCOMPARE(reader::problems(b.window.get()), QStringList());

        QTest::mouseClick(b.view->chip(QStringLiteral("example.org"), true), Qt::LeftButton);
        QCOMPARE(b.view->domainField()->text(), QStringLiteral("example.org"));
        QVERIFY(!b.view->domainField()->isEnabled());
        QTest::keyClicks(b.view->domainField(), QStringLiteral("x"));
        QCOMPARE(b.view->domain(), QStringLiteral("example.org"));
        QCOMPARE(b.view->candidate(), QStringLiteral("support@example.org"));

        // A tap beside the controls: the keyboard and the strip go.
        QTest::mouseClick(b.view->loginField(), Qt::LeftButton);
        QVERIFY(b.view->loginField()->hasFocus());
        QWidget* column = b.view->createButton()->parentWidget();
        QTest::mouseClick(column, Qt::LeftButton, {}, QPoint(5, column->height() - 5));
        QVERIFY(!b.view->loginStrip()->isVisible());
        QVERIFY(!b.view->loginField()->hasFocus());

        // The keyboard reaches the suggestions: Tab into the field opens them.
        b.view->createButton()->setFocus(Qt::OtherFocusReason);
        b.view->loginField()->setFocus(Qt::TabFocusReason);
        QVERIFY(b.view->loginStrip()->isVisible());
    }

    // While the address is none, Create stands at 0.3 and a tap changes nothing; typed text with a
    // space makes a hyphen, and a valid address brings Create to full strength.
    void createIsDimmedAndInertWhileTheAddressIsNone()
    {
        Builder b;
        QCOMPARE(b.view->candidate(), QStringLiteral("@example.com"));
        QCOMPARE(b.view->createOpacity(), 0.3);
        QTest::mouseClick(b.view->createButton(), Qt::LeftButton);
        QVERIFY(!b.email);
        QVERIFY(b.bannerTapped.value().toBool());
        QVERIFY(!UserDefaults::standard().contains(defaults_key::selectedEmail));

        b.view->loginField()->setFocus();
        QTest::keyClicks(b.view->loginField(), QStringLiteral("jos"));
        QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xc3\xa9"));
        QCoreApplication::sendEvent(b.view->loginField(), &accented);
        QCOMPARE(b.view->login(), QString::fromUtf8("jos\xc3\xa9"));
        QCOMPARE(b.view->createOpacity(), 0.3);
        screenshot::save(b.window.get(), QStringLiteral("tmail-builder-invalid"));
        setAppearance(Appearance::Dark);
        screenshot::save(b.window.get(), QStringLiteral("tmail-builder-invalid-dark"));
        setAppearance(Appearance::Light);

        b.view->loginField()->clear();
        QTest::keyClicks(b.view->loginField(), QStringLiteral("Mara Vale"));
        QCOMPARE(b.view->candidate(), QStringLiteral("Mara-Vale@example.com"));
        QCOMPARE(b.view->createOpacity(), 1.0);
        QTest::mouseClick(b.view->createButton(), Qt::LeftButton);
        QCOMPARE(b.email, std::optional<QString>(QStringLiteral("Mara-Vale@example.com")));
        QCOMPARE(UserDefaults::standard().string(defaults_key::selectedEmail), b.email);
    }
};

QTEST_MAIN(TestEmailBuilder)
#include "tst_emailbuilder.moc"

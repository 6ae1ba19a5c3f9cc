// The Settings tab and the number history: the rows in their sections under headings in capitals
// (with "Contact us" only where mail can be sent), the notification switch kept across launches, the links, the share
// sheet and the composer; and what a tap on a history entry does: the current number, the
// confirmation sheet and the choice, the limit alert, an entry without a number.

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "../numbers_ui/NumbersFixture.h"
#include "core/DefaultsKeys.h"
#include "core/Theme.h"
#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "settings_ui/GroupedList.h"
#include "settings_ui/HistoryView.h"
#include "settings_ui/SettingsView.h"
#include "support/ReaderTree.h"
#include "support/Screenshot.h"
#include "ui/prompts/CustomAlertView.h"
#include "ui/prompts/MailView.h"
#include "ui/navigation/NavigationStack.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/prompts/SystemPrompts.h"

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Appearance)

namespace {

const QString kCurrent = QStringLiteral("+1 555 010 0001");
const QString kOther = QStringLiteral("+33 6 39 98 03 33");
const QString kBare = QStringLiteral("+44 7700 900123");

Country countryNamed(const QString& name, const QString& prefix, const QString& format, const QString& icon)
{
    Country c;
    c.name = name;
    c.prefix = prefix;
    c.format = format;
    c.icon = icon;
    c.continent = QStringLiteral("Europe");
    c.domain = QStringLiteral("/en/countries/") + name.toLower();
    return c;
}

QByteArray json(const QJsonValue& value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// A stored choice and history, newest first: the current number, another number, an entry kept
// with its number text only, and one with no number at all.
void storeChoiceAndHistory()
{
    platform::UserDefaults& store = platform::UserDefaults::standard();
    const Country us = countryNamed("United States", "+1", "+X XXX XXX XXXX", QStringLiteral("\U0001F1FA\U0001F1F8"));
    const Country fr = countryNamed("France", "+33", "+XX X XX XX XX XX", QStringLiteral("\U0001F1EB\U0001F1F7"));
    const Country uk = countryNamed("United Kingdom", "+44", "+XX XXXX XXXXXX", QStringLiteral("\U0001F1EC\U0001F1E7"));
    const PhoneNumber current(kCurrent);
    store.setData(defaults_key::chosenCountry, json(us.toJson()));
    store.setData(defaults_key::chosenPhoneNumber, json(current.toJson()));
    const double now = double(QDateTime::currentSecsSinceEpoch());
    const QList<History> history{
        {us, current, std::nullopt, now - 120},
        {fr, PhoneNumber(kOther, WebsiteService::T_P_N), std::nullopt, now - 3 * 3600},
        {uk, std::nullopt, kBare, now - 2 * 86400},
        {fr, std::nullopt, std::nullopt, now - 9 * 86400},
    };
    QJsonArray array;
    for (const History& h : history)
        array.append(h.toJson());
    store.setData(defaults_key::history, json(array));
}

// Settings as the tab bar shows it: the root of a navigation stack.
struct Settings {
    NavigationStack* stack = nullptr;
    SettingsView* view = nullptr;

    explicit Settings(NumbersFixture& f)
    {
        view = new SettingsView(f.env());
        stack = new NavigationStack(view, std::nullopt);
        f.show(stack);
    }

    HistoryView* openHistory()
    {
        view->row(QStringLiteral("History"))->click();
        return qobject_cast<HistoryView*>(stack->visibleView());
    }
};

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void init() { setAppearance(Appearance::Light); }
    void cleanup()
    {
        platform::Application::setOpener({});
        qunsetenv("FERROW_NO_MAIL");
    }
    void cleanupTestCase() { setAppearance(Appearance::Light); }

    // The rows in order with their symbols; "Contact us" only where mail can be sent; "@Pold".
    void rowsInOrder_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::newRow("mail can be sent") << true;
        QTest::newRow("no mail") << false;
    }
    void rowsInOrder()
    {
        QFETCH(bool, mail);
        if (!mail)
            qputenv("FERROW_NO_MAIL", "1");
        NumbersFixture f;
        Settings s(f);
        QCOMPARE(s.stack->title(), std::optional<QString>(QStringLiteral("Settings")));
        QStringList privacy{"Privacy Policy", "Terms of Service", "EULA"};
        if (mail)
            privacy << "Contact us";
        QCOMPARE(s.view->shownRows(), (QList<QStringList>{{"History", "Change phone number", "New message notification"},
                                                          privacy,
                                                          {"Share App", "Rate us", "Other Apps"}}));
        // The headings in capitals, as a grouped list shows them (readers hear the words); the
        // footer keeps its own case.
        QStringList headers;
        QStringList heard;
        for (SettingsSection* section : s.view->sections()) {
            headers << section->headerLabel()->text();
            heard << section->headerLabel()->accessibleName();
        }
        QCOMPARE(headers, (QStringList{"GENERAL", "PRIVACY", "OTHER"}));
        QCOMPARE(heard, (QStringList{"General", "Privacy", "Other"}));
        QCOMPARE(s.view->footer()->text(), QStringLiteral("@Pold"));

        const QList<std::pair<QString, QString>> symbols{
            {"History", "clock.arrow.circlepath"}, {"Change phone number", "arrow.triangle.2.circlepath"},
            {"Privacy Policy", "lock.shield"},     {"Terms of Service", "doc.plaintext"},
            {"EULA", "checkmark.shield"},          {"Contact us", "paperplane"},
            {"Share App", "square.and.arrow.up"},  {"Rate us", "star.leadinghalf.fill"},
            {"Other Apps", "apps.iphone"}};
        for (const auto& [title, symbol] : symbols)
            QCOMPARE(s.view->row(title)->symbol(), symbol);
        if (mail) {
            QVERIFY2(reader::problems(f.window.get()).isEmpty(), qPrintable(reader::problems(f.window.get()).join('\n')));
            screenshot::save(f.window.get(), QStringLiteral("settings"));
            setAppearance(Appearance::Dark);
            screenshot::save(f.window.get(), QStringLiteral("settings_dark"));
        }
    }

    // "@Pold" is drawn in the secondary colour of the list's section headers, in light and in
    // dark, not in the label colour.
    void footerInTheSecondaryColour_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::newRow("light") << Appearance::Light;
        QTest::newRow("dark") << Appearance::Dark;
    }
    void footerInTheSecondaryColour()
    {
        QFETCH(Appearance, appearance);
        setAppearance(appearance);
        NumbersFixture f;
        Settings s(f);
        const QImage shown = f.window->grab().toImage();
        // The strongest ink of a text: its darkest pixel in light, its brightest in dark.
        const auto ink = [&](const QWidget* label) {
            const QRect area(label->mapTo(f.window.get(), QPoint(0, 0)), label->size());
            int strongest = appearance == Appearance::Light ? 255 : 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const int lightness = shown.pixelColor(x, y).lightness();
                    strongest = appearance == Appearance::Light ? std::min(strongest, lightness) : std::max(strongest, lightness);
                }
            }
            return strongest;
        };
        const int footer = ink(s.view->footer());
        const int header = ink(s.view->sections().first()->headerLabel());
        QVERIFY2(qAbs(footer - header) <= 16, qPrintable(QStringLiteral("footer %1, header %2").arg(footer).arg(header)));
        const int label = appearance == Appearance::Light ? 0 : 255;
        QVERIFY2(qAbs(footer - label) > 60, qPrintable(QStringLiteral("footer %1").arg(footer)));
    }

    // Each time the tab is shown, the hub reads the stored choice again: what was stored while
    // the tab was away becomes the current country and number.
    void appearingReloadsTheStoredChoice()
    {
        NumbersFixture f;
        const auto current = [&f] {
            const std::optional<Country>& country = f.hub->currentCountry();
            const std::optional<PhoneNumber>& number = f.hub->currentNumber();
            return (country ? country->name : QString()) + u' ' + (number ? number->number : QString());
        };
        QCOMPARE(current(), QStringLiteral(" "));
        storeChoiceAndHistory();  // after the hub read the store at its start
        Settings s(f);
        QCOMPARE(current(), QStringLiteral("United States ") + kCurrent);

        s.stack->hide();  // another tab
        platform::UserDefaults& store = platform::UserDefaults::standard();
        store.setData(defaults_key::chosenCountry,
                      json(countryNamed("France", "+33", "+XX X XX XX XX XX", QStringLiteral("\U0001F1EB\U0001F1F7")).toJson()));
        store.setData(defaults_key::chosenPhoneNumber, json(PhoneNumber(kOther, WebsiteService::T_P_N).toJson()));
        QCOMPARE(current(), QStringLiteral("United States ") + kCurrent);
        s.stack->show();
        QCOMPARE(current(), QStringLiteral("France ") + kOther);
    }

    // The switch stores its negation under "message_received_sound_disabled_key", sets the flag
    // the new-SMS check reads, turns the bell, and a Settings made later (the next launch) starts
    // from what was stored.
    void notificationSwitchIsKept()
    {
        NumbersFixture f;
        platform::UserDefaults& store = platform::UserDefaults::standard();
        {
            Settings s(f);
            ToggleSwitch* toggle = s.view->notificationRow()->toggle();
            QVERIFY(toggle->isChecked());
            QCOMPARE(s.view->notificationRow()->symbol(), QStringLiteral("bell.badge"));
            QTest::mouseClick(toggle, Qt::LeftButton);
            QVERIFY(!toggle->isChecked());
            QCOMPARE(store.boolValue(defaults_key::messageSoundDisabled), true);
            QVERIFY(store.contains(defaults_key::messageSoundDisabled));
            QCOMPARE(Constants::messageSoundEnabled(), false);
            QCOMPARE(s.view->notificationRow()->symbol(), QStringLiteral("bell.slash"));
        }
        Settings later(f);
        ToggleSwitch* toggle = later.view->notificationRow()->toggle();
        QVERIFY(!toggle->isChecked());
        QCOMPARE(later.view->notificationRow()->symbol(), QStringLiteral("bell.slash"));
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(toggle->isChecked());
        QCOMPARE(store.boolValue(defaults_key::messageSoundDisabled), false);
        QCOMPARE(Constants::messageSoundEnabled(), true);
    }

    // The legal pages open on the maker's site, the store links go to the store; the share sheet
    // carries the text and copies it; "Contact us" opens the empty composer.
    void linksShareAndMail()
    {
        NumbersFixture f;
        Settings s(f);
        QList<QUrl> opened;
        platform::Application::setOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        platform::Application::clearStoreLinks();
        for (const char* title : {"Privacy Policy", "Terms of Service", "EULA", "Rate us", "Other Apps"})
            s.view->row(QString::fromLatin1(title))->click();
        QCOMPARE(opened, (QList<QUrl>{Constants::privacyPolicyURL(), Constants::termsOfServiceURL(), Constants::eulaURL()}));
        QCOMPARE(platform::Application::storeLinks(),
                 (QList<QUrl>{QUrl(Constants::reviewURL()), QUrl(Constants::developerPageURL())}));

        QCOMPARE(SettingsView::shareText(),
                 QStringLiteral("Ferrow: Virtual phone number for verification, Thousands of numbers from lot of "
                                "countries for FREE, No Charge \n\n") +
                     Constants::appURL());
        s.view->row(QStringLiteral("Share App"))->click();
        // Presented over the top of the key window, as the system's share sheet is.
        auto* sheet = qobject_cast<prompts::ActionSheetView*>(presentation::presented(f.window.get()));
        QVERIFY(sheet);
        QCOMPARE(sheet->messageLabel()->text(), SettingsView::shareText());
        screenshot::save(f.window.get(), QStringLiteral("settings_share"));
        sheet->button(QStringLiteral("Copy"))->click();
        QTRY_VERIFY(!presentation::presented(f.window.get()));
        QCOMPARE(QGuiApplication::clipboard()->text(), SettingsView::shareText());

        s.view->row(QStringLiteral("Contact us"))->click();
        auto* mail = qobject_cast<MailView*>(presentation::presented(s.view));
        QVERIFY(mail);
        QVERIFY(mail->toField()->text().isEmpty());
        QVERIFY(mail->bodyField()->toPlainText().isEmpty());
        // Readers meet the composer's fields by name.
        QStringList names;
        for (QWidget* field : {static_cast<QWidget*>(mail->toField()), static_cast<QWidget*>(mail->subjectField()),
                               static_cast<QWidget*>(mail->bodyField())})
            names << QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name);
        QCOMPARE(names, (QStringList{"To", "Subject", "Message"}));
        QVERIFY2(reader::problems(f.window.get()).isEmpty(), qPrintable(reader::problems(f.window.get()).join('\n')));
        mail->cancelButton()->click();
        QCOMPARE(s.view->isShowingMailView()->value().toBool(), false);
        QCOMPARE(s.view->mailResult(), std::optional<MailResult>(MailComposeResult::Cancelled));
    }

    // The history, newest first: the current number tells so and nothing else; another number
    // asks to confirm, and "Choose this Number" takes it (counted), closes the history, selects
    // the Messages tab 0.2 s later and asks for the pop-up ad with a delay of 1 s; an entry kept
    // with its text only is taken as a number of the first website; an entry with no number
    // does nothing.
    void historyEntries()
    {
        NumbersFixture f([](sandbox::Sandbox&) { storeChoiceAndHistory(); });
        f.hub->loadHistory([](const QList<History>&) {});
        QTRY_COMPARE(f.hub->historyList().size(), 4);
        f.hub->setSelectedTab(Tab::profile);
        Settings s(f);
        HistoryView* history = s.openHistory();
        QVERIFY(history);
        QCOMPARE(s.stack->screenTitleLabel()->text(), QStringLiteral("History"));
        QCOMPARE(history->row(0)->numberText(), kCurrent);
        QCOMPARE(history->row(1)->numberText(), kOther);
        QCOMPARE(history->row(1)->timeText(), QStringLiteral("3 hours ago"));
        QCOMPARE(history->row(3)->numberText(), QString());
        screenshot::save(f.window.get(), QStringLiteral("history"));
        setAppearance(Appearance::Dark);
        screenshot::save(f.window.get(), QStringLiteral("history_dark"));
        setAppearance(Appearance::Light);
        QVERIFY2(reader::problems(f.window.get()).isEmpty(), qPrintable(reader::problems(f.window.get()).join('\n')));

        // The current number.
        history->row(0)->click();
        auto* alert = qobject_cast<prompts::SystemAlertView*>(presentation::presented(s.view));
        QVERIFY(alert);
        QCOMPARE(alert->titleLabel()->text(), QStringLiteral("That's your current number"));
        QVERIFY(!s.view->selectedHistoryItem());
        QVERIFY(!s.view->confirmationSheet()->value().toBool());
        alert->buttons().first()->click();
        QTRY_VERIFY(!s.view->currentNumberAlert()->value().toBool());
        QVERIFY(!presentation::presented(s.view));

        // An entry without a number.
        history->row(3)->click();
        QVERIFY(!presentation::presented(s.view));
        QVERIFY(!s.view->selectedHistoryItem());

        // Another number, through the sheet.
        history->row(1)->click();
        auto* sheet = qobject_cast<prompts::ActionSheetView*>(presentation::presented(s.view));
        QVERIFY(sheet);
        QCOMPARE(sheet->titleLabel()->text(), QStringLiteral("That's a lovely number \n") + kOther);
        platform::dispatch::ManualClock clock;
        sheet->buttons().first()->click();
        QTRY_COMPARE(f.hub->currentNumber()->number, kOther);
        QCOMPARE(f.hub->currentNumber()->website, std::optional(WebsiteService::T_P_N));
        QCOMPARE(f.hub->currentCountry()->name, QStringLiteral("France"));
        QCOMPARE(ChosenNumbers::shared().count(), 1);
        QCOMPARE(f.interstitials, QList<int>{1});
        QCOMPARE(s.stack->depth(), 1);
        QVERIFY(!s.view->confirmationSheet()->value().toBool());
        QCOMPARE(f.hub->selectedTab(), Tab::profile);
        clock.advance(200ms);
        QCOMPARE(f.hub->selectedTab(), Tab::home);
        QCOMPARE(f.hub->historyList().first().phoneNumber->number, kOther);

        // Again from a fresh history: the entry kept with its text only.
        history = s.openHistory();
        QVERIFY(history);
        HistoryRow* bare = nullptr;
        for (int i = 0; i < history->list()->model()->count(); ++i)
            if (history->row(i) && history->row(i)->numberText() == kBare)
                bare = history->row(i);
        QVERIFY(bare);
        bare->click();
        sheet = qobject_cast<prompts::ActionSheetView*>(presentation::presented(s.view));
        QVERIFY(sheet);
        sheet->buttons().first()->click();
        QTRY_COMPARE(f.hub->currentNumber()->number, kBare);
        QCOMPARE(f.hub->currentNumber()->website, std::optional(WebsiteService::SMS24));
        QCOMPARE(s.stack->depth(), 1);
        QCOMPARE(f.interstitials, (QList<int>{1, 1}));
    }

    // Past the free numbers with rewarded ads on: the limit alert (the app icon, no picture)
    // instead of the sheet; "Watch" asks for the rewarded video, "Cancel" only closes.
    void historyPastTheQuota()
    {
        NumbersFixture f([](sandbox::Sandbox&) { storeChoiceAndHistory(); });
        f.hub->loadHistory([](const QList<History>&) {});
        QTRY_COMPARE(f.hub->historyList().size(), 4);
        ChosenNumbers::shared().setCount(3);
        Settings s(f);
        HistoryView* history = s.openHistory();
        history->row(1)->click();
        auto* alert = qobject_cast<CustomAlertView*>(presentation::presented(s.view));
        QVERIFY(alert);
        QVERIFY(!alert->item().image);
        QCOMPARE(alert->titleLabel()->text(), QStringLiteral("LIMIT REACHED"));
        QCOMPARE(s.view->selectedHistoryItem()->phoneNumber->number, kOther);
        alert->cancelButton()->click();
        QTRY_VERIFY(!s.view->showLimitAlert()->value().toBool());
        QCOMPARE(f.rewardedAds, 0);

        history->row(1)->click();
        alert = qobject_cast<CustomAlertView*>(presentation::presented(s.view));
        QVERIFY(alert);
        alert->mainButton()->click();
        QTRY_VERIFY(!s.view->showLimitAlert()->value().toBool());
        QCOMPARE(f.rewardedAds, 1);
        QVERIFY(!presentation::presented(s.view));
        QCOMPARE(f.hub->currentNumber()->number, kCurrent);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"

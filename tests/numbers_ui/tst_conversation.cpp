// The conversation page: what it takes from the hub at each presentation and when a refresh
// replaces it, the seen flags it writes (and the keys it refuses), a fresh page at every
// presentation with the steps of the last one dropped, the empty page in any window, the back
// button, and how it looks with its bubbles and inline banner.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "HomeFixture.h"
#include "MessageSamples.h"
#include "ads/AdSdk.h"
#include "ads/AdUnits.h"
#include "ads/BannerView.h"
#include "core/DefaultsKeys.h"
#include "core/Theme.h"
#include "numbers_ui/ChatMessageCardView.h"
#include "numbers_ui/ConversationView.h"
#include "numbers_ui/SenderAvatarView.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "support/AnimationClock.h"
#include "support/Keyboard.h"
#include "support/ReaderTree.h"
#include "support/Screenshot.h"
#include "ui/motion/Animation.h"
#include "ui/text/PlainLabel.h"
#include "support/RecordTexts.h"

using namespace std::chrono_literals;
using platform::UserDefaults;

namespace {

QString at(int minute)
{
    return QStringLiteral("2024-05-01T10:%1:00.000000Z").arg(minute, 2, 10, QLatin1Char('0'));
}

// The bank's messages, newest first, as a website gives them (every read with new ids).
QList<Message> bankMessages(int count, const QString& text = QStringLiteral("Code"))
{
    QList<Message> list;
    for (int i = count; i >= 1; --i)
        list << sampleMessage(QStringLiteral("Bank"), QStringLiteral("%1 %2").arg(text).arg(100000 + i), at(i));
    return list;
}

// The page over the window, the hub's Bank selected (when it has one), as the root view holds it.
struct Page {
    ConversationView* view = nullptr;

    explicit Page(HomeFixture& f)
    {
        view = new ConversationView(f.homeEnv());
        f.show(view);
    }
    void open(HomeFixture& f, const QString& name = QStringLiteral("Bank"))
    {
        for (const SMSSender& s : f.hub->senders())
            if (s.name == name)
                f.hub->setSelectedConversation(s);
        f.hub->setConversation_isPresented(true);
    }
};

}  // namespace

class TestConversation : public QObject {
    Q_OBJECT

private slots:
    void init() { setAppearance(Appearance::Light); }
    void cleanupTestCase() { setAppearance(Appearance::Light); }

    // The page takes the selected sender's messages, oldest bubble first. A refresh adopts the
    // sender's messages when their texts or times differ, the same count or not; the same texts
    // with new ids change nothing. Only while the page is shown.
    void followsTheRefreshesByText()
    {
        HomeFixture f;
        f.hub->groupMessages(bankMessages(3));
        Page page(f);
        page.open(f);
        QCOMPARE(contents(page.view->messages()), contents(bankMessages(3)));
        QCOMPARE(page.view->list()->model()->count(), 3);
        QCOMPARE(page.view->list()->rowWidget(0)->message().content, QStringLiteral("Code 100001"));  // oldest on top
        QWidget* firstBubble = page.view->list()->rowWidget(0);

        // The same texts, read again: nothing changes, not even the ids shown.
        const QString shownId = page.view->messages().first().id;
        QList<SMSSender> sameAgain = f.hub->senders();
        for (SMSSender& s : sameAgain)
            for (Message& m : s.messages)
                m.id = QUuid::createUuid().toString();
        page.view->syncSelectedConversation(sameAgain);
        QCOMPARE(page.view->messages().first().id, shownId);

        // New texts, as many as before: adopted, and the hub's selection with them.
        QList<Message> reworded = bankMessages(3, QStringLiteral("Your code"));
        f.hub->groupMessages(reworded);
        QCOMPARE(contents(page.view->messages()), contents(reworded));
        QCOMPARE(contents(f.hub->selectedConversation()->messages), contents(reworded));
        QCOMPARE(page.view->list()->rowWidget(0)->message().content, QStringLiteral("Your code 100001"));
        QVERIFY(page.view->list()->rowWidget(0) != firstBubble);

        // One more: one more bubble, at the bottom.
        QList<Message> more = bankMessages(4, QStringLiteral("Your code"));
        f.hub->groupMessages(more);
        QCOMPARE(page.view->list()->model()->count(), 4);
        QCOMPARE(page.view->list()->rowWidget(3) ? page.view->list()->rowWidget(3)->message().content : QString(),
                 QStringLiteral("Your code 100004"));

        // Closed, the page follows nothing.
        f.hub->setConversation_isPresented(false);
        f.hub->groupMessages(bankMessages(2));
        QCOMPARE(page.view->messages().size(), 4);
    }

    // Every message shown is marked seen under its sender's name, "_" and its time ("Bank_" for
    // the second website's, which tell no time text), and the sender's first message in the hub's
    // list; a key that is one of the app's own settings ("chosen" + "_" + "country") is never
    // written, so the stored choice survives.
    void seenFlags()
    {
        HomeFixture f;
        QVERIFY(f.chooseUSNumber(HomeFixture::kQuietNumber));
        const std::optional<QByteArray> storedCountry = UserDefaults::standard().data(defaults_key::chosenCountry);
        QVERIFY(storedCountry);

        Message tpn = sampleMessage(QStringLiteral("Bank"), QStringLiteral("Code 4417"), std::nullopt);
        tpn.timeDateForTPN = QDateTime::currentDateTimeUtc();
        QList<Message> list{sampleMessage(QStringLiteral("Bank"), QStringLiteral("Code 1"), at(5)), tpn,
                            sampleMessage(QStringLiteral("chosen"), QStringLiteral("Hello"), QStringLiteral("country"))};
        f.hub->groupMessages(list);
        Page page(f);
        page.open(f);
        QVERIFY(UserDefaults::standard().boolValue(QStringLiteral("Bank_") + at(5)));
        QVERIFY(UserDefaults::standard().boolValue(QStringLiteral("Bank_")));
        QCOMPARE(f.hub->selectedConversation()->name, QStringLiteral("Bank"));
        for (const SMSSender& s : f.hub->senders())
            if (s.name == QStringLiteral("Bank")) {
                QCOMPARE(s.messages.first().seen, std::optional(true));
                QCOMPARE(s.unreadCount(), std::optional<int>());
            }

        f.hub->setConversation_isPresented(false);
        page.open(f, QStringLiteral("chosen"));
        QCOMPARE(page.view->messages().size(), 1);
        QCOMPARE(UserDefaults::standard().data(defaults_key::chosenCountry), storedCountry);
        UserDefaults::standard().synchronize();
        RequestViewModel again;
        QCOMPARE(again.currentCountry()->name, QStringLiteral("United States"));
    }

    // A change of count scrolls to the newest bubble on the spring of state changes.
    void newBubbleScrollsOnTheSpring()
    {
        HomeFixture f;
        f.hub->groupMessages(bankMessages(30));
        Page page(f);
        page.open(f);
        QScrollBar* bar = page.view->list()->verticalScrollBar();
        bar->setValue(0);  // the user looks at the oldest
        animation::setEnabled(true);
        const auto off = qScopeGuard([] { animation::setEnabled(false); });
        AnimationClock clock;

        f.hub->groupMessages(bankMessages(31));
        QCOMPARE(page.view->list()->model()->count(), 31);
        QCOMPARE(bar->value(), 0);
        clock.advance(160ms);
        QVERIFY2(strictlyBetween(0, bar->value(), bar->maximum()), qPrintable(QString::number(bar->value())));
        clock.settle();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    void theFocusStandsClearOfTheBars_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab down from the top") << true;
        QTest::newRow("Shift+Tab up from the end") << false;
    }
    // A bubble's control that takes the focus is scrolled into view clear of the see-through
    // header and input bar, with room to spare; none is left under either, whole or in part.
    void theFocusStandsClearOfTheBars()
    {
        QFETCH(bool, forward);
        HomeFixture f;
        f.hub->groupMessages(bankMessages(30));
        Page page(f);
        page.open(f);
        ConversationView* view = page.view;
        QScrollBar* bar = view->list()->verticalScrollBar();
        bar->setValue(forward ? 0 : bar->maximum());
        QWidget* window = f.window.get();
        const QRect header(view->header()->mapTo(window, QPoint()), view->header()->size());
        const QRect input(view->inputBar()->mapTo(window, QPoint()), view->inputBar()->size());
        QStringList under;
        int inList = 0;
        for (int press = 0; press < 90; ++press) {
            QWidget* focus = keyboard::tabRound(window, 1, forward).constFirst();
            if (!focus || !view->list()->isAncestorOf(focus))
                continue;
            ++inList;
            const QRect frame(focus->mapTo(window, QPoint()), focus->size());
            if (frame.top() < header.bottom() + 1 + 4 || frame.bottom() > input.top() - 1 - 4)
                under << QStringLiteral("%1 at %2..%3").arg(QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name))
                             .arg(frame.top()).arg(frame.bottom());
        }
        QVERIFY(inList >= 30);
        QVERIFY2(under.isEmpty(), qPrintable(QStringLiteral("header to %1, input from %2: ").arg(header.bottom()).arg(input.top())
                                             + under.join(QStringLiteral(", "))));
        screenshot::save(window, QStringLiteral("conversation_focus_%1").arg(forward ? "down" : "up"));
    }

    // Each presentation starts afresh: the field empty, the last sender's bubbles gone, and the
    // scrolls the last presentation had asked for dropped; this one's come 1 and 3 seconds on.
    void freshPageAtEveryPresentation()
    {
        HomeFixture f;
        f.hub->groupMessages(bankMessages(30) + QList<Message>{sampleMessage(QStringLiteral("Shop"), QStringLiteral("Sent"), at(1))});
        platform::dispatch::ManualClock clock;
        Page page(f);
        page.open(f);
        QScrollBar* bar = page.view->list()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());  // at the newest at once
        page.view->field()->setText(QStringLiteral("typed"));
        clock.advance(500ms);
        f.hub->setConversation_isPresented(false);

        clock.advance(100ms);
        page.open(f);
        QCOMPARE(page.view->messageText(), QString());
        bar->setValue(0);  // the user looks at the oldest
        clock.advance(450ms);  // the first presentation's step would be due now
        QCOMPARE(bar->value(), 0);
        clock.advance(600ms);  // this one's first
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(0);
        clock.advance(2000ms);  // and its second
        QCOMPARE(bar->value(), bar->maximum());

        f.hub->setConversation_isPresented(false);
        page.open(f, QStringLiteral("Shop"));
        QCOMPARE(contents(page.view->messages()), QStringList{"Sent"});
        QCOMPARE(page.view->list()->model()->count(), 1);
        QCOMPARE(page.view->nameLabel()->text(), QStringLiteral("Shop"));
    }

    // Without a selected sender the page says so in the middle of the room the window leaves,
    // with only the back button in its header; in a window smaller than the bars the frame is
    // empty, not negative. The back button closes the page.
    void emptyPageAndBack()
    {
        HomeFixture f;
        Page page(f);
        f.hub->setConversation_isPresented(true);
        QVERIFY(page.view->showsEmptyState());
        QVERIFY(!page.view->nameLabel()->isVisible());
        QVERIFY(!page.view->avatar()->isVisible());
        QCOMPARE(page.view->emptyStateHeight(), f.window->height() - 260);
        QVERIFY(!page.view->sendButton()->isEnabled());
        QVERIFY(!page.view->field()->isEnabled());
        QVERIFY2(reader::problems(f.window.get()).isEmpty(), qPrintable(reader::problems(f.window.get()).join('\n')));
        screenshot::save(f.window.get(), QStringLiteral("conversation_empty"));
        setAppearance(Appearance::Dark);
        screenshot::save(f.window.get(), QStringLiteral("conversation_empty_dark"));
        setAppearance(Appearance::Light);

        f.window->setMinimumSize(0, 0);
        f.window->resize(390, 200);
        QTRY_COMPARE(page.view->height(), 200);
        QCOMPARE(page.view->emptyStateHeight(), 0);

        page.view->backButton()->click();
        QVERIFY(!f.hub->conversation_isPresented());
    }

    // The conversation as a user sees it: incoming bubbles with their times and chips, the
    // sender's initials and name, and the inline banner after the newest bubble.
    // The page is made at launch, before ads may load: once they may, its inline banner loads and
    // takes its frame, three quarters of the page wide, after the newest bubble.
    void inlineBannerWhenAdsComeLater()
    {
        HomeFixture f;
        ads::script::reset();
        platform::dispatch::ManualClock clock;
        f.hub->groupMessages({sampleMessage(QStringLiteral("Brindle Bank"), QStringLiteral("Welcome"), at(2))});
        Page page(f);
        f.ads.setCanLoadAd(true);
        f.publishConfiguration(true);
        page.open(f, QStringLiteral("Brindle Bank"));
        clock.advance(ads::kLoadDelay);
        auto* banner = qobject_cast<InlineBannerView*>(page.view->inlineBanner());
        QVERIFY(banner);
        QCOMPARE(banner->status(), AdStatus::loaded);
        QCOMPARE(banner->geometry(), QRect(0, 0, int(0.75 * page.view->width()), ConversationView::kInlineBannerHeight));
        QVERIFY(banner->isVisible());
        QCOMPARE(page.view->trailingItem()->height(), ConversationView::kInlineBannerHeight);
        // The anchored banner under the input row, at the foot of the page.
        QVERIFY(page.view->banner());
        QCOMPARE(page.view->banner()->mapTo(page.view, QPoint(0, 60)).y(), page.view->height());
        ads::script::reset();
    }

    void looks()
    {
        HomeFixture f;
        ads::script::reset();
        ads::script::queueLoad(ads::units::conversationBanner(),
                               ads::LoadOutcome{ads::LoadOutcome::Kind::Fill, {}, 0ms, adtest::sampleNativeAd()});
        f.ads.setCanLoadAd(true);
        f.hub->groupMessages({sampleMessage(QStringLiteral("Brindle Bank"), QStringLiteral("Your code is 482-913. Never share it."), at(42)),
                              sampleMessage(QStringLiteral("Brindle Bank"), QStringLiteral("Verify at https://brindle.example/v/55501"), at(30)),
                              sampleMessage(QStringLiteral("Brindle Bank"), QStringLiteral("Welcome to Brindle Bank."), at(2))});
        Page page(f);
        page.open(f, QStringLiteral("Brindle Bank"));
        QVERIFY(page.view->inlineBanner());
        QTRY_COMPARE(qobject_cast<InlineBannerView*>(page.view->inlineBanner())->status(), AdStatus::loaded);
        QCOMPARE(page.view->inlineBanner()->width(), int(0.75 * page.view->width()));
        QCOMPARE(page.view->avatar()->kind(), SenderAvatarView::Kind::Initials);
        QCOMPARE(page.view->avatar()->initials(), QStringLiteral("BR"));
        page.view->scrollToLastItem(false);
        QVERIFY2(reader::problems(f.window.get()).isEmpty(), qPrintable(reader::problems(f.window.get()).join('\n')));
        screenshot::save(f.window.get(), QStringLiteral("conversation"));
        setAppearance(Appearance::Dark);
        screenshot::save(f.window.get(), QStringLiteral("conversation_dark"));
        setAppearance(Appearance::Light);

        // With native ads off the list ends in an empty spacer.
        AppConfiguration off = AppConfiguration::adsOnPreset();
        off.admob.native_ad_enabled = false;
        f.ads.publish(off);
        QVERIFY(!page.view->inlineBanner());
        QCOMPARE(page.view->trailingItem()->height(), 0);
        ads::script::reset();
    }
};

QTEST_MAIN(TestConversation)
#include "tst_conversation.moc"

// The ad views as a screen reader and a keyboard user meet them: every control and picture a reader
// reaches has a name and no label is empty (what is empty is left out until it has content), every
// control is reached by Tab, and the full-window cards (the house ads, the consent form and the
// tracking pre-prompt) are modal dialogs that take the focus and keep Tab inside them.

#include "AdViewFixture.h"

#include "ads/AdBannerView.h"
#include "ads/BannerView.h"
#include "ads/ConsentSdk.h"
#include "ads/IDFAView.h"
#include "ads/LocalBannerView.h"
#include "ads/NativeAdCardView.h"
#include "ads/NativeAdController.h"
#include "ads/NativeAdView_XMARK.h"
#include "platform/Application.h"
#include "support/Keyboard.h"
#include "support/ReaderTree.h"
#include "support/Screenshot.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/accessibility/Focus.h"
#include "ui/view/Geometry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace adtest;
using ads::LoadOutcome;

namespace {

// The ad views that stand in a screen's content.
enum class Inline {
    BannerSlot,
    InlineBanner,
    HouseCard,
    HouseCardBeforeConfiguration,
    NativeBeforeLoad,
    NativeMessages,
    NativeHome,
    NativeIdentityHome,
    NativeAfterButton,
    NativeChat,
    OverlayRevealed,
    OverlayReady,
    OverlayBanner,
};

// The full-window cards.
enum class Card { Interstitial, InterstitialClosable, Rewarded, AppOpen, Consent, TrackingPrePrompt };

// The widgets inside `view` a keyboard user has to reach: shown, enabled and taking the focus.
QList<QWidget*> controls(QWidget* view)
{
    QList<QWidget*> out;
    for (QWidget* w : view->findChildren<QWidget*>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            out << w;
    }
    if (view->isVisible() && (view->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
        out << view;
    // A view faded out to nothing keeps its controls enabled; Tab passes them by.
    const QList<QWidget*> stops = view::tabStops(view->window());
    out.removeIf([&stops](QWidget* w) { return !stops.contains(w); });
    return out;
}

QString nameOf(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

NativeModel nativeSlot(NativeAdType type)
{
    return NativeModel{QStringLiteral("slot"), type, QSizeF(0, type == NativeAdType::INSIDE_CHAT ? 80 : 0)};
}

// The house-ad record with every text and a web link.
AppConfiguration withHouseAd()
{
    AppConfiguration c = AppConfiguration::adsOnPreset();
    c.premium_banner = PremiumBannerConfig{true,
                                           QStringLiteral("Ferrow Premium"),
                                           QStringLiteral("Private numbers only you can read, and no ads."),
                                           QString(),
                                           QStringLiteral("Ferrow"),
                                           QStringLiteral("Try it free"),
                                           QStringLiteral("https://ferrow.example/premium")};
    return c;
}

ads::HouseAd sampleCardAd()
{
    ads::HouseAd ad = sampleNativeAd();
    ad.media = {};
    return ad;
}

// A native card of `type`, bound and come into view.
QWidget* nativeCard(ViewFixture& f, NativeAdType type)
{
    ads::script::queueLoad(NativeAdController::adUnit(type), LoadOutcome{LoadOutcome::Kind::Fill, {}, 0ms, sampleNativeAd()});
    f.page->column->setContentsMargins(16, 60, 16, 0);
    auto* card = f.place(new NativeAdCardView(f.context(), nativeSlot(type),
                                              type == NativeAdType::INSIDE_MESSAGES ? Qt::AlignLeft : Qt::AlignHCenter));
    f.page->column->addStretch(1);
    f.advance(500ms);
    f.advance(100ms);  // the row style's badge
    return card;
}

// The full-screen overlay over a screen and a tab, revealed on the native path or the banner one;
// `ready`: once "Dismiss" shows too.
QWidget* overlay(ViewFixture& f, bool native, bool ready)
{
    f.place(new SampleScreen, 1);
    f.place(new QPushButton(QStringLiteral("Identity")));
    if (native) {
        ads::script::queueLoad(ads::units::nativeHome(), LoadOutcome{LoadOutcome::Kind::Fill, {}, 0ms,
                                                                     ads::MobileAds::shared().catalogue().first()});
    } else {
        ads::script::queueLoad(ads::units::overlayBanner(), LoadOutcome{LoadOutcome::Kind::Fill, {}, 0ms, sampleCardAd()});
    }
    auto* view = new NativeAdView_XMARK(f.context(), NativeModel{QStringLiteral("home"), NativeAdType::IN_HOME_SCREEN, {}},
                                        NativeAdViewEntry{}, NativeAdState::none, true, true, f.page);
    view::fillParent(view);
    view->show();
    view->raise();
    f.advance(1000ms);  // seen (native) or loaded (banner)
    f.advance(3000ms);  // revealed
    if (ready)
        f.advance(4000ms);
    return view;
}

QWidget* build(ViewFixture& f, Inline kind)
{
    switch (kind) {
    case Inline::BannerSlot: {
        ads::script::queueLoad(ads::units::banner(), LoadOutcome{LoadOutcome::Kind::Fill, {}, 0ms, sampleCardAd()});
        auto* slot = f.place(new BannerView(f.context()), 1);
        f.advance(500ms);
        return slot;
    }
    case Inline::InlineBanner: {
        const QString unit = ads::units::conversationBanner();
        ads::script::queueLoad(unit, LoadOutcome{LoadOutcome::Kind::Fill, {}, 0ms, sampleCardAd()});
        auto* slot = f.place(new InlineBannerView(f.context(), unit, 240, {}));
        f.page->column->addStretch(1);
        f.advance(100ms);
        return slot;
    }
    case Inline::HouseCard:
    case Inline::HouseCardBeforeConfiguration: {
        if (kind == Inline::HouseCard) {
            f.host.publish(withHouseAd());
        } else {
            f.host.publish(std::nullopt);
            Constants::setAppConfiguration(AppConfiguration::adsOnPreset());
        }
        auto* card = f.place(new LocalBannerView(f.context()));
        f.page->column->addStretch(1);
        return card;
    }
    case Inline::NativeBeforeLoad: {
        ads::script::queueLoad(NativeAdController::adUnit(NativeAdType::IDENTITY_HOME),
                               LoadOutcome{LoadOutcome::Kind::Fill, {}, 60s, sampleNativeAd()});
        auto* card = f.place(new NativeAdCardView(f.context(), nativeSlot(NativeAdType::IDENTITY_HOME), Qt::AlignHCenter));
        f.page->column->addStretch(1);
        f.advance(500ms);
        return card;
    }
    case Inline::NativeMessages:
        return nativeCard(f, NativeAdType::INSIDE_MESSAGES);
    case Inline::NativeHome:
        return nativeCard(f, NativeAdType::IN_HOME_SCREEN);
    case Inline::NativeIdentityHome:
        return nativeCard(f, NativeAdType::IDENTITY_HOME);
    case Inline::NativeAfterButton:
        return nativeCard(f, NativeAdType::IDENTITY_AFTER_BUTTON);
    case Inline::NativeChat:
        return nativeCard(f, NativeAdType::INSIDE_CHAT);
    case Inline::OverlayRevealed:
        return overlay(f, true, false);
    case Inline::OverlayReady:
        return overlay(f, true, true);
    case Inline::OverlayBanner:
        return overlay(f, false, true);
    }
    return nullptr;
}

AppConfiguration configurationFor(Inline kind)
{
    return configured([kind](AdmobConfig& a) { a.use_xmark_native = kind != Inline::OverlayBanner; });
}

template <class Ad>
std::shared_ptr<Ad> loadNow(Fixture& f)
{
    const QString unit = QStringLiteral("test/unit");
    ads::script::queueLoad(unit, LoadOutcome{LoadOutcome::Kind::Fill, {}, 0ms, sampleCardAd()});
    std::shared_ptr<Ad> loaded;
    Ad::load(unit, ads::AdRequest{&f.window}, [&loaded](std::shared_ptr<Ad> ad, const QString&) { loaded = ad; });
    f.flush();
    return loaded;
}

}  // namespace

Q_DECLARE_METATYPE(Inline)
Q_DECLARE_METATYPE(Card)

class TestAdAccessibility : public QObject {
    Q_OBJECT

private slots:
    void inlineViews_data()
    {
        QTest::addColumn<Inline>("kind");
        QTest::addColumn<int>("stops");  // the controls of the view a keyboard user reaches
        QTest::newRow("banner slot") << Inline::BannerSlot << 1;
        QTest::newRow("inline banner") << Inline::InlineBanner << 1;
        QTest::newRow("house-ad card") << Inline::HouseCard << 1;
        QTest::newRow("house-ad card before a configuration") << Inline::HouseCardBeforeConfiguration << 0;
        QTest::newRow("native card before its ad") << Inline::NativeBeforeLoad << 0;
        QTest::newRow("native, recent messages") << Inline::NativeMessages << 1;
        QTest::newRow("native, home") << Inline::NativeHome << 1;
        QTest::newRow("native, identity") << Inline::NativeIdentityHome << 1;
        QTest::newRow("native, after the button") << Inline::NativeAfterButton << 1;
        QTest::newRow("native, chat") << Inline::NativeChat << 1;
        QTest::newRow("overlay revealed") << Inline::OverlayRevealed << 2;
        QTest::newRow("overlay with Dismiss") << Inline::OverlayReady << 3;
        QTest::newRow("overlay, banner path") << Inline::OverlayBanner << 3;
    }
    // Each view in its state: nothing nameless or empty for a reader, every control named and
    // reached by Tab.
    void inlineViews()
    {
        QFETCH(Inline, kind);
        QFETCH(int, stops);
        ViewFixture f(configurationFor(kind));
        f.window.setWindowTitle(QStringLiteral("Ferrow"));
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QWidget* view = build(f, kind);
        QVERIFY(view);
        QVERIFY2(reader::report(&f.window).isEmpty(), qPrintable(reader::report(&f.window)));

        const QList<QWidget*> wanted = controls(view);
        QCOMPARE(wanted.size(), stops);
        const QList<QWidget*> visited = keyboard::tabRound(&f.window, 2 * stops + 8);
        for (QWidget* control : wanted) {
            QVERIFY2(!nameOf(control).trimmed().isEmpty(), qPrintable(reader::dump(view)));
            QVERIFY(reader::reaches(&f.window, control));
            QVERIFY2(visited.contains(control), qPrintable(nameOf(control)));
        }
        // A native ad is met at its call-to-action button, which presses as a click of the ad.
        if (auto* card = qobject_cast<NativeAdCardView*>(view); card && stops == 1) {
            ads::NativeAdView* ad = card->controller()->nativeAdView();
            QCOMPARE(wanted, QList<QWidget*>{ad->callToActionView()});
            QCOMPARE(QAccessible::queryAccessibleInterface(wanted.first())->role(), QAccessible::Button);
            QCOMPARE(nameOf(wanted.first()), sampleNativeAd().callToAction);
            QSignalSpy clicks(ad->nativeAd().get(), &ads::NativeAd::nativeAdDidRecordClick);
            wanted.first()->setFocus(Qt::TabFocusReason);
            keyboard::press(&f.window, Qt::Key_Space);
            QTRY_COMPARE(clicks.count(), 1);
            // Its ring goes round the whole ad, over what the ad shows at its edges.
            const QImage shown = ad->grab().toImage();
            const QColor edge = shown.pixelColor(1, shown.height() / 2);
            const QColor accent = a11y::focusRingEdgeColor(themeColors().accentColor.resolved());
            QVERIFY2(qAbs(edge.red() - accent.red()) + qAbs(edge.green() - accent.green()) + qAbs(edge.blue() - accent.blue()) < 60,
                     qPrintable(edge.name()));
        }
        // The full-screen overlay is a dialog named as an ad while it shows one.
        if (qobject_cast<NativeAdView_XMARK*>(view)) {
            QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(view);
            QCOMPARE(dialog->role(), QAccessible::Dialog);
            QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Advertisement"));
            QVERIFY(dialog->state().modal);
        }
    }

    // What readers were kept from while it was empty comes back once it has something to show:
    // the house-ad card's texts with the configuration, the native ad with its bind.
    void emptyPartsComeBackWithTheirContent()
    {
        ViewFixture f;
        f.window.setWindowTitle(QStringLiteral("Ferrow"));
        f.host.publish(std::nullopt);
        Constants::setAppConfiguration(AppConfiguration::adsOnPreset());
        auto* card = f.place(new LocalBannerView(f.context()));
        ads::script::queueLoad(NativeAdController::adUnit(NativeAdType::IDENTITY_HOME),
                               LoadOutcome{LoadOutcome::Kind::Fill, {}, 1000ms, sampleNativeAd()});
        auto* native = f.place(new NativeAdCardView(f.context(), nativeSlot(NativeAdType::IDENTITY_HOME), Qt::AlignHCenter));
        f.page->column->addStretch(1);
        ads::NativeAdView* ad = native->controller()->nativeAdView();
        QVERIFY(!reader::reaches(&f.window, card->titleLabel()));
        QVERIFY(!reader::reaches(&f.window, ad));

        f.host.publish(withHouseAd());
        f.advance(1500ms);
        QVERIFY(reader::reaches(&f.window, card->titleLabel()));
        QVERIFY(reader::reaches(&f.window, ad->headlineView()->textView()));
        QCOMPARE(nameOf(ad), QStringLiteral("Advertisement: Keep your inbox clean"));
        QVERIFY2(reader::report(&f.window).isEmpty(), qPrintable(reader::report(&f.window)));
    }

    void presentedCards_data()
    {
        QTest::addColumn<Card>("kind");
        QTest::addColumn<QStringList>("stops");  // the names of its controls, in the order Tab visits them
        // The one that has the focus when the card shows; empty: the card itself. A card that comes
        // by itself never starts on the advertiser's button.
        QTest::addColumn<QString>("first");
        QTest::newRow("interstitial counting down") << Card::Interstitial << QStringList{"Try EMail"} << "";
        // The close mark came after the focus had moved in: it takes the focus from the card.
        QTest::newRow("interstitial closable") << Card::InterstitialClosable << QStringList{"Close ad", "Try EMail"}
                                               << "Close ad";
        QTest::newRow("rewarded") << Card::Rewarded << QStringList{"Close ad", "Try EMail"} << "Close ad";
        QTest::newRow("app open") << Card::AppOpen << QStringList{"Try EMail", "Continue"} << "Continue";
        QTest::newRow("consent") << Card::Consent << QStringList{"Consent", "Do not consent"} << "Consent";
        QTest::newRow("tracking pre-prompt") << Card::TrackingPrePrompt << QStringList{"Continue"} << "Continue";
    }
    // Each card is a named, modal dialog: the focus is in it, Tab goes round its controls only,
    // and the screen under it is out of readers' reach.
    void presentedCards()
    {
        QFETCH(Card, kind);
        QFETCH(QStringList, stops);
        QFETCH(QString, first);
        Fixture f;
        f.window.setWindowTitle(QStringLiteral("Ferrow"));
        QWidget* screen = f.window.rootView();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        std::shared_ptr<ads::FullScreenAd> ad;
        QWidget* card = nullptr;
        switch (kind) {
        case Card::Interstitial:
        case Card::InterstitialClosable: {
            auto interstitial = loadNow<ads::RewardedInterstitialAd>(f);
            interstitial->present(&f.window, {});
            ad = interstitial;
            if (kind == Card::InterstitialClosable)
                f.advance(5000ms);
            card = f.card();
            break;
        }
        case Card::Rewarded: {
            auto rewarded = loadNow<ads::RewardedAd>(f);
            rewarded->present(&f.window, {});
            ad = rewarded;
            card = f.card();
            break;
        }
        case Card::AppOpen: {
            auto appOpen = loadNow<ads::AppOpenAd>(f);
            appOpen->present(&f.window);
            ad = appOpen;
            card = f.card();
            break;
        }
        case Card::Consent: {
            auto* form = new consent::ConsentFormView([](std::optional<bool>) {});
            QVERIFY(form->presentOver(screen));
            card = form;
            break;
        }
        case Card::TrackingPrePrompt:
            card = new IDFAView([] {}, screen);
            card->setGeometry(screen->rect());
            card->show();
            break;
        }
        QVERIFY(card && card->isVisible());
        QVERIFY2(reader::report(&f.window).isEmpty(), qPrintable(reader::report(&f.window)));

        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(card);
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QVERIFY(!dialog->text(QAccessible::Name).isEmpty());
        QVERIFY(dialog->state().modal);
        QCOMPARE(a11y::activeOverlay(&f.window), card);
        // An ad says it is one, in words as well as in its badge.
        if (ad)
            QCOMPARE(reader::find(card, QAccessible::StaticText, QStringLiteral("Ad")).size(), 1);
        QVERIFY(!reader::reaches(&f.window, screen->findChild<QLabel*>()));
        QWidget* focus = QApplication::focusWidget();
        if (first.isEmpty()) {
            QCOMPARE(focus, card);
        } else {
            QVERIFY(card->isAncestorOf(focus));
            QCOMPARE(nameOf(focus), first);
        }
        // Return there opens nothing.
        if (ad && first.isEmpty()) {
            int opened = 0;
            platform::Application::setOpener([&opened](const QUrl&) { return ++opened > 0; });
            const auto restore = qScopeGuard([] { platform::Application::setOpener({}); });
            keyboard::press(&f.window, Qt::Key_Return);
            QCOMPARE(opened, 0);
            QCOMPARE(QApplication::focusWidget(), card);
        }

        // Twice round, from the first (from the card itself: its first stop on).
        const qsizetype count = stops.size();
        const qsizetype start = first.isEmpty() ? -1 : stops.indexOf(first);
        QStringList expected;
        for (qsizetype i = 1; i <= 2 * count; ++i)
            expected << stops.at((start + i) % count);
        QStringList visited;
        for (QWidget* w : keyboard::tabRound(&f.window, int(2 * count))) {
            QVERIFY(card->isAncestorOf(w));
            visited << nameOf(w);
        }
        QCOMPARE(visited, expected);
    }
};

QTEST_MAIN(TestAdAccessibility)
#include "tst_adaccessibility.moc"

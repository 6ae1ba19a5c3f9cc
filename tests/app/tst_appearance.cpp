// The light/dark switch reaches every view on screen by itself: after setAppearance, and nothing
// else, what the views show is in the colours of the new appearance.

#include <QLabel>
#include <QTest>

#include "ads/IDFAView.h"
#include "app/ConnectivityViews.h"
#include "app/MainView.h"
#include "app/SplashView.h"
#include "core/Theme.h"
#include "platform/Dispatch.h"
#include "support/Screenshot.h"
#include "ui/motion/Animation.h"
#include "ui/view/Binding.h"
#include "ui/navigation/NavigationStack.h"

namespace {

QColor textColor(const QWidget* label)
{
    // The text colour as the label's palette holds it.
    return label->palette().color(QPalette::WindowText);
}

QColor pixel(QWidget* view, QPoint at)
{
    // grab renders at the device pixel ratio, so the logical point is scaled; at ratio 2, (4, 4)
    // reads image pixel (8, 8).
    return view->grab().toImage().pixelColor(at * view->devicePixelRatioF());
}

}  // namespace

class TestAppearance : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Animations off, so no colour is caught halfway through a transition.
        animation::setEnabled(false);
        setAppearance(Appearance::Light);
    }
    // Light again, so that any later test starts from the light appearance.
    void cleanup() { setAppearance(Appearance::Light); }

    void viewsOnScreenTakeTheNewAppearance()
    {
        // Timed steps (the splash's chain) wait for a clock nobody advances.
        platform::dispatch::ManualClock clock;
        const QColor labelLight = systemColors().label.light;
        const QColor labelDark = systemColors().label.dark;

        MainView tabs(nullptr, nullptr);
        tabs.resize(screenshot::kPhoneSize);
        auto* placeholderTitle = tabs.screen(Tab::home)->findChild<QLabel*>();
        QVERIFY(placeholderTitle);

        NavigationStack stack(new QWidget, QStringLiteral("Settings"));
        stack.resize(screenshot::kPhoneSize);

        // A constant empty token: nothing is tapped in this test.
        NoInternetView offline(Binding<QUuid>::constant({}));
        offline.resize(screenshot::kPhoneSize);
        Error404View error(QStringLiteral("No numbers"), QStringLiteral("Try another country"), QStringLiteral("Back"), [] {});
        error.resize(screenshot::kPhoneSize);

        SplashView splash(nullptr, nullptr, Binding<bool>::constant(true));
        splash.resize(screenshot::kPhoneSize);

        QWidget promptHost;
        promptHost.resize(screenshot::kPhoneSize);
        // The prompt is a child of a host window, and the host is what gets shown and waited on.
        auto* prompt = new IDFAView([] {}, &promptHost);

        for (QWidget* w : {static_cast<QWidget*>(&tabs), static_cast<QWidget*>(&stack), static_cast<QWidget*>(&offline),
                           static_cast<QWidget*>(&error), static_cast<QWidget*>(&splash), &promptHost})
            w->show();
        QVERIFY(QTest::qWaitForWindowExposed(&promptHost));

        // Four pixels in from the bottom-left corner is inside the tab bar; the splash's top-left
        // corner shows its background.
        const QPoint inTabBar(4, tabs.height() - 4);
        const QPoint inSplashCorner(4, 4);
        const QColor tabBarLight = pixel(&tabs, inTabBar);
        const QColor splashLight = pixel(&splash, inSplashCorner);
        QCOMPARE(splashLight, themeColors().background.light);
        QCOMPARE(textColor(placeholderTitle), labelLight);
        QCOMPARE(textColor(stack.largeTitleLabel()), labelLight);
        QCOMPARE(textColor(offline.titleLabel()), labelLight);
        QCOMPARE(textColor(error.subtitleLabel()), withOpacity(labelLight, 0.6));
        QCOMPARE(textColor(prompt->titleLabel()), labelLight);

        // The only call between the light checks and the dark checks.
        setAppearance(Appearance::Dark);

        QCOMPARE(textColor(placeholderTitle), labelDark);
        QCOMPARE(textColor(stack.largeTitleLabel()), labelDark);
        QCOMPARE(textColor(offline.titleLabel()), labelDark);
        QCOMPARE(textColor(offline.messageLabel()), labelDark);
        QCOMPARE(textColor(error.titleLabel()), labelDark);
        QCOMPARE(textColor(error.subtitleLabel()), withOpacity(labelDark, 0.6));
        QCOMPARE(textColor(prompt->titleLabel()), labelDark);
        QCOMPARE(textColor(splash.captionLabel()), withOpacity(themeColors().labelColor.dark, 0.5));
        QCOMPARE(pixel(&splash, inSplashCorner), themeColors().background.dark);
        const QColor tabBarDark = pixel(&tabs, inTabBar);
        // The tab bar is compared by lightness alone: below 60 when dark, above 200 when light, on
        // a scale up to 255.
        QVERIFY2(tabBarDark.lightness() < 60 && tabBarLight.lightness() > 200,
                 qPrintable(tabBarLight.name() + " -> " + tabBarDark.name()));

        // And back.
        setAppearance(Appearance::Light);
        QCOMPARE(textColor(offline.titleLabel()), labelLight);
        // Going back to light restores exactly the pixels captured before.
        QCOMPARE(pixel(&splash, inSplashCorner), splashLight);
        QCOMPARE(pixel(&tabs, inTabBar), tabBarLight);
    }
};

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"

// The app's screens as a screen reader and a keyboard user meet them: every control and picture
// a reader reaches has a name, the tab bar is a tab list with its selected tab marked and one tab
// stop, the search field and its buttons are named and reached by Tab, and the system prompts and
// the alert card are modal dialogs that take the focus and keep it until they go.

#include <QAbstractButton>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>

#include "ads/AdCardView.h"
#include "ads/IDFAView.h"
#include "app/AppConfigViewModel.h"
#include "app/ConnectivityViews.h"
#include "app/ContentView.h"
#include "app/MainView.h"
#include "app/SplashView.h"
#include "core/Constants.h"
#include "core/Theme.h"
#include "identity_ui/FakeGeneratorView.h"
#include "identity_ui/GenerateOptionsView.h"
#include "mail_ui/EmailBuilderCardView.h"
#include "identity_ui/IdentityWidgets.h"
#include "identity_ui/SavedIdentitiesViews.h"
#include "numbers_ui/ExportRow.h"
#include "numbers_ui/SearchBar.h"
#include "numbers/RequestViewModel.h"
#include "platform/Bundle.h"
#include "platform/RemoteAddresses.h"
#include "platform/UserDefaults.h"
#include "support/ConsoleCapture.h"
#include "support/Keyboard.h"
#include "support/Pixels.h"
#include "support/ReaderTree.h"
#include "support/SampleScreen.h"
#include "support/Screenshot.h"
#include "ui/motion/Animation.h"
#include "ui/assets/BundledPicture.h"
#include "ui/prompts/CustomAlertView.h"
#include "ui/navigation/CustomNavigationView.h"
#include "ui/navigation/PhoneWindow.h"
#include "ui/prompts/SystemPrompts.h"
#include "ui/accessibility/Focus.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/ToggleSwitch.h"

using platform::Remote;

Q_DECLARE_METATYPE(Tab)
Q_DECLARE_METATYPE(Appearance)

namespace {

// A phone window titled as the app titles it, shown and active, with nothing of the network to
// reach and defaults of its own.
struct Fixture {
    explicit Fixture(QWidget* root)
    {
        animation::setEnabled(false);
        platform::UserDefaults::setStandardPath(dir.filePath(QStringLiteral("defaults.json")));
        platform::UserDefaults::standard().clear();
        window = std::make_unique<PhoneWindow>();
        window->setWindowTitle(platform::Bundle::main().displayName());
        window->setRootView(root);
    }
    ~Fixture()
    {
        window.reset();
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents();
    }

    bool show()
    {
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    // A key pressed where the focus is (on the window while nothing has it).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { keyboard::press(window.get(), key, modifiers); }

    // The focus widgets `presses` Tabs (or Shift+Tabs) visit.
    QList<QWidget*> tabRound(int presses, bool forward = true) { return keyboard::tabRound(window.get(), presses, forward); }

    QString problems() const { return reader::report(window.get()); }

    QTemporaryDir dir;
    ConsoleCapture console;  // failed start-up fetches print
    std::unique_ptr<PhoneWindow> window;
};

QString focusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name) : QString();
}

bool inside(const QWidget* outer, const QWidget* widget)
{
    return widget && (outer == widget || outer->isAncestorOf(widget));
}

// A control whose focus ring is measured, made on `host` (a screen of the background colour) and
// sized as it stands in the app; what it stands on when that is not the screen's background.
struct RingControl {
    QString name;
    std::function<QAbstractButton*(QWidget* host)> make;
};

GradientButton* circle(QWidget* host, const QString& symbol)
{
    auto* button = new GradientButton(QString(), host);
    button->setSymbol(symbol);
    button->setFixedSize(FakeGeneratorView::kCircleSize, FakeGeneratorView::kCircleSize);
    return button;
}

// The app's kinds of control, the gradient-filled ones first.
QList<RingControl> ringControls()
{
    return {
        {QStringLiteral("Consent"), [](QWidget* host) -> QAbstractButton* {
             auto* button = new GradientCapsuleButton(QStringLiteral("Consent"), host);
             button->setFixedWidth(300);
             return button;
         }},
        {QStringLiteral("Close ad"), [](QWidget* host) -> QAbstractButton* {
             ads::HouseAd ad;
             ad.headline = QStringLiteral("Orbix Cloud");
             ad.advertiser = QStringLiteral("Orbix");
             ad.callToAction = QStringLiteral("Open");
             auto* card = new ads::AdCardView(ads::AdKind::Rewarded, ad, host);
             card->setFixedSize(host->size());
             return card->closeButton();
         }},
        {QStringLiteral("selected domain chip"), [](QWidget* host) -> QAbstractButton* {
             auto* builder = new EmailBuilderCardView(Binding<std::optional<QString>>::constant(std::nullopt),
                                                      Binding<bool>::constant(true), {}, host);
             builder->setFixedSize(host->size());
             const QString domain = Keys::emailDomains().first();
             builder->setDomain(domain);
             return builder->chip(domain, true);
         }},
        {QStringLiteral("code chip"), [](QWidget* host) -> QAbstractButton* { return new ExportChip(QStringLiteral("771204"), host); }},
        {QStringLiteral("New Identity"), [](QWidget* host) -> QAbstractButton* { return circle(host, QStringLiteral("arrow.triangle.2.circlepath")); }},
        {QStringLiteral("Save Identity"), [](QWidget* host) -> QAbstractButton* { return circle(host, QStringLiteral("plus")); }},
        {QStringLiteral("Saved Identities"), [](QWidget* host) -> QAbstractButton* { return circle(host, QStringLiteral("checkmark")); }},
        {QStringLiteral("OK of the saved list"), [](QWidget* host) -> QAbstractButton* {
             auto* button = new GradientButton(QStringLiteral("OK"), host);
             button->setFixedSize(280, 50);
             return button;
         }},
        {QStringLiteral("notification switch"), [](QWidget* host) -> QAbstractButton* {
             auto* toggle = new ToggleSwitch(host);
             toggle->setChecked(true);
             toggle->setKnobPosition(1);
             return toggle;
         }},
        {QStringLiteral("text button"), [](QWidget* host) -> QAbstractButton* { return new TextButton(QStringLiteral("Cancel"), host); }},
    };
}

// The hub and the configuration holder of the tab bar; nothing to reach.
struct Models {
    RequestViewModel requestVM;
    AppConfigViewModel appVM;
};

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (Remote remote : {Remote::ConfigServer, Remote::FirstSite, Remote::SecondSite, Remote::ConnectivityProbe})
            QVERIFY(platform::RemoteAddresses::set(remote, QStringLiteral("http://127.0.0.1:9")));
    }
    void cleanupTestCase() { platform::RemoteAddresses::reset(); }

    // The root view at launch: the window is a window named after the app, the splash's texts
    // are read and its picture is not, and the focus rests on nothing nameless.
    void rootViewWithSplash()
    {
        auto* content = new ContentView;
        Fixture f(content);
        QVERIFY(f.show());
        QVERIFY2(f.problems().isEmpty(), qPrintable(f.problems()));

        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(f.window.get());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), platform::Bundle::main().displayName());
        auto* splash = qobject_cast<SplashView*>(content->splash());
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        QVERIFY(!reader::reaches(f.window.get(), splash->icon()));
        QVERIFY(reader::find(f.window.get(), QAccessible::Graphic).isEmpty());
        QCOMPARE(reader::find(f.window.get(), QAccessible::StaticText, QStringLiteral("Virtual Phone Numbers")).size(), 1);

        // The window hands its first focus to the chooser's search field, which lets it go.
        auto* nav = qobject_cast<CustomNavigationView*>(content->rootContent());
        QVERIFY(nav);
        QTRY_VERIFY(!nav->searchField()->hasFocus());
        if (QWidget* focus = QApplication::focusWidget())
            QVERIFY2(!focusName().isEmpty(), qPrintable(reader::describe(QAccessible::queryAccessibleInterface(focus))));
    }

    void tabBarOnEachTab_data()
    {
        QTest::addColumn<Tab>("tab");
        QTest::newRow("Messages") << Tab::home;
        QTest::newRow("EMail") << Tab::tMail;
        QTest::newRow("Identity") << Tab::fakeGenerator;
        QTest::newRow("Settings") << Tab::profile;
        QTest::newRow("none") << Tab::community;
    }
    // On every tab: nothing nameless (no empty title over EMail and Settings), one tab list with
    // the four tabs in order, the selected one marked and no other.
    void tabBarOnEachTab()
    {
        QFETCH(Tab, tab);
        Models m;
        auto* view = new MainView(&m.requestVM, &m.appVM);
        Fixture f(view);
        QVERIFY(f.show());
        m.requestVM.setSelectedTab(tab);
        QVERIFY2(f.problems().isEmpty(), qPrintable(f.problems()));

        const QList<reader::Node> lists = reader::find(f.window.get(), QAccessible::PageTabList);
        QCOMPARE(lists.size(), 1);
        QAccessibleInterface* list = lists.first().iface;
        QCOMPARE(list->object(), view->tabBar());
        QCOMPARE(list->childCount(), MainView::tabs().size());
        for (int i = 0; i < list->childCount(); ++i) {
            const MainView::TabInfo& info = MainView::tabs().at(i);
            QAccessibleInterface* item = list->child(i);
            QCOMPARE(item->role(), QAccessible::PageTab);
            QCOMPARE(item->text(QAccessible::Name), info.title);
            QVERIFY(item->state().selectable);
            QCOMPARE(item->state().selected, info.tag == tab);
        }
    }

    // The bar is one tab stop, at the selected tab; the arrow keys move between the tabs (round
    // at the ends) without selecting, Space and Enter select; the stop stays where the focus was
    // and follows the selection while the bar does not hold the focus. The focused item looks
    // focused.
    void tabBarByKeyboard()
    {
        Models m;
        auto* view = new MainView(&m.requestVM, &m.appVM);
        Fixture f(view);
        QVERIFY(f.show());
        const auto item = [view](Tab tab) { return static_cast<QWidget*>(view->tabItem(tab)); };

        // Round the whole window: the bar is met once, at the selected tab.
        const QList<QWidget*> round = f.tabRound(4);
        for (QWidget* stop : round)
            QCOMPARE(stop, item(Tab::home));

        QImage unfocused = view->tabItem(Tab::tMail)->grab().toImage();
        f.press(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), item(Tab::tMail));
        QCOMPARE(m.requestVM.selectedTab(), Tab::home);
        QVERIFY(view->tabItem(Tab::tMail)->grab().toImage() != unfocused);
        screenshot::save(f.window.get(), QStringLiteral("tabbar-keyboard-focus"));

        f.press(Qt::Key_Space);
        QCOMPARE(m.requestVM.selectedTab(), Tab::tMail);
        QVERIFY(QAccessible::queryAccessibleInterface(item(Tab::tMail))->state().selected);
        QCOMPARE(view->visiblePage(), view->page(Tab::tMail));

        f.press(Qt::Key_Left);
        f.press(Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), item(Tab::profile));  // round past the first
        f.press(Qt::Key_Return);
        QCOMPARE(m.requestVM.selectedTab(), Tab::profile);
        f.press(Qt::Key_Home);
        QCOMPARE(QApplication::focusWidget(), item(Tab::home));
        f.press(Qt::Key_End);
        QCOMPARE(QApplication::focusWidget(), item(Tab::profile));
        f.press(Qt::Key_Left);
        f.press(Qt::Key_Enter);
        QCOMPARE(m.requestVM.selectedTab(), Tab::fakeGenerator);
        QCOMPARE(f.tabRound(2), (QList<QWidget*>{item(Tab::fakeGenerator), item(Tab::fakeGenerator)}));

        // While nothing of the bar has the focus, the stop follows the selection made elsewhere.
        QApplication::focusWidget()->clearFocus();
        m.requestVM.setSelectedTab(Tab::tMail);
        QCOMPARE(f.tabRound(1), QList<QWidget*>{item(Tab::tMail)});
    }

    // The offline and the error notices: their pictures are decoration, their buttons named and
    // reached by Tab.
    void offlineAndErrorScreens()
    {
        State token(QVariant::fromValue(QUuid()));
        auto* offline = new NoInternetView(Binding<QUuid>::of(&token));
        auto* error = new Error404View(QStringLiteral("Something went wrong"), QStringLiteral("Please try again later."),
                                       QStringLiteral("Go back"), [] {});
        auto* screens = new QWidget;
        auto* column = new QVBoxLayout(screens);
        column->addWidget(offline, 1);
        column->addWidget(error, 1);
        Fixture f(screens);
        QVERIFY(f.show());
        QVERIFY2(f.problems().isEmpty(), qPrintable(f.problems()));
        QVERIFY(!reader::reaches(f.window.get(), offline->picture()));
        QVERIFY(!reader::reaches(f.window.get(), error->picture()));
        QCOMPARE(reader::find(f.window.get(), QAccessible::StaticText, QStringLiteral("Whoops!")).size(), 1);

        const QList<QWidget*> round = f.tabRound(2);
        QVERIFY(round.contains(offline->tryAgainButton()));
        QVERIFY(round.contains(error->button()));
        error->button()->setFocus();
        QCOMPARE(focusName(), QStringLiteral("Go back"));
    }

    // The search field is named "Search" and described by its placeholder; its picture is
    // decoration. Tab leads into the field and on to the clear button and Cancel, which the
    // keyboard presses; the back button of a pushed screen is named and reached by Tab too.
    void navigationWithSearch()
    {
        int cancels = 0;
        QStringList searches;
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        for (const QString& row : {QStringLiteral("Canada  +1"), QStringLiteral("Finland  +358")})
            rows->addWidget(new QLabel(row));
        rows->addStretch(1);
        auto* nav = new CustomNavigationView(
            list, QStringLiteral("Phone Code or Country..."), QStringLiteral("Select Country"), [&] { ++cancels; },
            [&](const QString& text) { searches << text; });
        Fixture f(nav);
        QVERIFY(f.show());
        QTRY_VERIFY(!nav->searchField()->hasFocus());
        QVERIFY2(f.problems().isEmpty(), qPrintable(f.problems()));

        const QList<reader::Node> fields = reader::find(f.window.get(), QAccessible::EditableText);
        QCOMPARE(fields.size(), 1);
        QCOMPARE(fields.first().widget(), nav->searchField());
        QCOMPARE(fields.first().name(), QStringLiteral("Search"));
        QCOMPARE(fields.first().iface->text(QAccessible::Description), QStringLiteral("Phone Code or Country..."));

        QCOMPARE(f.tabRound(1), QList<QWidget*>{nav->searchField()});
        QVERIFY(nav->cancelButton()->isVisible());
        QTest::keyClicks(nav->searchField(), QStringLiteral("fin"));
        QCOMPARE(f.tabRound(2), (QList<QWidget*>{nav->clearButton(), nav->cancelButton()}));
        QVERIFY(nav->cancelButton()->isVisible());  // the search stays active on its own buttons
        QVERIFY2(f.problems().isEmpty(), qPrintable(f.problems()));
        screenshot::save(f.window.get(), QStringLiteral("navigation-cancel-focus"));
        f.press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), nav->clearButton());
        f.press(Qt::Key_Space);
        QCOMPARE(searches.last(), QString());
        QCOMPARE(QApplication::focusWidget(), nav->searchField());

        QTest::keyClicks(nav->searchField(), QStringLiteral("ca"));
        f.tabRound(2);
        QCOMPARE(QApplication::focusWidget(), nav->cancelButton());
        f.press(Qt::Key_Space);
        QCOMPARE(cancels, 1);
        QVERIFY(nav->searchField()->text().isEmpty());
        QVERIFY(!nav->cancelButton()->isVisible());
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(!focus || focus->isVisible());

        auto* details = new QWidget;
        nav->push(details, QStringLiteral("Finland"));
        QVERIFY2(f.problems().isEmpty(), qPrintable(f.problems()));
        QCOMPARE(reader::find(f.window.get(), QAccessible::Button, QStringLiteral("Back")).size(), 1);
        QCOMPARE(f.tabRound(1), QList<QWidget*>{nav->backButton()});
        f.press(Qt::Key_Space);
        QCOMPARE(nav->depth(), 1);
    }

    void systemPrompts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("firstFocus");  // the accessible name of what has it first
        QTest::addColumn<int>("stops");
        QTest::newRow("tracking") << QStringLiteral("tracking") << QStringLiteral("Ask App Not to Track") << 2;
        QTest::newRow("push") << QStringLiteral("push") << QStringLiteral("Allow") << 2;
        QTest::newRow("rating") << QStringLiteral("rating") << QStringLiteral("Rating") << 2;  // Submit waits for a star
    }
    // Each prompt, presented over the tracking pre-prompt: an alert named by its title, the focus
    // on its preferred control at once, Tab round its own controls only, the pre-prompt's
    // Continue out of readers' reach. Answered from the keyboard, it hands the focus back to
    // Continue.
    void systemPrompts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, firstFocus);
        QFETCH(int, stops);
        auto* screen = new SampleScreen;
        auto* prePrompt = new IDFAView([] {}, screen);
        Fixture f(screen);
        QVERIFY(f.show());
        QAbstractButton* continueButton = prePrompt->continueButton();
        QCOMPARE(QApplication::focusWidget(), continueButton);  // the pre-prompt is modal too
        QVERIFY(!reader::reaches(f.window.get(), screen->findChild<QLabel*>()));

        std::optional<QVariant> answer;
        prompts::SystemAlertView* prompt = nullptr;
        if (kind == QLatin1String("tracking"))
            prompt = prompts::makeTrackingPrompt([&](std::optional<bool> a) { answer = a ? QVariant(*a) : QVariant(); });
        else if (kind == QLatin1String("push"))
            prompt = prompts::makePushPrompt([&](std::optional<bool> a) { answer = a ? QVariant(*a) : QVariant(); });
        else
            prompt = prompts::makeRatingPrompt([&](std::optional<int> a) { answer = a ? QVariant(*a) : QVariant(); });
        QVERIFY(prompt->presentOver(screen));

        QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(prompt);
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QCOMPARE(alert->text(QAccessible::Name), prompt->titleLabel()->text());
        QCOMPARE(alert->text(QAccessible::Description), prompt->messageLabel()->text());
        QVERIFY(alert->state().modal);
        QCOMPARE(focusName(), firstFocus);
        QVERIFY(inside(prompt, QApplication::focusWidget()));
        screenshot::save(f.window.get(), QStringLiteral("prompt-%1-focus").arg(kind));

        QVERIFY(!reader::reaches(f.window.get(), continueButton));
        QVERIFY(reader::reaches(f.window.get(), prompt));
        QVERIFY2(f.problems().isEmpty(), qPrintable(f.problems()));
        for (bool forward : {true, false}) {
            QList<QWidget*> visited = f.tabRound(2 * stops, forward);
            for (QWidget* w : visited)
                QVERIFY2(inside(prompt, w), qPrintable(reader::describe(QAccessible::queryAccessibleInterface(w))));
            std::sort(visited.begin(), visited.end());
            visited.erase(std::unique(visited.begin(), visited.end()), visited.end());
            QCOMPARE(visited.size(), stops);
        }

        // Answer from the keyboard.
        QVariant expected = true;
        if (kind == QLatin1String("rating")) {
            auto* stars = prompt->findChild<prompts::StarRatingView*>();
            stars->setFocus();
            f.press(Qt::Key_Right);
            f.press(Qt::Key_Right);
            QCOMPARE(stars->rating(), 2);
            QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(stars);
            QCOMPARE(slider->role(), QAccessible::Slider);
            QCOMPARE(slider->valueInterface()->currentValue().toInt(), 2);
            screenshot::save(f.window.get(), QStringLiteral("prompt-rating-keyboard"));
            QVERIFY(prompt->button(QStringLiteral("Submit"))->isEnabled());
            expected = 2;
            prompt->button(QStringLiteral("Submit"))->setFocus();
        } else {
            prompt->button(QStringLiteral("Allow"))->setFocus();
        }
        f.press(Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), continueButton);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, expected);
        QVERIFY(reader::reaches(f.window.get(), continueButton));
    }

    void focusRingsStandOut_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<Appearance>("appearance");
        const QList<RingControl> controls = ringControls();
        for (int i = 0; i < controls.size(); ++i) {
            QTest::addRow("%s, light", qPrintable(controls.at(i).name)) << i << Appearance::Light;
            QTest::addRow("%s, dark", qPrintable(controls.at(i).name)) << i << Appearance::Dark;
        }
    }
    // Every control's focus ring stands out from what it is drawn over, in either appearance: the
    // control rendered with the keyboard focus and without, the pixels the ring changes differ by
    // 3:1 or more along a line one pixel wide all round the control.
    void focusRingsStandOut()
    {
        QFETCH(int, control);
        QFETCH(Appearance, appearance);
        setAppearance(appearance);
        const auto light = qScopeGuard([] { setAppearance(Appearance::Light); });
        QWidget host;
        host.resize(PhoneWindow::kPhoneSize);
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, themeColors().background.resolved());
        host.setPalette(palette);
        QAbstractButton* button = ringControls().at(control).make(&host);
        button->setFocusPolicy(Qt::StrongFocus);
        button->adjustSize();
        if (button->parentWidget() == &host)
            button->move(40, 120);
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        a11y::noteKeyboardInput();  // the rings show for the keyboard

        const QRect frame(button->mapTo(&host, QPoint()), button->size());
        const auto shot = [&] {
            QCoreApplication::sendPostedEvents();
            return host.grab(frame).toImage();
        };
        button->clearFocus();
        const QImage without = shot();
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(a11y::showsFocusRing(button));
        const QImage with = shot();
        screenshot::save(&host, QStringLiteral("focus_ring_%1_%2").arg(control).arg(appearance == Appearance::Dark ? "dark" : "light"));
        const double contrast = pixels::changeContrast(without, with, 2 * (frame.width() + frame.height()));
        qInfo("%s: %.2f", QTest::currentDataTag(), contrast);
        QVERIFY2(contrast >= 3, qPrintable(QString::number(contrast, 'f', 2)));
    }

    void textSetByAReaderIsTaken_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("way");
        for (const char* field : {"EMail user name", "Save dialog's name", "country search"})
            for (const char* way : {"value", "replaced", "inserted"})
                QTest::addRow("%s, %s", field, way) << QString::fromLatin1(field) << QString::fromLatin1(way);
    }
    // Text that a reader (or any assistive tool) puts in a field is taken as typed text is: the
    // field's bound value follows, whether the reader sets the field's value or replaces or
    // inserts text through its editable text.
    void textSetByAReaderIsTaken()
    {
        QFETCH(QString, field);
        QFETCH(QString, way);
        Models models;
        State bound{QString()};
        QWidget host;
        host.resize(PhoneWindow::kPhoneSize);
        QLineEdit* edit = nullptr;
        std::function<QString()> value;
        if (field == QLatin1String("EMail user name")) {
            auto* builder = new EmailBuilderCardView(Binding<std::optional<QString>>::constant(std::nullopt),
                                                     Binding<bool>::constant(true), {}, &host);
            edit = builder->loginField();
            value = [builder] { return builder->login(); };
        } else if (field == QLatin1String("Save dialog's name")) {
            auto* dialog = new SaveIdentityAlertView(&models.requestVM, Binding<QString>::of(&bound), Binding<bool>::constant(true),
                                                     Binding<bool>::constant(false),
                                                     Binding<std::optional<FakeIdentity>>::constant(std::nullopt), &host);
            edit = dialog->nameField();
            value = [&bound] { return bound.get<QString>(); };
        } else {
            auto* bar = new SearchBar(Binding<QString>::of(&bound), &host);
            edit = bar->field();
            value = [&bound] { return bound.get<QString>(); };
        }
        host.show();
        const QString text = QStringLiteral("Germ");
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(iface && iface->editableTextInterface());
        if (way == QLatin1String("value")) {
            iface->setText(QAccessible::Value, text);
        } else if (way == QLatin1String("replaced")) {
            edit->setText(QStringLiteral("x"));
            iface->editableTextInterface()->replaceText(0, 1, text);
        } else {
            iface->editableTextInterface()->insertText(0, text);
        }
        QCOMPARE(edit->text(), text);
        QCOMPARE(value(), text);
    }

    // The options' menus, opened by a reader's press, are in the tree a reader walks from the
    // application's root while they are open: a menu of items by role and name beside the window,
    // and readers are told the root's children changed. Closed, they are gone from it.
    void optionMenusAreReachedFromTheRoot()
    {
        State gender{QVariant::fromValue(FakeGender::Random)};
        State nameSet{QVariant::fromValue(allFakeNameSets().first())};
        State country{QVariant::fromValue(defaultCountry(allFakeNameSets().first()))};
        auto* options = new GenerateOptionsView(Binding<FakeGender>::of(&gender), Binding<FakeNameSet>::of(&nameSet),
                                                Binding<FakeCountry>::of(&country));
        Fixture f(options);
        QVERIFY(f.show());
        reader::Heard heard;
        for (OptionMenuButton* button : {options->nameSetMenu(), options->countryMenu()}) {
            QMenu* menu = button->menu();
            QList<QString> items;
            for (QAction* action : menu->actions())
                items << action->text();
            const auto menuNodes = [] {
                QList<reader::Node> found;
                for (const reader::Node& node : reader::fromRoot())
                    if (node.role() == QAccessible::PopupMenu)
                        found << node;
                return found;
            };
            QVERIFY(menuNodes().isEmpty());
            heard.clear();
            QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTRY_VERIFY(menu->isVisible());
            QVERIFY(heard.count(qApp, QAccessible::ObjectReorder) >= 1);
            const QList<reader::Node> open = menuNodes();
            QCOMPARE(open.size(), 1);
            QCOMPARE(open.first().iface->object(), menu);
            QCOMPARE(open.first().depth, 1);  // beside the window, under the root
            QList<QString> named;
            for (int i = 0; i < open.first().iface->childCount(); ++i) {
                QAccessibleInterface* item = open.first().iface->child(i);
                QCOMPARE(item->role(), QAccessible::MenuItem);
                named << item->text(QAccessible::Name);
            }
            QCOMPARE(named, items);
            const QStringList problems = reader::problems(QAccessible::queryAccessibleInterface(qApp));
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
            menu->hide();
            QTRY_VERIFY(menuNodes().isEmpty());
        }
    }

    // The alert card: a dialog named by its title, its picture not read, the focus inside it and
    // Tab round its links and buttons; taken down by its owner, it hands the focus back.
    void alertCard()
    {
        auto* screen = new SampleScreen;
        auto* under = new QPushButton(QStringLiteral("Choose a number"), screen);
        Fixture f(screen);
        QVERIFY(f.show());
        under->setFocus();

        AlertItem item;
        item.title = QStringLiteral("Free numbers used");
        item.subtitle = QStringLiteral("Watch a short video and you agree to see an ad.");
        item.mainButtonTitle = QStringLiteral("Watch");
        item.cancelButtonTitle = QStringLiteral("Later");
        auto* alert = new CustomAlertView(0, item, 80, [] {}, [] {});
        QVERIFY(alert->presentOver(screen));
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(alert);
        QCOMPARE(dialog->role(), QAccessible::AlertMessage);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Free numbers used"));
        QVERIFY(dialog->state().modal);
        QVERIFY2(f.problems().isEmpty(), qPrintable(f.problems()));
        QVERIFY(!reader::reaches(f.window.get(), under));
        QVERIFY(!reader::reaches(f.window.get(), alert->iconView()));

        const QList<QWidget*> round = f.tabRound(4);
        for (QAbstractButton* control : {alert->termsLink(), alert->privacyLink(), alert->cancelButton(), alert->mainButton()})
            QVERIFY(round.contains(control));
        QVERIFY(inside(alert, QApplication::focusWidget()));

        presentation::dismiss(screen);
        QCOMPARE(QApplication::focusWidget(), under);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"

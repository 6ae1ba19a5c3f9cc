// The alert card: its geometry, its lines and links, its buttons and its backdrop; and the keys
// every alert of the kit answers.

#include "platform/Application.h"
#include "support/ConsoleCapture.h"
#include "support/Keyboard.h"
#include "support/Screenshot.h"
#include "ui/motion/Animation.h"
#include "ui/assets/Assets.h"
#include "ui/prompts/CustomAlertView.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/navigation/PhoneWindow.h"
#include "ui/prompts/SystemPrompts.h"
#include "core/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

AlertItem limitItem()
{
    AlertItem item;
    item.title = QStringLiteral("LIMIT REACHED");
    item.subtitle = QStringLiteral("You have used all free numbers. Watch a short video to unlock one more.");
    item.mainButtonTitle = QStringLiteral("Watch");
    item.cancelButtonTitle = QStringLiteral("Cancel");
    return item;
}

// A phone-sized screen with content under the alert, and counts of the closures run.
struct Screen {
    QWidget host;
    QPushButton* underneath = nullptr;
    CustomAlertView* alert = nullptr;
    int tapped = 0;
    int cancelled = 0;

    Screen(const AlertItem& item, double reduceBy = 40, double iconHeight = 94)
    {
        host.resize(screenshot::kPhoneSize);
        host.setAutoFillBackground(true);
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, themeColors().background.resolved());
        host.setPalette(pal);
        auto* layout = new QVBoxLayout(&host);
        auto* heading = new QLabel(QStringLiteral("Numbers"), &host);
        QFont big = heading->font();
        big.setPixelSize(30);
        big.setBold(true);
        heading->setFont(big);
        layout->addWidget(heading);
        for (int i = 0; i < 6; ++i)
            layout->addWidget(new QLabel(QStringLiteral("+1 (555) 010-01%1  United States").arg(10 + i), &host));
        underneath = new QPushButton(QStringLiteral("Choose a number"), &host);
        layout->addWidget(underneath);
        layout->addStretch();
        alert = new CustomAlertView(
            reduceBy, item, iconHeight, [this] { ++tapped; }, [this] { ++cancelled; }, &host);
        host.show();
    }
};

void click(QAbstractButton* button)
{
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

int centreY(const QRect& r)
{
    return r.top() + r.height() / 2;
}

// The alerts of the kit, as the app makes them.
enum class Alert { Limit, OneButton, CurrentNumber, Tracking, Push, Rating, ShareSheet };

// `kind` presented over `screen`; what it does is told to `pressed` by the title of the button.
QWidget* presentAlert(Alert kind, QWidget* screen, QString* pressed)
{
    // answer turns a pair of button titles into the callback a system prompt takes: an empty
    // optional records "nothing", true the first title and false the second, so answer("Allow",
    // "Don’t Allow") called with false writes "Don’t Allow".
    const auto answer = [pressed](const QString& yes, const QString& no) {
        return [=](std::optional<bool> a) { *pressed = !a ? QStringLiteral("nothing") : *a ? yes : no; };
    };
    // Each case presents its alert over screen and returns it, so the key test can find its
    // buttons by title and later check whether it is still visible.
    switch (kind) {
    case Alert::Limit:
    case Alert::OneButton: {
        AlertItem item = limitItem();
        // OneButton is the limit alert with its cancel title removed, the form whose single
        // centred button oneButtonForm measures.
        if (kind == Alert::OneButton)
            item.cancelButtonTitle.reset();
        // Both closures write their button's title into pressed, so the key test can compare what
        // it heard with the expected title of the row.
        auto* alert = new CustomAlertView(40, item, 94, [pressed] { *pressed = QStringLiteral("Watch"); },
                                          [pressed] { *pressed = QStringLiteral("Cancel"); });
        alert->presentOver(screen);
        return alert;
    }
    case Alert::CurrentNumber: {
        // The info alert has a single OK button, which is why every key row for it, Escape and
        // Space included, expects OK.
        auto* alert = prompts::makeInfoAlert(QStringLiteral("That's your current number"),
                                             [pressed] { *pressed = QStringLiteral("OK"); });
        alert->presentOver(screen);
        return alert;
    }
    case Alert::Tracking: {
        auto* alert = prompts::makeTrackingPrompt(answer(QStringLiteral("Allow"), QStringLiteral("Ask App Not to Track")));
        alert->presentOver(screen);
        return alert;
    }
    case Alert::Push: {
        auto* alert = prompts::makePushPrompt(answer(QStringLiteral("Allow"), QStringLiteral("Don\u2019t Allow")));
        alert->presentOver(screen);
        return alert;
    }
    case Alert::Rating: {
        // Any star count reports as Submit and no count as Not Now.
        auto* alert = prompts::makeRatingPrompt([pressed](std::optional<int> stars) {
            *pressed = stars ? QStringLiteral("Submit") : QStringLiteral("Not Now");
        });
        alert->presentOver(screen);
        return alert;
    }
    case Alert::ShareSheet: {
        // One action, Copy, and a separate cancel closure: the rows expect Return and Space to
        // press Copy and Escape to press Cancel.
        auto* sheet = new prompts::ActionSheetView(QStringLiteral("Share"), QStringLiteral("Ferrow"),
                                                   {{QStringLiteral("Copy"), [pressed] { *pressed = QStringLiteral("Copy"); }}},
                                                   [pressed] { *pressed = QStringLiteral("Cancel"); });
        sheet->presentOver(screen);
        return sheet;
    }
    }
    // Reached only for a value outside the enumerators; the caller's QVERIFY on the returned alert
    // then fails.
    return nullptr;
}

}  // namespace

// Registering Alert and Qt::Key lets the data functions use them as QTest column types.
Q_DECLARE_METATYPE(Alert)
Q_DECLARE_METATYPE(Qt::Key)

class TestAlertCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Animation is turned off once, before all tests, so geometry and visibility are read from
    // settled states.
    void initTestCase() { animation::setEnabled(false); }
    // The opener is reset after every test because two tests install one that captures a local
    // list which is gone once they return.
    void cleanup() { platform::Application::setOpener({}); }

    void keysPressTheirButtons_data()
    {
        QTest::addColumn<Alert>("kind");
        QTest::addColumn<QString>("focus");  // the button the focus is put on; empty: where it starts
        QTest::addColumn<bool>("tabbed");    // the keyboard moved it there (its ring shows), else code did
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("pressed");  // the button the key presses; empty: none
        // An empty focus string means the focus stays where presenting the alert put it.
        const QString start;
        const QString dontAllow = QStringLiteral("Don\u2019t Allow");
        QTest::newRow("limit, Return") << Alert::Limit << start << false << Qt::Key_Return << "Watch";
        QTest::newRow("limit, Enter") << Alert::Limit << start << false << Qt::Key_Enter << "Watch";
        // What the ring marks is what Return presses; without a ring, the default button.
        QTest::newRow("limit, Return on Cancel") << Alert::Limit << "Cancel" << true << Qt::Key_Return << "Cancel";
        QTest::newRow("limit, Enter on Cancel") << Alert::Limit << "Cancel" << true << Qt::Key_Enter << "Cancel";
        QTest::newRow("limit, Return on Watch") << Alert::Limit << "Watch" << true << Qt::Key_Return << "Watch";
        QTest::newRow("limit, Return on Cancel, no ring") << Alert::Limit << "Cancel" << false << Qt::Key_Return << "Watch";
        QTest::newRow("limit, Escape") << Alert::Limit << start << false << Qt::Key_Escape << "Cancel";
        QTest::newRow("limit, Space on Cancel") << Alert::Limit << "Cancel" << true << Qt::Key_Space << "Cancel";
        QTest::newRow("limit, Space on Watch") << Alert::Limit << "Watch" << true << Qt::Key_Space << "Watch";
        QTest::newRow("one button, Return") << Alert::OneButton << start << false << Qt::Key_Return << "Watch";
        // The one-button form has no cancel button, so Escape lands on Watch as well.
        QTest::newRow("one button, Escape") << Alert::OneButton << start << false << Qt::Key_Escape << "Watch";
        QTest::newRow("current number, Return") << Alert::CurrentNumber << start << false << Qt::Key_Return << "OK";
        QTest::newRow("current number, Enter") << Alert::CurrentNumber << start << false << Qt::Key_Enter << "OK";
        QTest::newRow("current number, Escape") << Alert::CurrentNumber << start << false << Qt::Key_Escape << "OK";
        QTest::newRow("current number, Space") << Alert::CurrentNumber << start << false << Qt::Key_Space << "OK";
        QTest::newRow("push, Return") << Alert::Push << start << false << Qt::Key_Return << "Allow";
        QTest::newRow("push, Return on Don't Allow") << Alert::Push << dontAllow << true << Qt::Key_Return << dontAllow;
        // Focus set from code shows no ring, so Return still goes to the default Allow, not to the
        // focused button.
        QTest::newRow("push, Return on Don't Allow, no ring") << Alert::Push << dontAllow << false << Qt::Key_Return
                                                              << "Allow";
        QTest::newRow("push, Escape") << Alert::Push << start << false << Qt::Key_Escape << dontAllow;
        QTest::newRow("push, Space on Don't Allow") << Alert::Push << dontAllow << true << Qt::Key_Space << dontAllow;
        // No button is preferred: Return presses the focused one.
        QTest::newRow("tracking, Return on Allow") << Alert::Tracking << "Allow" << true << Qt::Key_Return << "Allow";
        QTest::newRow("tracking, Return on Allow, no ring") << Alert::Tracking << "Allow" << false << Qt::Key_Return << "Allow";
        // Focus is on Allow here, yet Escape presses the other button: Escape does not follow the
        // focus.
        QTest::newRow("tracking, Escape") << Alert::Tracking << "Allow" << false << Qt::Key_Escape << "Ask App Not to Track";
        // Submit waits for a star.
        QTest::newRow("rating, Return") << Alert::Rating << start << false << Qt::Key_Return << QString();
        QTest::newRow("rating, Escape") << Alert::Rating << start << false << Qt::Key_Escape << "Not Now";
        QTest::newRow("share sheet, Return") << Alert::ShareSheet << start << false << Qt::Key_Return << "Copy";
        QTest::newRow("share sheet, Escape") << Alert::ShareSheet << start << false << Qt::Key_Escape << "Cancel";
        QTest::newRow("share sheet, Space") << Alert::ShareSheet << start << false << Qt::Key_Space << "Copy";
        QTest::newRow("share sheet, Return on Cancel") << Alert::ShareSheet << "Cancel" << true << Qt::Key_Return << "Cancel";
    }
    // Return and Enter press an alert's default button, or the focused one once the keyboard has
    // moved the focus (its ring shows); Escape its cancel button (or its only one), Space the
    // focused button; each key presses once, and the alert goes as that button makes it go.
    void keysPressTheirButtons()
    {
        QFETCH(Alert, kind);
        QFETCH(QString, focus);
        QFETCH(bool, tabbed);
        QFETCH(Qt::Key, key);
        QFETCH(QString, pressed);
        keyboard::forget();
        // A shown, active window is needed for the key events to reach the focused widget;
        // qWaitForWindowActive waits until it is.
        PhoneWindow window;
        auto* screen = new QWidget;
        window.setRootView(screen);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QString heard;
        // QPointer turns null if the alert is deleted after answering, so the checks below guard
        // on it.
        QPointer<QWidget> alert = presentAlert(kind, screen, &heard);
        // Presenting must move the focus inside the alert, else the keys would reach the screen
        // beneath it.
        QVERIFY(alert && alert->isAncestorOf(QApplication::focusWidget()));
        if (!focus.isEmpty()) {
            QAbstractButton* target = nullptr;
            // Buttons are matched by their text; if two shared a title, the last one found would
            // be used.
            for (QAbstractButton* b : alert->findChildren<QAbstractButton*>())
                if (b->text() == focus)
                    target = b;
            QVERIFY(target);
            // Tabbed rows reach the button by Tab presses so its ring shows; the others set focus
            // from code, which leaves Return on the default button.
            if (tabbed)
                QVERIFY(keyboard::tabTo(&window, target, 8));
            else
                target->setFocus(Qt::OtherFocusReason);
        }
        keyboard::press(&window, key);
        // Waiting once and sending posted events lets any queued answer run before heard is
        // compared.
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(heard, pressed);
        // A system alert or sheet goes once it has answered; the card stays for its owner to take down.
        if (!pressed.isEmpty() && alert && kind != Alert::Limit && kind != Alert::OneButton)
            QVERIFY(!alert->isVisible());
        presentation::dismiss(screen);
    }

    void geometry_data()
    {
        QTest::addColumn<double>("reduceBy");
        QTest::addColumn<double>("iconHeight");
        QTest::addColumn<int>("cardHeight");
        QTest::addColumn<int>("iconRaise");

        // Card height is 300 minus reduceBy (300, 260, 260); the raise comes from icon height 94
        // as 47+10 = 57 and from 60 as 30+10 = 40.
        QTest::newRow("no reduction") << 0.0 << 94.0 << 300 << 57;
        QTest::newRow("limit alert") << 40.0 << 94.0 << 260 << 57;
        QTest::newRow("small icon") << 40.0 << 60.0 << 260 << 40;
    }

    void geometry()
    {
        QFETCH(double, reduceBy);
        QFETCH(double, iconHeight);
        QFETCH(int, cardHeight);
        QFETCH(int, iconRaise);
        Screen screen(limitItem(), reduceBy, iconHeight);
        CustomAlertView* alert = screen.alert;
        // The alert covers the whole host as a backdrop, with the card as a child placed inside
        // it.
        QCOMPARE(alert->geometry(), screen.host.rect());

        // The card: 300 wide, centred across, drawn 40 above the centre.
        const QRect card = alert->cardRect();
        QCOMPARE(card.size(), QSize(CustomAlertView::kCardWidth, cardHeight));
        QCOMPARE(alert->card()->geometry(), card);
        QVERIFY(qAbs(card.center().x() - alert->width() / 2) <= 1);
        QVERIFY(qAbs(centreY(card) - (alert->height() / 2 - CustomAlertView::kLift)) <= 1);
        // cardLayoutRect is the unlifted position; it differs from where the card is drawn only by
        // the upward shift of kLift.
        QCOMPARE(alert->cardLayoutRect().translated(0, -CustomAlertView::kLift), card);

        // The icon stands out above the card by half its height plus 10.
        const QRect icon = alert->iconRect();
        QCOMPARE(icon.size(), QSize(qRound(iconHeight), qRound(iconHeight)));
        // The icon's top lies above the card's top, so the difference is negative, e.g. -57 for
        // the 94-point icon.
        QCOMPARE(icon.top() - card.top(), -iconRaise);
        QVERIFY(qAbs(icon.center().x() - card.center().x()) <= 1);
        QVERIFY(alert->iconView()->isVisible());
        QCOMPARE(alert->iconView()->geometry().topLeft(), icon.topLeft());

        // The text starts below the icon's reach and the card's padding.
        QLabel* title = alert->titleLabel();
        QVERIFY(title && title->isVisible());
        // A smaller icon pulls the text up: with the 60-point icon the title starts at 40 plus
        // kPadding inside the card.
        QCOMPARE(title->mapTo(alert->card(), QPoint(0, 0)).y(), iconRaise + CustomAlertView::kPadding);
        QCOMPARE(title->text(), QStringLiteral("LIMIT REACHED"));
    }

    void oneButtonForm()
    {
        AlertItem item = limitItem();
        item.cancelButtonTitle.reset();
        Screen screen(item);
        CustomAlertView* alert = screen.alert;
        QVERIFY(!alert->cancelButton());
        QAbstractButton* main = alert->mainButton();
        // The single button has its own width, unlike the pair of widths checked in twoButtonForm.
        QCOMPARE(main->size(), QSize(CustomAlertView::kSingleButtonWidth, CustomAlertView::kButtonHeight));
        QCOMPARE(main->text(), QStringLiteral("Watch"));
        // Centred, above the bottom padding of the button and of the card.
        QCOMPARE(main->x(), (CustomAlertView::kCardWidth - main->width()) / 2);
        // QRect::bottom is the last row inside, so bottom()+1 is the exclusive edge the padding is
        // measured from.
        QCOMPARE(main->geometry().bottom() + 1,
                 alert->card()->height() - CustomAlertView::kPadding - CustomAlertView::kButtonBottomPadding);

        // One click runs only the main closure, and only once.
        click(main);
        QCOMPARE(screen.tapped, 1);
        QCOMPARE(screen.cancelled, 0);
        screenshot::save(&screen.host, QStringLiteral("alert_one_button"));
    }

    void twoButtonForm()
    {
        Screen screen(limitItem());
        CustomAlertView* alert = screen.alert;
        QAbstractButton* cancel = alert->cancelButton();
        QAbstractButton* main = alert->mainButton();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(cancel->size(), QSize(CustomAlertView::kCancelButtonWidth, CustomAlertView::kButtonHeight));
        QCOMPARE(main->size(), QSize(CustomAlertView::kMainButtonWidth, CustomAlertView::kButtonHeight));
        // Cancel first, then the main button, 20 apart, the pair centred on the card.
        QCOMPARE(cancel->y(), main->y());
        // right()+1 is the first column past the cancel button, so the difference is the gap
        // between the two buttons in pixels.
        QCOMPARE(main->x() - (cancel->geometry().right() + 1), CustomAlertView::kButtonSpacing);
        const int leftGap = cancel->x();
        const int rightGap = alert->card()->width() - (main->geometry().right() + 1);
        // A tolerance of 1 allows for an odd leftover width split between the two sides.
        QVERIFY(qAbs(leftGap - rightGap) <= 1);

        // The second click also reaches its button because the card does not close itself; each
        // click runs only its own closure.
        click(cancel);
        QCOMPARE(screen.cancelled, 1);
        QCOMPARE(screen.tapped, 0);
        click(main);
        QCOMPARE(screen.tapped, 1);
        QCOMPARE(screen.cancelled, 1);
        screenshot::save(&screen.host, QStringLiteral("alert_two_buttons"));
    }

    void agreementSubtitle_data()
    {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("agreement");

        // Each agreement row spells "agree" in a different case; the last row has no such word.
        QTest::newRow("sentence") << QStringLiteral("By continuing you agree to our terms.") << true;
        QTest::newRow("title case") << QStringLiteral("I Agree") << true;
        QTest::newRow("upper case") << QStringLiteral("TAP TO AGREE") << true;
        QTest::newRow("no agreement") << QStringLiteral("Watch a short video to unlock a number.") << false;
    }

    void agreementSubtitle()
    {
        QFETCH(QString, subtitle);
        QFETCH(bool, agreement);
        AlertItem item = limitItem();
        item.subtitle = subtitle;
        Screen screen(item);
        CustomAlertView* alert = screen.alert;
        QLabel* line = alert->subtitleLabel();
        QVERIFY(line && line->isVisible());
        QCOMPARE(line->text(), subtitle);
        // Plain text keeps any markup in a subtitle from being rendered.
        QCOMPARE(line->textFormat(), Qt::PlainText);
        // An agreement subtitle is bold at 16 px with a top margin of 20 and a colour alpha of at
        // least 0.6; any other is 14 px with no margin and a fainter colour.
        QCOMPARE(line->font().bold(), agreement);
        QCOMPARE(line->font().pixelSize(), agreement ? 16 : 14);
        QCOMPARE(line->contentsMargins().top(), agreement ? 20 : 0);
        QCOMPARE(line->palette().color(QPalette::WindowText).alphaF() < 0.6f, !agreement);

        // The links exist only for an agreement subtitle; otherwise both getters return null.
        QCOMPARE(alert->termsLink() != nullptr, agreement);
        QCOMPARE(alert->privacyLink() != nullptr, agreement);
        if (!agreement)
            return;
        QCOMPARE(alert->termsLink()->text(), QStringLiteral("Terms of Service"));
        QCOMPARE(alert->privacyLink()->text(), QStringLiteral("Privacy Policy"));
        QVERIFY(alert->termsLink()->isVisible());
        // The links sit below the subtitle, terms before privacy.
        const QPoint terms = alert->termsLink()->mapTo(alert, QPoint(0, 0));
        const QPoint privacy = alert->privacyLink()->mapTo(alert, QPoint(0, 0));
        // The terms link's top must lie below the subtitle's last pixel row, both mapped into the
        // alert's coordinates.
        QVERIFY(terms.y() > line->mapTo(alert, QPoint(0, line->height() - 1)).y());
        QVERIFY(terms.x() < privacy.x());
        // Only the "sentence" row saves a screenshot, so the file is not rewritten once for each
        // row.
        if (QTest::currentDataTag() == QByteArray("sentence"))
            screenshot::save(&screen.host, QStringLiteral("alert_agree"));
    }

    void legalLinksOpenTheirPages()
    {
        QList<QUrl> opened;
        // The installed opener records each URL instead of opening it and reports success; cleanup
        // removes it.
        platform::Application::setOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        AlertItem item = limitItem();
        // A subtitle containing "Agree" gives the card both links.
        item.subtitle = QStringLiteral("Agree to continue");
        Screen screen(item);

        click(screen.alert->termsLink());
        click(screen.alert->privacyLink());
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0).path(), QStringLiteral("/ferrow/terms-of-service/"));
        QCOMPARE(opened.at(1).path(), QStringLiteral("/ferrow/privacy-policy/"));
        for (const QUrl& url : opened)
            QVERIFY(url.scheme() == u"https" || url.scheme() == u"http");
        // Following a link runs neither the main closure nor the cancel closure.
        QCOMPARE(screen.tapped + screen.cancelled, 0);
    }

    void onlyWebAddressesAreOpened()
    {
        QList<QUrl> opened;
        platform::Application::setOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        // Each refused address writes one console line, which gives 5 for the 5 inputs below.
        ConsoleCapture console;
        // Other schemes, a web scheme with no host, and ftp are all refused before the opener is
        // called.
        for (const char* text : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c", "https://", "ftp://x.org/a"})
            QVERIFY2(!CustomAlertView::openLink(QUrl(QString::fromLatin1(text))), text);
        QVERIFY(opened.isEmpty());
        QCOMPARE(console.lines().size(), 5);
        // A full https address reaches the opener, whose true result openLink returns.
        QVERIFY(CustomAlertView::openLink(QUrl(QStringLiteral("https://example.org/x"))));
        QCOMPARE(opened.size(), 1);
    }

    void emptySubtitleShowsNeitherLineNorLinks()
    {
        AlertItem item = limitItem();
        // An empty subtitle creates no label at all, so the getters return null rather than a
        // hidden label.
        item.subtitle.clear();
        Screen screen(item);
        QVERIFY(!screen.alert->subtitleLabel());
        QVERIFY(!screen.alert->termsLink());
        QVERIFY(screen.alert->titleLabel()->isVisible());
    }

    void redLinesStandAboveTheTitle()
    {
        AlertItem item = limitItem();
        item.title2 = QStringLiteral("Number expired");
        item.subtitle2 = QStringLiteral("It no longer receives messages");
        Screen screen(item);
        CustomAlertView* alert = screen.alert;
        const QList<QLabel*> order{alert->title2Label(), alert->subtitle2Label(), alert->titleLabel(), alert->subtitleLabel()};
        // Starting at -1 lets a first label at y = 0 pass; each following label must start
        // strictly lower.
        int lastY = -1;
        for (QLabel* label : order) {
            QVERIFY(label && label->isVisible());
            const int y = label->mapTo(alert, QPoint(0, 0)).y();
            QVERIFY(y > lastY);
            lastY = y;
        }
        const QColor red = systemColors().red.resolved();
        QCOMPARE(alert->title2Label()->palette().color(QPalette::WindowText), red);
        QCOMPARE(alert->subtitle2Label()->palette().color(QPalette::WindowText), red);
        QCOMPARE(alert->titleLabel()->palette().color(QPalette::WindowText), systemColors().orange.resolved());
        QVERIFY(alert->title2Label()->font().bold());
        QVERIFY(!alert->subtitle2Label()->font().bold());
        // Four lines need more than the 260 points of the limit card: it grows, so that no line
        // is cut off and all stay above the buttons.
        QVERIFY(alert->cardRect().height() > 260);
        for (QLabel* label : order)
            QCOMPARE(label->height(), label->heightForWidth(label->width()));
        QVERIFY(alert->subtitleLabel()->mapTo(alert->card(), QPoint(0, alert->subtitleLabel()->height())).y() +
                    CustomAlertView::kTextToButtons <=
                alert->mainButton()->y());
        QCOMPARE(alert->mainButton()->geometry().bottom() + 1,
                 alert->card()->height() - CustomAlertView::kPadding - CustomAlertView::kButtonBottomPadding);
        // The taller card stays centred on the same lifted point as the standard one.
        QVERIFY(qAbs(centreY(alert->cardRect()) - (alert->height() / 2 - CustomAlertView::kLift)) <= 1);
        screenshot::save(&screen.host, QStringLiteral("alert_red_lines"));
    }

    void backdropSwallowsClicks()
    {
        Screen screen(limitItem());
        QSignalSpy underneath(screen.underneath, &QAbstractButton::clicked);
        const QPoint onButton = screen.underneath->geometry().center();
        // childAt finds the alert above the button because the alert covers host and was added
        // after it, so it is stacked on top.
        QWidget* hit = screen.host.childAt(onButton);
        QCOMPARE(hit, static_cast<QWidget*>(screen.alert));
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&screen.host, onButton));
        // The second click hits a corner of the backdrop, away from the card and its buttons.
        QTest::mouseClick(screen.alert, Qt::LeftButton, {}, QPoint(5, screen.alert->height() - 5));
        QCOMPARE(underneath.count(), 0);
        QCOMPARE(screen.tapped + screen.cancelled, 0);
        QVERIFY(screen.alert->isVisible());  // it never closes itself
    }

    void pictureReplacesTheIcon()
    {
        // A flag is a bundled picture wider than high.
        AlertItem item = limitItem();
        item.image = QStringLiteral("united-states");
        // The expected height follows the picture's own aspect ratio: a 3:2 source shown at width
        // W is W*2/3 high, rounded.
        const QSize own = assets::imageSize(*item.image);
        Screen screen(item);
        CustomAlertView* alert = screen.alert;
        const QRect card = alert->cardRect();
        const QRect picture = alert->iconRect();
        QCOMPARE(picture.size(), QSize(CustomAlertView::kPictureWidth,
                                       qRound(double(CustomAlertView::kPictureWidth) * own.height() / own.width())));
        QCOMPARE(picture.top(), card.top() - CustomAlertView::kPictureRaise);
        QVERIFY(qAbs(picture.center().x() - card.center().x()) <= 1);
        QCOMPARE(alert->iconView()->geometry(), picture);
        // The text still starts below the space kept for the icon.
        QCOMPARE(alert->titleLabel()->mapTo(alert->card(), QPoint(0, 0)).y(), 57 + CustomAlertView::kPadding);

        // A picture that is not bundled shows nothing.
        item.image = QStringLiteral("no_such_picture");
        // The console is captured while a picture that is not bundled is requested.
        ConsoleCapture console;
        Screen missing(item);
        // With no picture the icon rect is empty and the icon view is hidden.
        QVERIFY(missing.alert->iconRect().isEmpty());
        QVERIFY(!missing.alert->iconView()->isVisible());
    }

    void limitCoverScreenshot()
    {
        // Runs only when a screenshot folder is set; otherwise it is skipped.
        if (screenshot::folder().isEmpty())
            QSKIP("screenshots only");
        AlertItem item = limitItem();
        item.image = QStringLiteral("limit_cover");
        Screen screen(item);
        screenshot::save(&screen.host, QStringLiteral("alert_limit_cover"));
    }

    void darkAppearance()
    {
        setAppearance(Appearance::Dark);
        // The guard restores the light appearance even when a check fails and returns early, so
        // later tests run in light mode.
        auto restore = qScopeGuard([] { setAppearance(Appearance::Light); });
        AlertItem item = limitItem();
        item.subtitle = QStringLiteral("By continuing you agree to our terms.");
        Screen screen(item);
        // In dark mode the agreement subtitle takes the dark variant of the label colour.
        QCOMPARE(screen.alert->subtitleLabel()->palette().color(QPalette::WindowText), systemColors().label.dark);
        screenshot::save(&screen.host, QStringLiteral("alert_agree_dark"));
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test; the .moc include
// supplies the meta-object code for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestAlertCard)
#include "tst_alertcard.moc"

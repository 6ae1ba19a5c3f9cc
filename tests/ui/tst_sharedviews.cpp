// The UI kit's shared pieces that several screens are built from: the gradient capsule and text
// buttons, the dimmed modal card (and two prompts built on it), keeping an overlay the size of
// its parent, and the one tint of every control that keeps the default.

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <optional>

#include "ads/ConsentSdk.h"
#include "ui/prompts/SystemPrompts.h"
#include "ui/controls/Buttons.h"
#include "ui/prompts/CustomAlertView.h"
#include "ui/navigation/CustomNavigationView.h"
#include "ui/prompts/MailView.h"
#include "ui/navigation/NavigationStack.h"
#include "ui/effects/SoftShadow.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/prompts/ModalCardView.h"
#include "ui/navigation/PhoneWindow.h"
#include "ui/controls/ProgressView.h"
#include "core/Theme.h"

namespace {

// Delivers posted events in six passes, so that work posted while earlier events are handled, such
// as a follow-up posted by a deferred deletion, is delivered too; six is a fixed bound, not a
// check that the queue is empty.
void drain()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::sendPostedEvents();
}

// `widget` drawn at one device pixel per point over transparency, without its window background.
QImage render(QWidget* widget)
{
    // A premultiplied image filled with transparency leaves alpha 0 wherever the widget paints
    // nothing, which the corner checks rely on.
    QImage img(widget->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // Only DrawChildren is passed, leaving out DrawWindowBackground, so the widget's own
    // background fill is not painted and only what its paint code draws shows.
    widget->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    // Converted to non-premultiplied ARGB so pixelColor returns straight channel values that
    // compare directly with theme colours, even at partial alpha.
    return img.convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of the colour channels of `a` and `b`.
int distance(QColor a, QColor b)
{
    // Alpha is ignored; for example, (10, 20, 30) against (13, 20, 25) gives max(3, 0, 5) = 5.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The most opaque pixel of `img`: where a title's strokes are solid.
QColor strongestPixel(const QImage& img)
{
    // Starting at alpha 0 with a strict comparison means a fully transparent image returns
    // transparent black, and among equally opaque pixels the first in row-major order wins.
    QColor best(0, 0, 0, 0);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() > best.alpha())
                best = c;
        }
    }
    return best;
}

// A card content of a known height: a block 200 high inside margins of 10.
QWidget* fillCard(ModalCardView* view)
{
    // The layout is installed on the card, so its height becomes 10 + 200 + 10 = 220, the figure
    // the geometry checks below expect.
    auto* column = new QVBoxLayout(view->card());
    column->setContentsMargins(10, 10, 10, 10);
    auto* block = new QWidget(view->card());
    block->setFixedHeight(200);
    column->addWidget(block);
    return block;
}

}  // namespace

// Each private slot is a test function; init and cleanup run before and after each one, and each
// `_data` slot supplies the rows for the slot of the same name.
class TestSharedViews : public QObject {
    Q_OBJECT

private slots:
    // Appearance is set through a free function and read by later renders, so it carries across
    // tests; resetting it on both sides keeps a test that switches to Dark from affecting the next
    // one.
    void init() { setAppearance(Appearance::Light); }
    void cleanup() { setAppearance(Appearance::Light); }

    void fillParentFollowsTheParent()
    {
        QWidget first;
        first.resize(300, 500);
        QWidget second;
        second.resize(200, 100);
        first.show();
        second.show();

        // The overlay starts as a child of `first`, so fillParent must size it to 300x500.
        auto* overlay = new QWidget(&first);
        view::fillParent(overlay);
        view::fillParent(overlay);  // a second call adds no second watcher
        QCOMPARE(overlay->geometry(), QRect(0, 0, 300, 500));
        // The only direct child counted here is the watcher object fillParent attaches to the
        // overlay; a second call that added another would make this 2.
        QCOMPARE(overlay->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

        // Geometry is checked right after the resize with no event loop, so the overlay must
        // follow the parent's resize event synchronously.
        first.resize(390, 844);
        QCOMPARE(overlay->geometry(), QRect(0, 0, 390, 844));

        // Moved to another parent, it takes that one's size and no longer follows the first.
        overlay->setParent(&second);
        // Reparenting alone, with no resize of either parent, must be enough for the overlay to
        // take the new parent's rect.
        QCOMPARE(overlay->geometry(), QRect(0, 0, 200, 100));
        first.resize(320, 480);
        // Resizing the old parent must leave the overlay alone, so the watch on `first` has to be
        // dropped when the parent changes.
        QCOMPARE(overlay->geometry(), QRect(0, 0, 200, 100));
        second.resize(250, 150);
        QCOMPARE(overlay->geometry(), QRect(0, 0, 250, 150));

        // A parent outliving the overlay resizes without it.
        delete overlay;
        // The overlay is already freed here, so passing means the watcher did not keep acting on
        // it after its deletion.
        second.resize(260, 160);
    }

    // The line under a spinner shows whole where it is centred: on one line where there is
    // room, wrapped at word breaks in a narrower frame, the height following the lines.
    void progressLineShowsWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wraps");
        // 390 is wide enough for the caption on one line; 110 forces it onto at least two.
        QTest::newRow("room for the line") << 390 << false;
        QTest::newRow("narrower than the line") << 110 << true;
    }
    void progressLineShowsWhole()
    {
        QFETCH(int, width);
        QFETCH(bool, wraps);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* progress = new ProgressView(QStringLiteral("Fetching Available Countries..."));
        progress->setLabelStyle(TextStyle::Caption);
        // The stretches centre the progress view vertically, and AlignHCenter keeps its width at
        // its own hint rather than the page width.
        column->addStretch(1);
        column->addWidget(progress, 0, Qt::AlignHCenter);
        column->addStretch(1);
        page.resize(width, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QLabel* line = progress->label();
        const QFontMetrics metrics(line->font());
        QVERIFY(line->width() <= width);
        // Height equal to heightForWidth at the label's current width means the height follows
        // however many lines the text wraps to.
        QCOMPARE(line->height(), line->heightForWidth(line->width()));
        if (wraps) {
            QVERIFY(line->height() >= 2 * metrics.height());
        } else {
            QCOMPARE(line->height(), metrics.height());
            // On one line, the label must be at least as wide as the text's advance, so no part of
            // it is clipped.
            QVERIFY(line->width() >= metrics.horizontalAdvance(line->text()));
        }
    }

    void modalCardCentresItsCardOverTheDim_data()
    {
        QTest::addColumn<int>("dimAlpha");
        QTest::addColumn<bool>("ownColor");
        // The first column is the dim's alpha out of 255; the second chooses between the theme
        // background and a card colour set on the view.
        QTest::newRow("theme background, light dim") << 51 << false;
        QTest::newRow("own card colour, dark dim") << 128 << true;
    }

    void modalCardCentresItsCardOverTheDim()
    {
        QFETCH(int, dimAlpha);
        QFETCH(bool, ownColor);
        // A colour with separate light and dark values, so the card can be checked under both
        // appearances.
        const AppearanceColor cardColor{QColor(242, 242, 242), QColor(44, 44, 46)};

        QWidget host;
        host.resize(390, 844);
        // The first argument is the card width checked below and the third is the dim's alpha.
        auto* view = new ModalCardView(300, 14, dimAlpha, &host);
        fillCard(view);
        if (ownColor)
            view->setCardColor(cardColor);
        host.show();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QCOMPARE(view->geometry(), host.rect());
        // Card height is 220 from fillCard; with 390x844 this gives x = (390 - 300) / 2 = 45 and y
        // = (844 - 220) / 2 = 312.
        QCOMPARE(view->card()->geometry(), QRect((390 - 300) / 2, (844 - 220) / 2, 300, 220));

        // The card follows its parent's size, centred still.
        host.resize(400, 700);
        // After the resize to 400x700 the card is recentred: x = (400 - 300) / 2 = 50 and y = (700
        // - 220) / 2 = 240.
        QCOMPARE(view->card()->geometry(), QRect(50, (700 - 220) / 2, 300, 220));

        const QImage img = render(view);
        // (5, 5) is well outside the card, so it shows only the dim.
        const QColor dim = img.pixelColor(5, 5);
        QCOMPARE(dim.alpha(), dimAlpha);
        // Masking off the alpha leaves the colour channels, which must all be zero: the dim is
        // black at the given alpha.
        QCOMPARE(dim.rgb() & 0xffffff, 0u);
        const QColor expected = ownColor ? cardColor.light : themeColors().background.light;
        QCOMPARE(img.pixelColor(view->card()->geometry().center()).rgb(), expected.rgb());
        // The corners are rounded: the card's very corner shows the dim.
        QCOMPARE(img.pixelColor(view->card()->geometry().topLeft()).alpha(), dimAlpha);

        // The view is rendered again with no refresh call, so the card colour has to be resolved
        // against the appearance at paint time.
        setAppearance(Appearance::Dark);
        const QImage dark = render(view);
        const QColor expectedDark = ownColor ? cardColor.dark : themeColors().background.dark;
        QCOMPARE(dark.pixelColor(view->card()->geometry().center()).rgb(), expectedDark.rgb());
    }

    void modalCardTakesEveryPointerEvent_data()
    {
        // Event types are stored as int so they fit a plain test column; they are cast back when
        // the event is built.
        QTest::addColumn<int>("type");
        QTest::newRow("press") << int(QEvent::MouseButtonPress);
        QTest::newRow("release") << int(QEvent::MouseButtonRelease);
        QTest::newRow("double click") << int(QEvent::MouseButtonDblClick);
        QTest::newRow("wheel") << int(QEvent::Wheel);
    }

    void modalCardTakesEveryPointerEvent()
    {
        QFETCH(int, type);
        QWidget host;
        host.resize(390, 844);
        // `under` covers the whole host and is created before the view, so the view is stacked
        // above it.
        auto* under = new QWidget(&host);
        under->setGeometry(host.rect());
        auto* view = new ModalCardView(300, 14, 51, &host);
        fillCard(view);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        // The dim lies on top, so what is under it is not what a click finds...
        const QPoint spot(10, 10);
        // (10, 10) lies outside the card (which starts at x 45), so what the dim does there is
        // what is tested, not the card's content.
        QCOMPARE(host.childAt(spot), view);
        // ...and the dim keeps the event rather than handing it on to its parent.
        const QPointF global = view->mapToGlobal(QPointF(spot));
        if (type == QEvent::Wheel) {
            // A vertical angle delta of 120 is one standard wheel notch; the pixel delta is left
            // empty.
            QWheelEvent wheel(QPointF(spot), global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(view, &wheel);
            QVERIFY(wheel.isAccepted());
        } else {
            // A release leaves no button held, so its button state is NoButton while press and
            // double click report the left button held.
            QMouseEvent mouse(static_cast<QEvent::Type>(type), QPointF(spot), global, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &mouse);
            // An accepted event is not propagated to the parent; an ignored one would reach `host`
            // and from there what lies underneath.
            QVERIFY(mouse.isAccepted());
        }
    }

    void modalCardClosesBeforeItsFollowUp_data()
    {
        QTest::addColumn<bool>("presented");
        // A presented card is dismissed through the presentation; a card that is simply a child of
        // root is closed and deleted.
        QTest::newRow("presented: dismissed") << true;
        QTest::newRow("a plain child: deleted") << false;
    }

    void modalCardClosesBeforeItsFollowUp()
    {
        QFETCH(bool, presented);
        PhoneWindow window;
        auto* root = new QWidget;
        window.setRootView(root);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // QPointer turns null when the card is deleted, which is how the test sees it go; with no
        // parent when presented, presentOver supplies the placement.
        QPointer<ModalCardView> view = new ModalCardView(300, 14, 51, presented ? nullptr : root);
        fillCard(view);
        if (presented) {
            QVERIFY(view->presentOver(root));
            QCOMPARE(presentation::presented(root), view.data());
            // Presented over the root, the dim covers the whole window, while the card keeps its
            // own width of 300.
            QCOMPARE(view->geometry(), window.rect());
            QCOMPARE(view->card()->width(), 300);
        } else {
            view->show();
        }

        int runs = 0;
        bool goneFirst = false;
        view->close([&] {
            ++runs;
            // Records the state at the moment the callback runs: the card must already be deleted
            // and no longer presented over root.
            goneFirst = !view && !presentation::presented(root);
        });
        view->close([&] { runs += 10; });  // closing twice does not close again
        QVERIFY(view);
        // Closing hides the card at once and marks it closing, but deletion and the callback wait
        // for posted events.
        QVERIFY(!view->isVisible());
        QVERIFY(view->isClosing());
        QCOMPARE(runs, 0);  // never from inside the call

        drain();
        QVERIFY(!view);
        // A count of 1 rather than 11 shows the second close's callback never ran.
        QCOMPARE(runs, 1);
        QVERIFY(goneFirst);
    }

    void modalCardRefusedPresentationDeletesIt()
    {
        PhoneWindow window;
        auto* root = new QWidget;
        window.setRootView(root);
        window.show();
        // Root now has something presented over it, so a second presentation is refused.
        QVERIFY(presentation::present(root, new QWidget));
        QPointer<ModalCardView> view = new ModalCardView(300, 14, 51);
        QVERIFY(!view->presentOver(root));
        // A refused card deletes itself without waiting for posted events, so the pointer is
        // already null.
        QVERIFY(!view);
    }

    // A prompt built on the card hears exactly one answer, whichever way the card goes away.
    void systemAlertAnswersOnce_data()
    {
        QTest::addColumn<QString>("how");
        // True is an acceptance, false a refusal, and an empty optional means the card went away
        // with no choice made.
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::newRow("Allow") << "Allow" << std::optional<bool>(true);
        // The title uses the typographic apostrophe U+2019, so the lookup by title must match that
        // exact character; every button row taps twice.
        QTest::newRow("Don't Allow twice") << "Don\u2019t Allow" << std::optional<bool>(false);
        QTest::newRow("closed by its owner") << "close" << std::optional<bool>();
        QTest::newRow("its window closed") << "window" << std::optional<bool>();
    }

    void systemAlertAnswersOnce()
    {
        QFETCH(QString, how);
        QFETCH(std::optional<bool>, answer);
        auto window = std::make_unique<PhoneWindow>();
        auto* root = new QWidget;
        window->setRootView(root);
        window->show();

        // Every call of the callback is appended, so a duplicate answer would show as a second
        // entry.
        QList<std::optional<bool>> heard;
        QPointer<prompts::SystemAlertView> card =
            prompts::makePushPrompt([&](std::optional<bool> accepted) { heard.append(accepted); });
        QVERIFY(card->presentOver(root));
        if (how == u"close") {
            card->close({});
        } else if (how == u"window") {
            // Destroying the window takes the root and the presented card with it; the prompt must
            // still answer once, with no choice.
            window.reset();
        } else {
            // Looks up the card's button by its title text.
            QAbstractButton* button = card->button(how);
            QVERIFY(button);
            button->click();
            button->click();  // a second tap before the card is gone answers nothing more
        }
        drain();
        QVERIFY(!card);
        // Exactly one entry, and it is the expected answer.
        QCOMPARE(heard, QList<std::optional<bool>>{answer});
    }

    void consentFormAnswersOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::newRow("Consent") << "consent" << std::optional<bool>(true);
        QTest::newRow("Do not consent, then closed") << "refuse+close" << std::optional<bool>(false);
        // Closing first settles the answer as none, so the later tap on the consent button must
        // add nothing.
        QTest::newRow("closed by its owner, then a late tap") << "close+consent" << std::optional<bool>();
    }

    void consentFormAnswersOnce()
    {
        QFETCH(QString, how);
        QFETCH(std::optional<bool>, answer);
        PhoneWindow window;
        auto* root = new QWidget;
        window.setRootView(root);
        window.show();

        QList<std::optional<bool>> heard;
        QPointer<consent::ConsentFormView> form =
            new consent::ConsentFormView([&](std::optional<bool> consented) { heard.append(consented); });
        QVERIFY(form->presentOver(root));
        // The button is fetched before any close, so the last row can still tap it after the form
        // starts closing.
        QAbstractButton* consentButton = form->consentButton();
        if (how == u"consent") {
            consentButton->click();
        } else if (how == u"refuse+close") {
            form->doNotConsentButton()->click();
            // The refusal already answered, so the close that follows must not answer again.
            form->close({});
        } else {
            form->close({});
            consentButton->click();
        }
        drain();
        QVERIFY(!form);
        QCOMPARE(heard, QList<std::optional<bool>>{answer});
    }

    void gradientCapsuleRunsDarkToLight_data()
    {
        QTest::addColumn<GradientCapsuleButton::GradientDirection>("direction");
        QTest::addColumn<QPoint>("darkEnd");
        QTest::addColumn<QPoint>("lightEnd");
        // Points for a 300-wide button: x 30 and 269 sit inside the capsule near each rounded end;
        // y 44 and 1 are near the bottom and top edges at mid-width.
        QTest::newRow("leading to trailing")
            << GradientCapsuleButton::GradientDirection::LeadingToTrailing << QPoint(30, 23) << QPoint(269, 23);
        QTest::newRow("bottom to top")
            << GradientCapsuleButton::GradientDirection::BottomToTop << QPoint(150, 44) << QPoint(150, 1);
    }

    void gradientCapsuleRunsDarkToLight()
    {
        QFETCH(GradientCapsuleButton::GradientDirection, direction);
        QFETCH(QPoint, darkEnd);
        QFETCH(QPoint, lightEnd);
        // resolved() picks the half for the current appearance, here Light from init.
        const QColor dark = themeColors().mainDarkColor.resolved();
        const QColor light = themeColors().mainLightColor.resolved();
        // If the two colours differ by less than 30 in every channel, the nearer-colour checks
        // below could not tell the ends apart.
        if (distance(dark, light) < 30)
            QSKIP("the colour table's two gradient colours are too close to tell apart");

        // An empty title leaves only the gradient to be painted.
        GradientCapsuleButton button(QString{});
        button.setGradientDirection(direction);
        button.resize(300, GradientCapsuleButton::kHeight);
        // The resize keeps the width but the height stays at kHeight.
        QCOMPARE(button.height(), GradientCapsuleButton::kHeight);
        const QImage img = render(&button);
        const QColor atDark = img.pixelColor(darkEnd);
        const QColor atLight = img.pixelColor(lightEnd);
        // Each end needs only to be nearer its own colour than the other, which tolerates the
        // blend along the gradient.
        QVERIFY2(distance(atDark, dark) < distance(atDark, light), qPrintable(atDark.name()));
        QVERIFY2(distance(atLight, light) < distance(atLight, dark), qPrintable(atLight.name()));
        // A capsule: the corners stay clear.
        QCOMPARE(img.pixelColor(0, 0).alpha(), 0);
        // The bottom-right corner lies outside the rounded end, so it stays transparent.
        QCOMPARE(img.pixelColor(299, 45).alpha(), 0);

        // Pressed, the whole button fades.
        button.setDown(true);
        // Pressed opacity 0.7 gives 0.7 x 255 = 178.5, rounded to 179, with one step of tolerance.
        QVERIFY(std::abs(render(&button).pixelColor(150, 23).alpha() - qRound(0.7 * 255)) <= 1);
    }

    void gradientCapsuleShadowFollowsTheAppearance()
    {
        GradientCapsuleButton button(QStringLiteral("Watch"));
        // A new button has no soft shadow until one is set.
        QVERIFY(!button.hasSoftShadow());
        button.setSoftShadow(6, QPointF(0, 6), 0.3);
        DropShadow* shadow = DropShadow::of(&button);
        QVERIFY(shadow);
        QCOMPARE(shadow->offset(), QPointF(0, 6));
        QCOMPARE(shadow->color().rgb(), themeColors().mainDarkColor.light.rgb());
        // The shadow alpha is 0.3 times the colour's own alpha; for an opaque colour 0.3 x 255 =
        // 76.5, rounded to 77.
        QCOMPARE(shadow->color().alpha(), qRound(0.3 * themeColors().mainDarkColor.light.alpha()));

        setAppearance(Appearance::Dark);
        // The shadow colour is checked only after refresh, which reapplies it from the current
        // appearance.
        button.refresh();
        QCOMPARE(shadow->color().rgb(), themeColors().mainDarkColor.dark.rgb());
    }

    void textButtonPaintsItsTitleInItsTint_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QColor>("title");
        QTest::addColumn<int>("titleAlpha");
        QTest::addColumn<int>("cornerAlpha");
        // The light half, since init leaves the appearance Light while rows are built.
        const QColor tint = defaultTint().light;
        QTest::newRow("tint") << "normal" << tint << 255 << 0;
        QTest::newRow("disabled: grey") << "disabled" << systemColors().gray.light << 255 << 0;
        // Pressed without a highlight fades the title to 0.3 opacity: 0.3 x 255 = 76.5, rounded to
        // 77.
        QTest::newRow("pressed: faded") << "pressed" << tint << qRound(0.3 * 255) << 0;
        // With a highlight the fill reaches the corners, so the corner pixel is opaque.
        QTest::newRow("pressed with a highlight: filled behind") << "highlight" << tint << 255 << 255;
    }

    void textButtonPaintsItsTitleInItsTint()
    {
        QFETCH(QString, state);
        QFETCH(QColor, title);
        QFETCH(int, titleAlpha);
        QFETCH(int, cornerAlpha);

        // A large, heavy font gives strokes with fully covered pixels, so strongestPixel finds the
        // title's true colour.
        QFont font;
        font.setPixelSize(40);
        font.setWeight(QFont::Black);
        TextButton button(QStringLiteral("HH"), font);
        // The extra 20x10 of padding keeps pixel (0, 0) clear of the title.
        button.resize(button.sizeHint() + QSize(20, 10));
        if (state == u"disabled")
            button.setEnabled(false);
        if (state == u"pressed" || state == u"highlight")
            button.setDown(true);
        if (state == u"highlight")
            button.setPressedHighlight(AppearanceColor{QColor(255, 0, 0), QColor(255, 0, 0)});

        const QImage img = render(&button);
        QCOMPARE(img.pixelColor(0, 0).alpha(), cornerAlpha);
        if (state == u"highlight")
            return;  // the title lies on the fill
        const QColor strongest = strongestPixel(img);
        // Two steps of tolerance allow for antialiasing and rounding in alpha and colour.
        QVERIFY2(std::abs(strongest.alpha() - titleAlpha) <= 2, qPrintable(QString::number(strongest.alpha())));
        QVERIFY2(distance(strongest, title) <= 2, qPrintable(strongest.name()));
    }

    void textButtonTintFollowsTheAppearance()
    {
        QFont font;
        font.setPixelSize(40);
        font.setWeight(QFont::Black);
        TextButton button(QStringLiteral("HH"), font);
        button.resize(button.sizeHint());
        const AppearanceColor tint{QColor(10, 120, 30), QColor(200, 180, 20)};
        button.setTint(tint);
        // A tint set on the button replaces the default and is taken in its light half here.
        QVERIFY(distance(strongestPixel(render(&button)), tint.light) <= 2);
        setAppearance(Appearance::Dark);
        // The button is rendered again without refresh, so the tint is resolved against the
        // appearance at paint time.
        QVERIFY(distance(strongestPixel(render(&button)), tint.dark) <= 2);
    }

    // Every control that keeps the default tint draws in the app's accent colour, light and dark,
    // and follows a switch of the appearance; the system's own prompts keep the system blue.
    void defaultTintedControlsTakeTheAccent_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<AppearanceColor>("expected");
        // Each name selects one construction branch in the test below.
        const QStringList tinted{"alert cancel", "terms link", "privacy link", "info alert OK",
                                 "search cancel",  "back chevron", "composer cancel"};
        for (const Appearance a : {Appearance::Light, Appearance::Dark}) {
            const char* side = a == Appearance::Dark ? "dark" : "light";
            for (const QString& control : tinted)
                QTest::addRow("%s, %s", qPrintable(control), side) << control << a << defaultTint();
            // The tracking prompt is expected in system blue, not the accent.
            QTest::addRow("tracking prompt (the system's), %s", side)
                << QStringLiteral("tracking allow") << a << systemColors().blue;
        }
    }
    void defaultTintedControlsTakeTheAccent()
    {
        QFETCH(QString, control);
        QFETCH(Appearance, appearance);
        QFETCH(AppearanceColor, expected);
        // If the accent equalled system blue, the two kinds of row could not be told apart.
        QCOMPARE_NE(defaultTint().light, systemColors().blue.light);
        QCOMPARE(defaultTint(), themeColors().accentColor);

        QWidget host;
        host.resize(390, 844);
        QWidget* button = nullptr;
        if (control == u"alert cancel" || control == u"terms link" || control == u"privacy link") {
            auto* alert = new CustomAlertView(40,
                                              AlertItem{std::nullopt, QStringLiteral("Welcome"),
                                                        QStringLiteral("I agree to the terms"), std::nullopt,
                                                        std::nullopt, QStringLiteral("Accept"), QStringLiteral("Cancel")},
                                              94, {}, {}, &host);
            button = control == u"alert cancel" ? alert->cancelButton()
                     : control == u"terms link" ? alert->termsLink()
                                                : alert->privacyLink();
        } else if (control == u"info alert OK" || control == u"tracking allow") {
            // The info alert and the tracking prompt are both SystemAlertView, so the same button
            // lookup serves both.
            prompts::SystemAlertView* alert = control == u"info alert OK"
                                                  ? prompts::makeInfoAlert(QStringLiteral("That's your current number"))
                                                  : prompts::makeTrackingPrompt([](std::optional<bool>) {});
            alert->setParent(&host);
            // Given an empty closed callback while it is used only as a parented widget.
            alert->setOnClosed({});
            // The last button is the one checked: OK for the info alert, allow for the tracking
            // prompt.
            button = alert->buttons().last();
        } else if (control == u"search cancel") {
            auto* nav = new CustomNavigationView(new QWidget, QStringLiteral("Search"), QStringLiteral("Select Country"),
                                                 {}, {}, &host);
            nav->resize(host.size());
            button = nav->cancelButton();
        } else if (control == u"back chevron") {
            auto* stack = new NavigationStack(new QWidget, QStringLiteral("Settings"), &host);
            stack->resize(host.size());
            // A page is pushed so the stack has one to go back to.
            stack->push(new QWidget, QStringLiteral("History"));
            button = stack->backButton();
        } else if (control == u"composer cancel") {
            // Both bindings are constants, so nothing changes them while the composer is shown.
            auto* mail = new MailView(Binding<bool>::constant(true), Binding<std::optional<MailResult>>::constant(std::nullopt), &host);
            mail->resize(host.size());
            button = mail->cancelButton();
        }
        QVERIFY(button);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // A button that has no size yet is given its size hint, so rendering it produces pixels.
        if (button->size().isEmpty())
            button->resize(button->sizeHint());

        // The title, not a focus ring (drawn in the tint too) under an alert's hairline.
        button->clearFocus();
        // The appearance is switched after the controls are built, so a control that fixed its
        // colour at construction would fail the dark rows.
        setAppearance(appearance);
        const QColor strongest = strongestPixel(render(button));
        // A fully opaque strongest pixel means a solid stroke of the title is measured, not an
        // antialiased edge.
        QCOMPARE(strongest.alpha(), 255);
        QVERIFY2(distance(strongest, expected.resolved(appearance)) <= 2,
                 qPrintable(strongest.name() + QStringLiteral(" for ") + expected.resolved(appearance).name()));
    }

    void setTextColorColoursALabel()
    {
        QLabel label(QStringLiteral("text"));
        view::setTextColor(&label, QColor(1, 2, 3));
        // The colour is set on the WindowText role of the label's palette.
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(1, 2, 3));
        view::setTextColor(nullptr, Qt::red);  // nothing to colour, no crash
    }
};

// QTEST_MAIN provides main, creating the application object and running each slot of the test
// class; the moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSharedViews)
#include "tst_sharedviews.moc"

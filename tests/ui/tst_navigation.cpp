// The navigation stack with its large title and always-visible search field: what the owner hears
// of the typing, Cancel, a search that takes the screen, updates that keep the first content,
// push and pop.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

#include "support/AnimationClock.h"
#include "support/Keyboard.h"
#include "support/Screenshot.h"
#include "ui/motion/Animation.h"
#include "ui/navigation/CustomNavigationView.h"
#include "ui/navigation/NavigationStack.h"
#include "ui/navigation/PhoneWindow.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/accessibility/Focus.h"
#include "ui/prompts/SystemPrompts.h"

using namespace std::chrono_literals;

namespace {

// A list of rows tall enough to scroll, the way the country chooser fills the root screen.
QScrollArea* makeList(int rows = 40)
{
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    area->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(0);
    const QStringList names{QStringLiteral("Canada  +1"), QStringLiteral("Denmark  +45"),
                            QStringLiteral("Estonia  +372"), QStringLiteral("Finland  +358"),
                            QStringLiteral("France  +33"), QStringLiteral("Germany  +49")};
    for (int i = 0; i < rows; ++i) {
        auto* row = new QLabel(names[i % names.size()], list);
        row->setFixedHeight(48);
        QFont f = row->font();
        f.setPixelSize(17);
        row->setFont(f);
        column->addWidget(row);
    }
    area->setWidget(list);
    list->setAutoFillBackground(false);  // the screen's background shows through, as in the app
    return area;
}

// A navigation view at phone size with everything its closures were called with.
struct Fixture {
    QStringList searches;
    int cancels = 0;
    QWidget* content = nullptr;
    std::unique_ptr<CustomNavigationView> nav;

    explicit Fixture(std::optional<QString> title = QStringLiteral("Select Country"),
                     QString placeHolder = QStringLiteral("Phone Code or Country..."))
    {
        content = makeList();
        nav = std::make_unique<CustomNavigationView>(
            content, std::move(placeHolder), std::move(title), [this] { ++cancels; },
            [this](const QString& text) { searches.append(text); });
        nav->resize(screenshot::kPhoneSize);
    }

    // Shown and active.
    bool activate()
    {
        nav->show();
        nav->activateWindow();
        return QTest::qWaitForWindowActive(nav.get());
    }

    // Shown, active and with the search field focused, as after a tap on it.
    bool focusSearch()
    {
        if (!activate())
            return false;
        QTest::mouseClick(nav->searchField(), Qt::LeftButton);
        return nav->searchField()->hasFocus();
    }
};

// Lets the layouts take in what changed (each nested layout asks on the next round).
void layOut()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QPoint topLeftIn(const QWidget* w, const QWidget* ancestor)
{
    return w->mapTo(ancestor, QPoint(0, 0));
}

}  // namespace

class TestNavigation : public QObject {
    Q_OBJECT

private slots:
    void init() { animation::setEnabled(false); }

    // Without a title the bar keeps its place: no text, the search field where it would be.
    void absentTitleKeepsTheBar()
    {
        Fixture titled;
        Fixture untitled(std::nullopt);
        titled.nav->show();
        untitled.nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(untitled.nav.get()));

        QLabel* title = untitled.nav->largeTitleLabel();
        QVERIFY(title->isVisible());
        QVERIFY(title->text().isEmpty());
        QVERIFY(title->height() > 0);
        QCOMPARE(titled.nav->largeTitleLabel()->text(), QStringLiteral("Select Country"));

        QVERIFY(untitled.nav->searchField()->isVisible());
        QCOMPARE(topLeftIn(untitled.nav->searchField(), untitled.nav.get()),
                 topLeftIn(titled.nav->searchField(), titled.nav.get()));
        // The field lies below the title and above the content.
        const int fieldTop = topLeftIn(untitled.nav->searchBar(), untitled.nav.get()).y();
        QVERIFY(fieldTop >= topLeftIn(title, untitled.nav.get()).y() + title->height());
        QVERIFY(topLeftIn(untitled.content, untitled.nav.get()).y()
                >= fieldTop + untitled.nav->searchBar()->height());
    }

    // Every change reports the whole text once: typing, deleting, the clear button.
    void typingReportsTheWholeText()
    {
        Fixture f;
        QLineEdit* field = f.nav->searchField();
        QTest::keyClicks(field, QStringLiteral("abc"));
        QCOMPARE(f.searches, (QStringList{"a", "ab", "abc"}));
        QVERIFY(f.nav->clearButton()->isVisibleTo(f.nav.get()));

        for (int i = 0; i < 3; ++i)
            QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(f.searches.mid(3), (QStringList{"ab", "a", ""}));
        QVERIFY(!f.nav->clearButton()->isVisibleTo(f.nav.get()));

        QTest::keyClicks(field, QStringLiteral("de"));
        f.searches.clear();
        f.nav->clearButton()->click();
        QCOMPARE(f.searches, QStringList{QString()});
        QVERIFY(field->text().isEmpty());
        QCOMPARE(f.cancels, 0);
    }

    // Cancel shows while the field has the focus; tapping it empties the field, drops the focus
    // and tells the owner once.
    void cancelEmptiesAndReports()
    {
        Fixture f;
        QAbstractButton* cancel = f.nav->cancelButton();
        // Opening the window does not start a search.
        QVERIFY(f.activate());
        QTRY_VERIFY(!f.nav->searchField()->hasFocus());
        QVERIFY(!cancel->isVisible());

        QVERIFY(f.focusSearch());
        QVERIFY(cancel->isVisible());

        QTest::keyClicks(f.nav->searchField(), QStringLiteral("fin"));
        const qsizetype searchesBefore = f.searches.size();
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(f.cancels, 1);
        QVERIFY(f.nav->searchField()->text().isEmpty());
        QVERIFY(!f.nav->searchField()->hasFocus());
        QVERIFY(!cancel->isVisible());
        // Cancel is reported as a cancel, not as a text change.
        QCOMPARE(f.searches.size(), searchesBefore);

        // The field works as before afterwards.
        QTest::keyClicks(f.nav->searchField(), QStringLiteral("d"));
        QCOMPARE(f.searches.last(), QStringLiteral("d"));
    }

    // A search takes the screen: from a tap on the field the bar and the large title are out of
    // sight, the search row stands at the top with Cancel beside the field, and the content has
    // their room; moving on to the results keeps it so. Cancel, or Escape in the row, brings the
    // title back where it was.
    void searchTakesTheScreen_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("searching");
        QTest::newRow("at rest") << QStringList{} << false;
        QTest::newRow("field tapped") << QStringList{"tap"} << true;
        QTest::newRow("typed, then on to the results") << QStringList{"tap", "type", "results"} << true;
        QTest::newRow("Cancel") << QStringList{"tap", "type", "cancel"} << false;
        QTest::newRow("Escape") << QStringList{"tap", "type", "escape"} << false;
        QTest::newRow("searching again after Cancel") << QStringList{"tap", "cancel", "tap"} << true;
    }
    void searchTakesTheScreen()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, searching);
        Fixture f;
        QVERIFY(f.activate());
        QTRY_VERIFY(!f.nav->searchField()->hasFocus());
        auto* result = new QPushButton(QStringLiteral("Finland"), f.content);
        for (const QString& step : steps) {
            if (step == u"tap")
                QTest::mouseClick(f.nav->searchField(), Qt::LeftButton);
            else if (step == u"type")
                QTest::keyClicks(f.nav->searchField(), QStringLiteral("fin"));
            else if (step == u"results")
                result->setFocus(Qt::MouseFocusReason);
            else if (step == u"cancel")
                QTest::mouseClick(f.nav->cancelButton(), Qt::LeftButton);
            else if (step == u"escape")
                QTest::keyClick(f.nav->searchField(), Qt::Key_Escape);
        }
        layOut();

        const QWidget* nav = f.nav.get();
        const int rowTop = searching ? 0 : 44 + 52;  // under the bar and the large title at rest
        QCOMPARE(topLeftIn(f.nav->searchBar(), nav).y(), rowTop);
        QCOMPARE(topLeftIn(f.content, nav).y(), rowTop + 52);
        QCOMPARE(f.content->height(), 844 - rowTop - 52);
        QCOMPARE(f.nav->isTitleBarHidden(), searching);
        QCOMPARE(f.nav->largeTitleLabel()->isVisible(), !searching);
        QCOMPARE(f.nav->cancelButton()->isVisible(), searching);
        if (searching) {
            // Cancel stands beside the field, inside the window.
            const QRect field(topLeftIn(f.nav->searchField()->parentWidget(), nav), f.nav->searchField()->parentWidget()->size());
            const QRect cancel(topLeftIn(f.nav->cancelButton(), nav), f.nav->cancelButton()->size());
            QVERIFY(cancel.left() > field.right());
            QVERIFY(cancel.right() < 390);
            QCOMPARE(cancel.center().y(), field.center().y());
        } else {
            QCOMPARE(topLeftIn(f.nav->largeTitleLabel(), nav).y(), 44);
            QVERIFY(f.nav->searchField()->text().isEmpty());
        }
        QCOMPARE(f.cancels, int(steps.count(QStringLiteral("cancel")) + steps.count(QStringLiteral("escape"))));
    }

    // With animations on, the title slides away and back rather than jumping: the search row
    // passes through the places between, and ends where the still layout puts it.
    void searchSlidesTheTitle()
    {
        animation::setEnabled(true);
        Fixture f;
        QVERIFY(f.activate());
        QTRY_VERIFY(!f.nav->searchField()->hasFocus());
        const auto rowTop = [&f] { return topLeftIn(f.nav->searchBar(), f.nav.get()).y(); };
        QTest::mouseClick(f.nav->searchField(), Qt::LeftButton);
        QVERIFY(f.nav->largeTitleLabel()->isVisible());  // on its way out
        QTRY_VERIFY(rowTop() > 0 && rowTop() < 96);
        QTRY_COMPARE(rowTop(), 0);
        QTRY_VERIFY(!f.nav->largeTitleLabel()->isVisible());

        QTest::mouseClick(f.nav->cancelButton(), Qt::LeftButton);
        QVERIFY(f.nav->largeTitleLabel()->isVisible());
        QTRY_VERIFY(rowTop() > 0 && rowTop() < 96);
        QTRY_COMPARE(rowTop(), 96);
        QCOMPARE(topLeftIn(f.content, f.nav.get()).y(), 148);
        animation::setEnabled(false);
    }

    // Only the user starts a search: focus that the app hands the field on its own (the focus
    // given back when a prompt goes, as the first run's permission prompts do) leaves it asleep,
    // whether nothing or the field held the focus before; a search under way takes up again.
    void onlyTheUserStartsASearch_data()
    {
        QTest::addColumn<QString>("before");  // "none", "first focus" (the window's), "gone", "search"
        QTest::addColumn<bool>("searching");
        QTest::newRow("nothing focused") << "none" << false;
        QTest::newRow("the window's first focus") << "first focus" << false;
        QTest::newRow("a control gone meanwhile") << "gone" << false;
        QTest::newRow("a search under way") << "search" << true;
    }
    void onlyTheUserStartsASearch()
    {
        QFETCH(QString, before);
        QFETCH(bool, searching);
        Fixture f;
        QVERIFY(f.activate());
        QTRY_VERIFY(!f.nav->searchField()->hasFocus());
        if (before == u"first focus") {
            f.nav->searchField()->setFocus(Qt::ActiveWindowFocusReason);
        } else if (before == u"search") {
            QVERIFY(f.focusSearch());
            QTest::keyClicks(f.nav->searchField(), QStringLiteral("fr"));
        }

        // The focus on a control that goes while the prompt is up (an earlier prompt's button).
        QPointer<QPushButton> earlier;
        if (before == u"gone") {
            earlier = new QPushButton(QStringLiteral("Continue"), f.nav.get());
            earlier->show();
            earlier->setFocus(Qt::OtherFocusReason);
        }
        auto* prompt = new prompts::SystemAlertView(QStringLiteral("Allow notifications?"), QString(),
                                                    {{QStringLiteral("Allow"), true, {}}}, false);
        QVERIFY(prompt->presentOver(f.nav.get()));
        delete earlier.data();
        QVERIFY(prompt->buttons().first()->hasFocus());
        QTest::mouseClick(prompt->buttons().first(), Qt::LeftButton);
        QTRY_VERIFY(!presentation::presented(f.nav.get()));
        QTest::qWait(20);  // the field lets go of focus it should not keep on the next turn

        QCOMPARE(f.nav->searchField()->hasFocus(), searching);
        QCOMPARE(f.nav->cancelButton()->isVisible(), searching);
        if (!searching)
            QVERIFY(!QApplication::focusWidget() || !f.nav->isAncestorOf(QApplication::focusWidget()));
    }

    // The focus inside a screen that slides away goes with it, instead of on to the next tab stop,
    // which would wake up the search field of the screen that shows.
    void aScreenThatSlidesAwayTakesItsFocusAlong()
    {
        keyboard::forget();  // taps, no keys
        Fixture f;
        QVERIFY(f.activate());
        QTRY_VERIFY(!f.nav->searchField()->hasFocus());
        auto* row = new QPushButton(QStringLiteral("Canada"), f.content);
        row->show();
        row->setFocus(Qt::MouseFocusReason);  // a tap on the list leading on
        auto* details = new QWidget;
        auto* back = new QPushButton(QStringLiteral("Take this number"), details);
        f.nav->push(details, QStringLiteral("CANADA"));
        QVERIFY(!QApplication::focusWidget());
        back->setFocus(Qt::MouseFocusReason);
        f.nav->pop();
        QTRY_COMPARE(f.nav->depth(), 1);
        QVERIFY(!QApplication::focusWidget());
        QVERIFY(!f.nav->cancelButton()->isVisible());
    }

    void aSearchCancelledFromTheKeyboardLeavesTheFocusOnTheList_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("onCancel");  // pressed on the Cancel button, else in the field
        QTest::newRow("Return on Cancel") << Qt::Key_Return << true;
        QTest::newRow("Enter on Cancel") << Qt::Key_Enter << true;
        QTest::newRow("Space on Cancel") << Qt::Key_Space << true;
        QTest::newRow("Escape in the field") << Qt::Key_Escape << false;
    }
    // Cancel pressed with a key ends the search and the focus goes on to the list's first row,
    // not back into the field and not nowhere.
    void aSearchCancelledFromTheKeyboardLeavesTheFocusOnTheList()
    {
        QFETCH(Qt::Key, key);
        QFETCH(bool, onCancel);
        Fixture f;
        QVERIFY(f.activate());
        QTRY_VERIFY(!f.nav->searchField()->hasFocus());
        f.content->setFocusPolicy(Qt::NoFocus);  // a list is no stop of its own, as in the app
        auto* row = new QPushButton(QStringLiteral("Canada"), f.content);
        row->move(0, 40);
        row->show();
        QVERIFY(keyboard::tabTo(f.nav.get(), f.nav->searchField(), 6));
        QTest::keyClicks(f.nav->searchField(), QStringLiteral("ca"));
        if (onCancel)
            QVERIFY(keyboard::tabTo(f.nav.get(), f.nav->cancelButton(), 6));
        keyboard::press(f.nav.get(), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(f.cancels, 1);
        QVERIFY(!f.nav->cancelButton()->isVisible());
        QTest::qWait(20);  // the field lets go of focus it should not keep on the next turn
        QCOMPARE(QApplication::focusWidget(), row);
    }

    void theKeyboardGoesBackAndTheFocusFollows_data()
    {
        QTest::addColumn<QString>("leave");     // how the pushed screen is left
        QTest::addColumn<int>("depth");         // screens on the stack after
        QTest::addColumn<QString>("focus");     // what has the focus after
        QTest::newRow("Escape") << "Escape" << 1 << "Canada";
        QTest::newRow("Return on Back") << "Return on Back" << 1 << "Canada";
        QTest::newRow("Enter on Back") << "Enter on Back" << 1 << "Canada";
        QTest::newRow("Space on Back") << "Space on Back" << 1 << "Canada";
        QTest::newRow("Escape in a field") << "Escape in a field" << 1 << "Canada";
        QTest::newRow("Escape, the row gone meanwhile") << "Escape, row gone" << 1 << "Denmark";
        QTest::newRow("Escape under an alert") << "Escape under an alert" << 2 << "Take this number";
    }
    // A row pressed with Return pushes its screen and the focus goes on to that screen's first
    // control (a field passed over); Escape, or the back button pressed with any key, pops it and
    // the focus goes back to the row (the first control of the list when the row is gone). An
    // alert over the pushed screen takes Escape itself: the screen stays.
    void theKeyboardGoesBackAndTheFocusFollows()
    {
        QFETCH(QString, leave);
        QFETCH(int, depth);
        QFETCH(QString, focus);
        keyboard::forget();
        Fixture f;
        QVERIFY(f.activate());
        QTRY_VERIFY(!f.nav->searchField()->hasFocus());
        f.content->setFocusPolicy(Qt::NoFocus);  // a list is no stop of its own, as in the app
        QPointer<QPushButton> row = new QPushButton(QStringLiteral("Canada"), f.content);
        auto* other = new QPushButton(QStringLiteral("Denmark"), f.content);
        other->move(0, 60);
        row->show();
        other->show();
        QLineEdit* field = nullptr;
        QPushButton* take = nullptr;
        QObject::connect(row, &QAbstractButton::clicked, f.nav.get(), [&] {
            auto* details = new QWidget;
            auto* column = new QVBoxLayout(details);
            field = new QLineEdit;
            column->addWidget(field);
            take = new QPushButton(QStringLiteral("Take this number"));
            column->addWidget(take);
            f.nav->push(details, QStringLiteral("CANADA"));
        });
        const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            keyboard::press(f.nav.get(), key, modifiers);
        };
        row->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_Return);
        QCOMPARE(f.nav->depth(), 2);
        QCOMPARE(QApplication::focusWidget(), take);
        QVERIFY(a11y::showsFocusRing(take));

        if (leave == u"Escape") {
            press(Qt::Key_Escape);
        } else if (leave.endsWith(u"on Back")) {
            f.nav->backButton()->setFocus(Qt::OtherFocusReason);
            press(leave.startsWith(u"Return") ? Qt::Key_Return : leave.startsWith(u"Enter") ? Qt::Key_Enter : Qt::Key_Space,
                  leave.startsWith(u"Enter") ? Qt::KeypadModifier : Qt::NoModifier);
        } else if (leave == u"Escape in a field") {
            field->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Escape);
        } else if (leave == u"Escape, row gone") {
            delete row.data();
            press(Qt::Key_Escape);
        } else if (leave == u"Escape under an alert") {
            int cancelled = 0;
            auto* alert = new prompts::SystemAlertView(QStringLiteral("Leave?"), QString(),
                                                       {{QStringLiteral("OK"), true, {}},
                                                        {QStringLiteral("Cancel"), false, [&] { ++cancelled; }, true}},
                                                       false);
            QVERIFY(alert->presentOver(f.nav.get()));
            press(Qt::Key_Escape);
            QTRY_VERIFY(!presentation::presented(f.nav.get()));
            QCOMPARE(cancelled, 1);
        }
        QCOMPARE(f.nav->depth(), depth);
        QWidget* now = QApplication::focusWidget();
        QVERIFY(now);
        QCOMPARE(qobject_cast<QAbstractButton*>(now) ? qobject_cast<QAbstractButton*>(now)->text() : QString(), focus);
    }

    // An update applies the texts; the content and the closures stay those of the creation.
    void updateKeepsTheFirstContent()
    {
        Fixture f(QStringLiteral("Select Country"), QStringLiteral("Search"));
        f.nav->update(QStringLiteral("Country or code"), QStringLiteral("Choose a country"));
        QCOMPARE(f.nav->largeTitleLabel()->text(), QStringLiteral("Choose a country"));
        QCOMPARE(f.nav->searchField()->placeholderText(), QStringLiteral("Country or code"));
        QCOMPARE(f.nav->visibleView(), f.content);
        QVERIFY(f.nav->isAncestorOf(f.content));

        f.nav->update(QStringLiteral("Search"), std::nullopt);
        QVERIFY(f.nav->largeTitleLabel()->text().isEmpty());
        QCOMPARE(f.nav->visibleView(), f.content);

        QTest::keyClicks(f.nav->searchField(), QStringLiteral("x"));
        QCOMPARE(f.searches, QStringList{"x"});
    }

    // Pushed screens are on top with a back button named after the screen below; popping
    // deletes them, and the root is never popped.
    void pushAndPop()
    {
        Fixture f;
        f.nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.nav.get()));
        QCOMPARE(f.nav->backButton(), nullptr);

        QPointer<QWidget> numbers = new QLabel(QStringLiteral("Numbers"));
        f.nav->push(numbers, QStringLiteral("Finland"));
        QCOMPARE(f.nav->visibleView(), numbers.data());
        QCOMPARE(application::topViewController(f.nav.get()), numbers.data());
        QCOMPARE(f.nav->depth(), 2);
        QVERIFY(numbers->isVisible());
        QVERIFY(!f.content->isVisible());
        QCOMPARE(f.nav->backButton()->text(), QStringLiteral("Select Country"));
        QCOMPARE(f.nav->screenTitleLabel()->text(), QStringLiteral("Finland"));

        QPointer<QWidget> detail = new QLabel(QStringLiteral("Detail"));
        f.nav->push(detail, QStringLiteral("+358 40 123"));
        QCOMPARE(f.nav->backButton()->text(), QStringLiteral("Finland"));

        QTest::mouseClick(f.nav->backButton(), Qt::LeftButton);
        QCOMPARE(f.nav->visibleView(), numbers.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(detail.isNull());
        QVERIFY(numbers->isVisible());

        f.nav->pop();
        QCOMPARE(f.nav->visibleView(), f.content);
        QCOMPARE(f.nav->backButton(), nullptr);
        QVERIFY(f.content->isVisible());
        QVERIFY(f.nav->searchField()->isVisible());
        f.nav->pop();
        QCOMPARE(f.nav->depth(), 1);
        QCOMPARE(f.nav->visibleView(), f.content);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(numbers.isNull());
    }

    // With animations on, the screens slide; the covered one is hidden once out of sight unless
    // it is back on top by then, and a popped one is deleted once it has slid out.
    void slidesWithAnimations()
    {
        animation::setEnabled(true);
        Fixture f;
        f.nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.nav.get()));

        QPointer<QWidget> numbers = new QLabel(QStringLiteral("Numbers"));
        f.nav->push(numbers, QStringLiteral("Finland"));
        QWidget* page = numbers->parentWidget();
        QVERIFY(page->x() > 0);  // on its way in from the trailing edge
        QTRY_COMPARE(page->x(), 0);
        QTRY_VERIFY(!f.content->isVisible());

        f.nav->pop();
        QCOMPARE(f.nav->visibleView(), f.content);
        QVERIFY(f.content->isVisible());
        QTRY_VERIFY(numbers.isNull());
        QCOMPARE(f.content->mapTo(f.nav.get(), QPoint(0, 0)).x(), 0);

        // Popped before the push has settled: the root stays on screen.
        f.nav->push(new QWidget, QStringLiteral("Finland"));
        f.nav->pop();
        QTest::qWait(800);
        QVERIFY(f.content->isVisible());
        QCOMPARE(f.content->mapTo(f.nav.get(), QPoint(0, 0)).x(), 0);
        animation::setEnabled(false);
    }

    // A tap on the pushed screen's back button while the screen still slides in pops it, though
    // the slide carries the button on before the finger comes up.
    void aTapDuringThePushReachesTheBackButton()
    {
        animation::setEnabled(true);
        AnimationClock clock;
        Fixture f;
        f.nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.nav.get()));
        f.nav->push(new QLabel(QStringLiteral("Numbers")), QStringLiteral("Finland"));
        clock.advance(100ms);
        QAbstractButton* back = f.nav->backButton();
        const int x = back->mapTo(f.nav.get(), QPoint(0, 0)).x();
        QVERIFY(x > 0);
        const QPoint at = back->mapTo(f.nav.get(), QPoint(back->width() / 2, back->height() / 2));
        QTest::mousePress(f.nav->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        clock.advance(48ms);
        QVERIFY(x - back->mapTo(f.nav.get(), QPoint(0, 0)).x() > back->width() / 2);  // carried past the finger
        QTest::mouseRelease(f.nav->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(f.nav->visibleView(), f.content);
        clock.settle();
        animation::setEnabled(false);
    }

    // A root without a title, or one too long for a third of the bar, gives a plain "Back".
    void backButtonFallsBackToBack_data()
    {
        QTest::addColumn<bool>("hasTitle");
        QTest::addColumn<QString>("rootTitle");
        QTest::newRow("no title") << false << QString();
        QTest::newRow("long title") << true << QStringLiteral("Countries with numbers available today");
    }
    void backButtonFallsBackToBack()
    {
        QFETCH(bool, hasTitle);
        QFETCH(QString, rootTitle);
        const std::optional<QString> title = hasTitle ? std::optional<QString>(rootTitle) : std::nullopt;
        Fixture f(title);
        f.nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.nav.get()));
        f.nav->push(new QWidget, QStringLiteral("Numbers"));
        QCOMPARE(f.nav->backButton()->text(), QStringLiteral("Back"));
    }

    // Scrolling the content leaves the search field where it is.
    void searchFieldStaysWhileScrolling()
    {
        Fixture f;
        f.nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.nav.get()));
        auto* area = static_cast<QScrollArea*>(f.content);
        const QPoint before = topLeftIn(f.nav->searchField(), f.nav.get());

        QScrollBar* bar = area->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QCOMPARE(bar->value(), bar->maximum());

        QVERIFY(f.nav->searchField()->isVisible());
        QCOMPARE(topLeftIn(f.nav->searchField(), f.nav.get()), before);
        QVERIFY(!f.nav->searchField()->visibleRegion().isEmpty());
    }

    // The plain stack of the tab bar: a large title and no search row; a new root title reaches
    // the back button of the screen above; screens inside find their stack.
    void plainStack()
    {
        auto* root = new QLabel(QStringLiteral("History"));
        NavigationStack stack(root, QStringLiteral("Settings"));
        stack.resize(screenshot::kPhoneSize);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QCOMPARE(stack.largeTitleLabel()->text(), QStringLiteral("Settings"));
        QVERIFY(stack.findChildren<QLineEdit*>().isEmpty());
        QCOMPARE(stack.rootView(), root);
        QCOMPARE(NavigationStack::enclosing(root), &stack);
        QCOMPARE(NavigationStack::enclosing(&stack), &stack);
        QCOMPARE(NavigationStack::enclosing(nullptr), nullptr);
        // The root screen stands right under the title row.
        const QLabel* title = stack.largeTitleLabel();
        QCOMPARE(topLeftIn(root, &stack).y(), topLeftIn(title, &stack).y() + title->height());

        auto* detail = new QLabel(QStringLiteral("Privacy"));
        stack.push(detail, QStringLiteral("Privacy Policy"));
        QCOMPARE(application::topViewController(&stack), detail);
        QCOMPARE(NavigationStack::enclosing(detail), &stack);
        QCOMPARE(stack.backButton()->text(), QStringLiteral("Settings"));
        stack.setTitle(QStringLiteral("Options"));
        QCOMPARE(stack.backButton()->text(), QStringLiteral("Options"));
        QCOMPARE(stack.largeTitleLabel()->text(), QStringLiteral("Options"));
        screenshot::save(&stack, QStringLiteral("navigation-stack-pushed"));

        stack.backButton()->click();
        QCOMPARE(stack.visibleView(), root);
        QCOMPARE(stack.depth(), 1);
        QVERIFY(root->isVisible());
    }

    void screenshots()
    {
        if (screenshot::folder().isEmpty())
            QSKIP("FERROW_SCREENSHOTS is not set");
        Fixture f(QStringLiteral("Choose a country"), QStringLiteral("Search"));
        QVERIFY(f.activate());
        QTRY_VERIFY(!f.nav->searchField()->hasFocus());
        screenshot::save(f.nav.get(), QStringLiteral("navigation-empty"));

        QVERIFY(f.focusSearch());
        QTest::keyClicks(f.nav->searchField(), QStringLiteral("Fin"));
        layOut();
        screenshot::save(f.nav.get(), QStringLiteral("navigation-typing"));
        setAppearance(Appearance::Dark);
        screenshot::save(f.nav.get(), QStringLiteral("navigation-typing-dark"));
        setAppearance(Appearance::Light);

        f.nav->push(makeList(12), QStringLiteral("Finland"));
        screenshot::save(f.nav.get(), QStringLiteral("navigation-pushed"));
        f.nav->push(new QWidget, QStringLiteral("+358 40 123 4567"));
        screenshot::save(f.nav.get(), QStringLiteral("navigation-pushed-twice"));

        Fixture untitled(std::nullopt, QStringLiteral("Search"));
        QVERIFY(untitled.activate());
        QTRY_VERIFY(!untitled.nav->searchField()->hasFocus());
        screenshot::save(untitled.nav.get(), QStringLiteral("navigation-untitled"));
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"

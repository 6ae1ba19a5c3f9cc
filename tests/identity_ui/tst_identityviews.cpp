// The Identity tab's views on their own: the options sheet and its name-set rule, the generated
// identity with what each tap copies, the rows of the saved list, and the text and focus pieces
// they are drawn with.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "core/Theme.h"
#include "identity/FakeNameRequest.h"
#include "identity_ui/GenerateOptionsView.h"
#include "identity_ui/GeneratedResultsView.h"
#include "identity_ui/IdentityWidgets.h"
#include "identity_ui/SSNIsValidAlertView.h"
#include "identity_ui/SavedIdentitiesViews.h"
#include "numbers/RequestViewModel.h"
#include "platform/UserDefaults.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/accessibility/Focus.h"
#include "ui/motion/Animation.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/media/LottieView.h"
#include "ui/controls/PickerLabelView.h"
#include "ui/text/PlainLabel.h"
#include "ui/effects/SoftShadow.h"

namespace {

// The tab's three selections, for the sheet to edit.
struct Selections {
    // Each selection starts where the sheet's first test expects: Random, English and United
    // States. The bindings below write into these States, so the tests read each choice back from
    // here rather than from the widgets.
    State gender{QVariant::fromValue(FakeGender::Random)};
    State nameSet{QVariant::fromValue(FakeNameSet::English)};
    State country{QVariant::fromValue(FakeCountry::UnitedStates)};

    // Reads the stored variant back as the enum, so it can be compared with FakeNameSet and
    // FakeCountry values after a menu choice.
    FakeNameSet set() const { return nameSet.get<FakeNameSet>(); }
    FakeCountry place() const { return country.get<FakeCountry>(); }
};

// Gives a menu's item texts in order. A checkable item adds a "(checkable)" marker after its text,
// so comparing against plain names also checks that no item is checkable.
QStringList itemTexts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) {
        out << a->text();
        if (a->isCheckable())
            out << QStringLiteral("(checkable)");
    }
    return out;
}

// Triggers the first action whose text matches exactly, as a pick from the menu would. With no
// match, the test is failed with the missing text in the message.
void choose(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text) {
            a->trigger();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no item ") + text));
}

// Only the name and gender vary. The address, birth date and the two email parts are fixed, and
// the sections test expects the email to come out as email_u and email_d joined with "@".
FakeIdentity identity(const QString& name, FakeGender gender = FakeGender::Female)
{
    FakeIdentity2 r;
    r.name = name;
    r.address = QStringLiteral("12 Larch Row, Fennick");
    r.birth_data = QStringLiteral("1990-03-15");
    r.email_u = QStringLiteral("mara");
    r.email_d = QStringLiteral("example.com");
    r.useragent = QStringLiteral("Mozilla/5.0");
    return makeFakeIdentity(r, gender);
}

}  // namespace

class TestIdentityViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Animations are off for the whole case, so every change a view makes has already landed when
    // the next line reads it.
    void initTestCase() { animation::setEnabled(false); }

    void menusOfferTheTablesAsPlainItems()
    {
        Selections s;
        GenerateOptionsView sheet(Binding<FakeGender>::of(&s.gender), Binding<FakeNameSet>::of(&s.nameSet),
                                  Binding<FakeCountry>::of(&s.country));
        const QStringList sets = itemTexts(sheet.nameSetMenu()->menu());
        // Expects 38 name sets, with English first and Chinese last, in the menu's fixed order.
        QCOMPARE(sets.size(), 38);
        QCOMPARE(sets.first(), QStringLiteral("English"));
        QCOMPARE(sets.at(5), QStringLiteral("Bengali - বাংলাদেশ"));
        QCOMPARE(sets.last(), QStringLiteral("Chinese - 中文"));
        QCOMPARE(sheet.nameSetMenu()->face()->selection(), QStringLiteral("English"));
        QCOMPARE(sheet.countryMenu()->face()->selection(), QStringLiteral("United States"));
        QCOMPARE(sheet.titleLabel()->text(), QStringLiteral("Customize Your Identity"));
    }

    // A new set moves the country to the set's first; the same set again keeps it.
    void theCountryFollowsTheNameSet()
    {
        Selections s;
        GenerateOptionsView sheet(Binding<FakeGender>::of(&s.gender), Binding<FakeNameSet>::of(&s.nameSet),
                                  Binding<FakeCountry>::of(&s.country));
        // Choosing Spanish moves the country to the first of that set's countries, Argentina. The
        // country menu then offers only the set's four countries.
        choose(sheet.nameSetMenu()->menu(), QStringLiteral("Spanish - español"));
        QCOMPARE(s.set(), FakeNameSet::Spanish);
        QCOMPARE(s.place(), FakeCountry::Argentina);
        QCOMPARE(sheet.countryMenu()->face()->selection(), QStringLiteral("Argentina"));
        QCOMPARE(itemTexts(sheet.countryMenu()->menu()),
                 (QStringList{"Argentina", "Spain - España", "Peru - Perú", "Venezuela"}));

        choose(sheet.nameSetMenu()->menu(), QStringLiteral("English"));
        choose(sheet.countryMenu()->menu(), QStringLiteral("Canada"));
        QCOMPARE(s.place(), FakeCountry::Canada);
        // Choosing English while English is already chosen leaves Canada in place: only a change
        // of set resets the country.
        choose(sheet.nameSetMenu()->menu(), QStringLiteral("English"));
        QCOMPARE(s.place(), FakeCountry::Canada);

        // A set of one country offers that one, already chosen.
        choose(sheet.nameSetMenu()->menu(), QStringLiteral("Arabic - العربية"));
        QCOMPARE(itemTexts(sheet.countryMenu()->menu()), QStringList{"Jordan - الأردن"});
        QCOMPARE(s.place(), FakeCountry::Jordan);
        // Dutch and French both start at Belgium: the country stays, the list changes.
        choose(sheet.nameSetMenu()->menu(), QStringLiteral("French - français"));
        // French and Dutch both start at Belgium, so the country stays Belgium while the country
        // menu switches to Dutch's two entries.
        choose(sheet.nameSetMenu()->menu(), QStringLiteral("Dutch - Nederlands"));
        QCOMPARE(s.place(), FakeCountry::Belgium);
        QCOMPARE(itemTexts(sheet.countryMenu()->menu()), (QStringList{"Belgium - Belgique", "Netherlands - Nederland"}));
    }

    // A tap on a segment's icon chooses it as the segment does; the keyboard moves the choice.
    void genderByTapAndKeyboard()
    {
        Selections s;
        GenderPicker picker(Binding<FakeGender>::of(&s.gender));
        picker.resize(358, 32);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QAbstractButton* male = picker.segment(FakeGender::Male);
        QTest::mouseClick(male, Qt::LeftButton, {}, QPoint(15 + 7, male->height() / 2));  // the icon
        QCOMPARE(s.gender.get<FakeGender>(), FakeGender::Male);
        QVERIFY(male->isChecked());
        QVERIFY(!picker.segment(FakeGender::Random)->isChecked());

        // Keys act only once the picker has focus. The order is Random, Male, Female: Right steps
        // from Male to Female, a further Right at the last segment stays there, and Home returns
        // to Random.
        picker.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&picker, Qt::Key_Right);
        QCOMPARE(s.gender.get<FakeGender>(), FakeGender::Female);
        QTest::keyClick(&picker, Qt::Key_Right);  // stays at the end
        QCOMPARE(s.gender.get<FakeGender>(), FakeGender::Female);
        QTest::keyClick(&picker, Qt::Key_Home);
        QCOMPARE(s.gender.get<FakeGender>(), FakeGender::Random);
    }

    void nameAndAddressCopyAsStored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        // The name button breaks a one-word name onto one line and three words after the first
        // word. Either way, a tap copies the name as stored.
        QTest::newRow("one word") << "Cher" << QStringList{"Cher"};
        QTest::newRow("three words") << "Mara Anne Quillon" << QStringList{"Mara", "Anne Quillon"};
    }
    void nameAndAddressCopyAsStored()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        CopyViewModel copy;
        GeneratedResultsView view(&copy);
        view.resize(390, 1200);
        view.setFakeIdentity(identity(name));
        view.setConditions({"Random", "English", "United States"});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // linesFor reports how the button breaks the name at its current width. The clipboard
        // check below shows that a copy ignores that breaking.
        QCOMPARE(view.nameButton()->linesFor(view.nameButton()->width()), lines);
        view.nameButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), name);
        view.addressButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12 Larch Row, Fennick"));
    }

    // Five sections in screen order, the first untitled; each value copies itself; the titles,
    // headers and tags copy nothing.
    void sectionsAndTheirCopies()
    {
        CopyViewModel copy;
        GeneratedResultsView view(&copy);
        view.resize(390, 1600);
        // Random gender checks the picture name "random". Clearing other_section checks that an
        // empty section still keeps its header and card.
        FakeIdentity f = identity(QStringLiteral("Mara Quillon"), FakeGender::Random);
        f.other_section.clear();
        view.setFakeIdentity(f);
        view.setConditions({"Random", "Spanish - español", "Argentina"});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QCOMPARE(view.genderPicture()->name(), QStringLiteral("random"));
        QCOMPARE(view.tags().size(), 3);
        QCOMPARE(view.tags().at(1)->text(), QStringLiteral("Spanish - español"));
        const QList<ExtraInfoBuilder*>& sections = view.sections();
        QCOMPARE(sections.size(), 5);
        QVERIFY(!sections.at(0)->header());
        QStringList headers;
        for (qsizetype i = 1; i < sections.size(); ++i)
            headers << sections.at(i)->headerLabel()->text();
        QCOMPARE(headers, (QStringList{"PHONE", "BODY FEATURES", "INTERNET", "OTHER"}));
        QCOMPARE(sections.at(2)->rows().at(2)->titleLabel()->text(), QStringLiteral("Eye color"));
        QCOMPARE(sections.at(3)->rows().at(0)->extraItem().content, QStringLiteral("mara@example.com"));
        // An empty section keeps its header and its empty card.
        QVERIFY(sections.at(4)->rows().isEmpty());
        QVERIFY(sections.at(4)->card()->isVisible());
        QVERIFY(sections.at(4)->card()->height() > 0);

        // Seeding the clipboard with a known text tells "copied nothing" apart from a copy. The
        // picture, a tag, a header and a row title are each clicked, and afterwards both the
        // clipboard and the copy model must be untouched.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        for (QWidget* w : {static_cast<QWidget*>(view.genderPicture()), static_cast<QWidget*>(view.tags().first()),
                           sections.at(1)->header(), static_cast<QWidget*>(sections.at(1)->rows().first()->titleLabel())})
            QTest::mouseClick(w, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(!copy.copied());
        // The fourth row of the untitled first section copies the fourth entry of more_section, so
        // that section follows more_section in order.
        QTest::mouseClick(sections.at(0)->rows().at(3)->valueButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), f.more_section.at(3).content);
        QVERIFY(copy.copied());

        // Another identity of the same shape refills the same rows.
        IDExtraInfoCardView* firstRow = sections.at(1)->rows().first();
        // The row pointer kept above must still be the first row afterwards: the view refills
        // existing rows for an identity of the same shape. The full identity made here gives the
        // OTHER section its two rows back.
        view.setFakeIdentity(identity(QStringLiteral("Tobin Reyl"), FakeGender::Male));
        QCOMPARE(sections.at(1)->rows().first(), firstRow);
        QCOMPARE(view.genderPicture()->name(), QStringLiteral("male"));
        QCOMPARE(sections.at(4)->rows().size(), 2);
    }

    // Rows show their age against now, worked out again at each showing; equal entries are two
    // rows, and a list published again unchanged makes nothing.
    void savedListRows()
    {
        // Starts from empty stored defaults, so only the list set below makes rows.
        platform::UserDefaults::standard().clear();
        RequestViewModel hub;
        State shown(true);
        State current(QVariant::fromValue(std::optional<FakeIdentity>()));
        QWidget host;
        host.resize(390, 844);
        SavedIdentitiesView list(&hub, Binding<bool>::of(&shown), Binding<std::optional<FakeIdentity>>::of(&current), &host);
        // Now is in seconds since the epoch, the unit these saved dates use. 3600 seconds back
        // reads "1 hour ago", and 3 * 86400 reads "3 days ago".
        const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        const FakeIdentity older = identity(QStringLiteral("Ada Quill"));
        const IdentityHistory hourAgo{QStringLiteral("Trip"), now - 3600, older};
        // The same entry twice still gives two rows, each with its own widget, for 3 rows in all.
        hub.setSavedIdentities({hourAgo, hourAgo, {QStringLiteral("Old"), now - 3 * 86400, identity(QStringLiteral("Bo"))}});
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(list.list()->model()->rowCount(), 3);
        SavedIdentityMenuItemView* first = list.list()->rowWidget(0);
        QCOMPARE(first->dateLabel()->text(), QStringLiteral("1 hour ago"));
        QCOMPARE(list.list()->rowWidget(2)->dateLabel()->text(), QStringLiteral("3 days ago"));
        QVERIFY(list.list()->rowWidget(1) != first);

        // The next showing works the age out again; the same list makes no new row.
        hub.setSavedIdentities({{QStringLiteral("Trip"), now - 7200, older}, hourAgo, hourAgo});
        // In the new list, hourAgo has moved to rows 1 and 2. Hiding and showing the list again
        // recomputes every age, so the added entry 7200 seconds old reads "2 hours ago".
        list.hide();
        list.show();
        // Row 1 holds the same widget that stood in row 0 before, because its entry is unchanged.
        // Publishing the list again moved that widget rather than making a new one.
        QCOMPARE(list.list()->rowWidget(1), first);
        QCOMPARE(list.list()->rowWidget(0)->dateLabel()->text(), QStringLiteral("2 hours ago"));

        // Tapping a row sets the current identity to that row's identity and sets shown to false,
        // which closes the list.
        QTest::mouseClick(list.list()->rowWidget(1), Qt::LeftButton);
        QCOMPARE(current.get<std::optional<FakeIdentity>>(), std::optional(older));
        QCOMPARE(shown.value().toBool(), false);
    }

    void ssnCardTakesNoRoomWhileEmpty()
    {
        // With an empty optional, the card stays hidden and takes no room.
        State result(QVariant::fromValue(std::optional<ValidSSN>()));
        QWidget host;
        auto* card = new SSNIsValidAlertView(Binding<std::optional<ValidSSN>>::of(&result), &host);
        host.show();
        QVERIFY(card->isHidden());
        // A result with an empty verdict still shows the card and its rows. Index 4 of rowValues
        // holds the fifth field, and setting the result also creates the badge animation.
        result.set(std::optional(ValidSSN{"1", "2", "3", "4", "5", QString()}));
        QVERIFY(!card->isHidden());
        QCOMPARE(card->verdictLabel()->text(), QString());  // an empty verdict still shows the rows
        QCOMPARE(card->rowValues().at(4)->text(), QStringLiteral("5"));
        QVERIFY(card->badgeAnimation());
        // Emptying the result hides the card, drops the badge animation and blanks the row texts,
        // so stale values never show on the next result.
        result.set(std::optional<ValidSSN>());
        QVERIFY(card->isHidden());
        QVERIFY(!card->badgeAnimation());
        QCOMPARE(card->rowValues().at(4)->text(), QString());
    }

    // A ring shows where the keyboard put the focus, not after a tap.
    // A gradient button's shadow has the corners the button draws, whatever the button's size and
    // radius were when the shadow was set: laid out later, made a capsule while busy, a circle.
    void gradientButtonShadowTakesTheDrawnShape_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("radius");  // below 0: a capsule
        QTest::addColumn<double>("drawn");
        // A set radius is capped at half the height: 20 on a height of 24 draws 12. No radius
        // means a capsule at half the height, 25 for a height of 50, which on a 50 by 50 button is
        // a circle.
        QTest::newRow("wide, radius 10") << QSize(358, 50) << 10.0 << 10.0;
        QTest::newRow("busy capsule") << QSize(358, 50) << -1.0 << 25.0;
        QTest::newRow("circle") << QSize(50, 50) << -1.0 << 25.0;
        QTest::newRow("radius cut to half the height") << QSize(120, 24) << 20.0 << 12.0;
    }
    void gradientButtonShadowTakesTheDrawnShape()
    {
        QFETCH(QSize, size);
        QFETCH(double, radius);
        QFETCH(double, drawn);
        QWidget parent;
        parent.resize(400, 200);
        auto* button = new GradientButton(QStringLiteral("Generate"), &parent);
        // The shadow is set while the button still has its first size and no radius. The geometry
        // and radius change afterwards, and the shadow's corner radius must follow what is drawn
        // then.
        button->setShadow(themeColors().mainDarkColor, 0.4, 10, 10);  // before layout, at its first size
        parent.show();
        button->setGeometry(QRect(QPoint(20, 40), size));
        button->setCornerRadius(radius < 0 ? std::optional<double>() : std::optional<double>(radius));
        const DropShadow* shadow = DropShadow::of(button);
        QVERIFY(shadow);
        QCOMPARE(shadow->cornerRadius(), drawn);
    }

    void focusRingFollowsTheKeyboard()
    {
        QWidget host;
        auto* first = new GradientButton(QStringLiteral("One"), &host);
        auto* second = new GradientButton(QStringLiteral("Two"), &host);
        first->setGeometry(0, 0, 100, 40);
        second->setGeometry(0, 50, 100, 40);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // A mouse click gives the second button focus but no ring.
        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(second->hasFocus());
        QVERIFY(!a11y::showsFocusRing(second));
        // Code moving the focus after a tap shows none either; after a Tab, it does.
        first->setFocus(Qt::OtherFocusReason);
        QVERIFY(!a11y::showsFocusRing(first));
        // Tab moves the focus from first to second, and now the ring shows.
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(second->hasFocus());
        QVERIFY(a11y::showsFocusRing(second));
        // After a Tab, focus moved by code shows the ring as well, and the button that lost focus
        // drops it. Whether the ring shows depends on whether the keyboard or a tap last moved the
        // focus, not on the reason passed to setFocus.
        first->setFocus(Qt::OtherFocusReason);
        QVERIFY(a11y::showsFocusRing(first));
        QVERIFY(!a11y::showsFocusRing(second));
    }
};

// QTEST_MAIN builds the application object that the widgets, windows and clipboard in these tests
// need.
QTEST_MAIN(TestIdentityViews)
#include "tst_identityviews.moc"

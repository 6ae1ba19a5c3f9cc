// The EMail tab: which face shows for the stored address, Create and Cancel against the stored
// key and the in-memory address, the toolbar's new address, the card's copy, the empty state's
// two seconds, the inbox rows with their read marks, a row opening the details and the read mark
// landing a second later (also after the details were left), the offline notice, the alert, and
// the delayed steps of a tab that is gone.
#include "MailFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSignalSpy>

#include "ads/BannerView.h"
#include "ads/NativeAdCardView.h"
#include "ads/NativeAdController.h"
#include "ads/AdUnits.h"
#include "core/Constants.h"
#include "core/DefaultsKeys.h"
#include "mail_ui/EmailBuilderCardView.h"
#include "mail_ui/MailDetailsView.h"
#include "mail_ui/MailItemView.h"
#include "platform/Dispatch.h"
#include "platform/Haptics.h"
#include "support/LayoutFaults.h"
#include "support/ReaderTree.h"
#include "support/Screenshot.h"
#include "support/SwitchableProbe.h"
#include "ui/lists/KeyedRowView.h"
#include "support/AnimationClock.h"
#include "ui/motion/Motion.h"
#include "ui/navigation/PhoneWindow.h"
#include "ui/controls/ProgressView.h"
#include "support/Pixels.h"
#include "ui/prompts/SystemPrompts.h"

using mailtest::Models;
using mailtest::Tab;
using mailtest::settleEvents;
using platform::UserDefaults;
using platform::dispatch::ManualClock;

namespace {

std::optional<QString> stored()
{
    return UserDefaults::standard().string(defaults_key::selectedEmail);
}

void store(const QString& address)
{
    UserDefaults::standard().setString(defaults_key::selectedEmail, address);
}

// Types into the builder's user-name field as a person would.
void typeLogin(EmailBuilderCardView* builder, const QString& text)
{
    builder->loginField()->setFocus();
    builder->loginField()->selectAll();
    QTest::keyClick(builder->loginField(), Qt::Key_Backspace);
    QTest::keyClicks(builder->loginField(), text);
}

}  // namespace

class TestTMailView : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_counter = 0;
    QString defaultsPath() { return m_dir.filePath(QStringLiteral("defaults-%1.json").arg(++m_counter)); }

private Q_SLOTS:
    void init()
    {
        setAppearance(Appearance::Light);
        platform::Haptics::resetCounts();
    }
    void cleanupTestCase() { MailServiceViewModel::resetSelectedEmailForTesting(); }

    // Without a stored address the builder shows; with one, the inbox face with the address
    // lower-cased on the card, and a tap copies it as it was built. The tab titles its stack and
    // puts its toolbar button there, shown with the inbox face only.
    void theStoredAddressChoosesTheFace()
    {
        Models models(defaultsPath());
        {
            Tab tab(models);
            QVERIFY(tab.view->showsBuilder());
            QCOMPARE(tab.stack->title(), std::optional<QString>(QStringLiteral("Temp Mail")));
            QCOMPARE(tab.stack->rootTrailingItem(), tab.view->newAddressButton());
            QVERIFY(!tab.view->newAddressButton()->isVisible());
        }
        store(QStringLiteral("Mara.Vale@example.com"));
        Tab tab(models);
        QVERIFY(!tab.view->showsBuilder());
        QVERIFY(tab.view->newAddressButton()->isVisible());
        QCOMPARE(tab.view->titleLabel()->text(), QStringLiteral("Your Temporary Email Address  "));
        QCOMPARE(tab.view->addressText(), QStringLiteral("mara.vale@example.com"));
        QTest::mouseClick(tab.view->addressCard(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Mara.Vale@example.com"));
        QVERIFY(models.copyVM->copied());
        QCOMPARE(platform::Haptics::count(platform::Haptics::Impact::Soft), 1);

        // The toolbar button keeps the default tint, the app's accent colour, in both appearances.
        QWidget* button = tab.view->newAddressButton();
        for (const Appearance a : {Appearance::Light, Appearance::Dark}) {
            setAppearance(a);
            QImage img(button->size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            button->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
            QColor strongest(0, 0, 0, 0);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixelColor(x, y).alpha() > strongest.alpha())
                        strongest = img.pixelColor(x, y);
            QCOMPARE(strongest.toRgb(), defaultTint().resolved(a).toRgb());
        }
    }

    // Create stores the address only when the whole of it is one; the tab then shows it and takes
    // it as its current address, and the banner tap is cleared.
    void createStoresOnlyAValidAddress()
    {
        Models models(defaultsPath());
        Tab tab(models);
        EmailBuilderCardView* builder = tab.view->builder();

        typeLogin(builder, QStringLiteral("x y"));
        builder->setDomain(QStringLiteral("nodot"));
        QTest::mouseClick(builder->createButton(), Qt::LeftButton);
        QVERIFY(tab.view->showsBuilder());
        QVERIFY(!stored());
        QVERIFY(models.bannerTapped.value().toBool());

        builder->setDomain(QStringLiteral("example.org"));
        QTest::mouseClick(builder->createButton(), Qt::LeftButton);
        QCOMPARE(stored(), std::optional<QString>(QStringLiteral("x-y@example.org")));
        QVERIFY(!tab.view->showsBuilder());
        QCOMPARE(tab.view->email(), stored());
        QCOMPARE(MailServiceViewModel::selectedEmail(), stored());
        QVERIFY(!models.bannerTapped.value().toBool());
    }

    // The faces share no frame: they cross-fade on the spring, both ways. The old face, as it
    // stood, fades out over the new one, which shows through it more and more.
    void facesFadeIntoEachOther_data()
    {
        QTest::addColumn<bool>("toInbox");
        QTest::newRow("builder to inbox") << true;
        QTest::newRow("inbox to builder") << false;
    }
    void facesFadeIntoEachOther()
    {
        QFETCH(bool, toInbox);
        Models models(defaultsPath());
        Tab tab(models);
        EmailBuilderCardView* builder = tab.view->builder();
        typeLogin(builder, QStringLiteral("mara"));
        builder->setDomain(QStringLiteral("example.org"));
        if (!toInbox)
            QTest::mouseClick(builder->createButton(), Qt::LeftButton);
        animation::setEnabled(true);
        const auto off = qScopeGuard([] { animation::setEnabled(false); });
        AnimationClock clock;
        const QImage before = tab.view->grab().toImage();

        if (toInbox)
            QTest::mouseClick(builder->createButton(), Qt::LeftButton);
        else
            QTest::mouseClick(tab.view->newAddressButton(), Qt::LeftButton);
        QCOMPARE(tab.view->showsBuilder(), !toInbox);
        QPointer<motion::TransitionLayer> fade = motion::runningTransition(tab.view);
        QVERIFY(fade);
        QCOMPARE(fade->oldLookOpacity(), 1.0);
        // What fades out is the old face itself.
        const QImage old = fade->oldLook().toImage().convertToFormat(before.format());
        QCOMPARE(old.size(), before.size());
        // The share of pixels that differ between two pictures (a pressed button's edge may).
        const auto differing = [](const QImage& a, const QImage& b) {
            qsizetype count = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    count += pixels::largestDifference(a.copy(x, y, 1, 1), b.copy(x, y, 1, 1)) > 16 ? 1 : 0;
            return double(count) / (a.width() * a.height());
        };
        QVERIFY(differing(old, before) < 0.001);
        clock.advance(std::chrono::milliseconds(160));
        QVERIFY(fade->oldLookOpacity() > 0.0 && fade->oldLookOpacity() < 1.0);
        clock.settle();
        QVERIFY(!fade);
        QVERIFY(differing(tab.view->grab().toImage().convertToFormat(before.format()), before) > 0.1);
    }

    // The toolbar clears only the tab's address: the key and the in-memory address keep the old
    // one, Cancel brings it back, and so does a new start of the tab.
    void newAddressKeepsTheStoredOne()
    {
        // Stored before the models are made, as at a launch.
        const QString path = defaultsPath();
        UserDefaults::setStandardPath(path);
        store(QStringLiteral("old@example.com"));
        Models models(path);
        {
            Tab tab(models);
            QTest::mouseClick(tab.view->newAddressButton(), Qt::LeftButton);
            QVERIFY(tab.view->showsBuilder());
            QCOMPARE(platform::Haptics::count(platform::Haptics::Impact::Soft), 1);
            QCOMPARE(stored(), std::optional<QString>(QStringLiteral("old@example.com")));
            QCOMPARE(MailServiceViewModel::selectedEmail(), std::optional<QString>(QStringLiteral("old@example.com")));
            // The builder starts afresh.
            QCOMPARE(tab.view->builder()->login(), QString());
            QVERIFY(!tab.view->builder()->showLoginSuggestions());

            QTest::mouseClick(tab.view->builder()->cancelButton(), Qt::LeftButton);
            QVERIFY(!tab.view->showsBuilder());
            QCOMPARE(tab.view->addressText(), QStringLiteral("old@example.com"));

            // The inbox face comes back from its top, as new.
            models.mailVM->setMails(mailtest::sampleInbox());
            auto* list = tab.view->inboxFace()->findChild<QScrollArea*>();
            for (int i = 0; i < 12; ++i) {
                QList<MailInfo> more = models.mailVM->mails();
                more.append(mailtest::mail(QStringLiteral("x%1").arg(i), QStringLiteral("More")));
                models.mailVM->setMails(more);
            }
            QCoreApplication::sendPostedEvents();
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            QVERIFY(list->verticalScrollBar()->value() > 0);
            QTest::mouseClick(tab.view->newAddressButton(), Qt::LeftButton);
            QTest::mouseClick(tab.view->builder()->cancelButton(), Qt::LeftButton);
            QCOMPARE(list->verticalScrollBar()->value(), 0);

            QTest::mouseClick(tab.view->newAddressButton(), Qt::LeftButton);
            QVERIFY(tab.view->showsBuilder());
        }
        // A new start before anything was created.
        MailServiceViewModel::resetSelectedEmailForTesting();
        Models again(UserDefaults::standard().path());
        Tab tab(again);
        QVERIFY(!tab.view->showsBuilder());
        QCOMPARE(tab.view->addressText(), QStringLiteral("old@example.com"));
    }

    // A face that takes the other's place lets the focus go after a tap, and takes it for a
    // keyboard user: Create pressed by the keyboard leaves the focus on the address card.
    void theFocusFollowsOnlyAKeyboardUser()
    {
        Models models(defaultsPath());
        Tab tab(models);
        tab.window->activateWindow();
        typeLogin(tab.view->builder(), QStringLiteral("ab"));
        QTest::mouseClick(tab.view->builder()->createButton(), Qt::LeftButton);
        QVERIFY(!tab.view->showsBuilder());
        QWidget* focused = QApplication::focusWidget();
        QVERIFY2(!focused || !tab.view->isAncestorOf(focused), focused ? focused->metaObject()->className() : "");

        QTest::mouseClick(tab.view->newAddressButton(), Qt::LeftButton);
        typeLogin(tab.view->builder(), QStringLiteral("cd"));
        tab.view->builder()->createButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tab.view->builder()->createButton(), Qt::Key_Space);
        QVERIFY(!tab.view->showsBuilder());
        QCOMPARE(QApplication::focusWidget(), tab.view->addressCard());
    }

    // The toolbar's New address pressed from the keyboard hides itself: the focus goes to the
    // builder's first control that is no field, never to the user-name field by chance.
    void newAddressFromTheKeyboardFocusesNoField_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("Space") << int(Qt::Key_Space);
        QTest::addRow("Return") << int(Qt::Key_Return);
    }
    void newAddressFromTheKeyboardFocusesNoField()
    {
        QFETCH(int, key);
        Models models(defaultsPath());
        store(QStringLiteral("old@example.com"));
        Tab tab(models);
        tab.window->activateWindow();
        QVERIFY(!tab.view->showsBuilder());
        QAbstractButton* newAddress = tab.view->newAddressButton();
        QVERIFY(newAddress->isVisible());
        newAddress->setFocus(Qt::TabFocusReason);
        QTest::keyClick(newAddress, Qt::Key(key));
        QVERIFY(tab.view->showsBuilder());
        QVERIFY(!newAddress->isVisible());
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY2(tab.view->builder()->isAncestorOf(focused), focused->metaObject()->className());
        QVERIFY(focused != tab.view->builder()->loginField());
        QVERIFY(!qobject_cast<QLineEdit*>(focused) && !focused->testAttribute(Qt::WA_InputMethodEnabled));
    }

    // With nothing in memory, Cancel leaves the builder on screen.
    void cancelWithoutAnAddressKeepsTheBuilder()
    {
        Models models(defaultsPath());
        Tab tab(models);
        QTest::mouseClick(tab.view->builder()->cancelButton(), Qt::LeftButton);
        QVERIFY(tab.view->showsBuilder());
        QVERIFY(!tab.view->email());
    }

    // The inbox face at every window width, with a short address and with one that wraps: the
    // envelope, the address and "Tap to copy" stand clear of each other and the address shows
    // whole.
    void theCardHoldsItsAddressAtEveryWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("address");
        for (const int width : {320, 390, 430}) {
            QTest::addRow("short, %d", width) << width << QStringLiteral("mara.vale@example.com");
            QTest::addRow("long, %d", width) << width << QStringLiteral("Margaret.Holloway.Vale.1990.London@example.org");
        }
    }
    void theCardHoldsItsAddressAtEveryWidth()
    {
        QFETCH(int, width);
        QFETCH(QString, address);
        Models models(defaultsPath());
        store(address);
        Tab tab(models);
        tab.window->resize(width, PhoneWindow::kPhoneSize.height());
        settleEvents();
        QCOMPARE(tab.view->addressCard()->width(), width - 32);
        // The card's texts are there for the check to see.
        QVERIFY(layoutfaults::labelShowing(tab.view->addressCard(), address.toLower()));
        QVERIFY(layoutfaults::labelShowing(tab.view->addressCard(), QStringLiteral("Tap to copy")));
        screenshot::save(tab.window.get(), QStringLiteral("tmail-card-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QStringLiteral(", "), QStringLiteral("-"))));
        const QStringList faults = layoutfaults::faults(tab.window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // At first launch (no address stored) the builder's strips show their choice whole at any
    // window width, the first domain included, and go on showing it as the window takes another
    // width; no chip of either strip is cut at the strip's leading end.
    void theBuilderShowsItsChoiceAtEveryWidth_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("390, then 430, 320, 390") << QList<int>{390, 430, 320, 390};
        QTest::newRow("320, then 430") << QList<int>{320, 430};
        QTest::newRow("430, then 320") << QList<int>{430, 320};
    }
    void theBuilderShowsItsChoiceAtEveryWidth()
    {
        QFETCH(QList<int>, widths);
        Models models(defaultsPath());
        std::unique_ptr<PhoneWindow> window = std::make_unique<PhoneWindow>();
        auto* view = new TMailView(models.context());
        window->setRootView(new NavigationStack(view, std::nullopt));
        window->resize(widths.first(), PhoneWindow::kPhoneSize.height());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(view->showsBuilder());
        EmailBuilderCardView* builder = view->builder();
        builder->setShowLoginSuggestions(true);
        for (const int width : widths) {
            window->resize(width, PhoneWindow::kPhoneSize.height());
            settleEvents();
            for (const bool domains : {true, false}) {
                const QString chosen = Keys::emailDomains().first();
                QWidget* strip = domains ? builder->domainStrip() : builder->loginStrip();
                auto* band = strip->findChild<QScrollArea*>();
                QVERIFY(band);
                const QString at = QStringLiteral("%1 strip at %2").arg(domains ? "domain" : "user-name").arg(width);
                if (domains) {
                    QWidget* chip = builder->chip(chosen, true);
                    QVERIFY(builder->chipHasBackground(chosen, true));
                    const QRect placed(chip->mapTo(band->viewport(), QPoint(0, 0)), chip->size());
                    QVERIFY2(band->viewport()->rect().contains(placed),
                             qPrintable(QStringLiteral("%1: chip at x = %2").arg(at).arg(placed.x())));
                }
                // Nothing is chosen among the user names: the strip stands at its start.
                if (!domains)
                    QVERIFY2(band->horizontalScrollBar()->value() == 0, qPrintable(at));
            }
        }
        screenshot::save(window.get(), QStringLiteral("tmail-builder-%1").arg(widths.last()));
    }

    // "Checking for mail..." for two seconds after the face appears, then the empty mailbox; a new
    // address starts the two seconds again.
    void emptyStateChecksForTwoSeconds()
    {
        ManualClock clock;
        Models models(defaultsPath());
        store(QStringLiteral("ab@example.com"));
        Tab tab(models);
        NoMailsFoundView* empty = tab.view->emptyState();
        QVERIFY(empty->isVisible());
        QVERIFY(empty->spinner()->isVisible());
        QCOMPARE(empty->spinner()->label()->text(), QStringLiteral("Checking for mail..."));
        screenshot::save(tab.window.get(), QStringLiteral("tmail-card-checking"));
        clock.advance(std::chrono::milliseconds(1999));
        QVERIFY(empty->progress());
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(!empty->progress());
        QVERIFY(empty->emptyState()->isVisible());
        QCOMPARE(empty->titleLabel()->text(), QStringLiteral("Ooops!"));
        QCOMPARE(empty->messageLabel()->text(), QStringLiteral("No mails found!"));
        screenshot::save(tab.window.get(), QStringLiteral("tmail-card-empty"));
        setAppearance(Appearance::Dark);
        screenshot::save(tab.window.get(), QStringLiteral("tmail-card-empty-dark"));
        setAppearance(Appearance::Light);
        QCOMPARE(reader::problems(tab.window.get()), QStringList());

        // The builder and back: the spinner again, its own two seconds.
        tab.view->changeAddress();
        clock.advance(std::chrono::milliseconds(1000));
        typeLogin(tab.view->builder(), QStringLiteral("cd"));
        QTest::mouseClick(tab.view->builder()->createButton(), Qt::LeftButton);
        QVERIFY(empty->progress());
        clock.advance(std::chrono::milliseconds(1500));
        QVERIFY(empty->progress());
        clock.advance(std::chrono::milliseconds(500));
        QVERIFY(!empty->progress());
    }

    // Mails put into the inbox show as rows: a closed envelope with the red dot while unread, an
    // open one without it once read, the sender, the subject and the clock time; no empty state.
    void rowsShowTheInbox()
    {
        Models models(defaultsPath());
        store(QStringLiteral("ab@example.com"));
        Tab tab(models);
        models.mailVM->setMails(mailtest::sampleInbox());
        QVERIFY(!tab.view->emptyState()->isVisible());

        struct Row {
            const char* id;
            bool unread;
            const char* icon;
            const char* clock;
        };
        for (const Row& r : {Row{"m1", true, "envelope.fill", "07:03"}, Row{"m2", false, "envelope.open.fill", "23:05"},
                             Row{"m3", true, "envelope.fill", "18:41"}}) {
            MailItemView* row = tab.view->row(QString::fromLatin1(r.id));
            QVERIFY2(row, r.id);
            QCOMPARE(row->showsUnread(), r.unread);
            QCOMPARE(row->iconName(), QString::fromLatin1(r.icon));
            QCOMPARE(row->clockText(), QString::fromLatin1(r.clock));
            QCOMPARE(row->height(), MailItemView::kHeight);
            // The dot over the envelope's top-trailing corner.
            QImage drawn(row->size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            row->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
            const QColor dot = drawn.pixelColor(16 + MailItemView::kIconSide + 3 - MailItemView::kDotSide / 2 - 1,
                                                (MailItemView::kHeight - MailItemView::kIconSide) / 2 + MailItemView::kDotSide / 2);
            QCOMPARE(dot == systemColors().red.light, r.unread);
        }
        // The envelope's colour follows the appearance; the dot stays red.
        QCOMPARE(tab.view->row(QStringLiteral("m1"))->iconColor(), themeColors().grayColor);
        screenshot::save(tab.window.get(), QStringLiteral("tmail-inbox"));
        setAppearance(Appearance::Dark);
        QCOMPARE(tab.view->row(QStringLiteral("m1"))->iconColor(), themeColors().labelColor.dark);
        screenshot::save(tab.window.get(), QStringLiteral("tmail-inbox-dark"));
        setAppearance(Appearance::Light);
        QCOMPARE(reader::problems(tab.window.get()), QStringList());

        // The same list again makes no new rows.
        MailItemView* first = tab.view->row(QStringLiteral("m1"));
        models.mailVM->setMails(mailtest::sampleInbox() + QList<MailInfo>{});
        QCOMPARE(tab.view->row(QStringLiteral("m1")), first);
    }

    // A tap on a row selects its mail and pushes the details; a second later the mail is marked
    // read in the inbox and under "<id>_read_at", and its row shows it.
    void aRowOpensTheDetailsAndTheMarkFollows()
    {
        ManualClock clock;
        Models models(defaultsPath());
        store(QStringLiteral("ab@example.com"));
        Tab tab(models);
        models.mailVM->setMails(mailtest::sampleInbox());
        const int adCount = int(UserDefaults::standard().integer(defaults_key::showAdAfter));

        QTest::mouseClick(tab.view->row(QStringLiteral("m1")), Qt::LeftButton);
        QCOMPARE(tab.stack->depth(), 2);
        QVERIFY(tab.view->showMailDetails());
        QCOMPARE(models.mailVM->selectedMail()->id, QStringLiteral("m1"));
        QVERIFY(tab.view->detailsView());
        QCOMPARE(tab.stack->screenTitleLabel()->text(), QStringLiteral("Your verification code"));
        QCOMPARE(UserDefaults::standard().integer(defaults_key::showAdAfter), adCount + 1);

        clock.advance(std::chrono::milliseconds(999));
        QVERIFY(!models.mailVM->mails().at(0).read);
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(models.mailVM->mails().at(0).read);
        QVERIFY(UserDefaults::standard().string(QStringLiteral("m1_read_at")));
        QVERIFY(!tab.view->row(QStringLiteral("m1"))->showsUnread());
        // The others are untouched.
        QVERIFY(!models.mailVM->mails().at(2).read);

        // Back: the tab appears again and no longer counts the details as shown.
        tab.stack->pop();
        settleEvents();
        QCOMPARE(tab.stack->depth(), 1);
        QVERIFY(!tab.view->showMailDetails());
    }

    // The mark runs for the app-wide model: leaving the details within the second does not stop
    // it, and the mail id it marks is the one shown.
    void theMarkLandsAfterThePop()
    {
        ManualClock clock;
        Models models(defaultsPath());
        store(QStringLiteral("ab@example.com"));
        Tab tab(models);
        models.mailVM->setMails(mailtest::sampleInbox());

        QTest::mouseClick(tab.view->row(QStringLiteral("m3")), Qt::LeftButton);
        QPointer<MailDetailsView> details = tab.view->detailsView();
        QVERIFY(details);
        tab.stack->pop();
        settleEvents();
        QVERIFY(details.isNull());

        // Meanwhile another mail becomes the selected one; the mark still marks the one shown.
        models.mailVM->setSelectedMail(models.mailVM->mails().at(0));
        clock.advance(std::chrono::milliseconds(1000));
        QVERIFY(models.mailVM->mails().at(2).read);
        QVERIFY(UserDefaults::standard().string(QStringLiteral("m3_read_at")));
        QVERIFY(!models.mailVM->mails().at(0).read);
    }

    // The tab's 0.2-second step hands its address over while the tab lives, and is dropped with it.
    void theFollowUpGoesWithTheTab()
    {
        ManualClock clock;
        Models models(defaultsPath());
        store(QStringLiteral("ab@example.com"));
        {
            Tab tab(models);
            MailServiceViewModel::setSelectedEmail(QStringLiteral("other@example.com"));
            clock.advance(std::chrono::milliseconds(200));
            QCOMPARE(MailServiceViewModel::selectedEmail(), std::optional<QString>(QStringLiteral("ab@example.com")));
            MailServiceViewModel::setSelectedEmail(QStringLiteral("other@example.com"));
            tab.window->hide();
            tab.window->show();
        }
        // The tab went before its step was due.
        clock.advance(std::chrono::milliseconds(3000));
        QCOMPARE(MailServiceViewModel::selectedEmail(), std::optional<QString>(QStringLiteral("other@example.com")));
    }

    // Offline, the notice covers the tab and the address is not handed over; "Try again!" with the
    // network back removes it at once and hands the address over.
    void theOfflineNoticeCoversTheTabUntilARetryConnects()
    {
        ManualClock clock;
        Models models(defaultsPath());
        models.online = false;
        models.internetVM->checkConnection();
        store(QStringLiteral("ab@example.com"));
        Tab tab(models);
        QVERIFY(tab.view->offlineNotice()->isVisible());
        QCOMPARE(tab.view->offlineNotice()->geometry(), tab.view->rect());
        MailServiceViewModel::setSelectedEmail(std::nullopt);
        clock.advance(std::chrono::milliseconds(200));
        QVERIFY(!MailServiceViewModel::selectedEmail());

        auto* notice = static_cast<mailtest::OfflineNotice*>(tab.view->offlineNotice());
        QTest::mouseClick(notice->button, Qt::LeftButton);
        QVERIFY(notice->isVisible());
        models.online = true;
        QTest::mouseClick(notice->button, Qt::LeftButton);
        QVERIFY(!notice->isVisible());
        QCOMPARE(MailServiceViewModel::selectedEmail(), std::optional<QString>(QStringLiteral("ab@example.com")));
    }

    // Back online, one tap on "Try again!" removes the notice and hands the address over: the
    // check probes afresh rather than answer from the probe that said offline.
    void tryAgainConnectsOnceTheNetworkIsBack()
    {
        ManualClock clock;  // the offline answer stays fresh
        Models models(defaultsPath());
        SwitchableProbe probe;
        probe.setOnline(false);
        models.internetVM = std::make_unique<InternetViewModel>();  // the probe's answer, as on a desktop without an account
        models.internetVM->checkConnection();
        QTRY_VERIFY_WITH_TIMEOUT(!models.internetVM->isConnected(), 5000);
        store(QStringLiteral("ab@example.com"));
        Tab tab(models);
        QVERIFY(tab.view->offlineNotice()->isVisible());
        MailServiceViewModel::setSelectedEmail(std::nullopt);

        probe.setOnline(true);
        QTest::mouseClick(static_cast<mailtest::OfflineNotice*>(tab.view->offlineNotice())->button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!tab.view->offlineNotice()->isVisible(), 5000);
        QCOMPARE(MailServiceViewModel::selectedEmail(), std::optional<QString>(QStringLiteral("ab@example.com")));
        QCOMPARE(clock.now(), std::chrono::milliseconds(0));
    }

    // The native-ad cards follow the switch of the configuration in force: "change_email_top" under
    // the builder's buttons, "tmail_results" after the inbox, both of the placement the EMail and
    // Identity tabs share, each a card of its own, made when its face first shows: with the switch
    // off nothing is asked for. A switch turned while a face shows brings its card or takes it
    // away. A face that comes back brings a new card, which shows its slot's ad while it is at
    // most 99 s old and asks for a new one after that. The banner slot stands at the bottom edge.
    void adSlotsFollowTheNativeAdSwitch_data()
    {
        QTest::addColumn<bool>("nativeAds");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void adSlotsFollowTheNativeAdSwitch()
    {
        QFETCH(bool, nativeAds);
        AppConfiguration configuration = AppConfiguration::adsOnPreset();
        configuration.admob.native_ad_enabled = nativeAds;
        AppConfiguration flipped = configuration;
        flipped.admob.native_ad_enabled = !nativeAds;
        Constants::setAppConfiguration(configuration);
        ads::script::reset();
        platform::dispatch::ManualClock clock;
        const adtest::WallClockOnTestClock wallClock(clock);
        const auto restore = qScopeGuard([] {
            Constants::resetForTesting();
            ads::script::reset();
        });
        const auto loads = [] { return ads::script::loadCount(ads::units::nativeFullWidth()); };
        const int perCard = nativeAds ? 1 : 0;

        Models models(defaultsPath());
        Tab tab(models);
        NativeAdSlot* builderSlot = tab.view->builder()->nativeAdSlot();
        NativeAdSlot* inboxSlot = tab.view->nativeAdSlot();
        QCOMPARE(builderSlot->isVisible(), nativeAds);
        QCOMPARE(builderSlot->card() != nullptr, nativeAds);
        QVERIFY(!inboxSlot->card());  // its face has not shown
        QCOMPARE(loads(), perCard);
        QCOMPARE(builderSlot->item().id, QStringLiteral("change_email_top"));
        QCOMPARE(builderSlot->item().adType, NativeAdType::IDENTITY_HOME);

        tab.view->setEmail(QStringLiteral("ab@example.com"));
        QCOMPARE(inboxSlot->isVisible(), nativeAds);
        QCOMPARE(inboxSlot->card() != nullptr, nativeAds);
        QCOMPARE(loads(), 2 * perCard);
        QCOMPARE(inboxSlot->item().id, QStringLiteral("tmail_results"));
        QCOMPARE(inboxSlot->item().adType, NativeAdType::IDENTITY_HOME);
        if (NativeAdCardView* card = inboxSlot->card())
            QCOMPARE(card->alignment(), Qt::AlignHCenter);
        auto* banner = tab.view->inboxFace()->findChild<BannerView*>();
        QVERIFY(banner);
        QCOMPARE(banner->geometry().bottom(), tab.view->inboxFace()->rect().bottom());
        QCOMPARE(reader::problems(tab.window.get()), QStringList());
        clock.advance(ads::kLoadDelay);  // what was asked for has come

        // The switch turned while the inbox shows, and back.
        models.adHost.publish(flipped);
        QCOMPARE(inboxSlot->isVisible(), !nativeAds);
        QCOMPARE(inboxSlot->card() != nullptr, !nativeAds);
        models.adHost.publish(configuration);
        QCOMPARE(inboxSlot->card() != nullptr, nativeAds);
        QCOMPARE(loads(), nativeAds ? 2 : 1);  // the slot's ad of a moment ago shows again
        if (!nativeAds)
            return;
        clock.advance(std::chrono::milliseconds(NativeAdCardView::kTickMilliseconds));
        QCOMPARE(inboxSlot->card()->nativeAdState(), NativeAdState::loaded);
        mailtest::settleEvents();
        tab.view->findChild<KeyedRowViewBase*>()->ensureWidgetVisible(inboxSlot);
        screenshot::save(tab.window.get(), QStringLiteral("tmail-inbox-native-ad"));
        setAppearance(Appearance::Dark);
        screenshot::save(tab.window.get(), QStringLiteral("tmail-inbox-native-ad-dark"));
        setAppearance(Appearance::Light);

        // Each face that comes back brings a new card: within 99 s it shows the slot's ad, later
        // it asks again.
        const QPointer<NativeAdCardView> firstBuilderCard = builderSlot->card();
        tab.view->changeAddress();
        QVERIFY(!firstBuilderCard);
        QVERIFY(builderSlot->card());
        QCOMPARE(loads(), 2);
        clock.advance(100s);
        tab.view->setEmail(QStringLiteral("ab@example.com"));
        QVERIFY(inboxSlot->card());
        QCOMPARE(loads(), 3);
    }

    // The alert opens when the flag rises, shows the texts as given, and OK dismisses the model.
    void theAlertOpensOnTheRiseOfTheFlag()
    {
        Models models(defaultsPath());
        Tab tab(models);
        models.alertVM->present(QStringLiteral("<b>Note</b>"), QStringLiteral("Mail is kept for a day."));
        QVERIFY(tab.view->presentAlert());
        auto* alert = qobject_cast<prompts::SystemAlertView*>(presentation::presented(tab.view));
        QVERIFY(alert);
        QCOMPARE(alert->titleLabel()->text(), QStringLiteral("<b>Note</b>"));
        QCOMPARE(alert->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(alert->messageLabel()->text(), QStringLiteral("Mail is kept for a day."));
        QTest::mouseClick(alert->button(QStringLiteral("OK")), Qt::LeftButton);
        settleEvents();
        QVERIFY(!models.alertVM->shouldPresent());
        QCOMPARE(models.alertVM->title(), QString());
        QVERIFY(!tab.view->presentAlert());
        QVERIFY(!presentation::presented(tab.view));
    }
};

QTEST_MAIN(TestTMailView)
#include "tst_tmailview.moc"

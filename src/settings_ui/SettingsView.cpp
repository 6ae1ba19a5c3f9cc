/*
 * Builds the Settings screen as three grouped sections and a footer in a transparent scroll area,
 * and presents what its rows and the history screen ask for. Presentations are driven by State
 * flags the view owns: the history screen gets bindings to them, a watcher per flag calls the
 * matching present method when it turns true, and each presentation clears its flag through
 * clearing when it ends. The message-sound switch goes through another State whose watcher
 * persists the value and calls refresh. refresh re-applies everything that can change between
 * shows: the Contact us row's visibility, the switch and its bell symbol.
 */
#include "settings_ui/SettingsView.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/Constants.h"
#include "core/DefaultsKeys.h"
#include "core/Fonts.h"
#include "core/Theme.h"
#include "numbers/RequestViewModel.h"
#include "numbers_ui/CountriesView.h"
#include "numbers_ui/NumberPrompts.h"
#include "platform/Application.h"
#include "platform/UserDefaults.h"
#include "settings_ui/GroupedList.h"
#include "settings_ui/HistoryView.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/lists/ScrollArea.h"
#include "ui/navigation/NavigationStack.h"
#include "ui/navigation/PhoneWindow.h"
#include "ui/text/PlainLabel.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/prompts/SystemPrompts.h"

namespace {

constexpr int kSideMargin = 16;
constexpr int kSectionSpacing = 24;

// Bell symbols for the switch row: kBellOn while message sounds are on, kBellOff while they are
// off.
const QString kBellOn = QStringLiteral("bell.badge");
const QString kBellOff = QStringLiteral("bell.slash");

// A flag of the screen's own that its presentations watch.
State* makeFlag(QObject* owner)
{
    // Owned by the view, so it goes with it; starts false.
    return new State(false, owner);
}

bool isSet(const State* flag)
{
    return flag->value().toBool();
}

// Clears `flag` when called, unless it has gone with its screen by then.
std::function<void()> clearing(State* flag)
{
    // The QPointer turns a callback that outlives the view into a no-op instead of a write to a
    // deleted State.
    return [flag = QPointer<State>(flag)] {
        if (flag)
            flag->setValue(false);
    };
}

}  // namespace

SettingsView::SettingsView(NumbersEnvironment env, QWidget* parent) : QWidget(parent), m_env(std::move(env))
{
    m_showLimitAlert = makeFlag(this);
    m_confirmationSheet = makeFlag(this);
    m_currentNumberAlert = makeFlag(this);
    m_dismissHistory = makeFlag(this);
    m_isShowingMailView = makeFlag(this);
    // Stored inverted under messageSoundDisabled, so the state starts as the negation of the
    // stored value and the watcher below writes the negation back.
    m_messageSoundEnabled =
        new State(!platform::UserDefaults::standard().boolValue(defaults_key::messageSoundDisabled), this);

    auto* background = new CustomBackgroundView(std::nullopt, this);
    view::fillParent(background);

    QScrollArea* scroll = view::transparentScrollArea(this);  // the rows take the focus; the area follows it
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kSideMargin, 8, kSideMargin, kSideMargin);
    column->setSpacing(kSectionSpacing);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);  // the scroll area turns it on: the background shows through
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* general = new SettingsSection(tr("General"), content);
    connect(addRow(general, QStringLiteral("clock.arrow.circlepath"), tr("History"), true), &QAbstractButton::clicked,
            this, &SettingsView::openHistory);
    connect(addRow(general, QStringLiteral("arrow.triangle.2.circlepath"), tr("Change phone number"), true),
            &QAbstractButton::clicked, this, &SettingsView::openCountries);
    m_notification = new SettingsSwitchRow(kBellOn, tr("New message notification"));
    m_notification->toggle()->setTint(themeColors().mainLightColor);
    general->addRow(m_notification);
    // The switch only writes the state; the state's watcher saves it, passes it to Constants and
    // refreshes the row.
    connect(m_notification->toggle(), &QAbstractButton::toggled, this,
            [this](bool on) { setMessageSoundEnabled(on); });

    auto* privacy = new SettingsSection(tr("Privacy"), content);
    // Adds a row that opens url through the platform; each handler captures its url by value.
    const auto link = [this](SettingsSection* section, const QString& symbol, const QString& title, QUrl url) {
        connect(addRow(section, symbol, title, false), &QAbstractButton::clicked, this,
                [url] { platform::Application::openURL(url); });
    };
    link(privacy, QStringLiteral("lock.shield"), tr("Privacy Policy"), Constants::privacyPolicyURL());
    link(privacy, QStringLiteral("doc.plaintext"), tr("Terms of Service"), Constants::termsOfServiceURL());
    link(privacy, QStringLiteral("checkmark.shield"), tr("EULA"), Constants::eulaURL());
    m_contact = addRow(privacy, QStringLiteral("paperplane"), tr("Contact us"), false);
    // Each click flips the mail flag rather than setting it; the mail watcher presents only when
    // it becomes true.
    connect(m_contact, &QAbstractButton::clicked, this,
            [this] { m_isShowingMailView->setValue(!isSet(m_isShowingMailView)); });

    auto* other = new SettingsSection(tr("Other"), content);
    connect(addRow(other, QStringLiteral("square.and.arrow.up"), tr("Share App"), false), &QAbstractButton::clicked,
            this, &SettingsView::share);
    link(other, QStringLiteral("star.leadinghalf.fill"), tr("Rate us"), QUrl(Constants::reviewURL()));
    link(other, QStringLiteral("apps.iphone"), tr("Other Apps"), QUrl(Constants::developerPageURL()));

    // This order is the order of sections() and shownRows(), and the index refresh uses for the
    // Privacy card.
    m_sections = {general, privacy, other};
    for (SettingsSection* section : m_sections)
        column->addWidget(section);
    m_footer = new PlainLabel(QStringLiteral("@Pold"), content);
    m_footer->setFont(styleFont(TextStyle::Footnote));
    m_footer->setAlignment(Qt::AlignHCenter);
    // A list footer's secondary text, as the section headers have it.
    view::keepTextColor(m_footer, [] { return systemColors().secondaryLabel.resolved(); });
    column->addWidget(m_footer);
    column->addStretch(1);

    // Runs on every change of the state, whether from the switch or from setMessageSoundEnabled.
    Binding<bool>::of(m_messageSoundEnabled).watch(this, [this] {
        const bool on = messageSoundEnabled();
        platform::UserDefaults::standard().setBool(defaults_key::messageSoundDisabled, !on);
        Constants::setMessageSoundEnabled(on);
        refresh();
    });
    // Each flag, set, presents its sheet, alert or composer.
    const QList<std::pair<State*, void (SettingsView::*)()>> presentations{
        {m_confirmationSheet, &SettingsView::presentConfirmation},
        {m_showLimitAlert, &SettingsView::presentLimitAlert},
        {m_currentNumberAlert, &SettingsView::presentCurrentNumberAlert},
        {m_isShowingMailView, &SettingsView::presentMail},
    };
    for (const auto& [flag, present] : presentations) {
        // Watchers fire on any change, so the check stops a flag being cleared from presenting
        // again; present is a member-function pointer called on this view.
        Binding<bool>::of(flag).watch(this, [this, flag = flag, present = present] {
            if (isSet(flag))
                (this->*present)();
        });
    }

    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

SettingsView::~SettingsView() = default;

QString SettingsView::shareText()
{
    return QStringLiteral(
               "Ferrow: Virtual phone number for verification, Thousands of numbers from lot of countries for FREE, "
               "No Charge \n\n") +
           Constants::appURL();
}

// Keeps every plain row in m_rows so row() can find it by title; the switch row is added to its
// section directly and is not in the list.
SettingsRow* SettingsView::addRow(SettingsSection* section, const QString& symbol, const QString& title, bool leadsOn)
{
    auto* row = new SettingsRow(symbol, title, leadsOn);
    section->addRow(row);
    m_rows.append(row);
    return row;
}

SettingsRow* SettingsView::row(const QString& title) const
{
    for (SettingsRow* row : m_rows) {
        // Matches the row's button text exactly; the first match wins.
        if (row->text() == title)
            return row;
    }
    return nullptr;
}

QList<QStringList> SettingsView::shownRows() const
{
    QList<QStringList> out;
    for (SettingsSection* section : m_sections) {
        QStringList titles;
        // Walks the card's children in creation order, taking only rows that are not hidden; a
        // switch row is named by its switch's accessible name.
        for (QObject* child : section->card()->children()) {
            if (auto* row = qobject_cast<SettingsRow*>(child); row && !row->isHidden())
                titles << row->text();
            else if (auto* toggle = qobject_cast<SettingsSwitchRow*>(child); toggle && !toggle->isHidden())
                titles << toggle->toggle()->accessibleName();
        }
        out << titles;
    }
    return out;
}

bool SettingsView::messageSoundEnabled() const
{
    return m_messageSoundEnabled->value().toBool();
}

void SettingsView::setMessageSoundEnabled(bool enabled)
{
    m_messageSoundEnabled->setValue(enabled);
}

void SettingsView::refresh()
{
    // Asked every time, as the section is drawn: a mail account may come or go.
    m_contact->setVisible(MailView::canSendMail());
    const bool on = messageSoundEnabled();
    // Set only when it differs, so a change that came from the switch itself is not applied back
    // to it.
    if (m_notification->toggle()->isChecked() != on)
        m_notification->toggle()->setChecked(on);
    m_notification->setSymbol(on ? kBellOn : kBellOff);
    // Index 1 is the Privacy section; its card is repainted since showing or hiding Contact us
    // changes where its hairlines fall.
    m_sections.at(1)->card()->update();
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The title is set only when this view is its stack's root.
    if (NavigationStack* stack = NavigationStack::enclosing(this); stack && stack->rootView() == this)
        stack->setTitle(tr("Settings"));
    // Has the hub reload the stored chosen number on every show, before the rows are refreshed.
    if (m_env.requestVM)
        m_env.requestVM->loadChosenNumber();
    refresh();
}

void SettingsView::openHistory()
{
    NavigationStack* stack = NavigationStack::enclosing(this);
    // Does nothing unless this view is the one showing, so a second tap after the push cannot push
    // again.
    if (!stack || stack->visibleView() != this)
        return;
    // The history screen writes into this view's selection and flags through these bindings; this
    // view does the presenting.
    stack->push(new HistoryView(m_env.requestVM,
                                Binding<std::optional<History>>::field(this, &SettingsView::m_selectedHistoryItem),
                                Binding<bool>::of(m_showLimitAlert),
                                Binding<bool>::of(m_confirmationSheet), Binding<bool>::of(m_currentNumberAlert),
                                Binding<bool>::of(m_dismissHistory)),
                tr("History"));
}

void SettingsView::openCountries()
{
    NavigationStack* stack = NavigationStack::enclosing(this);
    if (!stack || stack->visibleView() != this)
        return;
    stack->push(new CountriesView(m_env), tr("Select a country"));
}

void SettingsView::share()
{
    // With no top view controller on the key window, sharing does nothing.
    QWidget* top = application::topViewController(application::firstKeyWindow());
    if (!top)
        return;
    prompts::makeShareSheet(shareText())->presentOver(top);
}

// Each presentation clears its flag when it goes, whichever way.

void SettingsView::presentConfirmation()
{
    // The selection is read when the flag fires; with none, or when the sheet cannot be presented,
    // the flag is cleared at once.
    const std::optional<History> entry = m_selectedHistoryItem;
    const QPointer<SettingsView> self(this);
    const auto done = clearing(m_confirmationSheet);
    if (!entry || !presentNumberConfirmation(this, entry->country, HistoryView::numberOf(*entry),
                                             [self, done] {
                                                 done();
                                                 if (self)
                                                     self->chooseSelected();
                                             },
                                             done))
        done();
}

void SettingsView::chooseSelected()
{
    if (!m_selectedHistoryItem)
        return;
    const History entry = *m_selectedHistoryItem;
    const NumbersEnvironment env = m_env;
    if (env.requestVM)
        env.requestVM->chooseNumber(entry.country, HistoryView::phoneOf(entry), true);
    // Flipped rather than set, so every choice is a change the history screen's dismiss watcher
    // sees, whatever the flag held before.
    m_dismissHistory->setValue(!isSet(m_dismissHistory));
    // Passes kHistoryInterstitialDelaySeconds (1) to the environment's interstitial check after
    // the choice is made.
    env.interstitialIfDue(kHistoryInterstitialDelaySeconds);
}

void SettingsView::presentLimitAlert()
{
    const auto done = clearing(m_showLimitAlert);
    const NumbersEnvironment env = m_env;
    // The leading :: calls the free function rather than this member of the same name. Confirming
    // clears the flag, then asks the environment copy held by the callback for the rewarded ad.
    if (!::presentLimitAlert(this, false,
                             [done, env] {
                                 done();
                                 env.rewardedAd();
                             },
                             done))
        done();
}

void SettingsView::presentCurrentNumberAlert()
{
    const auto done = clearing(m_currentNumberAlert);
    // The same clearing runs as the alert's action and when it closes; clearing twice only sets
    // false again, which the watcher ignores.
    prompts::SystemAlertView* alert = prompts::makeInfoAlert(tr("That's your current number"), done);
    alert->setOnClosed(done);
    if (!alert->presentOver(this))
        done();
}

void SettingsView::presentMail()
{
    auto* mail = new MailView(Binding<bool>::of(m_isShowingMailView),
                              Binding<std::optional<MailResult>>::field(this, &SettingsView::m_mailResult));
    // If the composer cannot be presented the flag is cleared, so the next tap on Contact us flips
    // it to true again.
    if (!presentation::present(this, mail))
        m_isShowingMailView->setValue(false);
}

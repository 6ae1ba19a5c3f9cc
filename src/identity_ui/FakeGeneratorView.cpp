#include "identity_ui/FakeGeneratorView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/motion/Fader.h"
#include "ui/onscreen/RepeatingTick.h"
#include "ads/BannerView.h"
#include "ads/NativeAdCardView.h"
#include "ads/PopUpAd.h"
#include "core/AppConfiguration.h"
#include "core/Constants.h"
#include "core/Fonts.h"
#include "core/InternetViewModel.h"
#include "core/Theme.h"
#include "identity/FakeNameRequest.h"
#include "identity_ui/GenerateOptionsView.h"
#include "identity_ui/GeneratedResultsView.h"
#include "identity_ui/IdentityWidgets.h"
#include "identity_ui/NativeWithGenerateButton.h"
#include "identity_ui/SSNIsValidAlertView.h"
#include "identity_ui/SavedIdentitiesViews.h"
#include "numbers/RequestViewModel.h"
#include "platform/Dispatch.h"
#include "platform/Haptics.h"
#include "platform/RemoteAddresses.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/motion/Animation.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/lists/ScrollArea.h"
#include "ui/media/LottieView.h"  // the check mark's animation
#include "ui/motion/Motion.h"
#include "ui/text/PlainLabel.h"
#include "ui/indicators/SavedCheckMarkView.h"
#include "ui/effects/VisualEffectView.h"

namespace dispatch = platform::dispatch;

namespace {

constexpr int kPadding = 16;
constexpr int kStackSpacing = 8;
constexpr int kButtonSpacing = 8;
constexpr int kResultTopPadding = 20;
// The spring of the native ad's changes: the standard one, blending over a second.
constexpr Spring kBlendedSpring{0.7, 0.9, 1.0};

}  // namespace

namespace fakegenerator_detail {

// The row under the options or over the identity. On the options face the Generate button takes
// the whole width; on the result face the hint stands at the leading end, and at the trailing end
// the saved-identities and save buttons stand before the circular Generate button. While the two
// are not revealed they lie under the circular button (drawn over them), out of reach; revealing
// slides them out to their places.
class ActionBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal reveal READ reveal WRITE setReveal)
public:
    explicit ActionBar(QWidget* parent) : QWidget(parent)
    {
        hint = new PlainLabel(FakeGeneratorView::kHint, this);
        hint->setFont(styleFont(TextStyle::Caption));
        saved = circleButton(QStringLiteral("checkmark"), tr("Saved Identities"));
        save = circleButton(QStringLiteral("plus"), tr("Save Identity"));
        generate = new GradientButton(FakeGeneratorView::kGenerateTitle, this);
        generate->setFont(styleFont(TextStyle::Body, QFont::Bold));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setResultFace(false);
    }

    qreal reveal() const { return m_reveal; }
    void setReveal(qreal reveal)
    {
        m_reveal = reveal;
        place();
    }

    bool resultFace() const { return m_resultFace; }
    void setResultFace(bool result)
    {
        m_resultFace = result;
        // The default padding all round, and on the result face 20 more on top.
        setContentsMargins(kPadding, kPadding + (result ? kResultTopPadding : 0), kPadding, kPadding);
        setFixedHeight(contentsMargins().top() + contentsMargins().bottom() +
                       (result ? FakeGeneratorView::kCircleSize : FakeGeneratorView::kWideHeight));
        hint->setVisible(result);
        saved->setVisible(result);
        save->setVisible(result);
        if (result) {
            generate->setCornerRadius(std::nullopt);
            generate->setSymbol(QStringLiteral("arrow.triangle.2.circlepath"));
            generate->setShadow(themeColors().mainDarkColor, 0.4, 4, 4);
            a11y::name(generate, tr("New Identity"), tr("Back to the options"));
        } else {
            generate->setSymbol(QString());
            generate->setShadow(themeColors().mainDarkColor, 0.4, 10, 10);
        }
        place();
    }

    // Whether the two buttons are out in their places (they take taps and focus only then).
    void setRevealed(bool revealed)
    {
        for (GradientButton* b : {saved, save}) {
            b->setAttribute(Qt::WA_TransparentForMouseEvents, !revealed);
            b->setFocusPolicy(revealed ? Qt::StrongFocus : Qt::NoFocus);
            a11y::setHidden(b, !revealed);
        }
    }

    PlainLabel* hint = nullptr;
    GradientButton* saved = nullptr;
    GradientButton* save = nullptr;
    GradientButton* generate = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    GradientButton* circleButton(const QString& symbol, const QString& name)
    {
        auto* b = new GradientButton(QString(), this);
        b->setSymbol(symbol);
        b->setFixedSize(FakeGeneratorView::kCircleSize, FakeGeneratorView::kCircleSize);
        b->setShadow(themeColors().mainDarkColor, 0.4, 4, 4);
        a11y::name(b, name);
        return b;
    }

    void place()
    {
        const QRect box = contentsRect();
        if (!m_resultFace) {
            generate->setGeometry(box);
            return;
        }
        const int side = FakeGeneratorView::kCircleSize;
        const int step = side + kButtonSpacing;
        const int right = box.right() + 1;
        generate->setGeometry(right - side, box.top(), side, side);
        // Out in place at 1; under the circular button at 0.
        const qreal in = 1 - m_reveal;
        save->setGeometry(qRound(right - 2 * side - kButtonSpacing + in * step), box.top(), side, side);
        saved->setGeometry(qRound(right - 3 * side - 2 * kButtonSpacing + in * 2 * step), box.top(), side, side);
        const int hintWidth = std::max(0, right - 3 * side - 3 * kButtonSpacing - box.left());
        hint->setGeometry(box.left(), box.top(), hintWidth, side);
        // The circular button is drawn over the two.
        generate->raise();
    }

    bool m_resultFace = false;
    qreal m_reveal = 0;
};

}  // namespace fakegenerator_detail

using fakegenerator_detail::ActionBar;

FakeGeneratorView::FakeGeneratorView(Environment environment, QWidget* parent)
    : QWidget(parent), m_env(std::move(environment))
{
    if (!m_env.fakeNameBase)
        m_env.fakeNameBase = [] { return platform::RemoteAddresses::base(platform::Remote::FakeNameService).toString(); };
    if (!m_env.showInterstitialIfDue)
        m_env.showInterstitialIfDue = [](int delay) { PopUpAd::shared().showInterstitialIfDue(delay); };

    m_gender = new State(QVariant::fromValue(FakeGender::Random), this);
    m_nameSet = new State(QVariant::fromValue(FakeNameSet::English), this);
    m_country = new State(QVariant::fromValue(FakeCountry::UnitedStates), this);
    m_fakeIdentity = new State(QVariant::fromValue(std::optional<FakeIdentity>()), this);
    m_disableGenerating = new State(false, this);
    m_showSaveButton = new State(false, this);
    m_generateButtonTitle = new State(kGenerateTitle, this);
    m_saveNameText = new State(QString(), this);
    m_saveDialogShown = new State(false, this);
    m_savedCheckMarkAnimation = new State(false, this);
    m_showSavedIdentities = new State(false, this);
    m_validSSNItem = new State(QVariant::fromValue(std::optional<ValidSSN>()), this);
    m_tryAgain = new State(QVariant::fromValue(QUuid::createUuid()), this);
    m_doGenerate = new State(QVariant::fromValue(QUuid::createUuid()), this);
    m_showNativeBeforeGenerate = new State(false, this);
    const auto identityBinding = Binding<std::optional<FakeIdentity>>::of(m_fakeIdentity);

    // The body: the scrolling content over the banner slot, on the theme background.
    m_body = new CustomBackgroundView(std::nullopt, this);
    view::fillParent(m_body);
    auto* main = new QVBoxLayout(m_body);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    // Tab walks the controls inside; the area scrolls to the one focused.
    m_scroll = view::transparentScrollArea(m_body);
    auto* content = new QWidget;
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false);  // after setWidget, which turns it on
    main->addWidget(m_scroll, 1);
    if (m_env.ads) {
        m_banner = new BannerView(*m_env.ads, m_body);
        main->addWidget(m_banner);
    }

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kStackSpacing);
    m_options = new GenerateOptionsView(Binding<FakeGender>::of(m_gender), Binding<FakeNameSet>::of(m_nameSet),
                                        Binding<FakeCountry>::of(m_country), content);
    m_options->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->addWidget(m_options);
    m_actionBar = new ActionBar(content);
    column->addWidget(m_actionBar);

    m_resultColumn = new QWidget(content);
    auto* result = new QVBoxLayout(m_resultColumn);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(kStackSpacing);
    // The title as wide as its text (the options title turns into it), then room, padded.
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(kPadding, 0, kPadding, 0);
    m_resultsTitle = new PlainLabel(kResultsTitle, m_resultColumn);
    m_resultsTitle->setFont(styleFont(TextStyle::Body, QFont::Bold));
    a11y::setRole(m_resultsTitle, QAccessible::Heading);
    a11y::name(m_resultsTitle, kResultsTitle);
    titleRow->addWidget(m_resultsTitle);
    titleRow->addStretch(1);
    result->addLayout(titleRow);
    // The native-ad area belongs to the result column: its card is made when an identity shows,
    // and the area keeps its height, transparent, until the placement's ad has loaded.
    m_nativeArea = new NativeAdSlot(m_env.ads.value_or(AdContext{}),
                                    NativeModel{kNativeSlot, NativeAdType::IDENTITY_HOME, QSizeF(0, 0)}, Qt::AlignCenter,
                                    m_resultColumn);
    m_nativeArea->setMinimumHeight(kNativeAreaHeight + 2 * kPadding);
    m_nativeArea->layout()->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_nativeFader = new Fader(m_nativeArea, 0);
    result->addWidget(m_nativeArea);
    m_results = new GeneratedResultsView(m_env.copyVM, m_resultColumn);
    result->addWidget(m_results);
    result->addStretch(1);
    column->addWidget(m_resultColumn);
    column->addStretch(1);

    // The overlay layer, back to front. It is never disabled.
    m_saveDialog = new SaveIdentityAlertView(m_env.requestVM, Binding<QString>::of(m_saveNameText),
                                             Binding<bool>::of(m_saveDialogShown),
                                             Binding<bool>::of(m_savedCheckMarkAnimation), identityBinding, this);
    m_savedList = new SavedIdentitiesView(m_env.requestVM, Binding<bool>::of(m_showSavedIdentities), identityBinding, this);
    auto* ssnOverlay = new IdentityOverlay(std::nullopt, this);
    m_ssnOverlay = ssnOverlay;
    auto* blur = new VisualEffectView(std::nullopt, m_ssnOverlay);
    view::fillParent(blur);
    auto* ssnCentre = new QVBoxLayout(m_ssnOverlay);
    // The card's "DONE" empties the result inside a spring.
    const auto ssnItem = Binding<std::optional<ValidSSN>>::of(m_validSSNItem);
    m_ssnAlert = new SSNIsValidAlertView(
        Binding<std::optional<ValidSSN>>(
            [ssnItem] { return ssnItem.get(); },
            [this, ssnItem](const std::optional<ValidSSN>& item) { motion::animate(this, [&] { ssnItem.set(item); }); },
            [ssnItem](QObject* listener, std::function<void()> onChange) { ssnItem.watch(listener, std::move(onChange)); }),
        m_ssnOverlay);
    ssnCentre->addWidget(m_ssnAlert, 0, Qt::AlignCenter);
    // "DONE" is the card's only button: Return, Enter and Escape press it.
    ssnOverlay->setKeyButtons(m_ssnAlert->doneButton(), m_ssnAlert->doneButton());
    m_checkMark = new SavedCheckMarkView(Binding<bool>::of(m_savedCheckMarkAnimation), this);
    if (m_env.offlineScreen) {
        m_offline = m_env.offlineScreen(Binding<QUuid>::of(m_tryAgain));
        if (m_offline) {
            m_offline->setParent(this);
            view::fillParent(m_offline);
            a11y::makeCovering(m_offline);  // the options under it are out of reach while it shows
        }
    }
    for (QWidget* overlay : {static_cast<QWidget*>(m_saveDialog), static_cast<QWidget*>(m_savedList),
                             static_cast<QWidget*>(m_ssnOverlay), m_offline})
        if (overlay)
            overlay->hide();

    // One namespace of matched elements: the two titles, each circular button and the button of
    // the overlay it opens, which grows out of it; and the Generate button, which moves between
    // its two faces.
    m_options->setNameSpace(this);
    m_saveDialog->setNameSpace(this);
    m_savedList->setNameSpace(this);
    motion::matchedGeometry(m_resultsTitle, QStringLiteral("title_id"), this);
    motion::matchedGeometry(m_actionBar->save, QStringLiteral("save_button_id"), this);
    motion::matchedGeometry(m_actionBar->saved, QStringLiteral("history_button_id"), this);
    motion::matchedGeometry(m_actionBar->generate, QStringLiteral("generate_button"), this);

    connect(m_actionBar->generate, &QAbstractButton::clicked, this, &FakeGeneratorView::generateButtonTapped);
    connect(m_actionBar->saved, &QAbstractButton::clicked, this, [this] {
        platform::Haptics::impact(platform::Haptics::Impact::Soft);
        motion::animate(this, [this] { m_showSavedIdentities->setValue(true); });
    });
    connect(m_actionBar->save, &QAbstractButton::clicked, this, [this] {
        platform::Haptics::impact(platform::Haptics::Impact::Soft);
        motion::animate(this, [this] { m_saveDialogShown->setValue(true); });
    });

    for (State* state : {m_fakeIdentity, m_disableGenerating, m_showSaveButton, m_generateButtonTitle,
                         m_saveDialogShown, m_showSavedIdentities, m_validSSNItem, m_gender, m_nameSet, m_country})
        connect(state, &State::valueChanged, this, &FakeGeneratorView::refresh);
    connect(m_showNativeBeforeGenerate, &State::valueChanged, this,
            [this] { presentInterlude(showNativeBeforeGenerate()); });
    connect(m_doGenerate, &State::valueChanged, this,
            [this] { dispatch::after(kGenerateDelay, this, [this] { startGenerating(); }); });
    connect(m_tryAgain, &State::valueChanged, this, [this] {
        // Not the last answer, which said offline: the network may well be back since. The
        // screen follows the published answer.
        if (m_env.internetVM)
            m_env.internetVM->checkConnectionAfresh(this, {});
    });
    if (m_env.requestVM)
        connect(m_env.requestVM, &RequestViewModel::savedIdentitiesChanged, this, &FakeGeneratorView::refresh);
    if (m_env.internetVM)
        connect(m_env.internetVM, &InternetViewModel::isConnectedChanged, this, &FakeGeneratorView::refresh);

    m_nativeTick = RepeatingTick::whileOnScreen(this, kNativeTick, [this] { refreshNativeAdState(); });
    if (m_env.ads)
        m_nativeTick->start();

    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

FakeGeneratorView::~FakeGeneratorView() = default;

// ---- states ----

FakeGender FakeGeneratorView::genederSelection() const
{
    return m_gender->get<FakeGender>();
}

FakeNameSet FakeGeneratorView::nameSetSelection() const
{
    return m_nameSet->get<FakeNameSet>();
}

FakeCountry FakeGeneratorView::countrySelection() const
{
    return m_country->get<FakeCountry>();
}

std::optional<FakeIdentity> FakeGeneratorView::fakeIdentity() const
{
    return m_fakeIdentity->get<std::optional<FakeIdentity>>();
}

bool FakeGeneratorView::disableGenerating() const
{
    return m_disableGenerating->value().toBool();
}

bool FakeGeneratorView::showSaveButton() const
{
    return m_showSaveButton->value().toBool();
}

QString FakeGeneratorView::generateButtonTitle() const
{
    return m_generateButtonTitle->value().toString();
}

QString FakeGeneratorView::saveNameText() const
{
    return m_saveNameText->value().toString();
}

bool FakeGeneratorView::saveDialog() const
{
    return m_saveDialogShown->value().toBool();
}

bool FakeGeneratorView::savedCheckMarkAnimation() const
{
    return m_savedCheckMarkAnimation->value().toBool();
}

bool FakeGeneratorView::showSavedIdentities() const
{
    return m_showSavedIdentities->value().toBool();
}

std::optional<ValidSSN> FakeGeneratorView::validSSNItem() const
{
    return m_validSSNItem->get<std::optional<ValidSSN>>();
}

bool FakeGeneratorView::showNativeBeforeGenerate() const
{
    return m_showNativeBeforeGenerate->value().toBool();
}

void FakeGeneratorView::setValidSSNItem(std::optional<ValidSSN> item)
{
    m_validSSNItem->set(item);
}

GradientButton* FakeGeneratorView::generateButton() const
{
    return m_actionBar->generate;
}

GradientButton* FakeGeneratorView::savedIdentitiesButton() const
{
    return m_actionBar->saved;
}

GradientButton* FakeGeneratorView::saveButton() const
{
    return m_actionBar->save;
}

QLabel* FakeGeneratorView::hintLabel() const
{
    return m_actionBar->hint;
}

QWidget* FakeGeneratorView::actionBar() const
{
    return m_actionBar;
}

qreal FakeGeneratorView::nativeAreaOpacity() const
{
    return m_nativeFader->opacity();
}

NativeAdCardView* FakeGeneratorView::nativeAdCard() const
{
    return m_nativeArea->card();
}

NativeWithGenerateButton* FakeGeneratorView::interlude() const
{
    return m_interlude;
}

// ---- appearing ----

void FakeGeneratorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every appearance, the returns from other tabs included.
    loadSavedIdentities();
}

void FakeGeneratorView::loadSavedIdentities()
{
    if (m_env.internetVM)
        m_env.internetVM->checkConnection();
    if (m_env.requestVM)
        m_env.requestVM->loadSavedIdentities();
}

// ---- generating ----

void FakeGeneratorView::generateButtonTapped()
{
    if (!fakeIdentity()) {
        if (m_env.nativeBeforeGenerateEnabled) {
            motion::animate(this, [this] { m_showNativeBeforeGenerate->setValue(true); }, kBlendedSpring);
            return;
        }
        startGenerating();
        return;
    }
    // Back to the options, as last chosen.
    motion::animate(this, [this] {
        m_showSaveButton->setValue(false);
        m_fakeIdentity->set(std::optional<FakeIdentity>());
    });
    m_env.showInterstitialIfDue(1);
}

void FakeGeneratorView::startGenerating()
{
    // One request at a time: a second start while one runs (a late step of the interlude) is
    // dropped.
    if (disableGenerating())
        return;
    m_generateButtonTitle->setValue(kGenerateTitle);
    QWidget* focus = QApplication::focusWidget();
    const bool focusHere = focus && isAncestorOf(focus);
    motion::animate(this, [this] {
        m_fakeIdentity->set(std::optional<FakeIdentity>());
        m_disableGenerating->setValue(true);
    });
    m_focusWhileBusy = focusHere && disableGenerating();
    // Meanwhile on what stays enabled (the tab bar), else on the tab itself.
    if (m_focusWhileBusy && !QApplication::focusWidget() && !a11y::handFocus(nullptr, window()))
        setFocus(Qt::OtherFocusReason);
    m_focusParked = QApplication::focusWidget();

    // The options as they stand at the tap; Random is drawn afresh for every request.
    const FakeGender gender = resolvedGender(genederSelection());
    const QString address = fakeNameAddress(m_env.fakeNameBase(), nameSetSelection(), countrySelection(), gender);
    dispatch::async(
        this,
        [address, gender] {
            std::optional<FakeIdentity> answer;
            fetchFakeIdentity(address, gender, [&answer](std::optional<FakeIdentity> identity) { answer = std::move(identity); });
            return answer;
        },
        [this](std::optional<FakeIdentity> identity) { handleGeneratedIdentity(std::move(identity)); });
}

void FakeGeneratorView::handleGeneratedIdentity(std::optional<FakeIdentity> identity)
{
    if (identity) {
        // The identity card fades in and the two buttons slide out.
        dispatch::after(kRevealDelay, this, [this] { motion::animate(this, [this] { m_showSaveButton->setValue(true); }); });
        motion::animate(this, [&] { m_fakeIdentity->set(identity); });
        dispatch::after(kEnableDelay, this, [this] { m_disableGenerating->setValue(false); });
    } else {
        m_generateButtonTitle->setValue(kFailedTitle);
        motion::animate(this, [this] { m_disableGenerating->setValue(false); });
    }
    m_env.showInterstitialIfDue(1);
}

void FakeGeneratorView::presentInterlude(bool shown)
{
    if (!shown) {
        // Hidden now, as every overlay goes: the focus it holds goes back at once to what opened
        // it, not when the view is deleted (the focus would then die with it).
        if (m_interlude) {
            m_interlude->hide();
            m_interlude->deleteLater();
        }
        m_interlude = nullptr;
        return;
    }
    if (m_interlude)
        return;
    m_interlude = new NativeWithGenerateButton(Binding<bool>::of(m_showNativeBeforeGenerate),
                                               Binding<QUuid>::of(m_doGenerate), m_env.ads, this);
    refreshOverlays();
    m_interlude->show();
}

void FakeGeneratorView::refreshNativeAdState()
{
    // Copied until it leaves none; then kept for the tab's life, even if an ad loads later.
    m_nativeAdState = m_env.ads->shared().native.state(NativeAdType::IDENTITY_HOME);
    if (m_nativeAdState != NativeAdState::none) {
        m_nativeTick->stop();
        refresh();
    }
}

// ---- drawing ----

void FakeGeneratorView::refresh()
{
    const std::optional<FakeIdentity> identity = fakeIdentity();
    const bool resultFace = identity.has_value();
    const bool busy = disableGenerating();
    const bool revealed = showSaveButton();

    m_body->setEnabled(!busy);
    m_options->setVisible(!resultFace);
    if (!busy && m_focusWhileBusy) {
        // Unless the user has moved it meanwhile.
        m_focusWhileBusy = false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus == m_focusParked)
            a11y::handFocus(m_actionBar->generate, this);
    }

    GradientButton* generate = m_actionBar->generate;
    if (m_actionBar->resultFace() != resultFace)
        m_actionBar->setResultFace(resultFace);
    if (!resultFace) {
        generate->setText(generateButtonTitle());
        generate->setBusy(busy);
        generate->setCornerRadius(busy ? std::optional<double>() : std::optional<double>(kWideCornerRadius));
        // The options face says no more than its title: the result face's description is not its own.
        a11y::name(generate, busy ? tr("Generating") : generateButtonTitle(), QStringLiteral(""));
    } else {
        generate->setBusy(false);
    }
    const bool haveSaved = m_env.requestVM && !m_env.requestVM->savedIdentities().isEmpty();
    m_actionBar->saved->setEnabled(haveSaved);
    m_actionBar->saved->setDrawOpacity(haveSaved ? 1.0 : 0.2);
    m_actionBar->setRevealed(revealed);
    const qreal reveal = revealed ? 1.0 : 0.0;
    if (!qFuzzyCompare(m_actionBar->reveal(), reveal)) {
        if (revealed)
            animation::spring(m_actionBar, "reveal", reveal);
        else
            m_actionBar->setReveal(reveal);
    }
    view::setTextColor(m_actionBar->hint, withOpacity(systemColors().label.resolved(), 0.3));

    // A result column that comes is a new one, with a new ad card.
    if (resultFace && m_resultColumn->isHidden())
        m_nativeArea->renew();
    m_resultColumn->setVisible(resultFace);
    if (identity) {
        m_results->setFakeIdentity(*identity);
        // The tags are the options as chosen now, not those the identity was made with.
        m_results->setConditions(
            {displayText(genederSelection()), title(nameSetSelection()), title(countrySelection())});
    }
    motion::fade(m_results, revealed);
    view::setTextColor(m_resultsTitle, systemColors().label.resolved());
    // The native-ad area is read from the configuration in force at every drawing; it keeps its
    // height while its ad has not loaded.
    m_nativeArea->refresh();
    const qreal nativeOpacity = m_nativeAdState == NativeAdState::loaded ? 1.0 : 0.0;
    if (m_nativeFader->opacity() != nativeOpacity)
        m_nativeFader->fadeTo(nativeOpacity, kBlendedSpring);
    refreshOverlays();
}

void FakeGeneratorView::refreshOverlays()
{
    // At most one of the three, by precedence.
    const bool dialog = saveDialog();
    const bool list = !dialog && showSavedIdentities();
    const bool ssn = !dialog && !list && validSSNItem().has_value();
    m_saveDialog->setVisible(dialog);
    m_savedList->setVisible(list);
    m_ssnOverlay->setVisible(ssn);
    if (m_offline) {
        const bool offline = m_env.internetVM && !m_env.internetVM->isConnected() && !fakeIdentity().has_value();
        m_offline->setVisible(offline);
    }
    // Back to front: the dialogs, the interlude, the check mark, the offline screen.
    for (QWidget* layer : {static_cast<QWidget*>(m_saveDialog), static_cast<QWidget*>(m_savedList),
                           static_cast<QWidget*>(m_ssnOverlay), static_cast<QWidget*>(m_interlude.data()),
                           static_cast<QWidget*>(m_checkMark), m_offline})
        if (layer)
            layer->raise();
}

#include "FakeGeneratorView.moc"

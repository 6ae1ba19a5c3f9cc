#include "mail_ui/TMailView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

#include "ads/NativeAdCardView.h"
#include "ads/PopUpAd.h"
#include "core/Constants.h"
#include "core/DefaultsKeys.h"
#include "core/Fonts.h"
#include "core/InternetViewModel.h"
#include "core/Theme.h"
#include "mail/MailViewModels.h"
#include "mail_ui/EmailBuilderCardView.h"
#include "mail_ui/MailAds.h"
#include "mail_ui/MailDetailsView.h"
#include "mail_ui/MailItemView.h"
#include "mail_ui/MailParts.h"
#include "platform/Dispatch.h"
#include "platform/Haptics.h"
#include "platform/UserDefaults.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/assets/Assets.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/view/Geometry.h"
#include "ui/effects/SoftShadow.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/lists/KeyedRowView.h"
#include "ui/motion/Motion.h"
#include "ui/navigation/NavigationStack.h"
#include "ui/text/PlainLabel.h"
#include "ui/navigation/NavigationBarParts.h"
#include "ui/prompts/SystemPrompts.h"
#include "ui/text/WrappedText.h"

namespace tmail_detail {

namespace {

constexpr int kCardHeight = 120;
constexpr int kEnvelopeSide = 30;
constexpr int kCardSpacing = 12;
constexpr int kCopyHintInset = 30 - mailui::kPadding;  // from the card's edges
constexpr int kHintGap = 4;                            // between the address and the hint
constexpr int kEmptyStateTop = 80;
constexpr int kInboxSpacer = 30;
constexpr QSize kBarSymbolSize{28, 28};

}  // namespace

// The address on the main gradient (dark at the bottom), an envelope above it and "Tap to copy"
// in its bottom-leading corner. The address shows lower-cased and whole; a tap copies it as it was
// built. The envelope and the address stand centred in the card, 120 high, and keep clear of the
// hint: raised above it when the address reaches over its columns, and the card grows when a long
// address takes more lines than that leaves room for.
class AddressCardView : public QAbstractButton {
public:
    explicit AddressCardView(QWidget* parent) : QAbstractButton(parent)
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        view::dropShadow(this, Qt::black, 10, QSizeF(0, 10), 0.3f, Keys::cornerRadius);

        m_envelope = new navigation_detail::SymbolView(QStringLiteral("envelope.fill"), QSize(kEnvelopeSide, kEnvelopeSide), this);
        m_envelope->setColor(Qt::white);
        m_address = new PlainLabel(this);
        m_address->setWrapped(true);
        m_address->setFont(systemFont(20, QFont::DemiBold));
        m_address->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        view::keepTextColor(m_address, [] { return QColor(Qt::white); });
        m_hint = new PlainLabel(QObject::tr("Tap to copy"), this);
        m_hint->setFont(styleFont(TextStyle::Caption));
        view::keepTextColor(m_hint, [] { return withOpacity(Qt::white, 0.5); });
        for (QWidget* part : {static_cast<QWidget*>(m_address), static_cast<QWidget*>(m_hint)}) {
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
            part->setForegroundRole(QPalette::WindowText);  // a label's colour, not a button's
            a11y::hide(part);
        }
        view::followAppearance(this, [this] { update(); });
    }

    void setAddress(const QString& address)
    {
        if (address == text())
            return;
        setText(address);
        m_address->setText(address.toLower());
        a11y::name(this, address, QObject::tr("Tap to copy"));
        updateGeometry();
        layOut();
    }

    QSize sizeHint() const override { return {QAbstractButton::sizeHint().width(), kCardHeight}; }
    QSize minimumSizeHint() const override { return {0, kCardHeight}; }
    int heightForWidth(int width) const override { return placement(width).height; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        layOut();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing);
        const QRectF card(rect());
        const QLinearGradient gradient = mainGradient(card.bottomLeft(), card.topLeft());
        QPainterPath shape;
        shape.addRoundedRect(card, Keys::cornerRadius, Keys::cornerRadius);
        p.fillPath(shape, gradient);
        if (isDown())
            p.fillPath(shape, QColor(0, 0, 0, 30));
        a11y::paintFocusRing(p, this, card, Keys::cornerRadius, Qt::white);
    }

private:
    struct Placement {
        int height = kCardHeight;  // of the card
        int top = 0;               // of the envelope
        int textHeight = 0;
    };

    // Where the envelope and the address stand in a card `width` wide, and how high the card is.
    Placement placement(int width) const
    {
        Placement at;
        const int textWidth = std::max(1, width - 2 * mailui::kPadding);
        const wrapped::Lines& lines = m_address->linesFor(textWidth);
        at.textHeight = lines.height();
        const int pair = kEnvelopeSide + kCardSpacing + at.textHeight;
        // Centred lines that reach over the hint's columns end above the hint; any others keep
        // the hint's margin from the bottom edge, as the envelope keeps it from the top.
        const QSize hint = m_hint->sizeHint();
        const qreal widestStart = mailui::kPadding + (textWidth - lines.widest) / 2;
        const bool overHint = widestStart < kCopyHintInset + hint.width() + kHintGap;
        const int below = kCopyHintInset + (overHint ? hint.height() + kHintGap : 0);
        at.top = std::max(kCopyHintInset, std::min((kCardHeight - pair) / 2, kCardHeight - below - pair));
        at.height = std::max(kCardHeight, at.top + pair + below);
        return at;
    }

    void layOut()
    {
        const Placement at = placement(width());
        m_envelope->move((width() - kEnvelopeSide) / 2, at.top);
        m_address->setGeometry(mailui::kPadding, at.top + kEnvelopeSide + kCardSpacing, width() - 2 * mailui::kPadding,
                               at.textHeight);
        const QSize hint = m_hint->sizeHint();
        m_hint->setGeometry(QStyle::visualRect(layoutDirection(), rect(),
                                               QRect(QPoint(kCopyHintInset, height() - kCopyHintInset - hint.height()), hint)));
    }

    navigation_detail::SymbolView* m_envelope = nullptr;
    PlainLabel* m_address = nullptr;
    PlainLabel* m_hint = nullptr;
};

// One inbox row with the tab's padding on either side.
class InboxRow : public QWidget {
public:
    InboxRow(const MailInfo& mail, std::function<void(const MailInfo&)> open)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(mailui::kPadding, 0, mailui::kPadding, 0);
        item = new MailItemView(mail, this);
        row->addWidget(item);
        QObject::connect(item, &QAbstractButton::clicked, this, [this, open = std::move(open)] { open(item->mail()); });
    }

    MailItemView* item = nullptr;
};

// A bar button drawn as a symbol in the tint colour, dimmed while pressed.
class BarSymbolButton : public QAbstractButton {
public:
    BarSymbolButton(QString symbol, const QString& name) : m_symbol(std::move(symbol))
    {
        setFixedSize(kBarSymbolSize + QSize(8, 8));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        a11y::name(this, name);
        view::followAppearance(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QColor tint = defaultTint().resolved();
        a11y::paintFocusRing(p, this, QRectF(rect()), 6, tint);
        if (isDown())
            p.setOpacity(0.3);
        const qreal dpr = std::max<qreal>(view::pixelRatio(p), 2);
        p.drawPixmap(QPointF(4, 4), assets::symbol(m_symbol, tint, kBarSymbolSize, dpr));
    }

private:
    QString m_symbol;
};

}  // namespace tmail_detail

using tmail_detail::AddressCardView;
using tmail_detail::InboxRow;

TMailView::TMailView(Context context, QWidget* parent)
    : QWidget(parent),
      m_c(std::move(context)),
      m_email(platform::UserDefaults::standard().string(defaults_key::selectedEmail))
{
    m_tryAgain = new State(QVariant::fromValue(QUuid::createUuid()), this);

    m_faces = new QStackedLayout(this);

    // The builder, writing the tab's address.
    m_builder = new EmailBuilderCardView(
        Binding<std::optional<QString>>([this] { return m_email; },
                                        [this](const std::optional<QString>& email) { setEmail(email); }),
        m_c.ads.bannerTapped, [this] { return mailui::makeNativeAdSlot(m_c.ads, QStringLiteral("change_email_top")); });
    m_faces->addWidget(m_builder);

    // The inbox face: the column scrolls under the banner at the bottom edge.
    m_inbox = new QWidget;
    auto* inboxGrid = new QGridLayout(m_inbox);
    inboxGrid->setContentsMargins(0, 0, 0, 0);

    auto* header = new QWidget;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(mailui::kSpacing);
    m_title = new PlainLabel(QStringLiteral("Your Temporary Email Address  "), header);
    m_title->setFont(styleFont(TextStyle::Body, QFont::Bold));
    m_title->setContentsMargins(mailui::kPadding, 0, mailui::kPadding, 0);
    headerColumn->addWidget(m_title);
    auto* cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(mailui::kPadding, mailui::kPadding, mailui::kPadding, mailui::kPadding);
    m_card = new AddressCardView(header);
    connect(m_card, &QAbstractButton::clicked, this, [this] { copyAddress(); });
    cardRow->addWidget(m_card);
    headerColumn->addLayout(cardRow);
    headerColumn->addWidget(new mailui::Divider(Qt::Horizontal, header));
    headerColumn->addSpacing(tmail_detail::kInboxSpacer);

    auto* footer = new QWidget;
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->setSpacing(0);
    m_emptyBlock = new QWidget(footer);
    auto* emptyColumn = new QVBoxLayout(m_emptyBlock);
    emptyColumn->setContentsMargins(0, tmail_detail::kEmptyStateTop, 0, 0);
    m_noMails = new NoMailsFoundView(true, m_emptyBlock);
    emptyColumn->addWidget(m_noMails);
    footerColumn->addWidget(m_emptyBlock);
    m_nativeAdSlot = mailui::makeNativeAdSlot(m_c.ads, QStringLiteral("tmail_results"));
    m_nativeAdSlot->setParent(footer);
    m_nativeAdSlot->layout()->setContentsMargins(0, mailui::kPadding, 0, 0);
    footerColumn->addWidget(m_nativeAdSlot);

    m_mails = new KeyedListModel<MailInfo>([](const MailInfo& mail) { return mail.id; }, this);
    m_list = new KeyedRowView<MailInfo, InboxRow>(
        m_mails, [this](const MailInfo& mail) { return new InboxRow(mail, [this](const MailInfo& m) { openMail(m); }); },
        [](InboxRow& row, const MailInfo& mail) { row.item->setMail(mail); }, m_inbox);
    m_list->setAccessibleName(tr("Inbox"));
    m_list->setSpacing(mailui::kSpacing);
    m_list->setSectionSpacing(mailui::kSpacing);
    m_list->setListMargins(QMargins(0, 10, 0, 60));
    m_list->setHeaderWidget(header);
    m_list->setFooterWidget(footer);
    inboxGrid->addWidget(m_list, 0, 0);
    QWidget* banner = mailui::makeBanner(m_c.ads);
    inboxGrid->addWidget(banner, 0, 0, Qt::AlignBottom);
    view::setBarsOver(m_list, {banner});  // the keyboard's focus is scrolled clear of it
    m_faces->addWidget(m_inbox);

    // The toolbar button; the navigation stack takes it over once the tab stands in one.
    m_newAddress = new tmail_detail::BarSymbolButton(QStringLiteral("rectangle.and.pencil.and.ellipsis"), tr("New address"));
    m_newAddress->setParent(this);
    m_newAddress->hide();
    connect(m_newAddress, &QAbstractButton::clicked, this, [this] { changeAddress(); });

    // The offline notice over both faces.
    if (m_c.noInternetView) {
        m_offline = m_c.noInternetView(Binding<QUuid>::of(m_tryAgain));
        if (m_offline) {
            m_offline->setParent(this);
            view::fillParent(m_offline);
            a11y::makeCovering(m_offline);  // both faces are out of reach while it shows
            m_offline->raise();
        }
    }
    connect(m_tryAgain, &State::valueChanged, this, [this] { onTryAgain(); });

    if (m_c.mailServiceVM) {
        connect(m_c.mailServiceVM, &MailServiceViewModel::mailsChanged, this, [this] { refresh(); });
    }
    if (m_c.internetVM)
        connect(m_c.internetVM, &InternetViewModel::isConnectedChanged, this, [this] { refresh(); });
    if (m_c.tMailAlertVM)
        connect(m_c.tMailAlertVM, &TMailAlertViewModel::shouldPresentChanged, this, [this](bool flag) { onAlertFlag(flag); });

    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

TMailView::~TMailView() = default;

void TMailView::setEmail(std::optional<QString> email)
{
    if (email == m_email)
        return;
    m_email = std::move(email);
    // A present address is the tab's current one; clearing it leaves the last one in memory, for
    // the builder's Cancel.
    if (m_email)
        MailServiceViewModel::setSelectedEmail(m_email);
    refresh();
}

void TMailView::changeAddress()
{
    platform::Haptics::impact(platform::Haptics::Impact::Soft);
    setEmail(std::nullopt);
    PopUpAd::shared().showInterstitialIfDue(kInterstitialDelaySeconds);
}

void TMailView::openMail(const MailInfo& mail)
{
    if (!m_c.mailServiceVM)
        return;
    m_c.mailServiceVM->setSelectedMail(mail);
    m_showMailDetails = true;
    NavigationStack* stack = NavigationStack::enclosing(this);
    if (stack && !m_details) {
        m_details = new MailDetailsView(m_c.mailServiceVM, [this] { return mailui::makeBanner(m_c.ads); });
        stack->push(m_details, mail.subject);
    }
    PopUpAd::shared().showInterstitialIfDue(kInterstitialDelaySeconds);
}

void TMailView::copyAddress()
{
    if (m_c.copyVM)
        m_c.copyVM->copy(m_email.value_or(QString()));
}

bool TMailView::showsBuilder() const
{
    return m_faces->currentWidget() == m_builder;
}

QAbstractButton* TMailView::addressCard() const
{
    return m_card;
}

QString TMailView::addressText() const
{
    return m_card->text().toLower();
}

MailDetailsView* TMailView::detailsView() const
{
    return m_details;
}

MailItemView* TMailView::row(const QString& mailId) const
{
    InboxRow* row = m_list->rowWidget(mailId);
    return row ? row->item : nullptr;
}

void TMailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    attachToNavigation();
    onAppear();
}

void TMailView::attachToNavigation()
{
    if (m_attached)
        return;
    NavigationStack* stack = NavigationStack::enclosing(this);
    if (!stack)
        return;
    m_attached = true;
    stack->setTitle(QStringLiteral("Temp Mail"));
    stack->setRootTrailingItem(m_newAddress);
    refresh();
}

void TMailView::onAppear()
{
    m_showMailDetails = false;
    refresh();
    if (!m_c.internetVM)
        return;
    m_c.internetVM->checkConnection();
    platform::dispatch::after(std::chrono::milliseconds(kFollowUpMs), this, [this] {
        if (m_email && m_c.internetVM && m_c.internetVM->isConnected())
            MailServiceViewModel::setSelectedEmail(m_email);
    });
}

void TMailView::onTryAgain()
{
    if (!m_c.internetVM)
        return;
    // Not the last answer, which said offline: the network may well be back since.
    m_c.internetVM->checkConnectionAfresh(this, [this](bool connected) {
        if (connected && m_email)
            MailServiceViewModel::setSelectedEmail(m_email);
    });
}

void TMailView::onAlertFlag(bool shouldPresent)
{
    // Only the rise of the flag opens the alert.
    if (!shouldPresent || m_presentAlert)
        return;
    showAlert();
}

void TMailView::showAlert()
{
    if (!m_c.tMailAlertVM)
        return;
    QPointer<TMailAlertViewModel> vm = m_c.tMailAlertVM;
    auto* alert = new prompts::SystemAlertView(
        vm->title(), vm->msg(),
        {{tr("OK"), true, [this, vm] {
              m_presentAlert = false;
              if (vm)
                  vm->dismiss();
          }}},
        false);
    alert->setOnClosed([this] { m_presentAlert = false; });
    m_presentAlert = alert->presentOver(this);
}

void TMailView::refresh()
{
    const QColor label = themeColors().labelColor.resolved();
    view::setTextColor(m_title, withOpacity(label, 0.5));

    // The face: the builder while there is no address, starting afresh each time it comes back.
    const bool builder = !m_email.has_value();
    if (!m_faceChosen || builder != m_showingBuilder) {
        const bool first = !m_faceChosen;
        m_faceChosen = true;
        m_showingBuilder = builder;
        // The face that comes is built afresh, its ad card included.
        if (builder) {
            m_builder->reset();
        } else {
            m_noMails->restart(true);
            m_list->verticalScrollBar()->setValue(0);
            m_nativeAdSlot->renew();
        }
        QWidget* face = builder ? static_cast<QWidget*>(m_builder) : m_inbox;
        // The faces cross-fade: the old one fades out over the new one as it fades in.
        if (first)
            mailui::switchPage(m_faces, face);
        else
            motion::animate(this, [this, face] { mailui::switchPage(m_faces, face); });
    }
    if (m_newAddress) {
        const bool shown = m_attached && !builder;
        if (!shown && m_newAddress->hasFocus()) {
            // It lets go before it hides, so Qt does not move the focus on to the next field by
            // itself: the keyboard's focus goes to the first control of the face that shows.
            m_newAddress->clearFocus();
            m_newAddress->hide();
            a11y::handFocus(nullptr, m_faces->currentWidget());
        } else {
            m_newAddress->setVisible(shown);
        }
    }
    m_card->setAddress(m_email.value_or(QString()));

    const QList<MailInfo> mails = m_c.mailServiceVM ? m_c.mailServiceVM->mails() : QList<MailInfo>{};
    m_mails->publish(mails);
    // An inbox that empties shows the empty state as new, spinner first.
    if (mails.isEmpty() && m_hadMails)
        m_noMails->restart(true);
    m_hadMails = !mails.isEmpty();
    m_emptyBlock->setVisible(mails.isEmpty());
    // Read from the configuration in force at each refresh.
    m_nativeAdSlot->refresh();

    const bool offline = m_offline && m_c.internetVM && !m_c.internetVM->isConnected();
    if (m_offline) {
        m_offline->setVisible(offline);
        m_offline->raise();
    }
    a11y::setHidden(m_builder, offline);
    a11y::setHidden(m_inbox, offline);
}

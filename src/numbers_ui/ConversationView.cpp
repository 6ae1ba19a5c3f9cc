#include "numbers_ui/ConversationView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ads/AdUnits.h"
#include "ads/AdGeometry.h"
#include "ads/BannerView.h"
#include "core/Constants.h"
#include "core/Fonts.h"
#include "core/Theme.h"
#include "numbers/RequestViewModel.h"
#include "numbers_ui/CardFrame.h"
#include "numbers_ui/ChatMessageCardView.h"
#include "numbers_ui/MessageRows.h"
#include "numbers_ui/SenderAvatarView.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/motion/Animation.h"
#include "ui/motion/Fader.h"
#include "ui/assets/Assets.h"
#include "ui/indicators/CopiedView.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/navigation/PhoneWindow.h"
#include "ui/text/PlainLabel.h"
#include "ui/effects/Shapes.h"
#include "ui/effects/VisualEffectView.h"

namespace {

constexpr int kBackSide = 30;
constexpr int kSendSide = 47;
constexpr int kFieldHeight = 46;
constexpr int kCutOut = 50;  // the circle cut from the field's trailing end, for the send button
constexpr int kEmptyInnerTop = 50;
constexpr int kEmptyInnerHeight = 300;
constexpr int kDefaultEmptyHeight = 340;
constexpr int kWindowAllowance = 200 + 60;
constexpr RoundedCorner::Corners kBannerCorners = RoundedCorner::topRight | RoundedCorner::bottomLeft |
                                                  RoundedCorner::bottomRight;

// A button that is a symbol in the label colour.
class SymbolButton : public QAbstractButton {
public:
    SymbolButton(QString symbol, int side, QWidget* parent = nullptr) : QAbstractButton(parent), m_symbol(std::move(symbol))
    {
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        view::followAppearance(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            p.setOpacity(0.4);
        const QColor color = themeColors().labelColor.resolved();
        const int glyph = std::min(width(), height()) * 2 / 3;
        const qreal dpr = std::max<qreal>(2, devicePixelRatioF());
        const QPixmap picture = assets::symbol(m_symbol, color, QSize(glyph, glyph), dpr);
        p.drawPixmap(QPointF((width() - glyph) / 2.0, (height() - glyph) / 2.0), picture);
        a11y::paintFocusRing(p, this, QRectF(rect()), 8, themeColors().accentColor.resolved());
    }

private:
    QString m_symbol;
};

// The send button: a paper plane in white on the app's gradient in a circle.
class SendButton : public QAbstractButton {
public:
    explicit SendButton(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setFixedSize(kSendSide, kSendSide);
        setFocusPolicy(Qt::TabFocus);
        a11y::name(this, QObject::tr("Send"));
        view::followAppearance(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const QLinearGradient gradient = mainGradient(box.bottomLeft(), box.topLeft());
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(box);
        const int glyph = 22;
        const qreal dpr = std::max<qreal>(2, devicePixelRatioF());
        p.setOpacity(0.9);
        p.drawPixmap(QPointF((width() - glyph) / 2.0, (height() - glyph) / 2.0),
                     assets::symbol(QStringLiteral("paperplane"), Qt::white, QSize(glyph, glyph), dpr));
    }
};

// The field's capsule on the card colour, with a circle cut out of its trailing end where the send
// button stands.
class FieldCapsule : public QWidget {
public:
    explicit FieldCapsule(QWidget* parent = nullptr) : QWidget(parent)
    {
        view::followAppearance(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        QPainterPath cut;
        cut.addEllipse(QRectF(box.right() - kCutOut + (kCutOut - kSendSide) / 2.0 - 1.5,
                              box.center().y() - kCutOut / 2.0, kCutOut, kCutOut));
        p.fillPath(capsule.subtracted(cut), themeColors().cardColor.resolved());
    }
};

// The green dot of "Online".
class GreenDot : public QWidget {
public:
    explicit GreenDot(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(8, 8);
        a11y::hide(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(systemColors().green.resolved());
        p.drawEllipse(QRectF(rect()));
    }
};

// A hairline across the page, above the first bubble.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(1);
        a11y::hide(this);
        view::followAppearance(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), withOpacity(themeColors().labelColor.resolved(), 0.15));
    }
};

// "No messages here yet..." with its hint, in the middle of a frame of `frameHeight()` under the
// header's room.
class EmptyConversation : public QWidget {
public:
    EmptyConversation(std::function<int()> frameHeight, QWidget* parent = nullptr)
        : QWidget(parent), m_frameHeight(std::move(frameHeight))
    {
        m_title = new PlainLabel(ConversationView::kEmptyTitle, this);
        m_title->setFont(styleFont(TextStyle::Body));
        m_title->setAlignment(Qt::AlignCenter);
        m_subtitle = new PlainLabel(ConversationView::kEmptySubtitle, this);
        m_subtitle->setFont(styleFont(TextStyle::Caption));
        m_subtitle->setAlignment(Qt::AlignCenter);
        refresh();
        view::followAppearance(this, [this] { refresh(); });
    }
    PlainLabel* title() const { return m_title; }
    void refresh()
    {
        const QColor label = themeColors().labelColor.resolved();
        view::setTextColor(m_title, label);
        view::setTextColor(m_subtitle, withOpacity(label, 0.5));
        place();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    void place()
    {
        // The texts stand in the middle of a 300-point block that comes 50 points under the top of
        // its frame; the frame lies centred around the block and starts under the header.
        const int frame = m_frameHeight();
        const int centre = ConversationView::kListTop + frame / 2 + kEmptyInnerTop / 2;
        const int titleHeight = m_title->sizeHint().height();
        const int subtitleHeight = m_subtitle->sizeHint().height();
        const int spacing = 8;
        const int top = centre - (titleHeight + spacing + subtitleHeight) / 2;
        const int inset = int(horizontalPadding);
        m_title->setGeometry(inset, top, std::max(0, width() - 2 * inset), titleHeight);
        m_subtitle->setGeometry(inset, top + titleHeight + spacing, std::max(0, width() - 2 * inset), subtitleHeight);
    }

    std::function<int()> m_frameHeight;
    PlainLabel* m_title = nullptr;
    PlainLabel* m_subtitle = nullptr;
};

// What closes the list: the inline banner's frame, three quarters of the page wide at the leading
// side with its top leading corner square, or nothing. It places the banner itself, again whenever
// the banner asks for another size (its slot sizes itself when the ad switches change).
class TrailingItem : public QWidget {
public:
    explicit TrailingItem(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(0); }

    InlineBannerView* banner() const { return m_banner; }
    void setBanner(InlineBannerView* banner)
    {
        delete m_banner;
        m_banner = banner;
        if (banner) {
            banner->setParent(this);
            banner->show();
        }
        setFixedHeight(banner ? ConversationView::kInlineBannerHeight : 0);
        place();
    }
    void setPageWidth(int width)
    {
        if (width == m_pageWidth)
            return;
        m_pageWidth = width;
        place();
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            place();
        return QWidget::event(event);
    }

private:
    void place()
    {
        if (!m_banner)
            return;
        if (m_banner->isEmptySlot()) {
            m_banner->setGeometry(0, 0, 0, 0);
            return;
        }
        const QRect frame(0, 0, int(0.75 * m_pageWidth), ConversationView::kInlineBannerHeight);
        if (m_banner->geometry() == frame)
            return;
        m_banner->setGeometry(frame);
        ads::roundCorners(m_banner, kBannerCorners, 30);
    }

    QPointer<InlineBannerView> m_banner;
    int m_pageWidth = 0;
};

bool sameMessages(const QList<Message>& a, const QList<Message>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!a.at(i).sameText(b.at(i)))
            return false;
    return true;
}

QList<Message> oldestFirst(const QList<Message>& newestFirst)
{
    QList<Message> out;
    out.reserve(newestFirst.size());
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it)
        out.append(*it);
    return out;
}

}  // namespace

ConversationView::ConversationView(NumbersEnvironment env, QWidget* parent) : QWidget(parent), m_env(std::move(env))
{
    a11y::name(this, tr("Conversation"));
    m_background = new CustomBackgroundView(Qt::Edges(Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge), this);
    view::fillParent(m_background);

    m_pages = new QStackedWidget(this);
    view::fillParent(m_pages);
    m_empty = new EmptyConversation([this] { return emptyStateHeight(); });
    m_pages->addWidget(m_empty);

    m_model = new KeyedListModel<Message>(messageRowKey, [](const Message& a, const Message& b) { return a.sameText(b); },
                                          this);
    m_list = new KeyedRowView<Message, ChatMessageCardView>(
        m_model, [this](const Message&) { return new ChatMessageCardView(m_env.copyVM); },
        [](ChatMessageCardView& card, const Message& message) { card.setMessage(message); });
    m_list->setAccessibleName(tr("Messages"));
    m_list->setSpacing(kListSpacing);
    m_list->setListMargins(QMargins(int(horizontalPadding), kListTop, int(horizontalPadding), kListBottom));
    m_list->setEstimatedRowHeight(90);
    m_list->setHeaderWidget(new Divider);
    m_trailing = new TrailingItem;
    m_trailing->setObjectName(QStringLiteral("lastItem"));
    m_list->setFooterWidget(m_trailing);
    m_pages->addWidget(m_list);

    // The bars' blurs, under the bars' contents.
    m_headerBlur = new VisualEffectView(BlurStyle::Regular, this);
    m_inputBlur = new VisualEffectView(BlurStyle::Regular, this);

    // The header.
    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(int(horizontalPadding), 0, int(horizontalPadding), 0);
    header->setSpacing(8);
    m_back = new SymbolButton(QStringLiteral("chevron.backward"), kBackSide);
    a11y::name(m_back, tr("Back"));
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_env.requestVM)
            m_env.requestVM->setConversation_isPresented(false);
    });
    a11y::setBackControl(this, m_back);  // Escape closes the page as Back does
    header->addWidget(m_back);
    m_avatar = new SenderAvatarView(SenderAvatarView::headerStyle());
    header->addWidget(m_avatar);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->addStretch(1);
    m_name = new PlainLabel;
    m_name->setFont(systemFont(16, QFont::DemiBold));
    titles->addWidget(m_name);
    m_status = new QWidget;
    auto* status = new QHBoxLayout(m_status);
    status->setContentsMargins(0, 0, 60, 0);
    status->setSpacing(4);
    status->addWidget(new GreenDot);
    m_online = new PlainLabel(tr("Online"));
    m_online->setFont(systemFont(12));
    status->addWidget(m_online, 1);
    titles->addWidget(m_status);
    titles->addStretch(1);
    header->addLayout(titles, 1);

    // The input bar: the dimmed row that sends nothing, and the banner. It is placed by hand, again
    // whenever what it holds asks for another height (a new banner, or one the switches empty).
    m_inputBar = new QWidget(this);
    m_inputBar->installEventFilter(this);
    // The see-through header and input bar lie over the list: the focus is kept clear of them.
    view::setBarsOver(m_list, {m_header, m_inputBar});
    auto* bar = new QVBoxLayout(m_inputBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(8);
    m_inputRow = new QWidget;
    m_inputRow->setFixedHeight(kInputHeight);
    auto* capsule = new FieldCapsule(m_inputRow);
    m_field = new QLineEdit(capsule);
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Aa..."));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("background: transparent;"));
    a11y::name(m_field, tr("Message"), QStringLiteral("Aa..."));
    m_send = new SendButton(m_inputRow);
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        m_send->setEnabled(!messageText().remove(QLatin1Char(' ')).isEmpty());
    });
    m_send->setEnabled(false);
    m_inputRow->setEnabled(false);
    new Fader(m_inputRow, 0.5);
    bar->addWidget(m_inputRow);
    // The anchored banner comes with each presentation (renewBanners).

    m_copied = new CopiedView(m_env.copyVM, this);
    view::fillParent(m_copied);

    if (RequestViewModel* hub = m_env.requestVM) {
        connect(hub, &RequestViewModel::conversation_isPresentedChanged, this, [this] {
            if (m_env.requestVM->conversation_isPresented())
                present();
            else
                dismissed();
        });
        connect(hub, &RequestViewModel::sendersChanged, this, [this] {
            if (m_env.requestVM->conversation_isPresented())
                syncSelectedConversation(m_env.requestVM->senders());
        });
        connect(hub, &RequestViewModel::selectedConversationChanged, this, &ConversationView::refresh);
    }
    m_env.ads.configuration.watch(this, [this] { applyTrailingItem(); });

    refresh();
    applyMessages();
    view::followAppearance(this, [this] { refresh(); });
    if (m_env.requestVM && m_env.requestVM->conversation_isPresented())
        present();
}

ConversationView::~ConversationView() = default;

QWidget* ConversationView::inlineBanner() const
{
    return static_cast<TrailingItem*>(m_trailing)->banner();
}

QString ConversationView::messageText() const
{
    return m_field->text();
}

bool ConversationView::showsEmptyState() const
{
    return m_pages->currentWidget() == m_empty;
}

bool ConversationView::nativeAdsOn() const
{
    return Constants::appConfiguration().admob.native_ad_enabled;
}

int ConversationView::emptyStateHeight() const
{
    PhoneWindow* window = application::firstKeyWindow();
    QWidget* top = window ? application::topViewController(window->rootView()) : nullptr;
    if (!top)
        return kDefaultEmptyHeight;
    // A small window leaves no room: the frame is empty, never negative.
    return std::max(0, top->height() - kWindowAllowance);
}

void ConversationView::refresh()
{
    const std::optional<SMSSender> selected =
        m_env.requestVM ? m_env.requestVM->selectedConversation() : std::nullopt;
    m_avatar->setVisible(selected.has_value());
    m_name->setVisible(selected.has_value());
    m_status->setVisible(selected.has_value());
    if (selected) {
        m_avatar->setSender(*selected);
        m_name->setText(selected->name);
    }
    const QColor label = themeColors().labelColor.resolved();
    view::setTextColor(m_name, label);
    view::setTextColor(m_online, withOpacity(label, 0.7));
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, label);
    palette.setColor(QPalette::PlaceholderText, withOpacity(label, 0.5));
    m_field->setPalette(palette);
    // The bars blur what lies behind them in the look in force.
    m_headerBlur->refresh();
    m_inputBlur->refresh();
}

void ConversationView::present()
{
    // A fresh page: nothing of the last presentation stays, its delayed steps included.
    delete m_session;
    m_session = new QObject(this);
    m_field->clear();
    m_messages.clear();
    applyMessages();
    m_list->verticalScrollBar()->setValue(0);
    renewBanners();
    refresh();

    const std::optional<SMSSender> selected =
        m_env.requestVM ? m_env.requestVM->selectedConversation() : std::nullopt;
    m_messages = selected ? selected->messages : QList<Message>();
    markMessagesSeen();
    applyMessages();

    for (int delay : {kScrollFirstMs, kScrollSecondMs})
        platform::dispatch::after(std::chrono::milliseconds(delay), m_session, [this] { scrollToLastItem(true); });
}

void ConversationView::dismissed()
{
    delete m_session;
}

void ConversationView::markMessagesSeen()
{
    // The keys are made of scraped text: the message's own setter refuses one that is a setting
    // of the app's.
    Message::markSeen(platform::UserDefaults::standard(), m_messages);
    if (m_env.requestVM)
        m_env.requestVM->markSelectedSenderFirstMessageSeen();
}

void ConversationView::syncSelectedConversation(const QList<SMSSender>& senders)
{
    RequestViewModel* hub = m_env.requestVM;
    if (!hub || !hub->selectedConversation())
        return;
    const QString name = hub->selectedConversation()->name;
    for (const SMSSender& sender : senders) {
        // The same messages (new ids and seen marks aside) change nothing.
        if (sender.name != name || sameMessages(sender.messages, m_messages))
            continue;
        SMSSender updated = *hub->selectedConversation();
        updated.messages = sender.messages;
        m_messages = sender.messages;
        hub->setSelectedConversation(updated);
        markMessagesSeen();
        applyMessages();
        return;
    }
}

void ConversationView::applyMessages()
{
    const int before = m_model->count();
    m_model->publish(oldestFirst(m_messages));
    QWidget* page = m_messages.isEmpty() ? m_empty : static_cast<QWidget*>(m_list);
    if (m_pages->currentWidget() != page)
        m_pages->setCurrentWidget(page);
    applyTrailingItem();
    if (m_model->count() != before)
        scrollToLastItem(true);
}

void ConversationView::renewBanners()
{
    // Each presentation is a new page with banners of its own: each asks for its own ad, and the
    // inline one follows only its own.
    delete m_banner;
    m_banner = new BannerView(m_env.ads, false, true);
    m_inputBar->layout()->addWidget(m_banner);
    m_banner->show();  // counted in the bar's height now; it asks for its ad once the page shows
    static_cast<TrailingItem*>(m_trailing)->setBanner(nullptr);
    applyTrailingItem();
}

void ConversationView::applyTrailingItem()
{
    auto* trailing = static_cast<TrailingItem*>(m_trailing);
    // Only a presented page has its inline banner.
    const bool ads = nativeAdsOn() && m_session;
    if (ads == bool(trailing->banner()))
        return;
    trailing->setBanner(ads ? new InlineBannerView(m_env.ads, ads::units::conversationBanner(), kInlineBannerHeight,
                                                   [](bool) {})
                            : nullptr);
}

void ConversationView::scrollToLastItem(bool animated)
{
    if (m_model->isEmpty() || m_pages->currentWidget() != m_list)
        return;
    QScrollBar* bar = m_list->verticalScrollBar();
    const int from = bar->value();
    // Makes the last rows, so the end is where it will stay.
    m_list->ensureRowVisible(m_model->count() - 1);
    if (animated && animation::enabled() && animation::onScreen(m_list)) {
        // The list's own spring, from where the user was: a new scroll takes over from one still
        // on its way.
        const int to = bar->maximum();
        bar->setValue(from);
        SpringAnimation* scroll = animation::spring(m_list, "scroll", from, to,
                                                    [bar](const QVariant& value) { bar->setValue(value.toInt()); });
        // Rows made on the way may have made the list longer.
        if (scroll)
            connect(scroll, &QAbstractAnimation::finished, m_list, [this] { scrollToLastItem(false); });
        return;
    }
    // Rows made on the way may change the length: until the end holds still.
    for (int round = 0; round < 4 && bar->value() != bar->maximum(); ++round)
        bar->setValue(bar->maximum());
}

bool ConversationView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_inputBar && event->type() == QEvent::LayoutRequest)
        placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void ConversationView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void ConversationView::placeOverlays()
{
    m_header->setGeometry(0, 0, width(), kHeaderHeight);
    m_headerBlur->setGeometry(m_header->geometry());
    const int barHeight = m_inputBar->sizeHint().height();
    m_inputBar->setGeometry(0, height() - barHeight, width(), barHeight);
    m_inputBlur->setGeometry(m_inputBar->geometry());
    // The field's capsule inset on both sides, the send button over its trailing cut-out.
    const int inset = int(horizontalPadding);
    const int rowWidth = std::max(0, width() - 2 * inset);
    if (QWidget* capsule = m_field->parentWidget()) {
        capsule->setGeometry(inset, (kInputHeight - kFieldHeight) / 2, rowWidth, kFieldHeight);
        m_field->setGeometry(inset, 0, std::max(0, rowWidth - inset - kCutOut), kFieldHeight);
    }
    m_send->move(inset + rowWidth - kSendSide, (kInputHeight - kSendSide) / 2);
    static_cast<TrailingItem*>(m_trailing)->setPageWidth(width());
    m_headerBlur->raise();
    m_inputBlur->raise();
    m_header->raise();
    m_inputBar->raise();
    m_copied->raise();
}

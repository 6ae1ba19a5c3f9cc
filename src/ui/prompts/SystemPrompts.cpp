/*
 * Builds system-style prompts on ModalCardView. SystemAlertView is a centred card with a title, a
 * message, an optional icon and accessory, and a row or column of buttons. ActionSheetView places
 * a card of actions above a separate Cancel card at the bottom. StarRatingView is a five-star
 * picker that readers see as a slider. Factory functions build the tracking, notification and
 * rating prompts, and installSystemPrompts registers presenters for them with the platform
 * classes. A SystemAlertView reports a dismissal through m_onClosed from its destructor unless a
 * button cleared it first, so each prompt's once wrapper gets one answer.
 */
#include "ui/prompts/SystemPrompts.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>
#include <utility>

#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Once.h"
#include "platform/PushSdk.h"
#include "platform/StoreReview.h"
#include "platform/TrackingPermission.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/assets/Assets.h"
#include "ui/controls/Buttons.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/prompts/MailView.h"
#include "core/Fonts.h"
#include "ui/navigation/PhoneWindow.h"
#include "core/Theme.h"

namespace prompts {

using platform::Bundle;
using platform::once;
using platform::PushSdk;
using platform::StoreReview;
using platform::TrackingPermission;

namespace {

// The card's fill, picked for the current appearance by resolved() at paint time.
const AppearanceColor kCardColor{QColor(242, 242, 242), QColor(44, 44, 46)};

QString quotedAppName()
{
    // Wraps the bundle's display name in curly double quotes.
    return QStringLiteral("\u201C%1\u201D").arg(Bundle::main().displayName());
}

// One button of the card: its title in the tint, the button shaded while pressed, with the
// hairline above it (and on its left when it stands beside another).
class AlertButton : public TextButton {
public:
    // A preferred button's title is demi-bold; Expanding lets buttons in a row share the width
    // equally.
    AlertButton(const QString& title, bool preferred, bool leadingLine, QWidget* parent)
        : TextButton(title, styleFont(TextStyle::Body, preferred ? QFont::DemiBold : QFont::Normal), parent),
          m_leadingLine(leadingLine)
    {
        setPressedHighlight(systemColors().separator);
        setHorizontalPadding(8);
        setFixedHeight(SystemAlertView::kButtonHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        TextButton::paintEvent(event);
        QPainter p(this);
        const QColor line = systemColors().separator.resolved();
        // The hairlines are half a pixel thick and are painted over the base button, in the
        // separator colour.
        if (m_separator)
            p.fillRect(QRectF(0, 0, width(), 0.5), line);
        // Only a button that follows another in a horizontal row gets the leading line.
        if (m_leadingLine)
            p.fillRect(QRectF(0, 0, 0.5, height()), line);
        // The focus ring is inset by 3 px on each side, with a corner radius of 8, in the button's
        // tint.
        a11y::paintFocusRing(p, this, QRectF(rect()).adjusted(3, 3, -3, -3), 8, tint());
    }

public:
    // Whether the hairline runs along the top (a button alone on its card has none).
    void setSeparator(bool separator) { m_separator = separator; }

private:
    bool m_leadingLine;
    bool m_separator = true;
};

// Readers take the stars for a slider from 0 (none picked) to 5.
class StarRatingAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // Gives the stars the Slider role, so readers offer to adjust the value.
    explicit StarRatingAccessible(StarRatingView* view) : QAccessibleWidget(view, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        // Reads as, for example, "3 of 5 stars"; a rating of 0 reads as "0 of 5 stars".
        if (t == QAccessible::Value)
            return QObject::tr("%1 of 5 stars").arg(view()->rating());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return view()->rating(); }
    // Goes through setRating, which clamps, so a reader setting 9 ends at 5.
    void setCurrentValue(const QVariant& value) override { view()->setRating(value.toInt()); }
    QVariant maximumValue() const override { return 5; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    StarRatingView* view() const { return static_cast<StarRatingView*>(widget()); }
};

QAccessibleInterface* starRatingFactory(const QString& className, QObject* object)
{
    // Matches only the exact class name of StarRatingView; returning nullptr lets Qt try its other
    // factories.
    if (object && object->isWidgetType() && className == QLatin1String(StarRatingView::staticMetaObject.className()))
        return new StarRatingAccessible(static_cast<StarRatingView*>(object));
    return nullptr;
}

// Builds a five-pointed star from ten vertices that alternate between the outer radius and 45% of
// it.
QPainterPath starPath(const QRectF& box)
{
    QPainterPath path;
    const QPointF c = box.center();
    const double outer = box.width() / 2;
    const double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        // The first vertex is straight up (-π/2), and each later vertex is 36° further clockwise.
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        // Shifts the star down by 8% of the outer radius to centre it visually. For a 30-wide box
        // the radii are 15 and 6.75, and the shift is 1.2.
        const QPointF point(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle) + outer * 0.08);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// The top view of the app's key window, or of `scene` when that is a window of the app.
QWidget* promptPresenter(QObject* scene = nullptr)
{
    // Falls back to the first key window when the scene is not a widget or its window is hidden;
    // the result can be nullptr.
    QWidget* base = nullptr;
    if (auto* widget = qobject_cast<QWidget*>(scene))
        base = widget->window();
    if (!base || !base->isVisible())
        base = application::firstKeyWindow();
    return application::topViewController(base);
}

// The permission and rating prompts are the system's own, not the app's: their buttons are drawn
// in the system blue rather than in the app's tint.
SystemAlertView* inSystemBlue(SystemAlertView* card)
{
    // Only TextButtons take the tint; other button types keep their colour.
    for (QAbstractButton* button : card->buttons()) {
        if (auto* text = qobject_cast<TextButton*>(button))
            text->setTint(systemColors().blue);
    }
    return card;
}

bool present(SystemAlertView* card, QObject* scene = nullptr)
{
    QWidget* presenter = promptPresenter(scene);
    // With nowhere to show the card, its dismissal handler is cleared first, so deleting it
    // reports nothing.
    if (!presenter) {
        card->setOnClosed({});
        delete card;
        return false;
    }
    // presentOver can still refuse, and in that case the card is gone too.
    return card->presentOver(presenter);
}

}  // namespace

// A dim alpha of 51 is about 20% black.
SystemAlertView::SystemAlertView(const QString& title, const QString& message, QList<Button> buttons, bool stacked,
                                 QWidget* parent)
    : ModalCardView(kCardWidth, kCornerRadius, 51, parent), m_specs(std::move(buttons))
{
    setCardColor(kCardColor);
    // The card stacks two parts: the text block, then the buttons.
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_content = new QWidget(card());
    auto* lines = new QVBoxLayout(m_content);
    lines->setContentsMargins(16, 20, 16, 20);
    lines->setSpacing(4);
    m_title = addTextLine(lines, title, styleFont(TextStyle::Headline));
    m_message = addTextLine(lines, message, styleFont(TextStyle::Footnote));
    // Readers get an alert rather than the layer's default dialog role.
    a11y::setRole(this, QAccessible::AlertMessage);
    a11y::name(this, title, message);
    // An empty message is hidden so that it takes no space or spacing.
    m_message->setVisible(!message.isEmpty());
    m_accessorySlot = new QWidget(m_content);
    auto* slot = new QVBoxLayout(m_accessorySlot);
    slot->setContentsMargins(0, 12, 0, 0);
    // The slot stays hidden until setAccessory fills it.
    m_accessorySlot->hide();
    lines->addWidget(m_accessorySlot);
    column->addWidget(m_content);

    auto* row = new QWidget(card());
    // Stacked buttons form a column, each under the one above; otherwise they form a single row.
    QBoxLayout* buttonLayout = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(row))
                                       : static_cast<QBoxLayout*>(new QHBoxLayout(row));
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(0);
    for (qsizetype i = 0; i < m_specs.size(); ++i) {
        auto* button = new AlertButton(m_specs[i].title, m_specs[i].preferred, !stacked && i > 0, row);
        if (m_specs[i].preferred)
            a11y::setPreferredFocus(button);
        // Each click closes with the spec at index i; a click that comes while closing is ignored.
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            if (isClosing())
                return;
            // Clearing the handler first keeps the destructor from also reporting a dismissal.
            m_onClosed = {};  // answered by the button
            close(m_specs[i].action);
        });
        buttonLayout->addWidget(button);
        m_buttons.append(button);
    }
    column->addWidget(row);
    QAbstractButton* preferred = nullptr;
    // A single button also answers Escape. Otherwise Escape goes to the last spec marked cancel,
    // and Return to the first spec marked preferred.
    QAbstractButton* cancel = m_buttons.size() == 1 ? m_buttons.first() : nullptr;
    for (qsizetype i = 0; i < m_specs.size(); ++i) {
        if (m_specs[i].preferred && !preferred)
            preferred = m_buttons[i];
        if (m_specs[i].cancel)
            cancel = m_buttons[i];
    }
    setKeyButtons(preferred, cancel);
    // Text colours are set again whenever the appearance changes.
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

SystemAlertView::~SystemAlertView()
{
    // The handler is taken out before it is called, so it runs at most once.
    if (m_onClosed)
        std::exchange(m_onClosed, {})();
}

void SystemAlertView::setAccessory(QWidget* accessory)
{
    // A null accessory is ignored and the slot stays hidden.
    if (!accessory)
        return;
    m_accessorySlot->layout()->addWidget(accessory);
    m_accessorySlot->layout()->setAlignment(accessory, Qt::AlignHCenter);
    m_accessorySlot->show();
    // Tab meets it where it stands: before the buttons. While the card is a window of its own,
    // its focusable widgets make a closed ring in which "the accessory, then the first button"
    // holds already; the card joins the ring for a moment, so that the accessory comes first
    // after it.
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(this, accessory);
    // The previous focus policy is restored, so the card only briefly takes part in Tab.
    setFocusPolicy(policy);
    // Adding the accessory changes the card's height, so the card is placed again.
    layoutCard();
}

void SystemAlertView::setIcon(const QString& imageName, int side)
{
    // The icon label is created only once, at the top of the text block with 8 px below it. Later
    // calls only replace its picture.
    if (!m_icon) {
        m_icon = new QLabel(m_content);
        a11y::hide(m_icon);  // the title names the app already
        auto* lines = static_cast<QVBoxLayout*>(m_content->layout());
        lines->insertWidget(0, m_icon, 0, Qt::AlignHCenter);
        lines->insertSpacing(1, 8);
    }
    // The icon is drawn at device resolution: side 60 at ratio 2 gives a 120×120 pixmap.
    const qreal dpr = devicePixelRatioF();
    QImage picture = assets::image(imageName, QSize(side, side), dpr);
    QPixmap rounded(QSize(side, side) * dpr);
    rounded.setDevicePixelRatio(dpr);
    rounded.fill(Qt::transparent);
    // A missing image leaves a transparent square that still takes its place in the layout.
    if (!picture.isNull()) {
        QPainter p(&rounded);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        // The corner radius is 22.5% of the side: 60 gives 13.5.
        clip.addRoundedRect(QRectF(0, 0, side, side), side * 0.225, side * 0.225);
        p.setClipPath(clip);
        p.drawImage(QRectF(0, 0, side, side), picture);
    }
    m_icon->setPixmap(rounded);
    m_icon->setFixedSize(side, side);
    layoutCard();
}

QAbstractButton* SystemAlertView::button(const QString& title) const
{
    // Returns the first button whose text matches, or nullptr if none does.
    for (QAbstractButton* b : m_buttons) {
        if (b->text() == title)
            return b;
    }
    return nullptr;
}

bool SystemAlertView::presentOver(QWidget* presenter)
{
    // A refused presentation deletes the card: it was never up, so it reports no closing.
    std::function<void()> onClosed = std::exchange(m_onClosed, {});
    if (!ModalCardView::presentOver(presenter))
        return false;
    // The handler is restored only once the card is actually up.
    m_onClosed = std::move(onClosed);
    return true;
}

void SystemAlertView::refresh()
{
    // The title and the message share the label colour of the current appearance.
    for (QLabel* label : {m_title, m_message})
        view::setTextColor(label, systemColors().label.resolved());
    update();
    card()->update();
}

StarRatingView::StarRatingView(QWidget* parent) : QWidget(parent)
{
    // The static local installs the accessibility factory once per process, on the first
    // construction.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(starRatingFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The widget keeps exactly the size of five stars and four gaps.
    setFixedSize(sizeHint());
    view::followAppearance(this, [this] { update(); });
    a11y::name(this, tr("Rating"));
}

void StarRatingView::setRating(int rating)
{
    rating = std::clamp(rating, 0, 5);
    // Setting the same rating again neither repaints nor emits.
    if (rating == m_rating)
        return;
    m_rating = rating;
    update();
    // Readers are told of the new value only while accessibility is active.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, rating);
        QAccessible::updateAccessibility(&event);
    }
    emit ratingChanged(rating);
}

QSize StarRatingView::sizeHint() const
{
    return {5 * kStarSize + 4 * kSpacing, kStarSize};
}

QRect StarRatingView::starRect(int index) const
{
    // Star i starts at i × (kStarSize + kSpacing), at the top of the widget.
    return {index * (kStarSize + kSpacing), 0, kStarSize, kStarSize};
}

void StarRatingView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue = systemColors().blue.resolved();
    if (a11y::showsFocusRing(this)) {
        // The focus shades the row of stars: there is no room around it for a ring.
        QColor shade = blue;
        shade.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    for (int i = 0; i < 5; ++i) {
        // The 1.5 px inset keeps the 1.5-wide stroke inside each star's square.
        const QPainterPath star = starPath(QRectF(starRect(i)).adjusted(1.5, 1.5, -1.5, -1.5));
        // Stars before the rating are filled; all five are outlined.
        if (i < m_rating)
            p.fillPath(star, blue);
        p.strokePath(star, QPen(blue, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
}

void StarRatingView::keyPressEvent(QKeyEvent* event)
{
    // Left and right as the stars stand on screen, also in a right-to-left layout.
    const int forward = isRightToLeft() ? -1 : 1;
    // Steps clamp to 1–5, so from 0 any arrow picks star 1, and the keys never go back to 0.
    const auto step = [this](int by) { setRating(std::clamp(m_rating + by, 1, 5)); };
    switch (event->key()) {
    case Qt::Key_Right:
        step(forward);
        break;
    case Qt::Key_Left:
        step(-forward);
        break;
    case Qt::Key_Up:
        step(1);
        break;
    case Qt::Key_Down:
        step(-1);
        break;
    case Qt::Key_Home:
        setRating(1);
        break;
    case Qt::Key_End:
        setRating(5);
        break;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5:
        // Qt's digit key codes are consecutive, so Key_3 minus Key_0 gives 3.
        setRating(event->key() - Qt::Key_0);
        break;
    default:
        // Keys not listed go to QWidget unaccepted and skip the accept below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void StarRatingView::mouseReleaseEvent(QMouseEvent* event)
{
    for (int i = 0; i < 5; ++i) {
        // Each star's hit area is widened by half a gap on each side and 6 px above and below; a
        // release outside every hit area leaves the rating as it was.
        if (starRect(i).adjusted(-kSpacing / 2, -6, kSpacing / 2, 6).contains(event->position().toPoint())) {
            setRating(i + 1);
            return;
        }
    }
}

// ---- ActionSheetView ----

namespace {

// The card of the sheet's Cancel button: the sheet's card colour inside rounded corners.
class SheetCard : public QWidget {
public:
    explicit SheetCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Uses the sheet's corner radius, so both cards match.
        path.addRoundedRect(QRectF(rect()), ActionSheetView::kCornerRadius, ActionSheetView::kCornerRadius);
        p.fillPath(path, kCardColor.resolved());
    }
};

}  // namespace

// kMaxWidth is passed to the base class, but this class's layoutCard chooses the real width.
ActionSheetView::ActionSheetView(const QString& title, const QString& message, QList<Action> actions,
                                 std::function<void()> cancel, QWidget* parent)
    : ModalCardView(kMaxWidth, kCornerRadius, 51, parent),
      m_actions(std::move(actions)),
      m_cancelAction(std::move(cancel))
{
    setCardColor(kCardColor);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = new QWidget(card());
    auto* lines = new QVBoxLayout(heading);
    lines->setContentsMargins(16, 14, 16, 14);
    lines->setSpacing(4);
    m_title = addTextLine(lines, title, styleFont(TextStyle::Footnote, QFont::DemiBold));
    m_message = addTextLine(lines, message, styleFont(TextStyle::Footnote));
    m_title->setVisible(!title.isEmpty());
    m_message->setVisible(!message.isEmpty());
    // With both texts empty, the whole heading is hidden, margins included.
    heading->setVisible(!title.isEmpty() || !message.isEmpty());
    column->addWidget(heading);
    a11y::name(this, title, message);

    for (qsizetype i = 0; i < m_actions.size(); ++i) {
        // The action buttons are never preferred and have no leading line; the first one takes the
        // preferred focus.
        auto* button = new AlertButton(m_actions[i].title, false, false, card());
        button->setFont(systemFont(20));
        button->setFixedHeight(kButtonHeight);
        if (i == 0)
            a11y::setPreferredFocus(button);
        connect(button, &QAbstractButton::clicked, this, [this, i] { choose(m_actions[i].action); });
        column->addWidget(button);
        m_buttons.append(button);
    }

    // The Cancel card belongs to the sheet itself, not to card(), so layoutCard places it on its
    // own.
    m_cancelCard = new SheetCard(this);
    auto* cancelRow = new QVBoxLayout(m_cancelCard);
    cancelRow->setContentsMargins(0, 0, 0, 0);
    auto* cancelButton = new AlertButton(tr("Cancel"), true, false, m_cancelCard);
    cancelButton->setFont(systemFont(20, QFont::DemiBold));
    cancelButton->setFixedHeight(kButtonHeight);
    // The Cancel button is alone on its card, so it has no top hairline.
    cancelButton->setSeparator(false);
    m_cancel = cancelButton;
    cancelRow->addWidget(m_cancel);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { this->cancel(); });
    // There is no default button: Return presses the focused button, and Escape presses Cancel.
    setKeyButtons(nullptr, m_cancel);

    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

QAbstractButton* ActionSheetView::button(const QString& title) const
{
    for (QAbstractButton* b : m_buttons) {
        if (b->text() == title)
            return b;
    }
    // Action titles are checked first; Cancel matches only when no action has that title.
    return m_cancel->text() == title ? m_cancel : nullptr;
}

void ActionSheetView::choose(const std::function<void()>& action)
{
    // A second tap, or an outside click during closing, runs no other action.
    if (!isClosing())
        close(action);
}

void ActionSheetView::cancel()
{
    // The cancel action may be empty; close() skips an empty callback.
    choose(m_cancelAction);
}

void ActionSheetView::refresh()
{
    const QColor secondary = systemColors().secondaryLabel.resolved();
    view::setTextColor(m_title, secondary);
    view::setTextColor(m_message, secondary);
    card()->update();
    m_cancelCard->update();
    update();
}

// Both cards stand at the bottom, as wide as the window allows (up to kMaxWidth), centred.
void ActionSheetView::layoutCard()
{
    if (!m_cancelCard)
        return;  // still being built
    // The width is never negative, and stays within kMargin of each edge up to kMaxWidth.
    const int w = std::min(kMaxWidth, std::max(0, width() - 2 * kMargin));
    const int x = (width() - w) / 2;
    QLayout* layout = card()->layout();
    layout->activate();
    const int cardHeight = layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->totalSizeHint().height();
    // The Cancel card sits kMargin above the bottom, and the action card sits kMargin above that.
    const int cancelTop = height() - kMargin - kButtonHeight;
    m_cancelCard->setGeometry(x, cancelTop, w, kButtonHeight);
    card()->setGeometry(x, cancelTop - kMargin - cardHeight, w, cardHeight);
}

void ActionSheetView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class accepts the release first, so it stops here.
    ModalCardView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    // A left-button release outside both cards counts as Cancel.
    if (event->button() == Qt::LeftButton && !card()->geometry().contains(at) && !m_cancelCard->geometry().contains(at))
        cancel();
}

SystemAlertView* makeInfoAlert(const QString& title, std::function<void()> dismissed)
{
    // One preferred OK button, which with one button also answers Escape. The empty message is
    // hidden.
    return new SystemAlertView(title, QString(), {{QObject::tr("OK"), true, std::move(dismissed)}}, false);
}

ActionSheetView* makeShareSheet(const QString& text)
{
    QList<ActionSheetView::Action> actions{
        {QObject::tr("Copy"), [text] { QGuiApplication::clipboard()->setText(text); }}};
    // The Mail action is offered only when mail can be sent.
    if (MailView::canSendMail())
        actions.append({QObject::tr("Mail"), [text] {
                             platform::Application::composeMail(MailView::mailtoUrl(QString(), QString(), text));
                         }});
    // The shared text also serves as the sheet's message; the cancel action is left empty.
    return new ActionSheetView(QObject::tr("Share"), text, std::move(actions));
}

SystemAlertView* makeTrackingPrompt(std::function<void(std::optional<bool>)> answer)
{
    // The card answers once, whichever way it goes.
    const auto say = once(std::move(answer));
    auto* card = new SystemAlertView(
        QObject::tr("Allow %1 to track your activity across other companies\u2019 apps and websites?").arg(quotedAppName()),
        QObject::tr("Your choice decides whether the ads you see may be chosen to suit you."),
        {{QObject::tr("Ask App Not to Track"), false, [say] { say(false); }, true},
         {QObject::tr("Allow"), false, [say] { say(true); }}},
        true);
    // If the card goes without a button answering, the destructor reports nullopt.
    card->setOnClosed([say] { say(std::nullopt); });
    return inSystemBlue(card);
}

SystemAlertView* makePushPrompt(std::function<void(std::optional<bool>)> answer)
{
    // The card answers once, whichever way it goes.
    const auto say = once(std::move(answer));
    auto* card = new SystemAlertView(
        QObject::tr("%1 Would Like to Send You Notifications").arg(quotedAppName()),
        QObject::tr("Notifications may include alerts and sounds. You can turn them off at any time."),
        {{QObject::tr("Don\u2019t Allow"), false, [say] { say(false); }, true},
         {QObject::tr("Allow"), true, [say] { say(true); }}},
        false);
    card->setOnClosed([say] { say(std::nullopt); });
    return inSystemBlue(card);
}

SystemAlertView* makeRatingPrompt(std::function<void(std::optional<int>)> answer)
{
    // The card answers once, whichever way it goes.
    const auto say = once(std::move(answer));
    // The shared int carries the star choice from the signal handler into the Submit action.
    auto picked = std::make_shared<int>(0);
    auto* card = new SystemAlertView(
        QObject::tr("Enjoying %1?").arg(Bundle::main().displayName()),
        QObject::tr("Tap a star to rate it."),
        {{QObject::tr("Not Now"), false, [say] { say(std::nullopt); }, true},
         {QObject::tr("Submit"), true,
          [say, picked] { say(*picked > 0 ? std::optional<int>(*picked) : std::nullopt); }}},
        false);
    auto* starView = new StarRatingView;
    // The accessory and the icon are added after construction, and each call lays the card out
    // again.
    card->setAccessory(starView);
    card->setIcon(QStringLiteral("app_icon"), 60);
    // Looked up by the same translated title, and disabled until a star is picked.
    QAbstractButton* submit = card->button(QObject::tr("Submit"));
    submit->setEnabled(false);
    // Passing submit as the context ends the connection if the button is destroyed.
    QObject::connect(starView, &StarRatingView::ratingChanged, submit, [submit, picked](int rating) {
        *picked = rating;
        submit->setEnabled(rating > 0);
    });
    card->setOnClosed([say] { say(std::nullopt); });
    return inSystemBlue(card);
}

void installSystemPrompts()
{
    // Each presenter builds a fresh prompt and returns whether it was shown.
    TrackingPermission::setPromptPresenter([](TrackingPermission::Answer answer) {
        return present(makeTrackingPrompt(std::move(answer)));
    });
    PushSdk::setPromptPresenter([](PushSdk::Answer answer) { return present(makePushPrompt(std::move(answer))); });
    // The rating prompt gets the scene, so it can appear over that window.
    StoreReview::setPromptPresenter([](QObject* scene, StoreReview::Answer answer) {
        return present(makeRatingPrompt(std::move(answer)), scene);
    });
}

void uninstallSystemPrompts()
{
    // Empty functions replace the three presenters registered above.
    TrackingPermission::setPromptPresenter({});
    PushSdk::setPromptPresenter({});
    StoreReview::setPromptPresenter({});
}

}  // namespace prompts

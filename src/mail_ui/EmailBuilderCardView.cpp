#include "mail_ui/EmailBuilderCardView.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "ads/NativeAdCardView.h"
#include "core/Constants.h"
#include "core/DefaultsKeys.h"
#include "core/Fonts.h"
#include "core/Theme.h"
#include "mail/EmailAddress.h"
#include "mail/MailViewModels.h"
#include "mail_ui/MailParts.h"
#include "platform/UserDefaults.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/controls/Buttons.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/lists/ScrollArea.h"
#include "ui/motion/Motion.h"
#include "ui/effects/SoftShadow.h"
#include "ui/text/PlainLabel.h"

namespace builder_detail {

namespace {

constexpr int kStripHeight = 110;
constexpr int kBandHeight = 50;
constexpr qreal kBandRadius = 16;
// The pointer: a triangle about as large as the title style's arrow symbol, stretched 1.4 times
// across, centred in a 160-point frame at one end of the strip.
constexpr qreal kPointerFrame = 160;
constexpr qreal kPointerWidth = 21 * 1.4;
constexpr qreal kPointerHeight = 19;
constexpr int kFieldHeight = 50;
constexpr int kButtonHeight = 46;

}  // namespace

// One suggestion: its text in a small rounded box, filled with the main gradient and/or written in
// white as its strip's rules say.
class Chip : public QAbstractButton {
public:
    Chip(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setFont(styleFont(TextStyle::Callout));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    bool hasBackground = false;
    bool hasWhiteText = false;

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2 * 10, metrics.height() + 2 * 6};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF box(rect());
        if (isDown())
            p.setOpacity(0.6);
        if (hasBackground) {
            const QLinearGradient gradient = mainGradient(box.bottomRight(), box.topLeft());
            QPainterPath shape;
            shape.addRoundedRect(box, 4, 4);
            p.fillPath(shape, gradient);
        }
        p.setPen(hasWhiteText ? QColor(Qt::white) : themeColors().labelColor.resolved());
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
        a11y::paintFocusRing(p, this, box, 4, themeColors().accentColor.resolved());
    }
};

// A strip of suggestions: a band with rounded ends in the card colour, 50 points high in the
// middle of its 110, with a pointer towards the field it serves (down at the leading end above the
// fields, up at the trailing end below them), and a soft shadow. The chips scroll sideways inside
// the band, each but the last followed by a faint "|".
class SuggestionStrip : public QWidget {
public:
    enum class Pointer { DownAtLeading, UpAtTrailing };

    SuggestionStrip(const QStringList& texts, Pointer pointer, std::function<void(const QString&)> pick, QWidget* parent)
        : QWidget(parent), m_pointer(pointer)
    {
        setFixedHeight(kStripHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_scroll = view::transparentScrollArea(this);
        auto* row = new QWidget;
        row->setAutoFillBackground(false);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(mailui::kPadding, 0, mailui::kPadding, 0);
        line->setSpacing(mailui::kSpacing);
        for (const QString& text : texts) {
            auto* chip = new Chip(text, row);
            connect(chip, &QAbstractButton::clicked, this, [pick, text] { pick(text); });
            chip->installEventFilter(this);
            line->addWidget(chip, 0, Qt::AlignVCenter);
            m_chips.append(chip);
            // Left out after a chip whose text is that of the last suggestion.
            if (text == texts.last()) {
                m_separators.append(nullptr);
                continue;
            }
            auto* separator = new PlainLabel(QStringLiteral("|"), row);
            separator->setFont(styleFont(TextStyle::Caption2));
            a11y::hide(separator);
            line->addWidget(separator, 0, Qt::AlignVCenter);
            m_separators.append(separator);
        }
        line->addStretch(1);
        m_scroll->setWidget(row);
        row->setAutoFillBackground(false);  // the band shows through
        // A scroll of the user's own is where the strip stays.
        connect(m_scroll->horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
                [this] { m_followSelection = false; });
        const qreal shadowOffset = pointer == Pointer::DownAtLeading ? 2 : -2;
        view::dropShadow(this, Qt::black, 8, QSizeF(0, shadowOffset), 0.08f, kBandRadius);
        view::followAppearance(this, [this] { refresh(); });
        refresh();
    }

    Chip* chip(const QString& text) const
    {
        for (Chip* chip : m_chips) {
            if (chip->text() == text)
                return chip;
        }
        return nullptr;
    }
    const QList<Chip*>& chips() const { return m_chips; }

    // The marks of every chip, from the rule for each.
    void mark(const std::function<bool(const QString&)>& background, const std::function<bool(const QString&)>& white)
    {
        for (Chip* chip : std::as_const(m_chips)) {
            const bool bg = background(chip->text());
            const bool wt = white(chip->text());
            if (bg != chip->hasBackground || wt != chip->hasWhiteText) {
                chip->hasBackground = bg;
                chip->hasWhiteText = wt;
                chip->update();
            }
            a11y::setSelected(chip, bg);
        }
    }

    // Back to the strip's start, and on to its selected chip where it lies further on. The strip
    // keeps showing it as its width changes (the first time asked, the strip may not have its
    // width yet: the builder is made before it shows), until the user scrolls it.
    void showSelection()
    {
        m_followSelection = true;
        applySelection();
    }

    void refresh()
    {
        const QColor separator = withOpacity(themeColors().labelColor.resolved(), 0.2);
        for (QLabel* label : std::as_const(m_separators)) {
            if (label)
                view::setTextColor(label, separator);
        }
        update();
    }

protected:
    QRectF band() const { return QRectF(0, (height() - kBandHeight) / 2.0, width(), kBandHeight); }

    QPainterPath outline() const
    {
        const QRectF b = band();
        QPainterPath path;
        path.addRoundedRect(b, kBandRadius, kBandRadius);
        QPolygonF triangle;
        if (m_pointer == Pointer::DownAtLeading) {
            const qreal cx = kPointerFrame / 2;
            triangle << QPointF(cx - kPointerWidth / 2, b.bottom() - 1) << QPointF(cx + kPointerWidth / 2, b.bottom() - 1)
                     << QPointF(cx, b.bottom() + kPointerHeight);
        } else {
            const qreal cx = width() - kPointerFrame / 2;
            triangle << QPointF(cx - kPointerWidth / 2, b.top() + 1) << QPointF(cx + kPointerWidth / 2, b.top() + 1)
                     << QPointF(cx, b.top() - kPointerHeight);
        }
        QPainterPath pointer;
        pointer.addPolygon(triangle);
        pointer.closeSubpath();
        // The symbol's corners are rounded: widen it by a round-joined outline.
        QPainterPathStroker stroker;
        stroker.setWidth(2);
        stroker.setJoinStyle(Qt::RoundJoin);
        return path.united(pointer.united(stroker.createStroke(pointer)));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(outline(), themeColors().cardColor.resolved());
    }

    void resizeEvent(QResizeEvent*) override
    {
        const QRect b = band().toRect();
        m_scroll->setGeometry(b);
        // The chips scroll under the band's rounded ends, not past them.
        QPainterPath ends;
        ends.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(b.size())), kBandRadius, kBandRadius);
        m_scroll->setMask(QRegion(ends.toFillPolygon().toPolygon()));
        // Once the band and the chips' row have taken the new width.
        if (m_followSelection) {
            QMetaObject::invokeMethod(
                this, [this] {
                    if (m_followSelection)
                        applySelection();
                },
                Qt::QueuedConnection);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A chip reached by the keyboard is scrolled into the band.
        if (event->type() == QEvent::FocusIn) {
            if (auto* chip = qobject_cast<QWidget*>(watched)) {
                m_followSelection = false;
                m_scroll->ensureWidgetVisible(chip, mailui::kPadding, 0);
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void applySelection()
    {
        if (QLayout* line = m_scroll->widget()->layout())
            line->activate();  // the chips stand where they will be shown
        m_scroll->horizontalScrollBar()->setValue(0);
        for (Chip* chip : std::as_const(m_chips)) {
            if (chip->hasBackground) {
                m_scroll->ensureWidgetVisible(chip, mailui::kPadding, 0);
                break;
            }
        }
    }

    Pointer m_pointer;
    bool m_followSelection = false;  // the strip shows its selected chip until the user scrolls it
    QScrollArea* m_scroll = nullptr;
    QList<Chip*> m_chips;
    QList<QLabel*> m_separators;  // null after the last suggestion
};

// A field of the address, 50 points high, inside a thin rounded outline. A disabled field takes no
// input and shows its text faded.
class AddressField : public QWidget {
public:
    AddressField(bool enabled, QWidget* parent) : QWidget(parent), m_enabled(enabled)
    {
        setFixedHeight(kFieldHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(mailui::kPadding, 0, mailui::kPadding, 0);
        edit = new QLineEdit(this);
        edit->setFrame(false);
        edit->setFont(styleFont(TextStyle::Body));
        edit->setEnabled(enabled);
        edit->setAttribute(Qt::WA_MacShowFocusRect, false);
        row->addWidget(edit);
        view::followAppearance(this, [this] { refresh(); });
        refresh();
    }

    QLineEdit* edit = nullptr;

    void refresh()
    {
        QPalette palette = edit->palette();
        const QColor text = withOpacity(themeColors().labelColor.resolved(), m_enabled ? 1.0 : 0.4);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, Qt::transparent);
            palette.setColor(group, QPalette::Text, text);
        }
        edit->setPalette(palette);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(themeColors().labelColor.resolved(), 0.2), 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    bool m_enabled;
};

// "Create": white bold on the main gradient (light at the top), in a rounded rectangle with a thin
// white outline and a shadow in the main dark colour; the whole of it faded to `dimmed` while the
// address is not one.
class CreateButton : public QAbstractButton {
public:
    explicit CreateButton(QWidget* parent) : QAbstractButton(parent)
    {
        setText(QObject::tr("Create"));
        setFont(styleFont(TextStyle::Body, QFont::Bold));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kButtonHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        view::dropShadow(this, Qt::black, 8, QSizeF(0, 10), 1, 8);
        view::followAppearance(this, [this] { refresh(); });
    }

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity)
    {
        if (opacity == m_opacity)
            return;
        m_opacity = opacity;
        refresh();
    }

    void refresh()
    {
        if (DropShadow* shadow = DropShadow::of(this))
            shadow->setColor(withOpacity(themeColors().mainDarkColor.resolved(), 0.5 * m_opacity));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.setOpacity(isDown() ? m_opacity * 0.7 : m_opacity);
        const QRectF box(rect());
        const QLinearGradient gradient = mainGradient(box.bottomLeft(), box.topLeft());
        QPainterPath shape;
        shape.addRoundedRect(box, 8, 8);
        p.fillPath(shape, gradient);
        p.setPen(QPen(withOpacity(Qt::white, 0.6), 1));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
        p.setOpacity(1);
        a11y::paintFocusRing(p, this, box, 8, themeColors().accentColor.resolved());
    }

private:
    qreal m_opacity = 1;
};

}  // namespace builder_detail

using builder_detail::AddressField;
using builder_detail::CreateButton;
using builder_detail::SuggestionStrip;

namespace {

// The column under the card: a tap that no control takes closes the keyboard.
class TapColumn : public QWidget {
public:
    explicit TapColumn(std::function<void()> tapped) : m_tapped(std::move(tapped)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_tapped)
            m_tapped();
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), themeColors().background.resolved()); }

private:
    std::function<void()> m_tapped;
};

QString firstDomain()
{
    return Keys::emailDomains().value(0);
}

}  // namespace

EmailBuilderCardView::EmailBuilderCardView(Binding<std::optional<QString>> email, Binding<bool> bannerTapped,
                                           std::function<NativeAdSlot*()> nativeAd, QWidget* parent)
    : QWidget(parent),
      m_email(std::move(email)),
      m_bannerTapped(std::move(bannerTapped)),
      m_domain(firstDomain())
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = view::transparentScrollArea(this);
    outer->addWidget(m_scroll);

    m_column = new TapColumn([this] { dismissKeyboard(); });
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(mailui::kPadding, 0, mailui::kPadding, 0);
    column->setSpacing(0);

    auto* title = new PlainLabel(tr("Create Your Temporary Email Address"), m_column);
    title->setFont(styleFont(TextStyle::Body, QFont::Bold));
    title->setWrapped(true);
    m_title = title;
    column->addSpacing(mailui::kPadding);
    column->addWidget(m_title);
    column->addSpacing(mailui::kPadding);

    m_loginStrip = new SuggestionStrip(Keys::emailUserNames(), SuggestionStrip::Pointer::DownAtLeading,
                                       [this](const QString& text) { setLogin(text); }, m_column);
    column->addWidget(m_loginStrip);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(2);
    m_loginField = new AddressField(true, m_column);
    a11y::name(m_loginField->edit, tr("User name"));
    m_loginField->edit->installEventFilter(this);
    // Bound on every change of the text, however it arrives: typed, pasted or set by a reader.
    connect(m_loginField->edit, &QLineEdit::textChanged, this, [this](const QString& text) { setLogin(text); });
    fields->addWidget(m_loginField, 1);
    m_at = new PlainLabel(QStringLiteral("@"), m_column);
    m_at->setFont(styleFont(TextStyle::Body));
    a11y::hide(m_at);
    fields->addWidget(m_at);
    m_domainField = new AddressField(false, m_column);
    a11y::name(m_domainField->edit, tr("Domain"));
    fields->addWidget(m_domainField, 1);
    column->addLayout(fields);

    m_domainStrip = new SuggestionStrip(Keys::emailDomains(), SuggestionStrip::Pointer::UpAtTrailing,
                                        [this](const QString& text) { setDomain(text); }, m_column);
    column->addWidget(m_domainStrip);

    m_create = new CreateButton(m_column);
    connect(m_create, &QAbstractButton::clicked, this, [this] { create(); });
    column->addWidget(m_create);

    m_cancel = new TextButton(tr("Cancel"), m_column);
    m_cancel->setTint(themeColors().grayColor);
    m_cancel->setFixedHeight(builder_detail::kButtonHeight);
    m_cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { cancel(); });
    column->addSpacing(mailui::kPadding);
    column->addWidget(m_cancel);

    m_nativeAdSlot = nativeAd ? nativeAd() : nullptr;
    if (m_nativeAdSlot)
        column->addWidget(m_nativeAdSlot);
    column->addStretch(1);

    m_scroll->setWidget(m_column);

    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

void EmailBuilderCardView::setLogin(const QString& login)
{
    if (login == m_login)
        return;
    m_login = login;
    refresh();
}

void EmailBuilderCardView::setDomain(const QString& domain)
{
    if (domain == m_domain)
        return;
    m_domain = domain;
    refresh();
}

void EmailBuilderCardView::setShowLoginSuggestions(bool show)
{
    if (show == m_showLoginSuggestions)
        return;
    m_showLoginSuggestions = show;
    refresh();
    if (show)
        motion::fadeIn(m_loginStrip);
}

QString EmailBuilderCardView::candidate() const
{
    return email_address::candidate(m_login, m_domain);
}

bool EmailBuilderCardView::isValid() const
{
    return email_address::isValid(candidate());
}

void EmailBuilderCardView::reset()
{
    m_login.clear();
    m_domain = firstDomain();
    m_showLoginSuggestions = false;
    m_scroll->verticalScrollBar()->setValue(0);
    if (m_nativeAdSlot)
        m_nativeAdSlot->renew();
    refresh();
    // The strips come back showing what is chosen, not where they were last scrolled.
    m_loginStrip->showSelection();
    m_domainStrip->showSelection();
}

void EmailBuilderCardView::create()
{
    const QString address = candidate();
    if (!email_address::isValid(address))
        return;
    m_bannerTapped.set(false);
    // Stored first, so the address is kept by the time the tab shows it.
    platform::UserDefaults::standard().setString(defaults_key::selectedEmail, address);
    m_email.set(address);
}

void EmailBuilderCardView::cancel()
{
    m_email.set(MailServiceViewModel::selectedEmail());
}

void EmailBuilderCardView::dismissKeyboard()
{
    if (QWidget* focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    setShowLoginSuggestions(false);
}

bool EmailBuilderCardView::eventFilter(QObject* watched, QEvent* event)
{
    // A tap on the user-name field opens its strip; so does reaching the field by the keyboard,
    // so that the suggestions can be reached by the keyboard too.
    if (watched == m_loginField->edit) {
        if (event->type() == QEvent::MouseButtonPress) {
            setShowLoginSuggestions(true);
        } else if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                setShowLoginSuggestions(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

QLineEdit* EmailBuilderCardView::loginField() const
{
    return m_loginField->edit;
}

QLineEdit* EmailBuilderCardView::domainField() const
{
    return m_domainField->edit;
}

QAbstractButton* EmailBuilderCardView::createButton() const
{
    return m_create;
}

QAbstractButton* EmailBuilderCardView::cancelButton() const
{
    return m_cancel;
}

QWidget* EmailBuilderCardView::loginStrip() const
{
    return m_loginStrip;
}

QWidget* EmailBuilderCardView::domainStrip() const
{
    return m_domainStrip;
}

QAbstractButton* EmailBuilderCardView::chip(const QString& text, bool domains) const
{
    return (domains ? m_domainStrip : m_loginStrip)->chip(text);
}

bool EmailBuilderCardView::chipHasBackground(const QString& text, bool domains) const
{
    const builder_detail::Chip* c = (domains ? m_domainStrip : m_loginStrip)->chip(text);
    return c && c->hasBackground;
}

bool EmailBuilderCardView::chipHasWhiteText(const QString& text, bool domains) const
{
    const builder_detail::Chip* c = (domains ? m_domainStrip : m_loginStrip)->chip(text);
    return c && c->hasWhiteText;
}

qreal EmailBuilderCardView::createOpacity() const
{
    return m_create->opacity();
}

void EmailBuilderCardView::refresh()
{
    const QColor label = themeColors().labelColor.resolved();
    view::setTextColor(m_title, label);
    view::setTextColor(m_at, label);
    m_cancel->setTint(themeColors().grayColor);

    if (m_loginField->edit->text() != m_login)
        m_loginField->edit->setText(m_login);
    if (m_domainField->edit->text() != m_domain)
        m_domainField->edit->setText(m_domain);
    m_loginStrip->setVisible(m_showLoginSuggestions);

    // User names: the gradient whatever the case, white text only for the exact text.
    m_loginStrip->mark([this](const QString& text) { return m_login.toLower() == text; },
                       [this](const QString& text) { return m_login == text; });
    m_domainStrip->mark([this](const QString& text) { return m_domain == text; },
                        [this](const QString& text) { return m_domain == text; });
    m_create->setOpacity(isValid() ? 1.0 : 0.3);

    // The ad card follows the buttons while the configuration in force has native ads on.
    if (m_nativeAdSlot)
        m_nativeAdSlot->refresh();
}

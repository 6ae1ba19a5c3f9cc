/*
 * Shows the outcome of a social-security-number check bound through an optional value. The binding
 * is watched, and each change, like each change of appearance, runs refresh. When the value is
 * empty, refresh clears the card and hides it; otherwise it fills the verdict and the five value
 * rows and shows the card. A check-mark animation is made fresh for each result and placed in the
 * middle of a Badge of three gradient rings. "DONE" empties the binding, which runs refresh again
 * through the watch and so hides the card.
 */
#include "identity_ui/SSNIsValidAlertView.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "identity_ui/IdentityWidgets.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/motion/Animation.h"
#include "ui/controls/Buttons.h"
#include "ui/view/Appearance.h"
#include "ui/effects/SoftShadow.h"
#include "ui/media/LottieView.h"
#include "ui/text/PlainLabel.h"

namespace {

// The ring sizes follow from this side: kInner is 50 + 12 = 62, kMiddle is 62 + 40 = 102 and
// kOuter is 102 + 40 = 142, the badge's fixed size.
constexpr int kAnimationSide = 50;
constexpr int kCornerRadius = 12;
// The badge's rings: 6 points round the animation, then two of 20.
constexpr int kInner = kAnimationSide + 2 * 6;
constexpr int kMiddle = kInner + 2 * 20;
constexpr int kOuter = kMiddle + 2 * 20;

// Three circles of the main gradient, fainter outwards, behind the check mark.
class Badge : public QWidget {
public:
    explicit Badge(QWidget* parent) : QWidget(parent)
    {
        // Sized to the outer ring so that every circle fits, and hidden from assistive technology
        // since it only decorates.
        setFixedSize(kOuter, kOuter);
        a11y::hide(this);
        view::followAppearance(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // One gradient across the full width serves every ring, so the smaller rings show only its
        // middle colours.
        const QLinearGradient gradient = mainGradient(QPointF(0, 0), QPointF(width(), 0));
        const QPointF centre(width() / 2.0, height() / 2.0);
        // Drawn from largest to smallest, so each smaller, more opaque ring paints over the
        // fainter one behind it.
        const std::pair<int, qreal> rings[] = {{kOuter, 0.2}, {kMiddle, 0.5}, {kInner, 1.0}};
        for (const auto& [side, opacity] : rings) {
            p.setOpacity(opacity);
            p.setPen(Qt::NoPen);
            p.setBrush(gradient);
            // Radius is half the side: the outer ring has radius 71 around the centre (71, 71).
            p.drawEllipse(centre, side / 2.0, side / 2.0);
        }
    }
};

}  // namespace

SSNIsValidAlertView::SSNIsValidAlertView(Binding<std::optional<ValidSSN>> ssnValidItem, QWidget* parent)
    : QWidget(parent), m_ssnValidItem(std::move(ssnValidItem))
{
    // The width is fixed at 280; the height follows the column's content.
    setFixedWidth(kWidth);
    setFont(systemFont(14));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    m_badge = new Badge(this);
    column->addWidget(m_badge, 0, Qt::AlignHCenter);

    m_verdict = new PlainLabel(this);
    m_verdict->setWrapped(true);
    m_verdict->setMaxLines(2);
    m_verdict->setFont(styleFont(TextStyle::Body, QFont::Bold));
    m_verdict->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(m_verdict);

    // An empty 1-point widget that only reserves the divider's place; paintEvent fills its
    // geometry.
    m_divider = new QWidget(this);
    m_divider->setFixedHeight(1);
    column->addWidget(m_divider);

    // The order of these titles must match the order of the values in refresh, which indexes
    // m_values by position.
    const QStringList titles{QStringLiteral("SSN"), QStringLiteral("Issuance Location"),
                             QStringLiteral("First Year Issued"), QStringLiteral("Last Year Issued"),
                             QStringLiteral("Estimated Age")};
    for (const QString& title : titles) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* label = new PlainLabel(title, this);
        label->setFont(styleFont(TextStyle::Caption));
        // A fixed label width lines the value column up across all five rows.
        label->setFixedWidth(kLabelWidth);
        row->addWidget(label);
        auto* value = new PlainLabel(this);
        value->setWrapped(true);
        value->setMaxLines(1);
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        value->setFont(systemFont(14));
        row->addWidget(value, 1);
        column->addLayout(row);
        m_labels << label;
        m_values << value;
    }

    m_done = new GradientCapsuleButton(QStringLiteral("DONE"), this);
    m_done->setFont(systemFont(14));
    m_done->setFixedHeight(40);
    m_done->setSoftShadow(6, QPointF(0, 6), 0.4);
    m_done->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(m_done);
    connect(m_done, &QAbstractButton::clicked, this, [this] {
        // A second tap finds it empty already and changes nothing.
        if (m_ssnValidItem.get())
            m_ssnValidItem.set(std::nullopt);
    });

    view::dropShadow(this, identity_ui::systemBackground().resolved(), 10, QSizeF(0, 10), 0.4, kCornerRadius);
    m_ssnValidItem.watch(this, [this] { refresh(); });
    view::followAppearance(this, [this] { refresh(); });
    // Runs once at construction, so a card built over an empty binding starts hidden.
    refresh();
}

QAbstractButton* SSNIsValidAlertView::doneButton() const
{
    return m_done;
}

void SSNIsValidAlertView::refresh()
{
    const std::optional<ValidSSN> item = m_ssnValidItem.get();
    if (!item) {
        // Nothing of the result is kept.
        delete m_animation;
        // Clearing the pointer lets the next result create a fresh animation in refresh.
        m_animation = nullptr;
        m_verdict->setText(QString());
        for (PlainLabel* value : std::as_const(m_values))
            value->setText(QString());
        hide();
        return;
    }
    // Created only when none exists, so a refresh for an appearance change while a result stays
    // does not restart the check mark.
    if (!m_animation) {
        // A new animation for each result, so the check mark plays from the start.
        m_animation = new LottieView(QStringLiteral("check_mark"), 0.5, LottieLoopMode::playOnce(), nullptr, m_badge);
        // Centred in the badge: (142 − 50) / 2 = 46 on each axis.
        m_animation->setGeometry((kOuter - kAnimationSide) / 2, (kOuter - kAnimationSide) / 2, kAnimationSide,
                                 kAnimationSide);
        m_animation->show();
    }
    m_verdict->setText(item->valid);
    const QStringList values{item->ssn, item->issuance_location, item->first_year_issued, item->last_year_issued,
                             item->estimated_age};
    // Relies on values and m_values both holding five entries, one for each title.
    for (qsizetype i = 0; i < values.size(); ++i)
        m_values.at(i)->setText(values.at(i));

    const QColor label = systemColors().label.resolved();
    view::setTextColor(m_verdict, systemColors().green.resolved());
    for (QLabel* l : std::as_const(m_labels))
        view::setTextColor(l, withOpacity(label, 0.7));
    for (PlainLabel* v : std::as_const(m_values))
        view::setTextColor(v, label);
    // The shadow's colour is set again on each refresh so that it follows the appearance; nothing
    // is done when no shadow is found.
    if (DropShadow* shadow = DropShadow::of(this))
        shadow->setColor(withOpacity(identity_ui::systemBackground().resolved(), 0.4));
    m_done->refresh();
    show();
    update();
}

void SSNIsValidAlertView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // The card is filled first; the 2-point stroke inset by 1 then stays inside the widget, with
    // the radius reduced by 1 to follow the outline.
    p.fillPath(card, themeColors().background.resolved());
    p.setPen(QPen(withOpacity(systemColors().label.resolved(), 0.05), 2));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius - 1, kCornerRadius - 1);
    // The divider under the verdict.
    p.fillRect(m_divider->geometry(), withOpacity(systemColors().label.resolved(), 0.15));
}

/*
 * Builds the two notices screens show when a load fails. NoInternetView stacks a blur pane and a
 * vertically centred column of picture, title, message and button; a tap writes a new UUID into
 * the owner's binding. Error404View lays out a centred column with a square picture and a button
 * sized to its own title, and runs the owner's action on a tap. Both views colour their texts and
 * button in refresh, called once at construction and again on every appearance change through
 * followAppearance.
 */
#include "app/ConnectivityViews.h"

#include <QVBoxLayout>

#include <utility>

#include "ui/assets/BundledPicture.h"
#include "platform/Haptics.h"
#include "ui/controls/Buttons.h"
#include "core/Fonts.h"
#include "core/Theme.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/text/PlainLabel.h"
#include "ui/effects/VisualEffectView.h"

namespace {

// Labels shared by both views: centred, top-aligned and wrapping; their colour is left to each
// view's refresh.
QLabel* makeLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new PlainLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWrapped(true);
    return label;
}

}  // namespace

// ---- NoInternetView ----

NoInternetView::NoInternetView(Binding<QUuid> tryAgainTapped, QWidget* parent)
    : QWidget(parent), m_tryAgainTapped(std::move(tryAgainTapped))
{
    // This view draws nothing of its own, so the pane sees the screen behind it.
    setAttribute(Qt::WA_NoSystemBackground);
    // The pane comes first, so the content stands above it and is not part of what it blurs. Both
    // cover the whole notice.
    m_backdrop = new VisualEffectView(std::nullopt, this);
    view::fillParent(m_backdrop);

    m_content = new QWidget(this);
    view::fillParent(m_content);
    // The stretches added before the picture and after the button keep the column vertically
    // centred whatever the notice's height.
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(kSpacing);
    column->addStretch(1);

    m_picture = new BundledPicture(QStringLiteral("no_internet"), m_content);
    // Only the height is fixed at 100; the width follows the picture's own proportions.
    m_picture->setFixedSize(m_picture->widthForHeight(kPictureHeight), kPictureHeight);
    column->addWidget(m_picture, 0, Qt::AlignHCenter);

    m_title = makeLabel(tr("Whoops!"), styleFont(TextStyle::LargeTitle, QFont::Bold), m_content);
    column->addWidget(m_title);

    m_message = makeLabel(tr("Please check your connection\nand try again"), systemFont(12, QFont::Light), m_content);
    column->addWidget(m_message);

    m_button = new GradientCapsuleButton(tr("Try again!"), m_content);
    m_button->setFont(styleFont(TextStyle::Body));
    m_button->setFixedSize(kButtonSize);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(m_button, &QAbstractButton::clicked, this, [this] {
        platform::Haptics::impact(platform::Haptics::Impact::Soft);
        // Through a copy: the owner may well remove this view when it hears of the new token.
        const Binding<QUuid> token = m_tryAgainTapped;
        // A new UUID on every tap, so two taps in a row still change the bound value and the owner
        // hears both.
        token.set(QUuid::createUuid());
    });

    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

QAbstractButton* NoInternetView::tryAgainButton() const
{
    return m_button;
}

void NoInternetView::refresh()
{
    // Title and message share the label colour of the appearance in force.
    const QColor label = systemColors().label.resolved();
    view::setTextColor(m_title, label);
    view::setTextColor(m_message, label);
    m_button->refresh();
    // The blur pane is refreshed too, as its look follows the appearance as well.
    m_backdrop->refresh();
}

// ---- Error404View ----

Error404View::Error404View(QString title, QString subtitle, QString btnTitle, std::function<void()> action,
                           QWidget* parent)
    : QWidget(parent), m_action(std::move(action))
{
    auto* column = new QVBoxLayout(this);
    // Content stays 80 points in from each side, so wrapped texts break within that width.
    column->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    column->setSpacing(kSpacing);
    column->addStretch(1);

    m_picture = new BundledPicture(QStringLiteral("ic_angry_cat"), this);
    m_picture->setFixedSize(kPictureSide, kPictureSide);
    column->addWidget(m_picture, 0, Qt::AlignHCenter);

    m_title = makeLabel(title, styleFont(TextStyle::Title2, QFont::Bold), this);
    // The margin puts 20 points above the title on top of the column's 4-point spacing.
    m_title->setContentsMargins(0, kTopPadding, 0, 0);
    column->addWidget(m_title);

    m_subtitle = makeLabel(subtitle, styleFont(TextStyle::Caption), this);
    column->addWidget(m_subtitle);

    // The button's own 20 points on top of the stack's spacing.
    column->addSpacing(kTopPadding);
    m_button = new GradientCapsuleButton(btnTitle, this);
    m_button->setGradientDirection(GradientCapsuleButton::GradientDirection::BottomToTop);
    const QFontMetrics metrics(m_button->font());
    // Sized from the title: a 100-point-wide title in a font 17 points high gives 100 + 80 by 17 +
    // 28, that is 180 by 45.
    m_button->setFixedSize(metrics.horizontalAdvance(btnTitle) + 2 * kButtonHorizontalPadding,
                           metrics.height() + 2 * kButtonVerticalPadding);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // An empty action leaves a tap without effect.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // Through a copy: the action may well remove this view.
        if (const std::function<void()> run = m_action)
            run();
    });

    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

QAbstractButton* Error404View::button() const
{
    return m_button;
}

void Error404View::refresh()
{
    const QColor label = systemColors().label.resolved();
    view::setTextColor(m_title, label);
    // The subtitle is the label colour at 60% opacity, so it reads as secondary to the title.
    view::setTextColor(m_subtitle, withOpacity(label, 0.6));
    m_button->refresh();
}

/*
 * Builds the card shown before the tracking prompt. It is a vertical stack on the modal card: a
 * bold title naming the app, an explanatory callout and a gradient "Continue" button. A click
 * calls the stored action, and does nothing when the function is empty. refresh() sets the text
 * colours once at construction and again on every appearance change, so the labels follow light
 * and dark modes.
 */
#include "ads/IDFAView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/Bundle.h"
#include "ui/view/Appearance.h"
#include "core/Fonts.h"
#include "core/Theme.h"

IDFAView::IDFAView(std::function<void()> action, QWidget* parent)
    : ModalCardView(kCardWidth, kCornerRadius, 51, parent),  // black at 0.2
      m_action(std::move(action))
{
    auto* stack = new QVBoxLayout(card());
    // Top and bottom get the extra vertical padding: 26 against 16 at the sides.
    stack->setContentsMargins(kPadding, kPadding + kExtraVerticalPadding, kPadding, kPadding + kExtraVerticalPadding);
    stack->setSpacing(kSpacing);

    m_title = addTextLine(stack, tr("'%1' wants to stay free for you").arg(platform::Bundle::main().displayName()),
                          styleFont(TextStyle::Title3, QFont::Bold));
    m_text = addTextLine(stack,
                         tr("Ads help support our business. Tap \u201CAllow\u201D on the next screen to give permission "
                            "to show ads that are more relevant to you."),
                         styleFont(TextStyle::Callout));

    m_continue = new GradientCapsuleButton(tr("Continue"), card());
    stack->addWidget(m_continue);
    connect(m_continue, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    setKeyButtons(m_continue, m_continue);
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

void IDFAView::refresh()
{
    const QColor label = systemColors().label.resolved();
    view::setTextColor(m_title, label);
    // The body is the title's label colour at 70% opacity, so it reads as secondary text.
    view::setTextColor(m_text, withOpacity(label, 0.7));
    card()->update();
    update();
}

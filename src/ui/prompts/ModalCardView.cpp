/*
 * Dims the whole layer with translucent black and centres one rounded card on it. The card is a
 * private background class that fills its outline either with the theme's background or with a
 * colour set through setCardColor. presentOver must succeed before close() has a presenter to take
 * the view down through. close hides the view at once and does the takedown and the callback
 * later, on the main queue. layoutCard sizes the card from its layout and runs again on every
 * resize.
 */
#include "ui/prompts/ModalCardView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "platform/Dispatch.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/navigation/PhoneWindow.h"
#include "ui/text/PlainLabel.h"

namespace {

// The theme's background, or a colour of the owner's, inside the rounded outline.
class CardBackground : public CustomBackgroundView {
public:
    using CustomBackgroundView::CustomBackgroundView;

    // Storing nullopt hands painting back to the base class; update() repaints either way.
    void setColor(std::optional<AppearanceColor> color)
    {
        m_color = std::move(color);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // With no colour of its own, the base class paints the theme's background.
        if (!m_color) {
            CustomBackgroundView::paintEvent(event);
            return;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Fills the base class's fillPath() with the chosen colour, antialiased so the rounded
        // edges stay smooth.
        p.fillPath(fillPath(), m_color->resolved());
    }

private:
    std::optional<AppearanceColor> m_color;
};

}  // namespace

// Out-of-range arguments are clamped: a width of -10 becomes 0, and a dimAlpha of 300 becomes 255.
ModalCardView::ModalCardView(int cardWidth, double cornerRadius, int dimAlpha, QWidget* parent)
    : ModalLayer(parent), m_cardWidth(std::max(0, cardWidth)), m_dimAlpha(std::clamp(dimAlpha, 0, 255))
{
    // Qt does not prefill the layer's background, so only the translucent dim lands over the
    // parent.
    setAttribute(Qt::WA_NoSystemBackground);
    m_card = new CardBackground(std::nullopt, this);
    m_card->setClipShape(RoundedCorner{cornerRadius, RoundedCorner::allCorners});
}

void ModalCardView::setCardColor(std::optional<AppearanceColor> color)
{
    // The cast holds because the constructor always makes m_card a CardBackground.
    static_cast<CardBackground*>(m_card)->setColor(std::move(color));
}

bool ModalCardView::presentOver(QWidget* presenter)
{
    // After a refusal no member may be touched, so this returns at once.
    if (!presentation::present(presenter, this))
        return false;
    m_presenter = presenter;
    // Places the card against the size the view has now that it is presented.
    layoutCard();
    return true;
}

void ModalCardView::close(std::function<void()> afterwards)
{
    if (m_closing)
        return;
    m_closing = true;
    // Hiding now takes the view off screen before the queued takedown runs.
    hide();
    // The view goes first, then `afterwards` runs: never from inside the view's own click.
    QPointer<ModalCardView> self = this;
    QPointer<QWidget> presenter = m_presenter;
    platform::dispatch::onMain(QCoreApplication::instance(), [self, presenter, afterwards = std::move(afterwards)] {
        presentation::takeDown(presenter, self);
        if (afterwards)
            afterwards();
    });
}

QLabel* ModalCardView::addTextLine(QLayout* layout, const QString& text, const QFont& font)
{
    auto* label = new PlainLabel(text, layout->parentWidget());
    label->setWrapped(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(font);
    layout->addWidget(label);
    return label;
}

void ModalCardView::layoutCard()
{
    // A card without a layout keeps its current height.
    int height = m_card->height();
    if (QLayout* layout = m_card->layout()) {
        // Activating brings the layout's size hints up to date before they are read.
        layout->activate();
        // A layout without wrapping text has no height for a width: its own preferred height.
        height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(m_cardWidth) : layout->totalSizeHint().height();
    }
    // Centring can give negative offsets: a 200-wide layer with a 270-wide card puts x at -35.
    m_card->setGeometry((width() - m_cardWidth) / 2, (this->height() - height) / 2, m_cardWidth, height);
}

void ModalCardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A dimAlpha of 51 gives black at about 20% opacity.
    p.fillRect(rect(), QColor(0, 0, 0, m_dimAlpha));
}

void ModalCardView::resizeEvent(QResizeEvent* event)
{
    ModalLayer::resizeEvent(event);
    // The base class handles the resize first, then the card is centred in the new size.
    layoutCard();
}

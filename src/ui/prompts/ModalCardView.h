#pragma once

#include <QPointer>

#include <functional>
#include <optional>

#include "ui/effects/CustomBackgroundView.h"
#include "ui/prompts/ModalLayer.h"
#include "core/Theme.h"

class QLabel;
class QLayout;

// A card in the middle of a dimmed overlay. The overlay is a ModalLayer: it covers its parent,
// takes every click, press and wheel turn that reaches it, and is modal for readers and the
// keyboard while shown; it paints the dim. The card is `cardWidth` wide and as high as its layout needs at that width; it has
// rounded corners and the theme's background unless given another colour. Subclasses put their
// content into card() through a layout and may place the card themselves (layoutCard()).
class ModalCardView : public ModalLayer {
    Q_OBJECT
public:
    // `dimAlpha` is the black dim's opacity, 0 to 255.
    ModalCardView(int cardWidth, double cornerRadius, int dimAlpha, QWidget* parent = nullptr);

    CustomBackgroundView* card() const { return m_card; }
    int cardWidth() const { return m_cardWidth; }
    int dimAlpha() const { return m_dimAlpha; }

    // Paints the card in `color` instead of the theme's background; none goes back to it.
    void setCardColor(std::optional<AppearanceColor> color);

    // Presents the view over `presenter` (presentation::present), remembering the presenter for
    // close(). False when that is refused: the view is deleted by then.
    bool presentOver(QWidget* presenter);

    // Hides the view at once; then, from the main queue (never inside the event being handled),
    // removes it, dismissed through its presenter while it is presented there, else deleted, and
    // runs `afterwards`, which runs even when the view was deleted meanwhile. A second call does
    // nothing.
    void close(std::function<void()> afterwards);
    using QWidget::close;
    // Whether close() has been called.
    bool isClosing() const { return m_closing; }

protected:
    // A line of the card's text: plain text, wrapped, centred, in `font`, added to `layout` (and
    // a child of the layout's widget).
    static QLabel* addTextLine(QLayout* layout, const QString& text, const QFont& font);

    // Centres the card, cardWidth() wide and as high as its layout needs. Runs on every resize.
    virtual void layoutCard();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_cardWidth;
    int m_dimAlpha;
    CustomBackgroundView* m_card = nullptr;
    QPointer<QWidget> m_presenter;
    bool m_closing = false;
};

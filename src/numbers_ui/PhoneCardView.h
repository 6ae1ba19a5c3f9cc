#pragma once

#include <QPixmap>
#include <QPointer>

#include "numbers/RequestViewModel.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/controls/CardButton.h"
#include "ui/text/WrappedText.h"

#include <optional>

class QRCodeGeneratorView;

// The card of the current number at the top of the Messages tab, drawn in white on the tab's
// gradient: the country's flag and name in capitals, the number laid into the country's display
// mask, and beside them a white square with the QR code of that masked number cut out of it, over
// the hint "Tap to copy!". A tap anywhere on the card (or Space or Enter) copies the raw number
// with the copy toast; with no current number it does nothing. The card follows the hub's current
// country and number; without a current country it is empty. It stands `horizontalPadding` in from
// either side of its own width. Readers meet a button named by the masked number.
class PhoneCardView : public CardButton {
    Q_OBJECT
public:
    static constexpr int kPadding = 10;
    static constexpr int kQRSize = 70;
    static constexpr int kQRCornerRadius = 4;
    static constexpr int kCornerRadius = 16;

    PhoneCardView(RequestViewModel* requestVM, CopyViewModel* copyVM, QWidget* parent = nullptr);

    // What the card shows now.
    QString countryFlag() const;
    QString countryTitle() const;  // the name in capitals
    QString maskedNumber() const;
    QRCodeGeneratorView* qrCode() const { return m_qr; }
    // The card's rectangle inside the view (its side padding outside it).
    QRectF cardRect() const;
    // The card's shadow, which falls below the card onto what stands under it: the screen draws it
    // beneath the card, with the card's corner at `cardOrigin`, so it takes no room of its own.
    void paintShadow(QPainter& painter, QPointF cardOrigin);

    // The tap's action: copies the current number, raw, when there is one.
    void copyNumber();

    void refresh();

    QSize sizeHint() const override;
    // Whether the masked number shows whole (it wraps in a narrow window, and the card grows).
    bool showsNumberWhole() const;
    // How often the flag has been measured and drawn into its picture: once per flag and pixel
    // density, however often the card paints.
    int flagLayouts() const { return m_flagLayouts; }

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static qreal cardWidth(int width);
    static qreal numberRoom(int width);
    // The number's lines in the room beside the code, kept per width until the number changes.
    const wrapped::Lines& numberLines(int width) const;
    int cardHeight(int width) const;
    // The flag drawn once at `dpr`, with its width and line height; kept until the flag or the
    // pixel density changes.
    struct FlagPicture {
        QString flag;
        qreal dpr = 0;
        qreal width = 0;
        qreal height = 0;
        QPixmap picture;
    };
    const FlagPicture& flagPicture(qreal dpr) const;
    void followHeight();

    QPointer<RequestViewModel> m_requestVM;
    QPointer<CopyViewModel> m_copyVM;
    std::optional<Country> m_country;
    QString m_masked;
    wrapped::Cache m_numberLines;
    mutable FlagPicture m_flag;
    mutable int m_flagLayouts = 0;
    QRCodeGeneratorView* m_qr = nullptr;
};

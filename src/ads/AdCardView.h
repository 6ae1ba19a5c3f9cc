#pragma once

#include "ads/AdSdk.h"
#include "ui/text/PlainLabel.h"

#include <QAbstractButton>
#include <QBrush>
#include <QPainter>
#include <QWidget>

namespace ads {

// A house ad's icon: the bundled picture `name` (the app icon when it is not bundled) `side`
// points square on a light tile, with corners rounded by `radius`, drawn for `dpr`.
QPixmap houseAdIcon(const QString& name, int side, double radius, qreal dpr);

// The small amber "Ad" mark every house ad carries, filling `rect`.
void paintAdBadge(QPainter& painter, const QRectF& rect);

// A round progress ring over a faint track, with a short text or a check mark in its middle.
class AdRingView : public QWidget {
    Q_OBJECT
public:
    explicit AdRingView(QWidget* parent = nullptr);

    // The share of the ring drawn, clockwise from the top, 0 to 1.
    void setProgress(double progress);
    double progress() const { return m_progress; }
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setChecked(bool checked);

    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress = 0;
    QString m_text;
    bool m_checked = false;
};

// A rounded button painted with a fill (a colour or a gradient) and a centred title or glyph.
class AdFilledButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AdFilledButton(QWidget* parent = nullptr);

    void setFill(const QBrush& fill) { m_fill = fill; update(); }
    void setTextColor(const QColor& color) { m_textColor = color; update(); }
    // A bundled symbol drawn instead of the title.
    void setSymbol(const QString& name) { m_symbol = name; update(); }
    void setCornerRadius(double radius) { m_radius = radius; update(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBrush m_fill;
    QColor m_textColor = Qt::white;
    QString m_symbol;
    double m_radius = 12;
};

// The full-window card of a house ad. The interstitial counts down before its close mark
// appears and has earned its reward then; the rewarded card runs a progress ring and earns its
// reward only when the ring is full, while its close mark is there from the start; the app-open
// card has a "Continue" button. Its owner (the ad) answers the three signals.
class AdCardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMilliseconds = 100;

    AdCardView(AdKind kind, HouseAd ad, QWidget* parent = nullptr);

    AdKind kind() const { return m_kind; }
    const HouseAd& ad() const { return m_ad; }

    // Starts the countdown or the progress (nothing to run on the app-open card).
    void start();
    // Tenths of a second run so far.
    int elapsedTenths() const { return m_tenths; }
    // Tenths the countdown or the progress runs for; 0 for the app-open card.
    int totalTenths() const;
    bool isCloseMarkShown() const;
    // The rewarded card's share of its run, 0 to 1.
    double rewardProgress() const;
    bool isRewarded() const { return m_rewarded; }
    // Shows the run as complete (the reward has been earned).
    void markRewarded();

    AdFilledButton* closeButton() const { return m_close; }
    AdFilledButton* callToActionButton() const { return m_callToAction; }
    AdFilledButton* continueButton() const { return m_continue; }
    AdRingView* ring() const { return m_ring; }
    PlainLabel* statusLabel() const { return m_status; }

    // Re-applies the run's state and the colours of the appearance in force.
    void refresh();

signals:
    void closeTapped();
    void callToActionTapped();
    // The countdown (interstitial) or the whole run (rewarded) has passed.
    void rewardEarned();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tick();
    // Shows how far the run is: the ring, the status and the close mark. Each tick redraws only
    // these.
    void showRun();

    AdKind m_kind;
    HouseAd m_ad;
    int m_tenths = 0;
    bool m_started = false;
    bool m_rewarded = false;

    AdRingView* m_ring = nullptr;
    PlainLabel* m_status = nullptr;
    PlainLabel* m_headline = nullptr;
    PlainLabel* m_body = nullptr;
    AdFilledButton* m_close = nullptr;
    AdFilledButton* m_callToAction = nullptr;
    AdFilledButton* m_continue = nullptr;
};

}  // namespace ads

#pragma once

#include "ads/AdContext.h"
#include "ui/text/PlainLabel.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <optional>

// The app's own advertisement card: a cross-promotion from the remote configuration's house-ad
// record (`premium_banner`). It shows the icon, the title and description, an "AD" badge, the trade
// mark and the call to action, in white on a faint white plate with a thin white outline, for the
// coloured header it stands on.
//
// The texts and the icon come from Constants::appConfiguration() (empty in the built-in
// configuration); the link from the published configuration (none before one has arrived). A click
// anywhere on the card, or Return or Space while it has the focus, opens the link when it is an
// http or https address with a host; with any other link the card is inert: no focus, no pointer,
// clicks go to what lies under it. The card refreshes when the configuration changes and when the
// appearance does. Every text is plain text.
class LocalBannerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSide = 40;

    explicit LocalBannerView(AdContext context, QWidget* parent = nullptr);

    // The address a click opens; none while the card is inert.
    const std::optional<QUrl>& destination() const { return m_destination; }
    // The icon as downloaded; null until (and unless) it has arrived.
    const QImage& icon() const { return m_icon; }

    PlainLabel* titleLabel() const { return m_title; }
    PlainLabel* descriptionLabel() const { return m_description; }
    PlainLabel* tradeMarkLabel() const { return m_tradeMark; }
    PlainLabel* callToActionLabel() const { return m_callToAction; }
    PlainLabel* badgeLabel() const { return m_badge; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open();
    void loadIcon(const QString& link);

    AdContext m_context;
    std::optional<QUrl> m_destination;
    QString m_iconLink;
    QImage m_icon;
    QWidget* m_iconView = nullptr;
    PlainLabel* m_title = nullptr;
    PlainLabel* m_description = nullptr;
    PlainLabel* m_badge = nullptr;
    PlainLabel* m_tradeMark = nullptr;
    PlainLabel* m_callToAction = nullptr;
};

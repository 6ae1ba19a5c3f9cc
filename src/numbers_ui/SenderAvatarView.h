#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <optional>

#include "numbers/Records.h"

// A sender's avatar: the sender's icon picture from the configuration server when it has one,
// else its initials in white on its two-colour gradient (top to bottom; "--" without initials),
// else nothing. The picture is fetched once per address and cut to the avatar's outline. The
// avatar is decoration beside the sender's name: readers do not see it, and it takes no taps.
class SenderAvatarView : public QWidget {
    Q_OBJECT
public:
    struct Style {
        int side = 60;
        qreal cornerRadius = 22;  // side / 2 for a circle
        qreal initialsSize = 20;
        // Over the picture: a thin dark outline, or (false) a faint dark veil.
        bool outlinePicture = true;
        // Around every avatar: a thin white ring and a small soft shadow, outside `side`.
        bool ringAndShadow = false;
        // A green status dot with a ring of `dotRing` at the bottom trailing corner.
        bool statusDot = false;
        QColor dotRing;
    };
    // The conversation card's (60, rounded 22, dot), the message card's (28, round, ring and
    // shadow) and the conversation header's (40, rounded 16).
    static Style cardStyle();
    static Style messageStyle();
    static Style headerStyle();

    explicit SenderAvatarView(Style style, QWidget* parent = nullptr);

    void setSender(const SMSSender& sender);
    // Re-applies the status dot's ring colour (it follows the card behind it).
    void setDotRing(const QColor& color);

    // What it shows now.
    enum class Kind { Picture, Initials, Empty };
    Kind kind() const;
    QString initials() const;
    // The icon as downloaded; null until it has arrived.
    const QImage& picture() const { return m_picture; }
    // Where the avatar itself is drawn inside the view (the view is larger with ring and shadow).
    QRect avatarRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadPicture();

    Style m_style;
    bool m_hasIcon = false;
    std::optional<QUrl> m_url;
    std::optional<QColor> m_light;
    std::optional<QColor> m_dark;
    std::optional<QString> m_iconText;
    QImage m_picture;
};

// The app's four native-ad layouts, built in code. Each is a native-ad view whose asset views are
// registered in it; the media view (or, in the chat row, the advertiser plate) gets its size from
// whoever binds the ad, and the rest of the layout takes its width from it.

#include "ads/NativeAdSdk.h"

#include "core/Fonts.h"
#include "core/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ads {

namespace {

constexpr int kRowCallToActionWidth = 96;
constexpr int kCallToActionHeight = 30;
constexpr int kFullCallToActionHeight = 40;
constexpr QSize kStarsSize{60, 12};

// Text colours follow the appearance: each asset label is given its colour again on refresh.
void colorText(NativeAdView* view, AssetLabel* label, AppearanceColor color)
{
    view->addAppearanceStep([label, color] { label->setTextColor(color.resolved()); });
}

AssetLabel* addLabel(NativeAdView* view, const QFont& font, AppearanceColor color, bool wrap)
{
    auto* label = new AssetLabel(view);
    label->setFont(font);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    colorText(view, label, color);
    return label;
}

// The "Ad" badge every layout carries; the layout gives its text.
AssetLabel* addStoreBadge(NativeAdView* view, const QColor& fill, const QColor& text)
{
    auto* badge = new AssetLabel(view);
    badge->setText(QStringLiteral("Ad"));
    badge->setFont(systemFont(10, QFont::Bold));
    badge->setAlignment(Qt::AlignCenter);
    badge->setPadding(QMargins(6, 1, 6, 1));
    badge->setBackgroundColor(fill);
    badge->setCornerRadius(4);
    badge->setTextColor(text);
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    view->setStoreView(badge);
    return badge;
}

AssetImageView* addStars(NativeAdView* view)
{
    auto* stars = new AssetImageView(AssetImageView::ContentMode::AspectFit, view);
    stars->setFixedSize(kStarsSize);
    view->setStarRatingView(stars);
    return stars;
}

AssetImageView* addIcon(NativeAdView* view, int side, double radius)
{
    auto* icon = new AssetImageView(AssetImageView::ContentMode::AspectFill, view);
    icon->setFixedSize(side, side);
    icon->setCornerRadius(radius);
    view->setIconView(icon);
    return icon;
}

AssetButton* addCallToAction(NativeAdView* view, int height, const QFont& font)
{
    auto* button = new AssetButton(view);
    button->setTitleFont(font);
    button->setFixedHeight(height);
    button->setBackgroundColor(themeColors().accentColor.resolved());
    view->setCallToActionView(button);
    return button;
}

// The line under (or over) a headline: the badge, the advertiser and the stars.
QHBoxLayout* byline(NativeAdView* view, const QColor& badgeFill, const QColor& badgeText)
{
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(addStoreBadge(view, badgeFill, badgeText));
    AssetLabel* advertiser = addLabel(view, systemFont(12), themeColors().secondary, false);
    view->setAdvertiserView(advertiser);
    line->addWidget(advertiser, 1);
    line->addWidget(addStars(view));
    return line;
}

void setUpView(NativeAdView* view, AppearanceColor background)
{
    view->addAppearanceStep([view, background] { view->setBackgroundColor(background.resolved()); });
}

QVBoxLayout* column(int margin, int spacing)
{
    auto* box = new QVBoxLayout;
    box->setContentsMargins(margin, margin, margin, margin);
    box->setSpacing(spacing);
    return box;
}

QHBoxLayout* row(int spacing)
{
    auto* box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

// The full-width card of the overlay and of the EMail and Identity tabs: the icon, headline, badge,
// advertiser and stars over (Home) or under (FullWidth) the media, then the body, the price and a
// call to action across the card.
std::unique_ptr<NativeAdView> fullCard(bool mediaFirst)
{
    auto view = std::make_unique<NativeAdView>();
    NativeAdView* v = view.get();
    setUpView(v, themeColors().cardColor);
    const ThemeColors& colors = themeColors();

    auto* outer = new QVBoxLayout(v);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = row(10);
    header->addWidget(addIcon(v, 44, 10), 0, Qt::AlignTop);
    auto* titles = column(0, 3);
    AssetLabel* headline = addLabel(v, systemFont(16, QFont::Bold), colors.primary, true);
    v->setHeadlineView(headline);
    titles->addWidget(headline);
    titles->addLayout(byline(v, colors.amberColor, QColor(28, 30, 38)));
    header->addLayout(titles, 1);
    auto* headerBox = column(12, 0);
    headerBox->addLayout(header);

    auto* media = new MediaView(v);
    v->setMediaView(media);

    auto* details = column(12, 8);
    details->setContentsMargins(12, mediaFirst ? 0 : 12, 12, 12);
    AssetLabel* body = addLabel(v, systemFont(14), colors.primary, true);
    v->setBodyView(body);
    details->addWidget(body);
    AssetLabel* price = addLabel(v, systemFont(13, QFont::DemiBold), colors.secondary, false);
    v->setPriceView(price);
    details->addWidget(price);
    details->addWidget(addCallToAction(v, kFullCallToActionHeight, systemFont(15, QFont::Bold)));

    if (mediaFirst) {
        outer->addWidget(media, 0, Qt::AlignHCenter);
        outer->addLayout(headerBox);
    } else {
        outer->addLayout(headerBox);
        outer->addWidget(media, 0, Qt::AlignHCenter);
    }
    outer->addLayout(details);
    return view;
}

// An ad among the recent messages: a message bubble with the badge, advertiser and stars, the icon
// with the headline and body, the media, and the price beside a small call to action.
std::unique_ptr<NativeAdView> messagesRow()
{
    auto view = std::make_unique<NativeAdView>();
    NativeAdView* v = view.get();
    setUpView(v, themeColors().cardColor);
    v->setCornerRadius(16);
    const ThemeColors& colors = themeColors();

    auto* outer = new QVBoxLayout(v);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* top = column(12, 6);
    top->addLayout(byline(v, colors.accentColor.resolved(), Qt::white));
    auto* content = row(10);
    content->addWidget(addIcon(v, 36, 8), 0, Qt::AlignTop);
    auto* texts = column(0, 2);
    AssetLabel* headline = addLabel(v, systemFont(15, QFont::Bold), colors.primary, true);
    v->setHeadlineView(headline);
    texts->addWidget(headline);
    AssetLabel* body = addLabel(v, systemFont(13), colors.secondary, true);
    v->setBodyView(body);
    texts->addWidget(body);
    content->addLayout(texts, 1);
    top->addLayout(content);
    outer->addLayout(top);

    auto* media = new MediaView(v);
    v->setMediaView(media);
    outer->addWidget(media, 0, Qt::AlignHCenter);

    auto* bottom = row(8);
    bottom->setContentsMargins(12, 6, 12, 12);
    AssetLabel* price = addLabel(v, systemFont(13, QFont::DemiBold), colors.secondary, false);
    v->setPriceView(price);
    bottom->addWidget(price, 1);
    AssetButton* cta = addCallToAction(v, kCallToActionHeight, systemFont(13, QFont::Bold));
    cta->setFixedWidth(kRowCallToActionWidth);
    bottom->addWidget(cta);
    outer->addLayout(bottom);
    return view;
}

// An ad among the senders: a row like a sender's, on a rounded plate (the advertiser label, which
// the binder sizes and colours), with the icon, the headline and badge, the body, the stars and
// price, and a small call to action.
std::unique_ptr<NativeAdView> chatRow()
{
    auto view = std::make_unique<NativeAdView>();
    NativeAdView* v = view.get();
    const ThemeColors& colors = themeColors();

    auto* grid = new QGridLayout(v);
    grid->setContentsMargins(0, 0, 0, 0);

    // The advertiser's name, if any, stands small in the plate's bottom-right corner.
    auto* plate = new AssetLabel(v);
    plate->setFont(systemFont(10));
    plate->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    plate->setPadding(QMargins(0, 0, 16, 3));
    v->setAdvertiserView(plate);
    colorText(v, plate, colors.secondary);
    grid->addWidget(plate, 0, 0);

    // The content lies over the plate and takes the plate's width.
    auto* content = new QWidget(v);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(12, 6, 12, 6);
    line->setSpacing(10);
    line->addWidget(addIcon(v, 50, 25));
    auto* texts = column(0, 2);
    auto* title = row(6);
    AssetLabel* headline = addLabel(v, systemFont(15, QFont::Bold), colors.primary, false);
    v->setHeadlineView(headline);
    title->addWidget(headline, 1);
    title->addWidget(addStoreBadge(v, colors.accentColor.resolved(), Qt::white));
    texts->addLayout(title);
    AssetLabel* body = addLabel(v, systemFont(13), colors.secondary, false);
    v->setBodyView(body);
    texts->addWidget(body);
    auto* extras = row(6);
    extras->addWidget(addStars(v));
    AssetLabel* price = addLabel(v, systemFont(12, QFont::DemiBold), colors.secondary, false);
    v->setPriceView(price);
    extras->addWidget(price, 1);
    texts->addLayout(extras);
    line->addLayout(texts, 1);
    AssetButton* cta = addCallToAction(v, kCallToActionHeight, systemFont(13, QFont::Bold));
    cta->setFixedWidth(kRowCallToActionWidth);
    line->addWidget(cta);
    grid->addWidget(content, 0, 0);
    content->raise();
    return view;
}

}  // namespace

std::unique_ptr<NativeAdView> loadNativeAdLayout(const QString& name)
{
    if (name == QLatin1String("Messages_NativeAdView"))
        return messagesRow();
    if (name == QLatin1String("Home_NativeAdView"))
        return fullCard(true);
    if (name == QLatin1String("FullWidth_NativeAdView"))
        return fullCard(false);
    if (name == QLatin1String("Chat_NativeAdView"))
        return chatRow();
    return nullptr;
}

}  // namespace ads

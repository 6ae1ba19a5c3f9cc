#pragma once

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace ads {
class NativeAd;
}

// The placement of a native ad. Its raw value is the case's name.
enum class NativeAdType {
    INSIDE_MESSAGES,        // the ad row of the recent-messages list
    IN_HOME_SCREEN,         // the full-screen overlay over the tabs
    IDENTITY_HOME,          // the full-width cards of the EMail and Identity tabs
    IDENTITY_AFTER_BUTTON,  // the card shown before Generate
    INSIDE_CHAT,            // the ad rows of the senders list
};

QString rawValue(NativeAdType type);
// The placement whose raw value is exactly `rawValue` (case-sensitive); none for any other text.
std::optional<NativeAdType> nativeAdType(const QString& rawValue);
// Hashed by its raw value.
size_t qHash(NativeAdType type, size_t seed = 0) noexcept;

// The load state of a placement.
enum class NativeAdState { none, failed, loaded };
size_t qHash(NativeAdState state, size_t seed = 0) noexcept;

// One native-ad slot: which slot it is (`id`, the key of the cache of loaded ads, so equal ids
// share one cached ad), its placement and its size in points (only the height is read: the row
// placements size their media by it). Equal when the ids, the placements, and the widths and the
// heights are equal (exactly, not within a tolerance).
struct NativeModel {
    QString id;
    NativeAdType adType = NativeAdType::INSIDE_MESSAGES;
    QSizeF size{0, 0};

    bool operator==(const NativeModel& other) const;
};
// Feeds the id, the placement's raw value, the width and the height, in that order; a number by
// its bit pattern, with -0 taken as 0.
size_t qHash(const NativeModel& model, size_t seed = 0) noexcept;
// A size's hash by the same rule: the width, then the height.
size_t qHash(const QSizeF& size, size_t seed = 0) noexcept;

// The native-ad view last bound for a placement. The view itself may be gone with its controller;
// readers take its size, kept from when it was bound, and never need the view.
struct NativeAdViewEntry {
    QPointer<QWidget> view;
    QSize size{0, 0};
};

// What the native-ad slots share: per placement (not per slot), the view bound last and the load
// state, which every controller of the placement overwrites and the cards and the overlay read;
// and per slot id, the ad received last with the moment it arrived, so a slot made again soon shows
// the same ad. The app has one for the whole process, in AdViewsState::shared(); nothing is ever
// removed. Made with one entry for IN_HOME_SCREEN: an empty view and the state none. Main thread
// only.
class NativeAdStore {
public:
    NativeAdStore();

    QHash<NativeAdType, NativeAdViewEntry> nativeAdViews;
    QHash<NativeAdType, NativeAdState> nativeAdStates;

    QHash<QString, std::shared_ptr<ads::NativeAd>> loadedAds;
    QHash<QString, std::optional<QDateTime>> loadDates;

    // A placement's entry; an empty view of size 0 x 0 when it has none.
    NativeAdViewEntry view(NativeAdType type) const;
    // A placement's state; none when it has none.
    NativeAdState state(NativeAdType type) const;
};

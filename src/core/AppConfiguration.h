#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

// The ad switches of the remote app configuration.
struct AdmobConfig {
    bool ipad_ad_enabled = false;
    bool banner_ad_enabled = false;
    bool open_ad_enabled = false;
    bool reward_ad_enabled = false;
    bool native_ad_enabled = false;
    bool interstitial_ad_enabled = false;
    qint64 show_full_ad_after = 0;
    bool use_xmark_native = false;

    bool operator==(const AdmobConfig&) const = default;
    static platform::Result<AdmobConfig> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};

// Four values carried with the configuration.
struct BlackBannerConfig {
    bool is_active = false;
    bool on_number_card = false;
    bool on_premium_banner = false;
    QList<bool> random_display;

    bool operator==(const BlackBannerConfig& other) const
    {
        // The list element by element: Qt 6.4's QList<bool>::operator== hands memcmp a null
        // pointer when one empty list has storage and the other has none.
        return is_active == other.is_active && on_number_card == other.on_number_card &&
               on_premium_banner == other.on_premium_banner &&
               random_display.size() == other.random_display.size() &&
               std::equal(random_display.cbegin(), random_display.cend(), other.random_display.cbegin());
    }
    static platform::Result<BlackBannerConfig> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};

// The house-ad card's texts and links.
struct PremiumBannerConfig {
    bool is_active = false;
    QString title;
    QString description;
    QString icon;
    QString trade_mark;
    QString call_to_action;
    QString destination_link;

    bool operator==(const PremiumBannerConfig&) const = default;
    static platform::Result<PremiumBannerConfig> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};

// The remote app configuration: which ads run, how often pop-ups come, the house-ad texts,
// and the version under store review.
struct AppConfiguration {
    std::optional<QString> pending_version;
    AdmobConfig admob;
    BlackBannerConfig black_banner;
    PremiumBannerConfig premium_banner;

    bool operator==(const AppConfiguration&) const = default;

    // Strict: a missing, null or mistyped required key anywhere fails the whole document.
    static platform::Result<AppConfiguration> fromJson(const QJsonValue& value);
    static platform::Result<AppConfiguration> decode(const QByteArray& document);
    QJsonObject toJson() const;

    // Every ad switched on; in force until a download succeeds.
    static const AppConfiguration& adsOnPreset();
    // Every ad switched off; in force for the version under store review.
    static const AppConfiguration& adsOffPreset();
};

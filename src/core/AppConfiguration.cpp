/*
 * Converts the remote configuration and its three sections between JSON and the structs of the
 * header, and builds the two fixed presets. Each fromJson reads every key through one ObjectReader
 * labelled with the type's name, and returns whatever finish() makes of the filled struct; the
 * outer fromJson reaches the sections through object<T>(). Each toJson writes the same key names
 * back, and the presets are built once by preset() and shared by reference.
 */
#include "core/AppConfiguration.h"

#include "platform/JsonCoding.h"

#include <QJsonArray>

using platform::json::ObjectReader;

platform::Result<AdmobConfig> AdmobConfig::fromJson(const QJsonValue& value)
{
    // No read returns early: every key is read into c, and finish() alone decides the Result that
    // is returned.
    ObjectReader in(value, QStringLiteral("AdmobConfig"));
    AdmobConfig c;
    c.ipad_ad_enabled = in.flag("ipad_ad_enabled");
    c.banner_ad_enabled = in.flag("banner_ad_enabled");
    c.open_ad_enabled = in.flag("open_ad_enabled");
    c.reward_ad_enabled = in.flag("reward_ad_enabled");
    c.native_ad_enabled = in.flag("native_ad_enabled");
    c.interstitial_ad_enabled = in.flag("interstitial_ad_enabled");
    c.show_full_ad_after = in.integer("show_full_ad_after");
    c.use_xmark_native = in.flag("use_xmark_native");
    return in.finish(c);
}

QJsonObject AdmobConfig::toJson() const
{
    return QJsonObject{{QStringLiteral("ipad_ad_enabled"), ipad_ad_enabled},
                       {QStringLiteral("banner_ad_enabled"), banner_ad_enabled},
                       {QStringLiteral("open_ad_enabled"), open_ad_enabled},
                       {QStringLiteral("reward_ad_enabled"), reward_ad_enabled},
                       {QStringLiteral("native_ad_enabled"), native_ad_enabled},
                       {QStringLiteral("interstitial_ad_enabled"), interstitial_ad_enabled},
                       {QStringLiteral("show_full_ad_after"), show_full_ad_after},
                       {QStringLiteral("use_xmark_native"), use_xmark_native}};
}

platform::Result<BlackBannerConfig> BlackBannerConfig::fromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("BlackBannerConfig"));
    BlackBannerConfig c;
    c.is_active = in.flag("is_active");
    c.on_number_card = in.flag("on_number_card");
    c.on_premium_banner = in.flag("on_premium_banner");
    // flags() fills the list from the random_display key; toJson writes it back as an array in the
    // same order.
    c.random_display = in.flags("random_display");
    return in.finish(std::move(c));
}

QJsonObject BlackBannerConfig::toJson() const
{
    // Copied one by one into a QJsonArray, keeping order; an empty list gives an empty array.
    QJsonArray flags;
    for (bool f : random_display)
        flags.append(f);
    return QJsonObject{{QStringLiteral("is_active"), is_active},
                       {QStringLiteral("on_number_card"), on_number_card},
                       {QStringLiteral("on_premium_banner"), on_premium_banner},
                       {QStringLiteral("random_display"), flags}};
}

platform::Result<PremiumBannerConfig> PremiumBannerConfig::fromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("PremiumBannerConfig"));
    PremiumBannerConfig c;
    c.is_active = in.flag("is_active");
    c.title = in.string("title");
    c.description = in.string("description");
    c.icon = in.string("icon");
    c.trade_mark = in.string("trade_mark");
    c.call_to_action = in.string("call_to_action");
    c.destination_link = in.string("destination_link");
    return in.finish(std::move(c));
}

QJsonObject PremiumBannerConfig::toJson() const
{
    return QJsonObject{{QStringLiteral("is_active"), is_active},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("icon"), icon},
                       {QStringLiteral("trade_mark"), trade_mark},
                       {QStringLiteral("call_to_action"), call_to_action},
                       {QStringLiteral("destination_link"), destination_link}};
}

platform::Result<AppConfiguration> AppConfiguration::fromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("AppConfiguration"));
    AppConfiguration c;
    // A std::optional, so it is read with optionalString and written back in toJson through
    // putOptional, apart from the three sections.
    c.pending_version = in.optionalString("pending_version");
    c.admob = in.object<AdmobConfig>("admob");
    c.black_banner = in.object<BlackBannerConfig>("black_banner");
    c.premium_banner = in.object<PremiumBannerConfig>("premium_banner");
    return in.finish(std::move(c));
}

platform::Result<AppConfiguration> AppConfiguration::decode(const QByteArray& document)
{
    // Parsing the bytes is left to the shared platform::json::decode template, instantiated for
    // this type.
    return platform::json::decode<AppConfiguration>(document);
}

QJsonObject AppConfiguration::toJson() const
{
    QJsonObject o{{QStringLiteral("admob"), admob.toJson()},
                  {QStringLiteral("black_banner"), black_banner.toJson()},
                  {QStringLiteral("premium_banner"), premium_banner.toJson()}};
    platform::json::putOptional(o, "pending_version", pending_version);
    return o;
}

namespace {
// Every ad switch follows adsOn and use_xmark_native is off in both; fields not set here keep the
// header's defaults, such as a false is_active and empty house-ad texts.
AppConfiguration preset(bool adsOn)
{
    AppConfiguration c;
    c.admob.ipad_ad_enabled = adsOn;
    c.admob.banner_ad_enabled = adsOn;
    c.admob.open_ad_enabled = adsOn;
    c.admob.reward_ad_enabled = adsOn;
    c.admob.native_ad_enabled = adsOn;
    c.admob.interstitial_ad_enabled = adsOn;
    // Ads on gives 3 and ads off gives 2, neither the default 0.
    c.admob.show_full_ad_after = adsOn ? 3 : 2;
    c.admob.use_xmark_native = false;
    // A one-element list holding false, not the empty default.
    c.black_banner.random_display = {false};
    return c;
}
}  // namespace

// A function-local static: built on the first call, once even if threads race to it, and shared by
// reference until exit.
const AppConfiguration& AppConfiguration::adsOnPreset()
{
    static const AppConfiguration config = preset(true);
    return config;
}

const AppConfiguration& AppConfiguration::adsOffPreset()
{
    static const AppConfiguration config = preset(false);
    return config;
}

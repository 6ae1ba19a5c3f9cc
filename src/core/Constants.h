#pragma once

#include "core/AppConfiguration.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Process-wide values of the app. Each is built on first use (safe when two threads arrive at
// once); what it reads then (user defaults, addresses) is read once. The changeable ones are
// written on the main thread and may be read from any thread.
class Constants {
public:
    Constants() = delete;

    // Store links. They use the store's own "itms-apps" scheme.
    static QString reviewURL();
    static QString developerPageURL();
    static QString appURL();

    // The legal pages on the maker's website.
    static QUrl privacyPolicyURL();    // "/ferrow/privacy-policy/"
    static QUrl termsOfServiceURL();   // "/ferrow/terms-of-service/"
    static QUrl eulaURL();             // "/eula/"

    // The configuration in force: the ads-on preset until a download is applied.
    static AppConfiguration appConfiguration();
    static void setAppConfiguration(const AppConfiguration& configuration);

    // The free quota of chosen numbers.
    static constexpr qint64 numbersLimit = 3;
    // How many numbers were chosen (ChosenNumbers owns the count and announces its changes).
    static qint64 chosenNumbersCount();

    static constexpr double alertHeight = 300.0;
    // A desktop window is never a tablet.
    static constexpr bool isIpad = false;
    static constexpr bool nativeAdBeforeGenerate = false;

    // Whether new SMS are notified: the negation of "message_received_sound_disabled_key" at
    // first use, then kept here.
    static bool messageSoundEnabled();
    static void setMessageSoundEnabled(bool enabled);

    // The first website's base address with `suffix` appended.
    static QString makeSitePageURL(const QString& suffix);
    static QString countryPageTemplate();  // base + "{country_ext}"
    static QString numberPageTemplate();   // base + "/en/numbers/{phone_number}"

    // A country's page on the first website. The country's `domain` comes from a scraped link,
    // so only a path on the site itself is taken: one starting with "/" (not "//"), or an
    // absolute http(s) link to the site's own host, of which the path is kept. Anything else
    // gives no address.
    static std::optional<QUrl> countryPageURL(const QString& domain);
    // A number's page on the first website; the number text is percent-encoded. A text that is
    // only "." or ".." (a path step, whatever the encoding) gives no address.
    static std::optional<QUrl> numberPageURL(const QString& numberText);

    // Forgets every value built on first use, so the next read builds it again (tests).
    static void resetForTesting();
};

// Values of the e-mail screens.
class Keys {
public:
    Keys() = delete;

    static const QStringList& emailUserNames();
    // The temporary-mail service's domains; the first is the default.
    static const QStringList& emailDomains();
    static constexpr double cornerRadius = 8.0;
};

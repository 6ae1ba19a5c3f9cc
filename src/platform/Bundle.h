#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace platform {

// Information about the running app: its display name and version, as the build supplied them.
class Bundle {
public:
    static inline const QString kDisplayNameKey = QStringLiteral("DisplayName");
    static inline const QString kShortVersionKey = QStringLiteral("ShortVersion");

    explicit Bundle(QVariantMap info) : m_info(std::move(info)) {}

    // The app's own bundle (name "Ferrow", version from the build). Thread-safe.
    static Bundle main();
    // Replaces what main() returns, for tests; std::nullopt restores the build's values.
    static void overrideMain(std::optional<Bundle> bundle);

    // The display name; "App" when missing or not text.
    QString displayName() const;
    // The short version text; "1.0" when missing or not text.
    QString shortVersion() const;

    const QVariantMap& info() const { return m_info; }

private:
    QString text(const QString& key, const QString& fallback) const;
    QVariantMap m_info;
};

}  // namespace platform

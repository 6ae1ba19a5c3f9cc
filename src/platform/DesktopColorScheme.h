#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QDBusVariant;

namespace platform {

namespace detail {
class ColorSchemeListener;
}

// The colour scheme the desktop prefers, as the XDG desktop portal's settings give it: the
// setting "color-scheme" of the namespace "org.freedesktop.appearance". start() reads it once and
// then follows every change the portal announces. All that speaks D-Bus runs on the global queue,
// never on the main thread; the scheme is published on the main thread, and only when it changes.
// Without a session bus, or without a portal on it, nothing is published.
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    enum class Scheme { NoPreference, PreferDark, PreferLight };
    Q_ENUM(Scheme)

    static inline const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
    static inline const QString kKey = QStringLiteral("color-scheme");

    explicit DesktopColorScheme(QObject* parent = nullptr);
    ~DesktopColorScheme() override;

    // The scheme of a "color-scheme" value as the portal sends it: an unsigned number, possibly
    // wrapped in variants (the portal's older read call wraps it twice). 1 prefers dark, 2 prefers
    // light; 0 and numbers the portal does not define have no preference. None for a value that
    // is no number, or is wrapped deeper than any portal wraps it.
    static std::optional<Scheme> fromPortalValue(const QVariant& value);

    // Reads the setting in the background and follows its changes from then on. Runs once; later
    // calls do nothing.
    void start();

    // The last scheme the desktop gave; none before the first.
    std::optional<Scheme> scheme() const { return m_scheme; }

signals:
    void schemeChanged(platform::DesktopColorScheme::Scheme scheme);

public slots:
    // One setting changed, as the portal's SettingChanged signal announces it. Settings other than
    // the colour scheme are ignored; a colour scheme that is no number gets a console line and
    // leaves the scheme as it was.
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    friend class detail::ColorSchemeListener;
    // A value of the colour-scheme setting, read or announced.
    void take(const QVariant& value);

    std::optional<Scheme> m_scheme;
    bool m_started = false;
    std::shared_ptr<detail::ColorSchemeListener> m_listener;
};

}  // namespace platform

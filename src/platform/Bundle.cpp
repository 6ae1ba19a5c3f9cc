/*
 * Answers the app's name and version from a key-value map. main() first checks a test override
 * kept under a mutex, then falls back to a map built once from the compiled-in FERROW_VERSION.
 */
#include "platform/Bundle.h"

#include <QMutex>
#include <QMutexLocker>

#ifndef FERROW_VERSION
// Used when the build defines no version, so main() still has one to report.
#define FERROW_VERSION "1.0"
#endif

namespace platform {

namespace {
QMutex& overrideMutex()
{
    static QMutex mutex;
    return mutex;
}
std::optional<Bundle>& overrideSlot()
{
    static std::optional<Bundle> slot;
    return slot;
}
}  // namespace

Bundle Bundle::main()
{
    {
        // The lock covers only the override; the static below is initialised once, thread-safely,
        // by the language.
        QMutexLocker lock(&overrideMutex());
        if (overrideSlot())
            return *overrideSlot();
    }
    // Built once; copies share the map.
    static const Bundle built(QVariantMap{{kDisplayNameKey, QStringLiteral("Ferrow")},
                                          {kShortVersionKey, QStringLiteral(FERROW_VERSION)}});
    return built;
}

void Bundle::overrideMain(std::optional<Bundle> bundle)
{
    QMutexLocker lock(&overrideMutex());
    overrideSlot() = std::move(bundle);
}

QString Bundle::text(const QString& key, const QString& fallback) const
{
    const QVariant v = m_info.value(key);
    // Only a real string counts: a number stored under the key yields the fallback, not its text.
    if (v.typeId() != QMetaType::QString)
        return fallback;
    return v.toString();
}

QString Bundle::displayName() const
{
    return text(kDisplayNameKey, QStringLiteral("App"));
}

QString Bundle::shortVersion() const
{
    return text(kShortVersionKey, QStringLiteral("1.0"));
}

}  // namespace platform

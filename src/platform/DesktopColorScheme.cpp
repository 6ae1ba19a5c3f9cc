#include "platform/DesktopColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPointer>

#include "platform/Console.h"
#include "platform/Dispatch.h"

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// How long the first reading may take; it waits on the global queue, never on the main thread.
constexpr int kReadTimeoutMs = 3000;
// The portal's older read call wraps the value in two variants; nothing wraps it deeper.
constexpr int kMaxWrapping = 3;

}  // namespace

namespace detail {

// Takes what the portal says on the main thread and hands it to its owner while the owner lives.
// The background step that subscribes it to the portal shares it, so it outlives that step even
// when the owner goes first; whoever lets go of it last has it deleted on the main thread.
class ColorSchemeListener : public QObject {
    Q_OBJECT
public:
    explicit ColorSchemeListener(DesktopColorScheme* owner) : m_owner(owner) {}

    void take(const QVariant& value)
    {
        if (m_owner)
            m_owner->take(value);
    }

public slots:
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
    {
        if (m_owner)
            m_owner->settingChanged(nameSpace, key, value);
    }

private:
    QPointer<DesktopColorScheme> m_owner;
};

}  // namespace detail

using detail::ColorSchemeListener;

DesktopColorScheme::DesktopColorScheme(QObject* parent) : QObject(parent) {}

DesktopColorScheme::~DesktopColorScheme() = default;

std::optional<DesktopColorScheme::Scheme> DesktopColorScheme::fromPortalValue(const QVariant& value)
{
    QVariant v = value;
    for (int depth = 0; v.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
        if (depth == kMaxWrapping)
            return std::nullopt;
        v = v.value<QDBusVariant>().variant();
    }
    switch (v.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        break;
    default:
        return std::nullopt;
    }
    switch (v.toLongLong()) {
    case 1:
        return Scheme::PreferDark;
    case 2:
        return Scheme::PreferLight;
    default:
        return Scheme::NoPreference;
    }
}

void DesktopColorScheme::start()
{
    if (m_started)
        return;
    m_started = true;
    // Deleted on the main thread, whichever side lets go of it last.
    m_listener = std::shared_ptr<ColorSchemeListener>(new ColorSchemeListener(this), [](ColorSchemeListener* listener) {
        if (dispatch::isMainThread())
            delete listener;
        else
            listener->deleteLater();
    });
    // QtDBus finds the listener's slot by its parameter types' names, and a type is known by
    // name only once registered: until something else in the process has used a QDBusVariant,
    // the subscription would be refused.
    qRegisterMetaType<QDBusVariant>();
    dispatch::onGlobal([listener = m_listener] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;  // no session bus: the app keeps its own appearance
        // Changes first, so that none made while the setting is read goes unheard.
        if (!bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), listener.get(),
                         SLOT(settingChanged(QString, QString, QDBusVariant))))
            Console::print(QStringLiteral("Cannot follow the desktop's colour scheme: the session bus refused the subscription"));
        QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
        read << kNamespace << kKey;
        const QDBusMessage reply = bus.call(read, QDBus::Block, kReadTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;  // no portal, or one without the setting
        const QVariant value = reply.arguments().constFirst();
        QMetaObject::invokeMethod(listener.get(), [listener, value] { listener->take(value); }, Qt::QueuedConnection);
    });
}

void DesktopColorScheme::settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    if (nameSpace != kNamespace || key != kKey)
        return;
    take(QVariant::fromValue(value));
}

void DesktopColorScheme::take(const QVariant& value)
{
    const std::optional<Scheme> scheme = fromPortalValue(value);
    if (!scheme) {
        Console::print(QStringLiteral("Ignored the desktop's colour scheme: it is not a number"));
        return;
    }
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    emit schemeChanged(*scheme);
}

}  // namespace platform

#include "DesktopColorScheme.moc"

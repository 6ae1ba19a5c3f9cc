#pragma once

#include <QDBusVariant>
#include <QObject>

#include "platform/DesktopColorScheme.h"

// The settings part of a desktop portal, to export on a test's own bus at
// "/org/freedesktop/portal/desktop" under "org.freedesktop.portal.Desktop": one colour scheme,
// read and announced.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint colorScheme = 1;

    void change(const QString& nameSpace, const QString& key, uint value)
    {
        if (nameSpace == platform::DesktopColorScheme::kNamespace && key == platform::DesktopColorScheme::kKey)
            colorScheme = value;
        emit SettingChanged(nameSpace, key, QDBusVariant(value));
    }

public slots:
    // As the portal's read call answers: the value wrapped in a second variant.
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        if (nameSpace != platform::DesktopColorScheme::kNamespace || key != platform::DesktopColorScheme::kKey)
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }

signals:
    void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);
};

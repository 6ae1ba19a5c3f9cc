#pragma once

#include <QString>
#include <QWidget>

// The ad views the EMail tab places. Each call makes a new view (one widget has one parent): the
// native-ad card of a slot, which shows what the native-ad store holds for the slot's placement,
// and the anchored banner. Null while the app has none of that kind.
namespace mailui {

QWidget* makeNativeAdCard(const QString& slotId);
QWidget* makeBanner();

}  // namespace mailui

#pragma once

#include <QString>
#include <QWidget>

#include "ads/AdContext.h"

class NativeAdSlot;

// The ad views the EMail tab places. Each call makes a new view, since one widget has one parent:
// every native-ad card of the tab copies, on its own, what the shared store holds for the
// placement the EMail and Identity tabs share.
namespace mailui {

// The place of the native-ad card of slot `slotId` (placement IDENTITY_HOME, size 0 x 0), centred;
// it holds a card while the configuration in force has native ads on.
NativeAdSlot* makeNativeAdSlot(const AdContext& context, const QString& slotId);
// The anchored banner slot, as high as the banner; its host puts it at the bottom edge.
QWidget* makeBanner(const AdContext& context);

}  // namespace mailui

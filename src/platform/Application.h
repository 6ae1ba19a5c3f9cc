#pragma once

#include <QList>
#include <QUrl>

#include <functional>

// Opening URLs outside the app, the way the app opens its store and web links. GUI thread.
namespace platform::Application {

// Web pages (http and https with a host) open in the desktop's browser, through the opener.
// Store links ("itms-apps:") have nothing to open them on a desktop: they are recorded and
// nothing opens. Anything else is refused. Returns whether something was opened.
bool openURL(const QUrl& url);

// Hands a composed mail ("mailto:" address with its fields) to the desktop's mail client, through
// the opener. Anything but a mailto: address is refused. Returns whether something took it.
bool composeMail(const QUrl& mailto);

// Opens a web page or a composed mail; false when nothing took it.
using Opener = std::function<bool(const QUrl&)>;
// Routes web pages and mails to `opener` until reset with an empty function (the desktop again).
// Returns the opener that was in place.
Opener setOpener(Opener opener);

// The store links asked for, in order (tests), and forgetting them.
QList<QUrl> storeLinks();
void clearStoreLinks();

}  // namespace platform::Application

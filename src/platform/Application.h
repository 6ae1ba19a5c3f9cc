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

// Opens a web page; false when nothing took it.
using Opener = std::function<bool(const QUrl&)>;
// Routes web pages to `opener` until reset with an empty function (the desktop's browser again).
// Returns the opener that was in place.
Opener setOpener(Opener opener);

// The store links asked for, in order (tests), and forgetting them.
QList<QUrl> storeLinks();
void clearStoreLinks();

}  // namespace platform::Application

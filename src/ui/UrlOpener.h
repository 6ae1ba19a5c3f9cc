#pragma once

#include <QUrl>

#include <functional>

// Hands a link to the desktop: the browser for web pages, the mail client for mailto: links. One
// place for it, so tests can take the links instead. GUI thread only.
namespace urlopener {

// Opens `url` outside the app; false when nothing on the desktop took it.
using Opener = std::function<bool(const QUrl&)>;

bool open(const QUrl& url);

// Routes every open to `opener` until reset with an empty function (the desktop again).
// Returns the opener that was in place.
Opener setOpener(Opener opener);

}  // namespace urlopener

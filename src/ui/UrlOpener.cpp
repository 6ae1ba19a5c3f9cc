/*
 * Routes link opening through one replaceable function held in a static; while that function is
 * empty, links go to QDesktopServices.
 */
#include "ui/UrlOpener.h"

#include <QDesktopServices>

#include <utility>

namespace urlopener {

namespace {
Opener& current()
{
    static Opener opener;
    return opener;
}
}  // namespace

bool open(const QUrl& url)
{
    if (const Opener& opener = current())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

Opener setOpener(Opener opener)
{
    return std::exchange(current(), std::move(opener));
}

}  // namespace urlopener

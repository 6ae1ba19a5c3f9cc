/*
 * Routes outgoing links: web addresses and mailto links go to the installed opener or to the
 * desktop, while store links are only recorded.
 */
#include "platform/Application.h"
#include "platform/Http.h"

#include <QDesktopServices>

#include <utility>

namespace platform::Application {

namespace {
Opener& openerSlot()
{
    static Opener opener;
    return opener;
}
QList<QUrl>& storeLinkList()
{
    static QList<QUrl> links;
    return links;
}
}  // namespace

namespace {
bool handToDesktop(const QUrl& url)
{
    // An opener that is set replaces the desktop handling entirely.
    if (const Opener& opener = openerSlot())
        return opener(url);
    return QDesktopServices::openUrl(url);
}
}  // namespace

bool openURL(const QUrl& url)
{
    if (!url.isValid())
        return false;
    // The scheme is compared lower-cased, so ITMS-APPS matches too.
    const QString scheme = url.scheme().toLower();
    if (scheme == u"itms-apps") {
        storeLinkList().append(url);
        // Store links are recorded for storeLinks and reported as not opened.
        return false;
    }
    if (!http::isWebAddress(url))
        return false;
    return handToDesktop(url);
}

bool composeMail(const QUrl& mailto)
{
    if (!mailto.isValid() || mailto.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0)
        return false;
    return handToDesktop(mailto);
}

Opener setOpener(Opener opener)
{
    // Returns the previous opener so the caller can put it back.
    return std::exchange(openerSlot(), std::move(opener));
}

QList<QUrl> storeLinks()
{
    return storeLinkList();
}

void clearStoreLinks()
{
    storeLinkList().clear();
}

}  // namespace platform::Application

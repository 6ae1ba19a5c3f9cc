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

bool openURL(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"itms-apps") {
        storeLinkList().append(url);
        return false;
    }
    if (!http::isWebAddress(url))
        return false;
    if (const Opener& opener = openerSlot())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

Opener setOpener(Opener opener)
{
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

/*
 * Keeps one replaceable handler in a function-local static and routes open() to it, falling back
 * to QDesktopServices while it is empty.
 */
#include "app/WebBrowser.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace {

WebBrowser::Handler &replacedHandler()
{
    static WebBrowser::Handler handler;
    return handler;
}

} // namespace

bool WebBrowser::open(const QUrl &url)
{
    if (const Handler &handler = replacedHandler())
        return handler(url);
    return QDesktopServices::openUrl(url);
}

void WebBrowser::setHandler(Handler handler)
{
    replacedHandler() = std::move(handler);
}

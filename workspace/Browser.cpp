/*
 * Hands every clicked link to the desktop instead of showing it in the view, and puts the help
 * root in front of links that have no scheme.
 */
#include "workspace/Browser.h"

#include "model/ShellServices.h"

#include <QDesktopServices>

namespace {

QString helpRoot()
{
    ShellServices *services = ShellServices::instance();
    // Without shell services the root is empty, so a link "tips.htm" becomes "/tips.htm".
    return services ? services->helpRoot() : QString();
}

} // namespace

Browser::Browser(QWidget *parent) : QTextBrowser(parent) { }

void Browser::doSetSource(const QUrl &url, QTextDocument::ResourceType)
{
    if (url.isEmpty())
        return;
    QUrl target = url;
    if (url.scheme().isEmpty())
        target = QUrl(helpRoot() + QLatin1Char('/') + url.toString(), QUrl::TolerantMode);
    QDesktopServices::openUrl(target);
}

#include "workspace/Browser.h"

#include <QDesktopServices>

namespace {

QString helpRoot()
{
    return QString(); // PENDING-SHELLSERVICES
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

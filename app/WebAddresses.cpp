#include "app/WebAddresses.h"

#include "app/AppKeys.h"
#include "app/ProductInfo.h"
#include "app/VendorInfo.h"

WebAddresses::WebAddresses(const VendorInfo &vendor, const ProductInfo &product)
    : vendor_(vendor), product_(product)
{
}

QString WebAddresses::updatePage() const
{
    // One multi-argument call, so that a "%" in an inserted text is never taken for a marker.
    return QStringLiteral("%1/%2/%3.%4.%5.%6%7-%8.htm")
        .arg(vendor_.webAddress, vendor_.updateChannel, product_.productWord,
             QString::number(AppKeys::versionMajor), QString::number(AppKeys::versionMinor),
             QString::number(AppKeys::versionPatch), QString(), AppKeys::updatePlatform);
}

QString WebAddresses::downloadPage() const
{
    return QStringLiteral("%1/%2/%3-download.htm")
        .arg(vendor_.webAddress, vendor_.updateChannel, product_.productWord);
}

QString WebAddresses::newsPage() const
{
    // An empty news page gives an empty address rather than "base/".
    if (product_.newsPage.isEmpty())
        return QString();
    return QStringLiteral("%1/%2").arg(productBase(), product_.newsPage);
}

QString WebAddresses::supportPage() const
{
    return QStringLiteral("%1/%2").arg(productBase(), product_.supportPage);
}

QString WebAddresses::buyBackgroundsPage() const
{
    return QStringLiteral("%1/%2").arg(productBase(), product_.backgroundShopPage);
}

QString WebAddresses::onlineHelpPage(const QString &helpRoot) const
{
    return QStringLiteral("%1/%2").arg(helpRoot, product_.onlineHelpPage);
}

QString WebAddresses::productBase() const
{
    // The product's own web address wins whenever it is not empty.
    return product_.webAddress.isEmpty() ? vendor_.webAddress : product_.webAddress;
}

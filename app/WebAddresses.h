#pragma once

#include <QString>

class ProductInfo;
class VendorInfo;

/// The web and help addresses that the program opens or requests, joined as plain text ("%1/%2")
/// from the identity records. The product base is the product's web address, or the maker's when
/// the product has none. Pure; any thread.
class WebAddresses
{
public:
    /// Both records must outlive this object.
    WebAddresses(const VendorInfo &vendor, const ProductInfo &product);

    /// The page named after the running version: maker/channel/word.major.minor.patch-win.htm.
    QString updatePage() const;
    /// maker/channel/word-download.htm.
    QString downloadPage() const;
    /// base/news page; empty when the product has no news page.
    QString newsPage() const;
    /// base/support page.
    QString supportPage() const;
    /// base/background-shop page.
    QString buyBackgroundsPage() const;
    /// `helpRoot`/online-help page.
    QString onlineHelpPage(const QString &helpRoot) const;

private:
    QString productBase() const;

    const VendorInfo &vendor_;
    const ProductInfo &product_;
};

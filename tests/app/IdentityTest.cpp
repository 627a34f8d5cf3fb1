/*
 * Tests the product and vendor records, the web addresses built from them, and the browser hook
 * that every opened address passes through. The first two tests read the global records and check
 * their fixed values, including that every address stays under the reserved `.invalid` domain. The
 * others build their own vendor and product records to pin down how `WebAddresses` composes pages.
 * Update and download pages always come from the vendor's address plus its update channel. Product
 * pages use the product's own address when it has one, and the vendor's otherwise.
 */
#include "app/ProductInfo.h"
#include "app/VendorInfo.h"
#include "app/WebAddresses.h"
#include "app/WebBrowser.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

ProductInfo productWith(const QString &webAddress, const QString &newsPage)
{
    // Only the product's web address and its news page vary, so a test can compare a product with
    // its own site against one without, and one with a news page against one without.
    return ProductInfo(3, "GlimIt", "glim", "help.htm", "support.htm", webAddress, "shop.htm",
                       newsPage, "slogan", {});
}

TEST(IdentityTest, RecordsHoldTheProductsFixedValues)
{
    const ProductInfo &product = *ProductInfo::instance;
    EXPECT_EQ(product.id, 3);
    EXPECT_EQ(product.title, "Glim! It");
    EXPECT_EQ(product.settingsName, "GlimIt");
    EXPECT_EQ(product.productWord, "glim");
    EXPECT_EQ(product.newsPage, "news/latest_news.htm");
    // The product has no project file type, so both its extension and its description are empty.
    EXPECT_TRUE(product.projectFileType.extension.isEmpty());
    EXPECT_TRUE(product.projectFileType.description.isEmpty());
    EXPECT_FALSE(product.translatedSlogan().isEmpty());
    EXPECT_EQ(VendorInfo::instance->updateChannel, "current");
}

TEST(IdentityTest, TheMakersAddressesNeverLeaveTheReservedDomain)
{
    // `.invalid` is a reserved top-level domain, so no address checked here can reach a real host
    // during a test run.
    const QUrl site(VendorInfo::instance->webAddress);
    EXPECT_EQ(site.scheme(), "https");
    EXPECT_TRUE(site.host().endsWith(".invalid"));
    EXPECT_TRUE(VendorInfo::instance->problemReportAddress.endsWith("@glimit.invalid"));
    const WebAddresses addresses(*VendorInfo::instance, *ProductInfo::instance);
    for (const QString &page :
         {addresses.updatePage(), addresses.downloadPage(), addresses.newsPage(),
          addresses.supportPage(), addresses.buyBackgroundsPage()})
        EXPECT_TRUE(QUrl(page).host().endsWith(".invalid")) << page.toStdString();
}

TEST(IdentityTest, UpdateAndDownloadPagesNameTheVersion)
{
    // The vendor's address is a bare "A", so the expected pages show plain joining with slashes:
    // address, channel, then a file named from the product word.
    const VendorInfo vendor("Maker", "maker.invalid", "A", "x@maker.invalid", "current");
    const ProductInfo product = productWith("", "news/latest_news.htm");
    const WebAddresses addresses(vendor, product);
    EXPECT_EQ(addresses.updatePage(), "A/current/glim.1.0.2-win.htm");
    EXPECT_EQ(addresses.downloadPage(), "A/current/glim-download.htm");
}

TEST(IdentityTest, ProductPagesUseTheMakersAddressWhenTheProductHasNone)
{
    const VendorInfo vendor("Maker", "maker.invalid", "https://m.invalid", "x", "current");
    const ProductInfo bare = productWith("", "news/latest_news.htm");
    const ProductInfo own = productWith("https://p.invalid/it", "news/latest_news.htm");
    const WebAddresses onMaker(vendor, bare);
    const WebAddresses onProduct(vendor, own);
    EXPECT_EQ(onMaker.newsPage(), "https://m.invalid/news/latest_news.htm");
    EXPECT_EQ(onMaker.supportPage(), "https://m.invalid/support.htm");
    EXPECT_EQ(onMaker.buyBackgroundsPage(), "https://m.invalid/shop.htm");
    EXPECT_EQ(onProduct.newsPage(), "https://p.invalid/it/news/latest_news.htm");
    EXPECT_EQ(onProduct.supportPage(), "https://p.invalid/it/support.htm");
    // Even a product with its own site takes its update page from the vendor's address.
    EXPECT_EQ(onProduct.updatePage(), "https://m.invalid/current/glim.1.0.2-win.htm");
    EXPECT_EQ(onMaker.onlineHelpPage("file:///opt/glimit/Help"),
              "file:///opt/glimit/Help/help.htm");
}

TEST(IdentityTest, EmptyNewsPageGivesNoNewsAddress)
{
    const VendorInfo vendor("Maker", "maker.invalid", "https://m.invalid", "x", "current");
    // An empty news page name yields an empty address, not the bare site address.
    const ProductInfo product = productWith("", "");
    EXPECT_TRUE(WebAddresses(vendor, product).newsPage().isEmpty());
}

TEST(IdentityTest, APercentInAnAddressIsKeptAsItIs)
{
    // The percent sequences, the incomplete "%1" included, must come out untouched; they are
    // neither decoded nor filled in.
    const VendorInfo vendor("Maker", "maker.invalid", "https://m.invalid/a%20b%1", "x", "current");
    const ProductInfo product = productWith("", "n.htm");
    EXPECT_EQ(WebAddresses(vendor, product).updatePage(),
              "https://m.invalid/a%20b%1/current/glim.1.0.2-win.htm");
}

TEST(IdentityTest, TheBrowserHookSeesEveryAddress)
{
    QList<QUrl> seen;
    WebBrowser::setHandler([&seen](const QUrl &url) {
        seen << url;
        return true;
    });
    EXPECT_TRUE(WebBrowser::open(QUrl("https://m.invalid/page.htm")));
    // The hook captures `seen` by reference, so it is removed before `seen` goes out of scope.
    WebBrowser::setHandler({});
    EXPECT_EQ(seen, QList<QUrl> {QUrl("https://m.invalid/page.htm")});
}

} // namespace

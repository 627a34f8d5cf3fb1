/*
 * Builds the one product record as a file-local constant and points `instance` at it; the slogan
 * stays untranslated until it is read.
 */
#include "app/ProductInfo.h"

#include <QCoreApplication>

#include <utility>

ProductInfo::ProductInfo(int id, QString settingsName, QString productWord, QString onlineHelpPage,
                         QString supportPage, QString webAddress, QString backgroundShopPage,
                         QString newsPage, const char *slogan, FileType projectFileType)
    : id(id), title(QStringLiteral("Glim! It")), settingsName(std::move(settingsName)),
      productWord(std::move(productWord)), onlineHelpPage(std::move(onlineHelpPage)),
      supportPage(std::move(supportPage)), webAddress(std::move(webAddress)),
      backgroundShopPage(std::move(backgroundShopPage)), newsPage(std::move(newsPage)),
      slogan(slogan), projectFileType(std::move(projectFileType))
{
}

QString ProductInfo::translatedSlogan() const
{
    // Looked up on every call, so a translator installed after static initialisation still
    // applies; with none, the source text comes back.
    return QCoreApplication::translate("ProductInfo", slogan);
}

namespace {

// Both strings empty: the product has no project files.
const ProductInfo::FileType noProjectFiles {QString(), QString()};

// The product has no site of its own yet: its pages are built on the maker's address.
const ProductInfo productRecord(
    3, QStringLiteral("GlimIt"), QStringLiteral("glim"), QStringLiteral("online_help.htm"),
    QStringLiteral("support/manuals_and_tutorials.htm"), QString(),
    QStringLiteral("backgrounds/buy_backgrounds.htm"), QStringLiteral("news/latest_news.htm"),
    QT_TRANSLATE_NOOP("ProductInfo", "product pictures for the web in a few strokes"),
    noProjectFiles);

} // namespace

// Points at the file-local record, which lives until the program ends.
const ProductInfo *const ProductInfo::instance = &productRecord;

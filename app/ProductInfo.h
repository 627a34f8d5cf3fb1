#pragma once

#include <QString>

/// The product record: which product this program is. One constant record, built by static
/// initialisation before main() and reached through `instance`; never changed afterwards. Any
/// thread may read it.
class ProductInfo
{
public:
    /// A project file type: extension and description (both empty when the product has none).
    struct FileType
    {
        QString extension;
        QString description;
    };

    /// `title` is fixed by the record itself ("Glim! It"); every other string is given.
    /// `slogan` is the untranslated source text; read it through translatedSlogan().
    ProductInfo(int id, QString settingsName, QString productWord, QString onlineHelpPage,
                QString supportPage, QString webAddress, QString backgroundShopPage,
                QString newsPage, const char *slogan, FileType projectFileType);

    /// The product id (3).
    const int id;
    /// Title of the main window, message boxes and dialogs.
    const QString title;
    /// The settings store's application name and the log folder's name.
    const QString settingsName;
    /// Page-name word of the update and download pages.
    const QString productWord;
    /// File name of the online help page, relative to the help folder.
    const QString onlineHelpPage;
    /// Name of the manuals-and-tutorials page, relative to the product base.
    const QString supportPage;
    /// The product's web address without a trailing "/"; empty when the maker's serves.
    const QString webAddress;
    /// Name of the page that sells background images, relative to the product base.
    const QString backgroundShopPage;
    /// The news page relative to the product base; empty when the product has no news.
    const QString newsPage;
    /// The one-line slogan's source text (context "ProductInfo").
    const char *const slogan;
    /// This product's project file type; both strings empty (no project files).
    const FileType projectFileType;

    /// The slogan in the installed translation (the source text when none is installed).
    QString translatedSlogan() const;

    /// The one product record of the program; valid from static initialisation to program end.
    static const ProductInfo *const instance;
};

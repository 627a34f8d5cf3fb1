/*
 * Runs the application's start-up and holds its process-wide state. The constructor registers the
 * object and installs its shell services; run() must then be called once, before exec(). run()
 * builds, in order, the names, the installation check, the toolkit application, settings,
 * translator, translations, options, requests, logging, style, fonts and library path. Folder and
 * address lookups read settings_, or a default QSettings before it exists. The update and news
 * requests answer through slots that ask the user, open pages in the browser, or silence the
 * request for a day. The main window and image opening go through function objects installed
 * before run().
 */
#include "app/CvApp.h"

#include "app/AppKeys.h"
#include "app/AppLogger.h"
#include "app/AppShellServices.h"
#include "app/CvAppOptions.h"
#include "app/CvApplication.h"
#include "app/ProductInfo.h"
#include "app/UpdateBoxes.h"
#include "app/VendorInfo.h"
#include "app/WebAddresses.h"
#include "app/WebBrowser.h"
#include "workspace/CvAppStyle.h"

#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QMetaType>
#include <QPainterPath>
#include <QPolygonF>
#include <QSettings>
#include <QTranslator>
#include <QUrl>

namespace {

// Set by the constructor and cleared by the destructor only while it still points to that object.
CvApp *currentApp = nullptr;

const QString fileUrlPrefix = QStringLiteral("file:///");
const QString englishLanguage = QStringLiteral("en");
const QString installationIdKey = QStringLiteral("ID");
const QString librariesKey = QStringLiteral("Libraries");

// A function-local static exists on first use, even before any CvApp; it stays empty until
// setMainWindowFactory().
CvApp::MainWindowFactory &mainWindowFactory()
{
    static CvApp::MainWindowFactory factory;
    return factory;
}

CvApp::ImageOpener &imageOpener()
{
    static CvApp::ImageOpener opener;
    return opener;
}

void logLine(const QString &text)
{
    if (AppLogger *logger = AppLogger::instance())
        logger->writeLine(text);
}

/// A file URL of a local path: an absolute path through QUrl (so "/opt/x" gives "file:///opt/x",
/// not four slashes); anything else keeps the plain prefix.
QString fileUrlOf(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(path).toString();
    return fileUrlPrefix + path;
}

} // namespace

CvApp::CvApp(const ProductInfo *product, int launchMode)
    : vendor_(VendorInfo::instance), product_(product), launchMode_(launchMode),
      hasNewsPage_(!WebAddresses(*VendorInfo::instance, *product).newsPage().isEmpty())
{
    currentApp = this;
    // Made after currentApp is set; until run() its answers see null options and use defaults.
    services_ = std::make_unique<AppShellServices>(*this);
}

CvApp::~CvApp()
{
    // The services go first, so the previous ShellServices is back before the fields they forward
    // to are deleted.
    services_.reset();
    delete options_;
    delete translator_;
    delete application_;
    delete settings_;
    delete updateRequest_;
    delete newsRequest_;
    if (currentApp == this)
        currentApp = nullptr;
}

CvApp *CvApp::instance()
{
    return currentApp;
}

void CvApp::run(int &argc, char **argv)
{
    // Set before the default-constructed QSettings below, so settings_ opens the same organisation
    // and application store.
    QCoreApplication::setOrganizationName(vendor_->organisationName);
    QCoreApplication::setOrganizationDomain(vendor_->organisationDomain);
    QCoreApplication::setApplicationName(product_->settingsName);
    {
        // With fallbacks off, each object reads only its own scope, so the machine ID is never
        // taken from the user's settings or the reverse. Both close at the end of the block.
        QSettings machine(QSettings::SystemScope, vendor_->organisationName,
                          product_->settingsName);
        machine.setFallbacksEnabled(false);
        QSettings user(QSettings::UserScope, vendor_->organisationName, product_->settingsName);
        user.setFallbacksEnabled(false);
        checkInstallation(machine, user);
    }
    application_ = new CvApplication(argc, argv);
    settings_ = new QSettings;
    translator_ = new QTranslator;
    loadTranslations();
    options_ = new CvAppOptions;
    // Made before startLogging installs the handler, so their messages go to whatever handler is
    // current.
    createRequests(updatePageUrl(), newsPageUrl());
    startLogging();
    // Registering by name lets queued connections carry these types between threads.
    qRegisterMetaType<QPolygonF>("QPolygonF");
    qRegisterMetaType<QPainterPath>("QPainterPath");
    installStyle();
    const QFont panels = panelFont(QApplication::font());
    QApplication::setFont(panels, "GmSubWindow");
    QApplication::setFont(panels, "QToolBar");
    takeLibraryPath();
}

CvSourceImage *CvApp::firstLaunchImage()
{
    return nullptr;
}

CvSourceImage *CvApp::secondLaunchImage()
{
    return nullptr;
}

int CvApp::exec()
{
    // A failure stored during start-up is raised before the loop runs; the second call raises one
    // stored during the loop.
    application_->rethrowFailure();
    connect(application_, &QGuiApplication::lastWindowClosed, application_,
            &QCoreApplication::quit);
    const int result = QApplication::exec();
    application_->rethrowFailure();
    return result;
}

void CvApp::createMainWindow()
{
    // An empty std::function converts to false, so mainWindow_ stays null.
    if (const MainWindowFactory &factory = mainWindowFactory())
        mainWindow_ = factory();
}

void CvApp::openImage(const QString &path)
{
    if (const ImageOpener &opener = imageOpener())
        opener(path);
}

QString CvApp::outputNameSuffix()
{
    return tr("Voduzev",
              "String added to the original filename to construct the default name of the output "
              "file");
}

QString CvApp::outputFileFilter()
{
    return QStringLiteral("%1 %2").arg(QStringLiteral("JPEG"), QStringLiteral("(*.jpg)"));
}

void CvApp::setMainWindowFactory(MainWindowFactory factory)
{
    mainWindowFactory() = std::move(factory);
}

void CvApp::setImageOpener(ImageOpener opener)
{
    imageOpener() = std::move(opener);
}

QString CvApp::helpRoot() const
{
    QSettings fallback;
    // Before run(), a default QSettings on the same names stands in.
    const QSettings &store = settings_ ? *settings_ : fallback;
    const QString value
        = store
              .value(
                  QStringLiteral("HelpRoot"),
                  QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/Help").toString())
              .toString();
    if (value.startsWith(QLatin1Char('/')))
        return fileUrlOf(value);
    if (value.indexOf(QLatin1Char(':')) == 1 || QUrl(value).scheme().isEmpty())
        return fileUrlPrefix + value;
    return value;
}

QString CvApp::tutorialsUrl() const
{
    QSettings fallback;
    const QSettings &store = settings_ ? *settings_ : fallback;
    const QString value = store
                              .value(QStringLiteral("TutorialsRoot"),
                                     QCoreApplication::applicationDirPath()
                                         + QStringLiteral("/Tutorials/index.htm"))
                              .toString();
    // An existing local file becomes its URL; otherwise the online support page is used.
    if (QFile::exists(value))
        return fileUrlOf(value);
    return supportPageUrl();
}

QString CvApp::transDir() const
{
    QSettings fallback;
    const QSettings &store = settings_ ? *settings_ : fallback;
    return store.value(QStringLiteral("TransDir"), QCoreApplication::applicationDirPath())
        .toString();
}

void CvApp::loadTranslation(const QString &fileName)
{
    const QString folder = transDir();
    QString text = QStringLiteral("Loading translation file %1/%2 - ").arg(folder, fileName);
    if (translator_->load(fileName, folder)) {
        QCoreApplication::installTranslator(translator_);
        text += QStringLiteral("ok.");
    } else {
        text += QStringLiteral("failed.");
    }
    logLine(text);
}

void CvApp::showAbout(QWidget *parent)
{
    QMessageBox::information(parent, product_->title,
                             tr("Version: %1 (%2)").arg(AppKeys::version, AppKeys::buildNumber));
}

QString CvApp::updatePageUrl() const
{
    return WebAddresses(*vendor_, *product_).updatePage();
}

QString CvApp::downloadPageUrl() const
{
    return WebAddresses(*vendor_, *product_).downloadPage();
}

QString CvApp::newsPageUrl() const
{
    return WebAddresses(*vendor_, *product_).newsPage();
}

QString CvApp::supportPageUrl() const
{
    return WebAddresses(*vendor_, *product_).supportPage();
}

QString CvApp::buyBackgroundsUrl() const
{
    return WebAddresses(*vendor_, *product_).buyBackgroundsPage();
}

QString CvApp::onlineHelpUrl() const
{
    return WebAddresses(*vendor_, *product_).onlineHelpPage(helpRoot());
}

QFont CvApp::panelFont(const QFont &applicationFont)
{
    QFont font = applicationFont;
    // A pixel-sized font reports a point size of -1 and is kept. Otherwise 10.0 gives 9 and 8.5
    // gives 9 - 1 = 8.
    if (font.pointSizeF() > 0)
        font.setPointSize(qRound(font.pointSizeF()) - 1);
    return font;
}

void CvApp::checkInstallation(QSettings &machine, QSettings &user)
{
    const QString machineId = machine.value(installationIdKey).toString();
    // A missing or empty machine ID never resets anything.
    if (machineId.isEmpty())
        return;
    if (user.value(installationIdKey).toString() == machineId)
        return;
    user.remove(QStringLiteral("UI"));
    user.remove(QStringLiteral("PersistVersion"));
    // Storing the ID makes the reset happen once per new installation ID.
    user.setValue(installationIdKey, machineId);
}

void CvApp::loadTranslations()
{
    const QString locale = QLocale().name();
    logLine(QStringLiteral("Locale: ") + locale);
    // "de_DE" gives "de", so "qt_de" and "corvel_de" are loaded. A locale without an underscore is
    // kept whole, and "en" loads nothing.
    const qsizetype underscore = locale.lastIndexOf(QLatin1Char('_'));
    const QString language = underscore < 0 ? locale : locale.left(underscore);
    logLine(QStringLiteral("Country Code: ") + language);
    if (language == englishLanguage)
        return;
    loadTranslation(QStringLiteral("qt_") + language);
    loadTranslation(QStringLiteral("corvel_") + language);
}

void CvApp::startLogging()
{
    AppLogger *logger = AppLogger::instance();
    if (!logger)
        return;
    // No type is echoed and debug messages are not logged; info keeps its initial false.
    for (QtMsgType type : {QtDebugMsg, QtWarningMsg, QtCriticalMsg, QtFatalMsg, QtInfoMsg})
        logger->setEchoed(type, false);
    logger->setLogged(QtDebugMsg, false);
    logger->setLogged(QtWarningMsg, true);
    logger->setLogged(QtCriticalMsg, true);
    logger->setLogged(QtFatalMsg, true);
    // With no stream at all, no handler is installed and messages keep the toolkit's default
    // output.
    if (!logger->hasStream())
        return;
    logger->installMessageHandler();
    logger->writeLine(
        QStringLiteral("Version: %1 (%2)").arg(AppKeys::version, AppKeys::buildNumber));
    // An empty text still gets the time prefix, giving a separator line.
    logger->writeLine(QString());
}

void CvApp::installStyle()
{
    // The application's style is detached first so that replacing it does not delete it: the
    // wrapper owns it from now on.
    QStyle *base = QApplication::style();
    base->setParent(nullptr);
    QApplication::setStyle(new CvAppStyle(base));
}

void CvApp::takeLibraryPath()
{
    QSettings machine(QSettings::SystemScope, vendor_->organisationName, product_->settingsName);
    machine.setFallbacksEnabled(false);
    const QString libraries = machine.value(librariesKey).toString();
    if (libraries.isEmpty())
        return;
    // The toolkit's own plug-in folders stay behind it: the image formats come from there.
    QStringList paths = QCoreApplication::libraryPaths();
    // Removed first so the folder appears once, at the front.
    paths.removeAll(libraries);
    paths.prepend(libraries);
    QCoreApplication::setLibraryPaths(paths);
}

// Update and news checks.

namespace {

const QString outOfDateMark = QStringLiteral("notuptodate");
// Days the request is silenced after the user declines.
constexpr uint remindAfterDays = 1;
// HTTP client-error statuses and above count as no news page.
constexpr int firstUnavailableStatus = 400;

} // namespace

void CvApp::createRequests(const QString &updateUrl, const QString &newsUrl,
                           HttpRequest::Limits limits)
{
    delete updateRequest_;
    delete newsRequest_;
    // Cleared because a news request is remade only when `newsUrl` is not empty.
    newsRequest_ = nullptr;
    updateRequest_
        = new HttpRequest(updateUrl, AppKeys::updatePrefix, HttpRequest::NoAnswerCache, limits);
    connect(updateRequest_, &HttpRequest::response, this, &CvApp::updateCheckerCallbackSlot);
    if (newsUrl.isEmpty())
        return;
    newsRequest_ = new HttpRequest(newsUrl, AppKeys::newsPrefix, HttpRequest::CacheAnswers, limits);
    connect(newsRequest_, &HttpRequest::response, this, &CvApp::newsCheckerCallbackSlot);
    connect(newsRequest_, &HttpRequest::httpStatusCode, this,
            &CvApp::newsCheckerHttpStatusCodeSlot);
}

void CvApp::openNewsPage()
{
    WebBrowser::open(QUrl(newsPageUrl()));
}

void CvApp::checkForUpdate()
{
    WebBrowser::open(QUrl(updatePageUrl()));
}

void CvApp::checkForNews()
{
    // Without a news page there is nothing to fetch.
    if (!newsRequest_)
        return;
    openNewsPage();
    // A forced fetch makes newsCheckerCallbackSlot return at once without asking.
    newsRequest_->get(true);
}

bool CvApp::updateCheckerCallbackSlot(const QString &text, bool /*forced*/)
{
    // Any answer without the mark counts as up to date.
    if (!text.contains(outOfDateMark))
        return true;
    if (UpdateBoxes::offerDownload(mainWindow(), product_->title) == UpdateBoxes::Accepted) {
        UpdateBoxes::announceExit(mainWindow(), product_->title);
        WebBrowser::open(QUrl(downloadPageUrl()));
        // Closing the main window can end the run through the lastWindowClosed connection made in
        // exec().
        if (QWidget *window = mainWindow())
            window->close();
    } else if (updateRequest_) {
        updateRequest_->supress(remindAfterDays);
    }
    return true;
}

bool CvApp::newsCheckerCallbackSlot(const QString & /*text*/, bool forced)
{
    // A forced answer is accepted without a question.
    if (forced)
        return true;
    if (UpdateBoxes::offerNews(mainWindow(), product_->title) == UpdateBoxes::Accepted) {
        openNewsPage();
        return true;
    }
    if (newsRequest_)
        newsRequest_->supress(remindAfterDays);
    return false;
}

void CvApp::newsCheckerHttpStatusCodeSlot(int code)
{
    // Example: 404 gives false, while 200 and 301 give true.
    hasNewsPage_ = code < firstUnavailableStatus;
    emit newsAvailability(hasNewsPage_);
}

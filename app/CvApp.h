#pragma once

#include "app/HttpRequest.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class AppShellServices;
class CvApplication;
class CvAppOptions;
class CvSourceImage;
class ProductInfo;
class QSettings;
class QTranslator;
class VendorInfo;

/// The application object: exists once per process (instance()), carries the identity records,
/// the launch mode, the toolkit application object, the settings, the translator, the options and
/// the main window, and performs the whole start-up in run() before the main window is built.
///
/// While it lives it is the shell's ShellServices (launch mode, options, title, log, warning box,
/// help folder). CvAppStandAlone is the concrete class that main() makes.
///
/// Update and news checks: the update request and (when the product has a news page) the news
/// request are made by run(); their answers come to the slots below, which ask the user through
/// boxes parented by the main window and open pages through WebBrowser.
///
/// Folders: "HelpRoot", "TutorialsRoot" and "TransDir" in the user's settings, by default the
/// "Help" folder, "Tutorials/index.htm" and the folder itself beside the executable.
///
/// GUI thread only.
class CvApp : public QObject
{
    Q_OBJECT

public:
    /// Values of the launch mode (an int): 0 interactive, 2 "--gp", 3 control-file mode.
    enum LaunchMode { Interactive = 0, GpLaunch = 2, ControlFileLaunch = 3 };
    /// What the main window's discard check found when the window closed.
    enum CloseStatus { CloseKeep = 0, CloseDiscarded = 1, CloseUntouched = 2 };

    /// Makes the main window (a top-level widget, not owned by the application object).
    using MainWindowFactory = std::function<QWidget *()>;
    /// Opens an image file in the main window (a file-open request).
    using ImageOpener = std::function<void(const QString &path)>;

    CvApp(const ProductInfo *product, int launchMode);
    /// Deletes the options, the translator, the toolkit application object, the settings and the
    /// update and news requests; the main window is left alone.
    ~CvApp() override;

    /// The application object, or null while none exists.
    static CvApp *instance();

    /// The run step: settings names, installation check, toolkit application object, settings and
    /// translator, translations, options, log handler and version line, metatypes, style, panel
    /// fonts and plug-in folder. `argc` must outlive the object.
    virtual void run(int &argc, char **argv);
    /// The control-file mode's images (input and cut-out); null in other modes and in CvApp.
    virtual CvSourceImage *firstLaunchImage();
    virtual CvSourceImage *secondLaunchImage();

    /// Ends the run when the last window closes: runs the event loop and returns its result. When
    /// a receiver threw in the loop (or before it), raises that exception instead.
    int exec();
    /// Makes the main window through the installed factory; none without a factory.
    void createMainWindow();
    /// Opens `path` as an image through the installed opener; nothing without one.
    void openImage(const QString &path);

    /// The help folder's URL: the setting "HelpRoot", by default the "Help" folder beside the
    /// executable. An absolute path becomes a file URL of it; a value with a drive letter or
    /// without a scheme (a relative path, or empty) gets "file:///" in front; a URL with its
    /// scheme is returned as it is.
    QString helpRoot() const;
    /// The local tutorials page as a file URL when that file exists, else the online support page.
    QString tutorialsUrl() const;
    /// The translation folder: the setting "TransDir", by default the executable's folder.
    QString transDir() const;
    /// Loads `fileName` from transDir() into the translator and logs the outcome.
    void loadTranslation(const QString &fileName);
    /// The modal About box over `parent`: "Version: 1.0.2 (5145)".
    void showAbout(QWidget *parent);

    /// Addresses of the maker's and the product's pages.
    QString updatePageUrl() const;
    QString downloadPageUrl() const;
    QString newsPageUrl() const;
    QString supportPageUrl() const;
    QString buyBackgroundsUrl() const;
    QString onlineHelpUrl() const;

    const VendorInfo *vendor() const { return vendor_; }
    const ProductInfo *product() const { return product_; }
    int launchMode() const { return launchMode_; }
    bool isInteractiveMode() const { return launchMode_ == Interactive; }
    CvApplication *application() const { return application_; }
    QSettings *settings() const { return settings_; }
    QTranslator *translator() const { return translator_; }
    CvAppOptions *options() const { return options_; }
    /// The main window; null before createMainWindow() and after the window is gone.
    QWidget *mainWindow() const { return mainWindow_; }
    int closeStatus() const { return closeStatus_; }
    void setCloseStatus(int status) { closeStatus_ = status; }
    bool hasNewsPage() const { return hasNewsPage_; }
    void setHasNewsPage(bool has) { hasNewsPage_ = has; }

    // Update and news checks.

    /// The update request (for `updateUrl`) and, when `newsUrl` is not empty, the news request,
    /// connected to the slots below; run() makes them for the update and news pages. Requests
    /// made before are replaced.
    void createRequests(const QString &updateUrl, const QString &newsUrl,
                        HttpRequest::Limits limits = HttpRequest::Limits());
    /// Null until createRequests(); the news request stays null without a news page.
    HttpRequest *updateRequest() const { return updateRequest_; }
    HttpRequest *newsRequest() const { return newsRequest_; }
    /// Opens the news page in the web browser.
    void openNewsPage();

    /// What Save As adds to the source image's base name for the proposed output name:
    /// "Voduzev" (translated).
    static QString outputNameSuffix();
    /// The one filter of the output file dialog: "JPEG (*.jpg)".
    static QString outputFileFilter();

    /// The main-window builder and the image opener of the program (installed once, before run).
    static void setMainWindowFactory(MainWindowFactory factory);
    static void setImageOpener(ImageOpener opener);

    /// The font of sub-windows and tool bars: the application font at its point size rounded to a
    /// whole number, minus 1 (8.5 points give 8). A font sized in pixels is returned unchanged.
    static QFont panelFont(const QFont &applicationFont);
    /// Clears the user's saved window layout when the machine-wide installation "ID" is set and
    /// differs from the user's: removes the group "UI" and "PersistVersion" and stores the
    /// machine's "ID" as the user's. Nothing when the machine-wide "ID" is absent or empty.
    static void checkInstallation(QSettings &machine, QSettings &user);

signals:
    /// Whether the news page answered with a status below 400.
    void newsAvailability(bool available);

public slots:
    /// Opens the update page in the web browser.
    void checkForUpdate();
    /// With a news request: opens the news page and fetches it forced, so that the current page
    /// counts as read without a question.
    void checkForNews();
    /// The update page's answer: when it contains "notuptodate", offers the download; "Download
    /// Now" opens the download page and closes the main window, otherwise the update request is
    /// silenced for a day. Returns true.
    bool updateCheckerCallbackSlot(const QString &text, bool forced);
    /// The news page's answer: forced, true at once; otherwise offers the news. "Yes" opens the
    /// page and returns true (the page is then cached), otherwise the news request is silenced
    /// for a day and the result is false.
    bool newsCheckerCallbackSlot(const QString &text, bool forced);
    /// The news page's status: hasNewsPage() becomes `code` < 400 and newsAvailability tells it.
    void newsCheckerHttpStatusCodeSlot(int code);

private:
    void loadTranslations();
    void startLogging();
    void installStyle();
    void takeLibraryPath();

    const VendorInfo *vendor_;
    const ProductInfo *product_;
    int launchMode_;
    CvApplication *application_ = nullptr;
    QSettings *settings_ = nullptr;
    QTranslator *translator_ = nullptr;
    QPointer<QWidget> mainWindow_;
    int closeStatus_ = CloseKeep;
    CvAppOptions *options_ = nullptr;
    bool hasNewsPage_;
    std::unique_ptr<AppShellServices> services_;
    HttpRequest *updateRequest_ = nullptr;
    HttpRequest *newsRequest_ = nullptr;
};

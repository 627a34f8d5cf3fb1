/*
 * Tests the application object CvAppStandAlone without running its event loop. The cases cover the
 * URLs and folders it builds from settings, the ShellServices interface it registers, the
 * interactive flag for each launch mode, the panel font rule and the installation check on two
 * settings stores. Members are built in declaration order, so the test folders exist before the
 * application object is constructed. Each test seeds QSettings and then calls the getter it
 * checks, and expected paths are built from the executable's folder.
 */
#include "app/CvAppStandAlone.h"
#include "app/ShellTestFolders.h"
#include "model/ShellServices.h"
#include "testsupport/CaseNames.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>
#include <ostream>

namespace {

/// The application object without its run step (the tests' own QApplication stands in).
class CvAppTest : public ::testing::Test
{
protected:
    ShellTestFolders folders;
    // Mode 0 is the interactive launch mode, as the mode test below shows.
    CvAppStandAlone app {0};
    QString appDir = QCoreApplication::applicationDirPath();
};

struct HelpRootCase
{
    const char *name;
    const char *stored; // null: nothing stored
    const char *expected; // "%APP%" stands for the executable's folder
};

/// The case's name stands for it in test names and messages.
GLIM_CASE_NAME(HelpRootCase, name);

class HelpRoots : public CvAppTest, public ::testing::WithParamInterface<HelpRootCase>
{
};

TEST_P(HelpRoots, AreUrlsOfTheHelpFolder)
{
    // When the case stores nothing, HelpRoot is left unset and the getter falls back to its
    // default.
    if (GetParam().stored)
        QSettings().setValue("HelpRoot", QString(GetParam().stored));
    QString expected = GetParam().expected;
    // %APP% is replaced before comparing, so the Default case expects a file URL to the Help
    // folder beside the executable.
    expected.replace("%APP%", appDir);
    EXPECT_EQ(app.helpRoot(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, HelpRoots,
    ::testing::Values(HelpRootCase {"Default", nullptr, "file://%APP%/Help"},
                      HelpRootCase {"DriveLetter", "C:/Docs/Help", "file:///C:/Docs/Help"},
                      HelpRootCase {"WebAddress", "https://help.glimit.invalid/en",
                                    "https://help.glimit.invalid/en"},
                      HelpRootCase {"Relative", "docs/help", "file:///docs/help"},
                      HelpRootCase {"Empty", "", "file:///"},
                      HelpRootCase {"LinuxPath", "/usr/share/glimit/help",
                                    "file:///usr/share/glimit/help"},
                      HelpRootCase {"FileUrl", "file:///srv/help", "file:///srv/help"}),
    [](const ::testing::TestParamInfo<HelpRootCase> &info) {
        // The case's own name becomes the test name suffix, so each name must be unique and usable
        // as a test name.
        return std::string(info.param.name);
    });

TEST_F(CvAppTest, TutorialsAreTheLocalPageWhenItExistsElseTheSupportPage)
{
    // With no TutorialsRoot stored, the tutorials address falls back to the support page.
    EXPECT_EQ(app.tutorialsUrl(), app.supportPageUrl());
    const QString page = folders.path("index.htm");
    QFile file(page);
    // The local page must exist to be chosen; opening it for writing creates it empty.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QSettings().setValue("TutorialsRoot", page);
    EXPECT_EQ(app.tutorialsUrl(), "file://" + page);
}

TEST_F(CvAppTest, FoldersAndAddressesComeFromTheSettingsAndTheRecords)
{
    // Without TransDir, the translation folder is the executable's folder.
    EXPECT_EQ(app.transDir(), appDir);
    QSettings().setValue("TransDir", "/opt/glimit/translations");
    EXPECT_EQ(app.transDir(), "/opt/glimit/translations");
    QSettings().setValue("HelpRoot", "https://help.glimit.invalid");
    // Online help is the help root with a slash and online_help.htm appended.
    EXPECT_EQ(app.onlineHelpUrl(), "https://help.glimit.invalid/online_help.htm");
    EXPECT_EQ(app.updatePageUrl(), "https://www.glimit.invalid/current/glim.1.0.2-win.htm");
    EXPECT_EQ(app.downloadPageUrl(), "https://www.glimit.invalid/current/glim-download.htm");
    EXPECT_EQ(app.newsPageUrl(), "https://www.glimit.invalid/news/latest_news.htm");
    EXPECT_TRUE(app.hasNewsPage());
}

TEST_F(CvAppTest, ApplicationObjectIsTheShellsServices)
{
    // Constructing the fixture's object registers it as the single application instance.
    EXPECT_EQ(CvApp::instance(), &app);
    EXPECT_TRUE(app.isInteractiveMode());
    ShellServices *services = ShellServices::instance();
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->launchMode(), 0);
    EXPECT_EQ(services->productTitle(), "Glim! It");
    EXPECT_FALSE(services->persistOptions());
    EXPECT_TRUE(services->useTabletPressure());
    // Named colours are looked up by their key name, and an unknown name gives an invalid colour
    // rather than a default.
    EXPECT_EQ(services->namedColor("Blend Mask"), QColor(0, 0, 255));
    EXPECT_FALSE(services->namedColor("nothing").isValid());
    EXPECT_EQ(services->helpRoot(), app.helpRoot());
    EXPECT_FALSE(services->productTagLine().isEmpty());
    services->setMainWindowEnabled(false); // no window: nothing happens
}

TEST(CvAppModesTest, OnlyModeZeroIsInteractive)
{
    for (int mode : {0, 2, 3}) {
        CvAppStandAlone app(mode);
        // Each loop pass constructs and destroys an application object, and only mode 0 reports
        // interactive, both on the object and through the services.
        EXPECT_EQ(app.isInteractiveMode(), mode == 0);
        EXPECT_EQ(ShellServices::instance()->isInteractiveMode(), mode == 0);
        EXPECT_EQ(app.firstLaunchImage(), nullptr);
    }
    // Both registered instances are cleared once the last object is destroyed.
    EXPECT_EQ(ShellServices::instance(), nullptr);
    EXPECT_EQ(CvApp::instance(), nullptr);
}

TEST(CvAppFontTest, PanelsGetOnePointLessThanTheRoundedApplicationFont)
{
    // The size is rounded and then reduced by one: 8.5 rounds to 9 and gives 8, 9.0 gives 8, 8.4
    // rounds to 8 and gives 7, and 10.6 rounds to 11 and gives 10.
    for (const auto &[points, expected] : {std::pair {8.5, 8}, {9.0, 8}, {8.4, 7}, {10.6, 10}}) {
        QFont font;
        font.setPointSizeF(points);
        EXPECT_EQ(CvApp::panelFont(font).pointSizeF(), expected) << points;
    }
    QFont pixels;
    pixels.setPixelSize(12);
    // A font sized in pixels keeps its pixel size unchanged.
    EXPECT_EQ(CvApp::panelFont(pixels).pixelSize(), 12);
}

class InstallationCheckTest : public ::testing::Test
{
protected:
    // Seeds both stores with optional IDs, two layout keys under UI, a PersistVersion and an
    // unrelated key, runs the check, and then copies every user key into userAfter. An invalid
    // QVariant leaves that ID unset.
    void check(const QVariant &machineId, const QVariant &userId)
    {
        QSettings machine(folders.path("machine.ini"), QSettings::IniFormat);
        QSettings user(folders.path("user.ini"), QSettings::IniFormat);
        if (machineId.isValid())
            machine.setValue("ID", machineId);
        if (userId.isValid())
            user.setValue("ID", userId);
        user.setValue("UI/Geometry", "g");
        user.setValue("UI/SubWindows/Tip", "t");
        user.setValue("PersistVersion", 2);
        user.setValue("Other", 1);
        CvApp::checkInstallation(machine, user);
        userAfter.clear();
        for (const QString &key : user.allKeys())
            userAfter[key] = user.value(key).toString();
    }

    ShellTestFolders folders;
    QMap<QString, QString> userAfter;
};

TEST_F(InstallationCheckTest, ChangedOrMissingUserIdClearsTheLayout)
{
    for (const QVariant &userId : {QVariant("old"), QVariant()}) {
        QFile::remove(folders.path("user.ini"));
        check("new", userId);
        // A changed ID and a missing user ID end the same way: the new ID plus the unrelated key,
        // with both UI keys and PersistVersion gone.
        EXPECT_EQ(userAfter, (QMap<QString, QString> {{"ID", "new"}, {"Other", "1"}}));
    }
}

TEST_F(InstallationCheckTest, SameIdOrNoMachineIdLeavesEverything)
{
    check("same", "same");
    // The five keys are ID, the two UI keys, PersistVersion and Other, all kept.
    EXPECT_EQ(userAfter.size(), 5);
    QFile::remove(folders.path("user.ini"));
    QFile::remove(folders.path("machine.ini"));
    check(QVariant(), "mine");
    EXPECT_EQ(userAfter.value("ID"), "mine");
    EXPECT_EQ(userAfter.size(), 5);
    // An empty machine ID counts like no ID and changes nothing. The files are not removed before
    // this call, so the previous user entries are simply overwritten.
    check("", "mine");
    EXPECT_EQ(userAfter.size(), 5);
}

} // namespace

/*
 * Runs the application driver as a child process through ProcessRun and checks its log, its
 * standard output and the settings files it leaves behind. Each test first sets a locale in the
 * child's environment or seeds one settings scope with store. It then launches the driver with the
 * run's settings options followed by "--" and reads the results once the process has ended. The
 * cases cover how the locale picks translation files, the style, plugin folder and fonts set at
 * start-up, and how a changed installation ID clears saved layout keys.
 */
#include "app/ProcessRun.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

const QString driver = QStringLiteral(GLIM_APP_DRIVER);

/// Writes `values` into the native settings file of one scope of the program's store.
void store(const QString &folder, const QList<QPair<QString, QVariant>> &values)
{
    // The file lies in a subfolder of the scope folder, and the installation test reads the same
    // path back. QSettings writes pending values when it is destroyed, so they are on disk by the
    // time store returns.
    QSettings settings(folder + "/Glim It Makers/GlimIt.conf", QSettings::IniFormat);
    for (const auto &[key, value] : values)
        settings.setValue(key, value);
}

TEST(ApplicationRunTest, EnglishLocaleLoadsNoTranslation)
{
    ProcessRun run;
    run.environment.insert("LC_ALL", "en_US.UTF-8");
    ASSERT_EQ(run.run(driver, run.settingsOptions() + QStringList {"--close-status", "2", "--"}),
              0);
    const QString log = run.logText();
    EXPECT_TRUE(log.contains(" Locale: en_US\n"));
    EXPECT_TRUE(log.contains(" Country Code: en\n"));
    // With an English locale no translation load is attempted at all, so even a failed attempt
    // must not appear in the log.
    EXPECT_FALSE(log.contains("Loading translation file"));
    EXPECT_TRUE(log.contains(" Version: 1.0.2 (5145)\n"));
}

TEST(ApplicationRunTest, GermanLocaleTriesBothTranslationFilesInTheTranslationFolder)
{
    ProcessRun run;
    run.environment.insert("LC_ALL", "de_DE.UTF-8");
    const QString folder = run.path("translations");
    QDir().mkpath(folder);
    store(run.userSettingsFolder(), {{"TransDir", folder}});
    ASSERT_EQ(run.run(driver, run.settingsOptions() + QStringList {"--"}), 0);
    const QString log = run.logText();
    EXPECT_TRUE(log.contains(" Locale: de_DE\n"));
    EXPECT_TRUE(log.contains(" Country Code: de\n"));
    // The translation folder is empty, so both attempts are logged as failed; if the expected line
    // is missing, the whole log is printed.
    EXPECT_TRUE(log.contains(" Loading translation file " + folder + "/qt_de - failed.\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains(" Loading translation file " + folder + "/corvel_de - failed.\n"));
}

TEST(ApplicationRunTest, LocaleWithoutUnderscoreIsTheWholeLanguage)
{
    ProcessRun run;
    // LC_ALL=C has no underscore, so the whole name "C" becomes the country code and the suffix of
    // both translation files, giving qt_C and corvel_C.
    run.environment.insert("LC_ALL", "C");
    ASSERT_EQ(run.run(driver, run.settingsOptions() + QStringList {"--"}), 0);
    const QString log = run.logText();
    EXPECT_TRUE(log.contains(" Country Code: C\n"));
    EXPECT_TRUE(log.contains("/qt_C - failed.\n"));
    EXPECT_TRUE(log.contains("/corvel_C - failed.\n"));
}

TEST(ApplicationRunTest, StyleFontsAndPluginFolderAreSetUp)
{
    ProcessRun run;
    // Only the system scope holds Libraries, so the plugin path the driver prints must come from
    // that scope.
    store(run.systemSettingsFolder(), {{"Libraries", "/opt/glimit/plugins"}});
    ASSERT_EQ(run.run(driver, run.settingsOptions() + QStringList {"--"}), 0);
    EXPECT_TRUE(run.output.contains("style=CvAppStyle"));
    // The bar after the folder requires it to be a whole entry at the front of the printed list.
    EXPECT_TRUE(run.output.contains("libraryPaths=/opt/glimit/plugins|"))
        << run.output.toStdString();
    const QStringList lines = run.output.split('\n');
    double appFont = 0, panelFont = 0;
    for (const QString &line : lines) {
        if (line.startsWith("appFont="))
            appFont = line.mid(8).toDouble();
        if (line.startsWith("panelFont="))
            panelFont = line.mid(10).toDouble();
    }
    // For example, an application font of 9.0 points gives a panel font of 8.
    EXPECT_EQ(panelFont, qRound(appFont) - 1);
}

TEST(ApplicationRunTest, ChangedInstallationClearsTheSavedLayoutAtStartUp)
{
    ProcessRun run;
    // The system scope names a different installation from the one recorded in the user scope,
    // which starts the layout clearing.
    store(run.systemSettingsFolder(), {{"ID", "install-2"}});
    store(run.userSettingsFolder(),
          {{"ID", "install-1"}, {"UI/Geometry", "x"}, {"PersistVersion", 3}, {"Keep", 1}});
    ASSERT_EQ(run.run(driver, run.settingsOptions() + QStringList {"--"}), 0);
    QSettings user(run.userSettingsFolder() + "/Glim It Makers/GlimIt.conf", QSettings::IniFormat);
    EXPECT_EQ(user.value("ID").toString(), "install-2");
    // The layout keys are removed while the unrelated Keep entry survives.
    EXPECT_FALSE(user.contains("UI/Geometry"));
    EXPECT_FALSE(user.contains("PersistVersion"));
    EXPECT_TRUE(user.contains("Keep"));
    // The options were written back at the end of the run.
    EXPECT_EQ(user.value("Preferences/UseTabletPressure").toString(), "true");
}

} // namespace

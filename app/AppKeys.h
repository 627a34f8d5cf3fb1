#pragma once

#include <QString>

/// The fixed keys and strings of the application shell, built once at start-up. Any thread may
/// read them.
namespace AppKeys {

/// The running version, its parts (named in the update page) and its build number.
inline const QString version = QStringLiteral("1.0.2");
inline const QString buildNumber = QStringLiteral("5145");
constexpr int versionMajor = 1;
constexpr int versionMinor = 0;
constexpr int versionPatch = 2;
/// Platform word of the update page's name. The page belongs to the maker's site, whose names
/// stay as they are whatever the platform.
inline const QString updatePlatform = QStringLiteral("win");

/// Key prefixes of the update and news requests ("Update" + "SupressUntil", "News" + "Cache").
inline const QString updatePrefix = QStringLiteral("Update");
inline const QString newsPrefix = QStringLiteral("News");
/// Group prefix of the options.
inline const QString preferencesPrefix = QStringLiteral("Preferences/");
/// Extension of log files and problem-report companions, and of problem reports.
inline const QString textExtension = QStringLiteral(".txt");
inline const QString reportExtension = QStringLiteral(".dmp");
/// The control file's element ids and id attribute.
inline const QString imageInId = QStringLiteral("imageIn");
inline const QString imageOutId = QStringLiteral("imageOut");
inline const QString idAttribute = QStringLiteral("id");
inline const QString srcAttribute = QStringLiteral("src");
/// Extension of control files named by a file-open request (compared without regard to case).
inline const QString controlFileExtension = QStringLiteral(".ctlx");

} // namespace AppKeys

#pragma once

#include <QString>
#include <QTemporaryDir>

/// A private home for one test: HOME points into a temporary folder, QStandardPaths runs in test
/// mode (so the per-user cache is <home>/.qttest/cache) and both settings scopes live in folders of
/// their own below it. Everything is restored and removed when the object goes.
class ShellTestFolders
{
public:
    ShellTestFolders();
    ~ShellTestFolders();

    QString home() const { return dir_.path(); }
    /// The per-user cache folder (made).
    QString cache() const;
    QString userSettings() const { return dir_.path() + "/user-settings"; }
    QString systemSettings() const { return dir_.path() + "/system-settings"; }
    /// A path below the temporary folder.
    QString path(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray savedHome_;
};

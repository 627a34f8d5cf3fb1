#pragma once

#include "model/NamedColors.h"
#include "model/ShellServices.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

/// ShellServices for tests: answers from public fields and records what the model asked of the
/// shell. Installs itself while it lives (and restores the previous services after). GUI thread.
class ShellServicesStub : public ShellServices
{
public:
    ShellServicesStub() : previous_(ShellServices::instance())
    {
        for (const namedcolors::Entry &entry : namedcolors::table)
            colors.insert(QString::fromLatin1(entry.keyName), QColor(entry.defaultColor));
        ShellServices::install(this);
    }
    ~ShellServicesStub() override { ShellServices::install(previous_); }
    ShellServicesStub(const ShellServicesStub &) = delete;
    ShellServicesStub &operator=(const ShellServicesStub &) = delete;

    int launchMode() const override { return mode; }
    bool persistOptions() const override { return persist; }
    QString productTitle() const override { return title; }
    void setMainWindowEnabled(bool enabled) override
    {
        windowEnabled = enabled;
        windowEnabledCalls.append(enabled);
    }
    void showWarning(const QString &boxTitle, const QString &text) override
    {
        warnings.append(boxTitle + QStringLiteral(": ") + text);
    }
    void logLine(const QString &line) override { logLines.append(line); }
    QColor namedColor(const QString &key) const override { return colors.value(key); }

    // Answers.
    int mode = Interactive;
    bool persist = false;
    QString title = QStringLiteral("Product");
    QHash<QString, QColor> colors; ///< the seven defaults unless a test changes them

    // Records.
    bool windowEnabled = true;
    QList<bool> windowEnabledCalls;
    QStringList warnings; ///< "title: text"
    QStringList logLines;

private:
    ShellServices *previous_;
};

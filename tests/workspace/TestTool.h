#pragma once

#include "workspace/GmTool.h"

#include <QStringList>

/// A tool for tests: works on the given tabs and records its install and uninstall calls (and
/// the keys it receives) in a shared log as "install <name>", "uninstall <name>", "key <name>".
class TestTool : public GmTool
{
    Q_OBJECT

public:
    TestTool(const QString &name, const QString &shortcut, ImageView::ViewTabs tabs,
             QStringList *log, const QIcon &icon = QIcon(), QWidget *menu = nullptr,
             ImageView::ViewTab preferred = ImageView::Workspace)
        : GmTool(name, icon, shortcut,
                 QStringLiteral("<p><b>%1</b></p><p>Test tool.</p>").arg(name), nullptr, menu,
                 nullptr),
          tabs_(tabs), preferred_(preferred), log_(log)
    {
        setEnabledSlot();
    }

    ImageView::ViewTabs supportedViewTabs() const override { return tabs_; }
    ImageView::ViewTab preferredViewTab() const override { return preferred_; }
    void install(GmTool *) override { record("install"); }
    void uninstall(GmTool *) override { record("uninstall"); }
    void keyEvent(QKeyEvent *) override { record("key"); }

    /// Gives the tool an options page of its own.
    void setOptionsPage(QWidget *page) { optionsWidget = page; }

private:
    void record(const char *what)
    {
        if (log_)
            log_->append(QString::fromLatin1(what) + QLatin1Char(' ') + toolName());
    }

    ImageView::ViewTabs tabs_;
    ImageView::ViewTab preferred_;
    QStringList *log_;
};

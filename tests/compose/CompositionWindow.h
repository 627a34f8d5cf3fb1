#pragma once

// A main window for the composition tests, standing in for the application's: it registers
// itself as the WorkspaceShell and builds what the composition expects of the main window: the
// image view with the composition view as the page of the tabs "2. Compose Picture" and
// "3. Add Effects" and the final image view as the page of "4. Final Image", the "No Tool" tool
// installed at once, the "Options" bar with the tool options panel, and the view's connections to
// the document model's toolChanged and cursorChanged and to the image view's viewTabChanged. Tools
// added with addTool are owned by the window and destroyed before its widgets.

#include "compose/FinalImageWidget.h"
#include "compose/GlimWidget.h"
#include "workspace/GmTool.h"
#include "workspace/ImageView.h"
#include "workspace/NoTool.h"
#include "workspace/TemporarySettings.h"
#include "workspace/ToolOptions.h"
#include "workspace/WorkspaceShell.h"

#include "model/GmModel.h"
#include "testsupport/ShellServicesStub.h"

#include <QMainWindow>
#include <QToolBar>
#include <QtTest/QTest>

#include <memory>
#include <vector>

namespace composefixtures {

class CompositionWindow : public QMainWindow, public WorkspaceShell
{
public:
    static constexpr QSize defaultSize {1000, 760};

    CompositionWindow()
    {
        view = new ImageView(this);
        setCentralWidget(view);
        glimWidget = new GlimWidget;
        view->addViewTab(glimWidget, QStringLiteral("2. Compose Picture"), QString(), QString(),
                         ImageView::Compose);
        view->addViewTab(glimWidget, QStringLiteral("3. Add Effects"), QString(), QString(),
                         ImageView::Effects);
        finalImageWidget = new FinalImageWidget;
        view->addViewTab(finalImageWidget, QStringLiteral("4. Final Image"), QString(), QString(),
                         ImageView::Final);

        GmModel &model = GmModel::instance();
        QObject::connect(&model, &GmModel::toolChanged, glimWidget, &GlimWidget::toolChangedSlot);
        QObject::connect(&model, &GmModel::cursorChanged, glimWidget,
                         &GlimWidget::cursorChangedSlot);
        QObject::connect(view, &ImageView::viewTabChanged, glimWidget,
                         &GlimWidget::viewTabChangedSlot);

        optionsBar = new QToolBar(QStringLiteral("Options"), this);
        addToolBar(Qt::TopToolBarArea, optionsBar);
        optionsBar->addWidget(ToolOptions::instance());

        none = new NoTool(ToolOptions::instance());
        tools.emplace_back(none);
        none->installSlot();
        resize(defaultSize);
    }
    ~CompositionWindow() override { tools.clear(); }

    // WorkspaceShell
    QWidget *shellWidget() override { return this; }
    ImageView *imageView() const override { return view; }
    void selectDefaultTool() override { NoTool::selectDefaultTool(); }
    QBrush cutoutBackgroundBrush() const override { return QBrush(Qt::white); }
    bool holdsSpaceTool() const override { return false; }
    void tabPressed(bool) override { }

    /// Takes ownership of `tool`.
    template<class Tool> Tool *addTool(std::unique_ptr<Tool> tool)
    {
        Tool *raw = tool.get();
        tools.emplace_back(std::move(tool));
        raw->setEnabledSlot();
        return raw;
    }

    /// Makes `tab` current (the tools re-check their enabled state).
    void showTab(ImageView::ViewTab tab) { view->switchToAllowedTab(tab, tab); }

    /// Shows the window and waits until it is exposed and laid out.
    bool showAndWait()
    {
        show();
        return QTest::qWaitForWindowExposed(this);
    }

    TemporarySettings settings;
    ShellServicesStub services;
    ImageView *view = nullptr;
    GlimWidget *glimWidget = nullptr;
    FinalImageWidget *finalImageWidget = nullptr;
    QToolBar *optionsBar = nullptr;
    NoTool *none = nullptr;

private:
    std::vector<std::unique_ptr<GmTool>> tools;
};

} // namespace composefixtures

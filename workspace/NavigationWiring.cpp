/*
 * Makes the signal-slot connections among the masking tab's image view, navigator window, pan and
 * zoom tools and zoom actions, in four independent static functions that a hosting window calls
 * once each. Zoom levels flow through the navigator window: the tool and the View actions step its
 * box, the box asks the view with requestZoomTo, and the view reports its displayed area back
 * through setRectSlot, which also refreshes the enable states.
 */
#include "workspace/NavigationWiring.h"

#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "workspace/ImageView.h"
#include "workspace/Navigator.h"
#include "workspace/NavigatorWindow.h"
#include "workspace/PanTool.h"
#include "workspace/ZoomTool.h"

#include <QAction>

void NavigationWiring::connectNavigator(NavigatorWindow *navigator, ImageView *view)
{
    // The model's image changes reach the thumbnail, whose updateImage does nothing.
    QObject::connect(&GmModel::instance(), &GmModel::tellImageChanged, navigator->navigator(),
                     &Navigator::updateImage);
    QObject::connect(navigator->navigator(), &Navigator::rectChanged, view,
                     &ImageView::moveImageViewportToSlot);
    QObject::connect(navigator->navigator(), &Navigator::rectCenterChanged, view,
                     &ImageView::centreViewportOnSlot);
    // The view reports its viewport back here, so a zoom made in the view itself also updates the
    // navigator's box and slider.
    QObject::connect(view, &ImageView::sayViewportRectChanged, navigator,
                     &NavigatorWindow::setRectSlot);
    QObject::connect(navigator, &NavigatorWindow::requestZoomTo, view, &ImageView::zoomToSlot);
}

void NavigationWiring::connectTools(PanTool *pan, ZoomTool *zoom, ImageView *view,
                                    NavigatorWindow *navigator)
{
    QObject::connect(pan, &PanTool::tellPan, view, &ImageView::panImageViewportSlot);
    QObject::connect(zoom, &ZoomTool::zoomToRectSignal, view,
                     &ImageView::minCheckedMoveImageViewportToSlot);
    QObject::connect(zoom, &ZoomTool::actualPixelsSignal, view, &ImageView::zoomTo100PercentSlot);
    QObject::connect(zoom, &ZoomTool::fitScreenSignal, view, &ImageView::fitImageOnScreenSlot);
    // Zoom steps go through the navigator rather than the view, so the step factors and the 25 %
    // to 400 % limits of its box apply.
    QObject::connect(zoom, &ZoomTool::zoomInSignal, navigator, &NavigatorWindow::zoomInSlot);
    QObject::connect(zoom, &ZoomTool::zoomOutSignal, navigator, &NavigatorWindow::zoomOutSlot);
    QObject::connect(navigator, &NavigatorWindow::zoomInEnabled, zoom,
                     &ZoomTool::zoomInEnabledSlot);
    QObject::connect(navigator, &NavigatorWindow::zoomOutEnabled, zoom,
                     &ZoomTool::zoomOutEnabledSlot);
}

void NavigationWiring::connectZoomCommands(QAction *zoomIn, QAction *zoomOut, ZoomTool *zoom,
                                           NavigatorWindow *navigator)
{
    QObject::connect(zoomIn, &QAction::triggered, navigator, &NavigatorWindow::zoomInSlot);
    // The navigator emits only when an enable state flips from its starting true, so the action is
    // disabled only once a limit is reached.
    QObject::connect(navigator, &NavigatorWindow::zoomInEnabled, zoomIn, &QAction::setEnabled);
    QObject::connect(zoomOut, &QAction::triggered, navigator, &NavigatorWindow::zoomOutSlot);
    QObject::connect(navigator, &NavigatorWindow::zoomOutEnabled, zoomOut, &QAction::setEnabled);
    QObject::connect(navigator, &NavigatorWindow::zoomSliderChange, zoom,
                     &ZoomTool::setZoomSliderValue);
    QObject::connect(zoom, &ZoomTool::zoomSliderChanged, navigator,
                     &NavigatorWindow::syncBoxFromSliderSlot);
}

void NavigationWiring::connectScaleCommands(QAction *fitOnScreen, QAction *actualPixels,
                                            ImageView *view)
{
    QObject::connect(fitOnScreen, &QAction::triggered, view, &ImageView::fitImageOnScreenSlot);
    QObject::connect(actualPixels, &QAction::triggered, view, &ImageView::zoomTo100PercentSlot);
}

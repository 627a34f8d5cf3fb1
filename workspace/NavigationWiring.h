#pragma once

class ImageView;
class NavigatorWindow;
class PanTool;
class QAction;
class ZoomTool;

/// The connections between the masking tab's navigation pieces that the main window makes: the
/// image view, the navigator, the pan and zoom tools and the zoom commands of the View menu. One
/// place for them, so that every window that hosts the masking tab (the main window, a test
/// window) is wired the same way.
///
/// Each function only connects; the objects keep their owners and must outlive nothing but
/// themselves (a connection ends with either end). GUI thread only.
class NavigationWiring
{
public:
    /// The navigator follows the document's image and the view's viewport and zoom; moving or
    /// centring its frame moves the view, and its zoom requests zoom the view.
    static void connectNavigator(NavigatorWindow *navigator, ImageView *view);
    /// The pan tool pans the view; the zoom tool zooms the view to a marquee, to 100 % or to fit,
    /// and steps the navigator's zoom in or out, whose limits enable its zoom directions.
    static void connectTools(PanTool *pan, ZoomTool *zoom, ImageView *view,
                             NavigatorWindow *navigator);
    /// Zoom In and Zoom Out step the navigator's zoom and are enabled by its limits; the zoom
    /// tool's slider and the navigator's slider follow each other.
    static void connectZoomCommands(QAction *zoomIn, QAction *zoomOut, ZoomTool *zoom,
                                    NavigatorWindow *navigator);
    /// Fit on Screen shows the whole image in the view; Actual Pixels shows it at 100 %.
    static void connectScaleCommands(QAction *fitOnScreen, QAction *actualPixels, ImageView *view);
};

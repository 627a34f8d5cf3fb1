#include "workspace/GmZoomWidget.h"

#include "model/ImagePointF.h"
#include "model/Rectangle.h"
#include "model/SegmentationStuff.h"
#include "workspace/ViewOptions.h"

#include "workspace/ModelImage.h"

#include "testsupport/ShellServicesStub.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

/// The zoom canvas on a grey 400 x 300 image with one segment edge (a vertical line at image x
/// 300) and the zoom marquee (image rectangle 100, 100 .. 200, 200).
class ZoomCanvasPensTest : public ::testing::Test
{
protected:
    ZoomCanvasPensTest()
    {
        viewport.resize(800, 600);
        canvas = new GmZoomWidget;
        canvas->setParent(&viewport);
        viewport.show();
        canvas->viewTabChangedSlot(ImageView::Workspace);
        image.emplace(QSize(400, 300));
        edgesPanel.setShowVectorEdges(true);
        session.outlines = &outline;
        session.outlineCount = 1;
        GmModel::instance().segmentationStuff()->segments.build(&session);
        GmModel::instance().setZoomRect(ImagePointF(100, 100));
        GmModel::instance().zoomRect()->dragCornerTo(ImagePointF(200, 200));
    }
    ~ZoomCanvasPensTest() override
    {
        GmModel::instance().clearZoomRect();
        GmModel::instance().segmentationStuff()->segments.build(nullptr);
        image.reset();
    }

    /// How many screen pixels of line a row of the canvas holds around image column `x` at
    /// image row `y`: the sum over the row of each pixel's share of the way from the grey image
    /// towards `line` (1.0 for a line of one fully covered pixel, or two half covered ones).
    double lineWidthAt(const QImage &picture, double x, double y, QColor line) const
    {
        const double zoom = canvas->currentZoom();
        const QPoint origin = canvas->imageRectangle().topLeft();
        const int cx = origin.x() + int(std::lround(x * zoom));
        const int cy = origin.y() + int(std::lround(y * zoom));
        const QColor grey = picture.pixelColor(cx - 8, cy);
        const int channel = line.red() != grey.red() ? 0 : 2;
        const auto value = [channel](QColor c) { return channel == 0 ? c.red() : c.blue(); };
        double sum = 0;
        for (int px = cx - 6; px <= cx + 6; ++px)
            sum += double(value(picture.pixelColor(px, cy)) - value(grey))
                / double(value(line) - value(grey));
        return sum;
    }

    ShellServicesStub services;
    QWidget viewport;
    GmZoomWidget *canvas;
    ViewOptions edgesPanel;
    std::optional<ModelImage> image;
    float edgePoints[4] = {300, 20, 300, 280};
    NyOutline outline {edgePoints, 2, 0};
    NySession session {};
};

TEST_F(ZoomCanvasPensTest, MarqueeAndEdgesAreOneScreenPixelWideAtEveryZoom)
{
    for (double zoom : {0.25, 1.0, 4.0}) {
        SCOPED_TRACE(zoom);
        canvas->setZoom(true, zoom);
        ASSERT_DOUBLE_EQ(canvas->currentZoom(), zoom);
        const QImage picture = canvas->grab().toImage();
        EXPECT_NEAR(lineWidthAt(picture, 100, 150, Qt::white), 1.0, 0.3) << "marquee";
        EXPECT_NEAR(lineWidthAt(picture, 300, 150, Qt::blue), 1.0, 0.3) << "edge";
    }
}

} // namespace

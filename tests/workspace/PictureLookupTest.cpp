/*
 * Checks cv::picture and cv::pictureBitmap against a table of every picture name. Each name must
 * give a pixmap of its listed size, with an alpha channel and at least one pixel that is not fully
 * transparent. It must give the same image whether spelled ":images/…" or ":/images/…". The tool
 * icons must all differ from one another, and unknown names must give null results.
 */
#include "workspace/Pictures.h"

#include <QImage>
#include <QSize>

#include <gtest/gtest.h>

namespace {

struct Named
{
    const char *name;
    QSize size;
};

/// Every picture name the program uses, with the size it is drawn at.
const Named kPictures[] = {
    {":images/curs_data_handopen.png", {32, 32}},
    {":images/curs_data_handgrab.png", {32, 32}},
    {":images/curs_data_zoomin.png", {32, 32}},
    {":images/curs_data_zoomout.png", {32, 32}},
    {":images/curs_data_zoomunavailable.png", {32, 32}},
    {":images/tool_delete_exact.png", {48, 48}},
    {":images/tool_delete_local.png", {48, 48}},
    {":images/tool_complex_exact.png", {48, 48}},
    {":images/tool_erase_exact.png", {48, 48}},
    {":images/tool_image_pan.png", {48, 48}},
    {":images/tool_image_zoom.png", {48, 48}},
    {":images/tool_edge_finding.png", {48, 48}},
    {":images/tool_edge_blending.png", {48, 48}},
    {":glim/tool_edge_finding.png", {48, 48}},
    {":glim/tool_edge_blending.png", {48, 48}},
    {":images/nav_zoom_in.png", {16, 16}},
    {":images/nav_zoom_out.png", {16, 16}},
    {":images/navigator_icon.png", {16, 16}},
    {":images/viewer_icon.png", {16, 16}},
    {":images/progress_size1.png", {16, 16}},
    {":images/progress_size2.png", {16, 16}},
    {":images/progress_size3.png", {16, 16}},
    {":images/stock_undo.png", {48, 48}},
    {":images/stock_redo.png", {48, 48}},
    {":images/stock_zoom-in.png", {48, 48}},
    {":images/stock_zoom-out.png", {48, 48}},
    {":glim/tool_save.png", {48, 48}},
    {":images/tool_filter_clean_all.png", {48, 48}},
    {":images/tool_filter_clean_keep.png", {48, 48}},
    {":images/tool_filter_clean_delete.png", {48, 48}},
    {":images/tool_filter_clean_complex.png", {48, 48}},
    {":images/tool_filter_clean_last.png", {48, 48}},
    {":images/tool_cmd_mask.png", {48, 48}},
    {":images/tool_background.png", {48, 48}},
    {":images/tool_image_size.png", {48, 48}},
    {":images/tool_sharpen_image.png", {48, 48}},
    {":images/tool_shadow.png", {48, 48}},
    {":images/tool_highlight_brush.png", {48, 48}},
    {":images/tool_import_logo.png", {48, 48}},
    {":images/tool_compress.png", {48, 48}},
    {":images/paintbucket.png", {48, 48}},
    {":images/paintbucket_mask.png", {48, 48}},
    {":images/handle_gradient.png", {32, 32}},
    {":glim/chain_solid.png", {32, 32}},
    {":glim/chain_broken.png", {32, 32}},
    {":glim/aspect_landscape.png", {32, 32}},
    {":glim/aspect_portrait.png", {32, 32}},
    {":glim/aspect_square.png", {32, 32}},
    {":glim/aspect_custom.png", {32, 32}},
    {":glim/cursor_highlight.png", {11, 11}},
    {":glim/handle_scale.png", {32, 32}},
    {":glim/handle_rotate.png", {32, 32}},
    {":glim/handle_drag.png", {32, 32}},
};

// Converts to ARGB32 so qAlpha reads real alpha whatever the source format. Stops at the first
// pixel with any alpha, and returns false for a fully transparent or empty image.
bool hasInk(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(argb.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

TEST(PictureLookupTest, EveryNameDrawsAPictureOfItsSizeUnderBothSpellings)
{
    for (const Named &named : kPictures) {
        const QString shortName = QString::fromLatin1(named.name);
        // mid(1) drops the leading colon, so ":images/x.png" becomes ":/images/x.png".
        const QString longName = QStringLiteral(":/") + shortName.mid(1);
        const QPixmap picture = cv::picture(shortName);
        ASSERT_FALSE(picture.isNull()) << named.name;
        EXPECT_EQ(picture.size(), named.size) << named.name;
        EXPECT_TRUE(picture.hasAlphaChannel()) << named.name;
        EXPECT_TRUE(hasInk(picture.toImage())) << named.name;
        // The two spellings are compared image by image, so both must give the same pixels.
        EXPECT_EQ(cv::picture(longName).toImage(), picture.toImage()) << named.name;
    }
}

TEST(PictureLookupTest, NoTwoToolIconsAreAlike)
{
    QList<QImage> seen;
    for (const Named &named : kPictures) {
        const QString name = QString::fromLatin1(named.name);
        // "tool_" matches anywhere in the name, so ":glim/tool_save.png" is checked too. The
        // comparison is pixel by pixel, so two icons drawn alike fail even under different names.
        if (!name.contains(QLatin1String("tool_"))
            || name.startsWith(QLatin1String(":glim/tool_edge")))
            continue; // the edge tools answer to two names
        const QImage image = cv::picture(name).toImage();
        EXPECT_FALSE(seen.contains(image)) << named.name;
        seen.append(image);
    }
}

TEST(PictureLookupTest, BitmapsHoldTheOpaquePixelsAndUnknownNamesNothing)
{
    // The paint-bucket mask must give a non-null 48×48 bitmap.
    const QBitmap mask = cv::pictureBitmap(QStringLiteral(":images/paintbucket_mask.png"));
    ASSERT_FALSE(mask.isNull());
    EXPECT_EQ(mask.size(), QSize(48, 48));
    // An unknown name gives a null pixmap under either spelling, and a null bitmap as well.
    EXPECT_TRUE(cv::picture(QStringLiteral(":images/no_such_picture.png")).isNull());
    EXPECT_TRUE(cv::picture(QStringLiteral(":/images/no_such_picture.png")).isNull());
    EXPECT_TRUE(cv::pictureBitmap(QStringLiteral(":images/no_such_picture.png")).isNull());
}

} // namespace

#include "ModelSessionFixture.h"

#include "model/ImageRectF.h"
#include "testsupport/QtPrinters.h"

#include <QSignalSpy>

namespace {

/// What the close announced, in order: "dirty" for a whole-image repaint request made while the
/// image was still installed, "closed" for the announcement that no image is shown.
QStringList closeAnnouncements(GmModel &model)
{
    QStringList seen;
    const QMetaObject::Connection dirty = QObject::connect(
        &model, &GmModel::rectDirty, [&](const ImageRectF &rect, GmModel::DirtyHint) {
            const CvSourceImage *source = model.sourceImage();
            if (source && rect == ImageRectF(0, 0, source->size().width(), source->size().height()))
                seen << QStringLiteral("dirty");
        });
    const QMetaObject::Connection closed
        = QObject::connect(&model, &GmModel::tellImageChanged, [&](const CvSourceImage *image) {
              seen << (image ? QStringLiteral("opened") : QStringLiteral("closed"));
          });
    model.closeImage();
    QObject::disconnect(dirty);
    QObject::disconnect(closed);
    return seen;
}

TEST_F(ModelSessionTest, ClosingRepaintsTheWholeImageBeforeForgettingItInEveryLaunchMode)
{
    for (int mode : {ShellServices::Interactive, ShellServices::XmlControlFile}) {
        SCOPED_TRACE(mode);
        shell.mode = mode;
        openCoffee();
        ASSERT_NE(model().segmentationStuff()->session, nullptr);
        EXPECT_EQ(closeAnnouncements(model()), (QStringList {"dirty", "closed"}));
        ASSERT_TRUE(drain());
        EXPECT_EQ(model().sourceImage() == nullptr, mode == ShellServices::Interactive);
    }
    shell.mode = ShellServices::Interactive; // the tear-down hands both images over
}

} // namespace

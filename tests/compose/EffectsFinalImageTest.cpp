// Every effect reaches the final picture: a cut-out with a shadow, a highlight dab painted before
// the highlight layer exists, and a logo, composed and encoded by the composition document.

#include "ComposeFixtures.h"
#include "EffectsFixtures.h"
#include "compose/CutOutObject.h"
#include "compose/GlimImageObject.h"
#include "compose/HighlightBrushTool.h"
#include "compose/ImportLogoTool.h"
#include "compose/ShadowTool.h"
#include "compose/SharpenImageTool.h"
#include "testsupport/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>

namespace {

using composefixtures::DocumentTest;
using composefixtures::waitUntil;

constexpr qreal kLogoZ = 250;
constexpr QColor kObjectColour(110, 110, 110);
constexpr QColor kLogoColour(230, 20, 20);

int brightness(QColor colour)
{
    return colour.red() + colour.green() + colour.blue();
}

/// Saves a grab of `widget` when GLIM_GRAB_DIR names a folder.
void saveGrab(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("GLIM_GRAB_DIR");
    if (!folder.isEmpty())
        widget->grab().save(folder + QLatin1Char('/') + name);
}

class EffectsFinalImageTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        setCanvas(400, 300);
        document()->backgroundChanged(composefixtures::solidPixmap(400, 300, Qt::white));
        view = std::make_unique<GlimWidget>();
        sharpen = std::make_unique<SharpenImageTool>(nullptr, nullptr, view.get());
        shadow = std::make_unique<ShadowTool>(nullptr, nullptr, view.get());
        highlight = std::make_unique<HighlightBrushTool>(nullptr, nullptr, view.get());
        logo = std::make_unique<ImportLogoTool>(nullptr, nullptr, view.get());
        // The main window's connection between the tools.
        QObject::connect(sharpen.get(), &SharpenImageTool::imageSharpened, highlight.get(),
                         &HighlightBrushTool::imageSharpened);
    }

    void TearDown() override
    {
        logo.reset();
        highlight.reset();
        shadow.reset();
        sharpen.reset();
        view.reset();
        DocumentTest::TearDown();
    }

    /// The final picture's colour at a scene point (the scene origin is the canvas centre).
    QColor finalColourAt(QPointF scenePoint) const
    {
        const QImage final = document()->finalPixmap().toImage();
        const QPointF pixel = scenePoint - document()->canvasRect().topLeft();
        return final.pixelColor(pixel.toPoint());
    }

    QTemporaryDir folder;
    std::unique_ptr<GlimWidget> view;
    std::unique_ptr<SharpenImageTool> sharpen;
    std::unique_ptr<ShadowTool> shadow;
    std::unique_ptr<HighlightBrushTool> highlight;
    std::unique_ptr<ImportLogoTool> logo;
};

TEST_F(EffectsFinalImageTest, ShadowDabAndLogoAllReachTheFinalPicture)
{
    view->resize(520, 420);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->viewTabChangedSlot(ImageView::Effects);
    shadow->viewTabChangedSlot(ImageView::Effects);

    // The cut-out: 160 x 120, fitted into 90 % of the canvas (360 x 270, centred).
    QSignalSpy cutOuts(view->cutOutObject(), &CutOutObject::generatedImageChanged);
    view->cutOutObject()->updateImage(composefixtures::solidPixmap(160, 120, kObjectColour));
    ASSERT_TRUE(waitUntil([&] { return cutOuts.size() >= 2; })); // and after its change timer
    QTest::qWait(50);
    const QRectF object(-180, -135, 360, 270);

    // A flat shadow, long and dark: it falls right of and above the object.
    QWidget *shadowPane = shadow->optionsPage();
    const auto shadowSliders = shadowPane->findChildren<QSlider *>();
    shadowSliders.at(0)->setValue(99); // length
    shadowSliders.at(1)->setValue(99); // intensity
    QSignalSpy shadows(shadow.get(), &ShadowTool::shadowUpdated);
    shadowPane->findChild<QComboBox *>()->setCurrentIndex(2);
    ASSERT_TRUE(waitUntil(
        [&] { return !shadows.isEmpty() && !shadows.last().at(0).value<QPixmap>().isNull(); }));
    saveGrab(view.get(), "effects-shadow.png");

    // A dab painted while the highlight layer is being prepared.
    QSignalSpy layers(highlight.get(), &HighlightBrushTool::fullyHighlitImageChanged);
    const auto brushSliders = highlight->optionsPage()->findChildren<QSlider *>();
    brushSliders.at(0)->setValue(25);
    brushSliders.at(1)->setValue(80);
    view->cutOutObject()->rebuildGeneratedImage(); // a new layer is prepared
    const QPointF dabPoint(-60, 20);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    highlight->canvasPress(&press, dabPoint);
    highlight->canvasRelease(&press, dabPoint);
    EXPECT_TRUE(layers.isEmpty()); // the dab came before the layer
    ASSERT_TRUE(waitUntil([&] { return !layers.isEmpty(); }));
    saveGrab(view.get(), "effects-highlight.png");

    // A red logo, moved to the lower right of the object.
    const QString logoFile = folder.filePath("logo.png");
    ASSERT_TRUE(composefixtures::solidImage(100, 50, kLogoColour).save(logoFile));
    {
        ModalDialogs dialogs;
        dialogs.chooseFile(logoFile);
        logo->addLogo();
    }
    GlimImageObject *logoItem = nullptr;
    for (QGraphicsItem *item : view->scene()->items())
        if (item->zValue() == kLogoZ)
            logoItem = static_cast<GlimImageObject *>(item);
    ASSERT_NE(logoItem, nullptr);
    logoItem->setPos(110, 90);
    QTest::qWait(50); // the logo's change timer reports it
    saveGrab(view.get(), "effects-logo.png");
    const QPointF logoCentre = logoItem->sceneBoundingRect().center();

    // Shadow-only area: right of the object; plain background: left of it.
    const QPointF shadowPoint(object.right() + 12, 0);
    const QPointF backgroundPoint(object.left() - 10, 0);
    const QPointF plainObjectPoint(60, -60);
    ASSERT_TRUE(waitUntil(
        [&] {
            if (document()->finalPixmap().isNull())
                return false;
            return brightness(finalColourAt(shadowPoint))
                < brightness(finalColourAt(backgroundPoint)) - 60
                && brightness(finalColourAt(dabPoint))
                > brightness(finalColourAt(plainObjectPoint)) + 30
                && finalColourAt(logoCentre).red() > 180 && finalColourAt(logoCentre).green() < 80;
        },
        15000));
    EXPECT_EQ(document()->finalPixmap().size(), QSize(400, 300));
    const QString grabs = qEnvironmentVariable("GLIM_GRAB_DIR");
    if (!grabs.isEmpty())
        document()->finalPixmap().save(grabs + QStringLiteral("/effects-final.png"));
    // The plain parts keep their colours (JPEG tolerance).
    EXPECT_NEAR(brightness(finalColourAt(backgroundPoint)), 3 * 255, 15);
    EXPECT_NEAR(brightness(finalColourAt(plainObjectPoint)), brightness(kObjectColour), 20);
}

} // namespace

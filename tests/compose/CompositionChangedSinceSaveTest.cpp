#include "compose/GlimObject.h"

#include "compose/ComposeFixtures.h"
#include "testsupport/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

namespace {

using composefixtures::solidImage;
using composefixtures::solidPixmap;

constexpr int kRunTimeoutMs = 20000;

/// What a change is measured against: the composition the image opened with, or the saved one.
enum class Reference { Opened, Saved };

class CompositionChangedSinceSaveTest : public composefixtures::DocumentTest
{
protected:
    /// A 200 x 150 canvas with a red 40 x 40 cut-out in its middle and a black shadow below it,
    /// as the program shows a newly opened image.
    static void composeAndOpen()
    {
        setCanvas(200, 150);
        document()->cutoutPixmapOffsetChanged(QPointF(-20, -20));
        document()->cutoutChanged(solidImage(40, 40, Qt::red));
        document()->shadowUpdated(solidPixmap(40, 10, Qt::black), QPointF(-20, 20));
        document()->cutoutShown(solidPixmap(40, 40, Qt::red));
    }

    /// The opened composition, composed and saved.
    bool composeAndSave()
    {
        composeAndOpen();
        QSignalSpy updated(document(), &GlimObject::updateImage);
        return updated.wait(kRunTimeoutMs) && save();
    }

    bool save() { return document()->saveFinalImage(folder_.filePath("saved.jpg")); }

    /// The opened composition, saved too when `reference` is the saved one.
    bool composeFor(Reference reference)
    {
        if (reference == Reference::Saved)
            return composeAndSave();
        composeAndOpen();
        return true;
    }

    QTemporaryDir folder_;
};

/// One change of each input the final picture is made of, and the change that takes it back.
struct Change
{
    const char *input;
    std::function<void()> make;
    std::function<void()> undo;
};

std::vector<Change> changes()
{
    GlimObject *d = GlimObject::instance();
    const auto redCutout = [d] { d->cutoutChanged(solidImage(40, 40, Qt::red)); };
    const auto blackShadow
        = [d] { d->shadowUpdated(solidPixmap(40, 10, Qt::black), QPointF(-20, 20)); };
    return {
        {"canvas", [d] { d->setCanvasRect(QRectF(-150, -75, 300, 150)); },
         [d] { d->setCanvasRect(QRectF(-100, -75, 200, 150)); }},
        {"target size", [d] { d->setMaxFileSize(120); }, [d] { d->setMaxFileSize(80); }},
        {"background", [d] { d->backgroundChanged(solidPixmap(200, 150, Qt::darkGreen)); },
         [d] { d->backgroundChanged(QPixmap()); }},
        {"cut-out pixels", [d] { d->cutoutChanged(solidImage(40, 40, Qt::blue)); }, redCutout},
        {"cut-out place", [d] { d->cutoutPixmapOffsetChanged(QPointF(-10, -20)); },
         [d] { d->cutoutPixmapOffsetChanged(QPointF(-20, -20)); }},
        {"shadow", [d] { d->shadowUpdated(solidPixmap(40, 10, Qt::gray), QPointF(-20, 20)); },
         blackShadow},
        {"shadow place", [d] { d->shadowUpdated(solidPixmap(40, 10, Qt::black), QPointF()); },
         blackShadow},
        {"no shadow", [d] { d->shadowUpdated(QPixmap(), QPointF(-20, 20)); }, blackShadow},
        {"logo", [d] { d->logoUpdated(solidImage(10, 10, Qt::white), QPointF()); },
         [d] { d->logoUpdated(QImage(), QPointF()); }},
        {"logo place", [d] { d->logoUpdated(QImage(), QPointF(50, 50)); },
         [d] { d->logoUpdated(QImage(), QPointF()); }},
        {"sharpening", [d] { d->setSharpenValue(3); }, [d] { d->setSharpenValue(0); }},
        {"background blur", [d] { d->setCompressBackground(4); },
         [d] { d->setCompressBackground(0); }},
        {"highlight dabs",
         [d] {
             d->highlightPointsChanged({HighlightPoint {QPointF(5, 5), 10, 40}});
         },
         [d] { d->highlightPointsChanged({}); }},
    };
}

TEST_F(CompositionChangedSinceSaveTest, EveryInputCountsAndTakingTheChangeBackDoesNot)
{
    for (const Reference reference : {Reference::Opened, Reference::Saved}) {
        SCOPED_TRACE(reference == Reference::Opened ? "never saved" : "saved");
        ASSERT_TRUE(composeFor(reference));
        EXPECT_FALSE(document()->changedSinceSave());
        for (const Change &change : changes()) {
            SCOPED_TRACE(change.input);
            change.make();
            EXPECT_TRUE(document()->changedSinceSave());
            change.undo();
            EXPECT_FALSE(document()->changedSinceSave());
        }
        delete GlimObject::instance();
    }
}

TEST_F(CompositionChangedSinceSaveTest, InputsThatLeaveThePictureAsItWasAreNoChange)
{
    for (const Reference reference : {Reference::Opened, Reference::Saved}) {
        SCOPED_TRACE(reference == Reference::Opened ? "never saved" : "saved");
        ASSERT_TRUE(composeFor(reference));
        // The cut-out object renders a new image after every settling of its item.
        document()->cutoutChanged(solidImage(40, 40, Qt::red));
        EXPECT_FALSE(document()->changedSinceSave());
        // Without dabs the highlight layer, remade after every new cut-out, does not show.
        document()->fullyHighlitImageChanged(solidImage(40, 40, Qt::yellow));
        EXPECT_FALSE(document()->changedSinceSave());
        delete GlimObject::instance();
    }
}

TEST_F(CompositionChangedSinceSaveTest, AMissingShadowHasNoPlace)
{
    composeAndOpen();
    document()->shadowUpdated(QPixmap(), QPointF(-20, 20));
    ASSERT_TRUE(save());
    // The shadow tool answers every new cut-out, even with no shadow to show.
    document()->shadowUpdated(QPixmap(), QPointF(5, 60));
    EXPECT_FALSE(document()->changedSinceSave());
    document()->shadowUpdated(solidPixmap(40, 10, Qt::black), QPointF(5, 60));
    EXPECT_TRUE(document()->changedSinceSave());
}

TEST_F(CompositionChangedSinceSaveTest, TheFirstCutoutShownIsTheCompositionTheImageOpenedWith)
{
    // No image yet: the canvas and background set up at start are nobody's unsaved work.
    setCanvas(200, 150);
    document()->backgroundChanged(solidPixmap(200, 150, Qt::white));
    document()->cutoutShown(QPixmap()); // an image closed
    EXPECT_FALSE(document()->changedSinceSave());

    composeAndOpen();
    document()->setSharpenValue(3);
    EXPECT_TRUE(document()->changedSinceSave());
    // A later cut-out (the engine's next one) leaves the opened composition as it was.
    document()->cutoutShown(solidPixmap(40, 40, Qt::blue));
    EXPECT_TRUE(document()->changedSinceSave());
    document()->setSharpenValue(0);
    EXPECT_FALSE(document()->changedSinceSave());
}

TEST_F(CompositionChangedSinceSaveTest, ASaveTakesTheNewCompositionAndAResetForgetsIt)
{
    ASSERT_TRUE(composeAndSave());
    document()->setSharpenValue(2);
    ASSERT_TRUE(document()->changedSinceSave());
    ASSERT_TRUE(save());
    EXPECT_FALSE(document()->changedSinceSave());

    document()->setSharpenValue(5);
    ASSERT_TRUE(document()->changedSinceSave());
    document()->reset(); // the image was closed
    EXPECT_FALSE(document()->changedSinceSave());
    // The next image's composition is measured from what it opens with, not from the old save.
    composeAndOpen();
    EXPECT_FALSE(document()->changedSinceSave());
    document()->setSharpenValue(0);
    EXPECT_TRUE(document()->changedSinceSave());
}

TEST_F(CompositionChangedSinceSaveTest, UnderDabsANewHighlightLayerIsAChange)
{
    ASSERT_TRUE(composeAndSave());
    document()->highlightPointsChanged({HighlightPoint {QPointF(5, 5), 10, 40}});
    ASSERT_TRUE(save());
    document()->fullyHighlitImageChanged(solidImage(40, 40, Qt::yellow));
    EXPECT_TRUE(document()->changedSinceSave());
}

TEST_F(CompositionChangedSinceSaveTest, EachPartOfADabCounts)
{
    const HighlightPoint saved {QPointF(5, 5), 10, 40};
    ASSERT_TRUE(composeAndSave());
    document()->highlightPointsChanged({saved});
    ASSERT_TRUE(save());
    const struct
    {
        const char *part;
        HighlightPoint dab;
    } changed[] = {
        {"place", {QPointF(6, 5), 10, 40}},
        {"size", {QPointF(5, 5), 11, 40}},
        {"intensity", {QPointF(5, 5), 10, 41}},
    };
    for (const auto &c : changed) {
        SCOPED_TRACE(c.part);
        document()->highlightPointsChanged({c.dab});
        EXPECT_TRUE(document()->changedSinceSave());
        document()->highlightPointsChanged({saved});
        EXPECT_FALSE(document()->changedSinceSave());
    }
}

TEST_F(CompositionChangedSinceSaveTest, AFailedSaveLeavesTheChangeUnsaved)
{
    ASSERT_TRUE(composeAndSave());
    document()->setSharpenValue(2);
    ASSERT_TRUE(document()->changedSinceSave());
    {
        // Below a file nothing can be written, whoever runs the test.
        ModalDialogs dialogs;
        dialogs.press(QMessageBox::Ok);
        EXPECT_FALSE(document()->saveFinalImage(folder_.filePath("saved.jpg/again.jpg")));
        ASSERT_TRUE(dialogs.allAnswered());
        EXPECT_EQ(dialogs.seen().first().title, QString("Failed to save"));
    }
    EXPECT_TRUE(document()->changedSinceSave());
}

} // namespace

/*
 * Checks the composition document GlimObject: its starting state, setters that ignore their
 * current value, the canvas and background-size signals, the 500 ms delay that gathers a burst of
 * changes into one run, and saving the final picture, including each way a save can fail. Most
 * tests first call compose(), which sets a canvas and a cut-out, and then waitForPicture(), which
 * blocks until updateImage arrives. Failing saves open a message box, so those tests set up a
 * ModalDialogs that answers it with Ok and records its title and text for the checks.
 */
#include "compose/GlimObject.h"

#include "compose/ComposeFixtures.h"
#include "testsupport/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

using composefixtures::solidImage;
using composefixtures::solidPixmap;
using composefixtures::waitUntil;

/// Generous bound for a run on the small test canvas, sanitizers included.
constexpr int kRunTimeoutMs = 20000;

/// The titles of the message boxes `dialogs` saw.
QStringList boxTitles(const ModalDialogs &dialogs)
{
    // Titles come out in the order the boxes appeared, so one box gives a one-element list.
    QStringList titles;
    for (const ModalDialogs::Seen &seen : dialogs.seen())
        titles << seen.title;
    return titles;
}

// Each test gets a fresh document and a fresh temporary folder for saved files; QTemporaryDir
// deletes the folder and its contents when the fixture is destroyed.
class GlimObjectTest : public composefixtures::DocumentTest
{
protected:
    /// A 200 x 150 canvas with a 40 x 40 cut-out of `colour` in its middle.
    void compose(QColor colour)
    {
        // The canvas is centred on the origin, as the canvasChanged test shows. An offset of -20,
        // -20 therefore places the 40 x 40 cut-out over the canvas centre, where centreOf()
        // samples.
        setCanvas(200, 150);
        document()->cutoutPixmapOffsetChanged(QPointF(-20, -20));
        document()->cutoutChanged(solidImage(40, 40, colour));
    }

    /// Waits for the next updateImage().
    bool waitForPicture()
    {
        // The spy only sees emissions after it exists, so call this before the picture could
        // already have arrived; it returns false on timeout.
        QSignalSpy updated(document(), &GlimObject::updateImage);
        return updated.wait(kRunTimeoutMs);
    }

    static QRgb centreOf(const QImage &picture)
    {
        // Samples the middle pixel; on the 200 x 150 canvas that is (100, 75), inside the cut-out.
        return picture.pixel(picture.width() / 2, picture.height() / 2);
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A failed read gives placeholder bytes rather than an empty array, so equality checks on
        // file contents cannot pass by accident.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }

    QTemporaryDir folder_;
};

TEST_F(GlimObjectTest, StartsWithEightyKilobytesNoCanvasAndNoPicture)
{
    // A zero canvas and a (-1, -1) background size are the values before anything is set.
    EXPECT_EQ(document()->canvasRect(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(document()->backgroundImageSize(), QSize(-1, -1));
    EXPECT_TRUE(document()->finalPixmap().isNull());
    // Setting 80 announces nothing, which shows that 80 KB is already the starting value.
    QSignalSpy changed(document(), &GlimObject::maxFileSizeChanged);
    document()->setMaxFileSize(80);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(GlimObjectTest, SettersGivenTheCurrentValueDoNothing)
{
    compose(Qt::red);
    ASSERT_TRUE(waitForPicture());

    QSignalSpy canvas(document(), &GlimObject::canvasChanged);
    QSignalSpy maxSize(document(), &GlimObject::maxFileSizeChanged);
    QSignalSpy started(document(), &GlimObject::startedImageProcessing);
    QSignalSpy backgroundSize(document(), &GlimObject::backgroundImageSizeChanged);
    // Every lambda writes the value the document already holds after compose(), so none of them
    // may emit or start a run.
    const std::function<void()> unchanged[] = {
        [] { setCanvas(200, 150); },
        [] { document()->setMaxFileSize(80); },
        [] { document()->setSharpenValue(0); },
        [] { document()->setCompressBackground(0); },
        [] { document()->setBackgroundImageSize(QSize(-1, -1)); },
    };
    for (const auto &set : unchanged)
        set();
    // A new background size is announced but does not recompose either.
    document()->setBackgroundImageSize(QSize(640, 480));
    // Waits past the 500 ms delay, so any run that had been scheduled would have started by now.
    QTest::qWait(800);

    EXPECT_EQ(canvas.count(), 0);
    EXPECT_EQ(maxSize.count(), 0);
    EXPECT_EQ(started.count(), 0);
    // The background size is reported once, carrying the new size.
    ASSERT_EQ(backgroundSize.count(), 1);
    EXPECT_EQ(backgroundSize.first().at(0).toSize(), QSize(640, 480));
    EXPECT_EQ(document()->backgroundImageSize(), QSize(640, 480));
}

TEST_F(GlimObjectTest, CanvasChangeAnnouncesNewAndOldRectangles)
{
    QSignalSpy canvas(document(), &GlimObject::canvasChanged);
    setCanvas(400, 300);
    setCanvas(800, 600);
    ASSERT_EQ(canvas.count(), 2);
    // The first argument is the new rectangle and the second the old one; an 800 x 600 canvas
    // centred on the origin spans -400..400 by -300..300.
    EXPECT_EQ(canvas.at(1).at(0).toRectF(), QRectF(-400, -300, 800, 600));
    EXPECT_EQ(canvas.at(1).at(1).toRectF(), QRectF(-200, -150, 400, 300));
    EXPECT_EQ(document()->canvasRect(), QRectF(-400, -300, 800, 600));
}

TEST_F(GlimObjectTest, ChangesInABurstGiveOneRunFiveHundredMillisecondsAfterTheFirst)
{
    compose(Qt::red);
    ASSERT_TRUE(waitForPicture());

    QElapsedTimer clock;
    qint64 startedAt = -1;
    int starts = 0;
    // Records when the single run starts, measured from the first change.
    QObject::connect(document(), &GlimObject::startedImageProcessing, document(), [&] {
        ++starts;
        startedAt = clock.elapsed();
    });
    QSignalSpy updated(document(), &GlimObject::updateImage);
    clock.start();
    // Three changes arrive at about 0, 100 and 200 ms, all inside one 500 ms window.
    document()->cutoutPixmapOffsetChanged(QPointF(-30, -20));
    QTest::qWait(100);
    document()->cutoutPixmapOffsetChanged(QPointF(-40, -20));
    QTest::qWait(100);
    document()->cutoutPixmapOffsetChanged(QPointF(-50, -20));
    ASSERT_TRUE(updated.wait(kRunTimeoutMs));
    // Waits long enough for a second run to show up if a later change had scheduled one.
    QTest::qWait(700);

    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updated.count(), 1);
    // Not restarted by the later changes (that would start it at 700 ms).
    EXPECT_GE(startedAt, 490);
    // Upper bound that separates a timer started by the first change (about 500 ms) from one
    // restarted by the last change (about 700 ms).
    EXPECT_LT(startedAt, 680);
}

TEST_F(GlimObjectTest, SaveWhileAChangeIsPendingWritesThePictureOfTheNewSettings)
{
    compose(Qt::red);
    ASSERT_TRUE(waitForPicture());
    ASSERT_GT(qRed(centreOf(document()->finalPixmap().toImage())), 200);

    // The run for this change is still pending, so the save must compose at once instead of
    // waiting for the delay.
    document()->cutoutChanged(solidImage(40, 40, Qt::blue));
    const QString path = folder_.filePath("pending.jpg");
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(document()->saveFinalImage(path));
    EXPECT_LT(clock.elapsed(), 500) << "the save waited for the timer";

    const QImage saved = QImage::fromData(readFile(path), "JPEG");
    ASSERT_FALSE(saved.isNull());
    EXPECT_GT(qBlue(centreOf(saved)), 200);
    EXPECT_LT(qRed(centreOf(saved)), 50);
    // The saved JPEG matches the displayed pixmap, so the save also published its picture to the
    // document.
    EXPECT_EQ(saved, document()->finalPixmap().toImage().convertToFormat(saved.format()));
}

TEST_F(GlimObjectTest, ResetFromAnotherTargetSizeClearsThePicture)
{
    compose(Qt::red);
    // 150 differs from the starting 80, so reset() must announce the return to 80.
    document()->setMaxFileSize(150);
    ASSERT_TRUE(waitForPicture());
    ASSERT_FALSE(document()->finalPixmap().isNull());

    QSignalSpy maxSize(document(), &GlimObject::maxFileSizeChanged);
    QSignalSpy updated(document(), &GlimObject::updateImage);
    document()->reset();
    ASSERT_EQ(maxSize.count(), 1);
    EXPECT_EQ(maxSize.first().at(0).toInt(), 80);
    // reset() announces one update carrying the null picture.
    EXPECT_EQ(updated.count(), 1);
    EXPECT_TRUE(document()->finalPixmap().isNull());
}

TEST_F(GlimObjectTest, ResetDropsAResultThatIsStillOnItsWay)
{
    compose(Qt::red);
    // The save takes the result over directly; the thread's own delivery is still queued.
    ASSERT_TRUE(document()->saveFinalImage(folder_.filePath("before-reset.jpg")));
    document()->reset();
    // Gives the queued delivery from the thread time to arrive; the picture is still null, so that
    // delivery was dropped.
    QTest::qWait(50);
    EXPECT_TRUE(document()->finalPixmap().isNull());

    ModalDialogs boxes;
    boxes.press(QMessageBox::Ok);
    // After reset() there is no picture, so the save fails with the same box as an early save.
    EXPECT_FALSE(document()->saveFinalImage(folder_.filePath("after-reset.jpg")));
    EXPECT_EQ(boxTitles(boxes), QStringList {"Failed to save"});
}

TEST_F(GlimObjectTest, TwoMaxFileSizeRowsStayInStep)
{
    // Each call builds a separate row; the test owns both rows and deletes them through
    // unique_ptr.
    std::unique_ptr<QWidget> first(document()->maxFileSizeWidget());
    std::unique_ptr<QWidget> second(document()->maxFileSizeWidget());
    auto *firstBox = first->findChild<QSpinBox *>();
    auto *secondBox = second->findChild<QSpinBox *>();
    ASSERT_NE(firstBox, nullptr);
    ASSERT_NE(secondBox, nullptr);
    EXPECT_EQ(first->findChild<QLabel *>()->text(), "Max File Size:");
    EXPECT_EQ(firstBox->minimum(), 10);
    EXPECT_EQ(firstBox->maximum(), 4000);
    EXPECT_EQ(firstBox->suffix(), "KB");
    // With keyboard tracking off, the spin box commits a typed value only when editing finishes,
    // not on every keystroke.
    EXPECT_FALSE(firstBox->keyboardTracking());
    EXPECT_EQ(firstBox->value(), 80);
    EXPECT_EQ(first->toolTip(), "Set the maximum file size of the resulting image");
    EXPECT_TRUE(first->whatsThis().endsWith(
        "<a href=\"composing_pictures/setting_image_size.htm\">Learn More</a></p>"));

    QSignalSpy changed(document(), &GlimObject::maxFileSizeChanged);
    // A change in one row goes through the document and is mirrored into the other row. Together
    // with setMaxFileSize(300) this gives the two announcements counted below.
    firstBox->setValue(120);
    EXPECT_EQ(secondBox->value(), 120);
    document()->setMaxFileSize(300);
    EXPECT_EQ(firstBox->value(), 300);
    EXPECT_EQ(secondBox->value(), 300);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(GlimObjectTest, EarlySaveWritesNothingAndSaysThereIsNoPicture)
{
    ModalDialogs boxes;
    // The failure box is answered with Ok, so the modal dialog does not block the test.
    boxes.press(QMessageBox::Ok);
    const QString path = folder_.filePath("early.jpg");
    EXPECT_FALSE(document()->saveFinalImage(path));
    // No file is created when there is nothing to save.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(boxTitles(boxes), QStringList {"Failed to save"});
    EXPECT_EQ(boxes.boxTexts(), QStringList {"There is no final picture to save yet."});
}

TEST_F(GlimObjectTest, SaveToAMissingFolderShowsTheFileNameBox)
{
    compose(Qt::red);
    ModalDialogs boxes;
    boxes.press(QMessageBox::Ok);
    // The fresh temporary folder has no such subfolders, so opening the file fails.
    const QString path = folder_.filePath("missing/folder/picture.jpg");
    EXPECT_FALSE(document()->saveFinalImage(path));
    EXPECT_EQ(boxTitles(boxes), QStringList {"Failed to save"});
    EXPECT_EQ(boxes.boxTexts(),
              QStringList {QString("Could not save to filename %1. Please try saving to a "
                                   "different filename.")
                               .arg(path)});
}

/// Limits the size of files this process may write while it lives (writes beyond fail with
/// EFBIG instead of raising SIGXFSZ).
class FileSizeLimit
{
public:
    // Only the soft limit (rlim_cur) is lowered and the hard limit is kept, so the destructor can
    // raise it back. Ignoring SIGXFSZ is what turns an oversized write into an error return
    // instead of ending the process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The saved limit is restored before the old signal handler comes back, so no later write can
    // raise SIGXFSZ under the default handler while the 100-byte limit is still in force.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_ {};
    void (*previousHandler_)(int) = nullptr;
};

/// A write that fails after the file opened (a full disk, a size limit) is reported as a failed
/// open is: the user must not take the picture for saved.
TEST_F(GlimObjectTest, InterruptedSaveKeepsTheEarlierFileAndSaysSo)
{
    compose(Qt::red);
    const QString path = folder_.filePath("earlier.jpg");
    // The first save has no size limit and succeeds, which gives the reference bytes for the later
    // comparison.
    ASSERT_TRUE(document()->saveFinalImage(path));
    const QByteArray earlier = readFile(path);
    // More than 200 bytes guarantees that a complete picture cannot fit under the 100-byte limit.
    ASSERT_GT(earlier.size(), 200);

    // The blue cut-out makes the new picture differ from the file already on disk.
    document()->cutoutChanged(solidImage(40, 40, Qt::blue));
    ModalDialogs boxes;
    boxes.press(QMessageBox::Ok);
    bool saved = true;
    {
        // The limit applies only within this block, so the reads and checks below run without it.
        const FileSizeLimit limit(100);
        saved = document()->saveFinalImage(path);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(boxTitles(boxes), QStringList {"Failed to save"});
    EXPECT_EQ(boxes.boxTexts(),
              QStringList {QString("Could not save to filename %1. Please try saving to a "
                                   "different filename.")
                               .arg(path)});
    // The earlier bytes are still intact, so the failed save did not truncate or overwrite the
    // existing file. The folder listing below shows that it also left no partial file behind.
    EXPECT_EQ(readFile(path), earlier);
    // Only the picture file is left in the folder.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList {"earlier.jpg"});
}

} // namespace

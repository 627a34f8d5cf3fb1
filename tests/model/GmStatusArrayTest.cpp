/*
 * Tests GmStatusArray, which wraps an engine status byte image as an indexed QImage and keeps a
 * 256-entry colour table from named colours and mask opacity. It also keeps a separate display
 * copy that only refresh() updates. The class is in the low bits, 0x20 marks protection, and other
 * flag bits leave the colour alone. The tests also check how the opacity setting is connected, how
 * refresh reports the statuses present, and that recolouring never reads the engine bytes.
 */
#include "model/GmStatusArray.h"
#include "model/GmModel.h"
#include "tests/model/ModelFixtures.h"
#include "testsupport/ShellServicesStub.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <vector>

namespace {

const QRgb transparent = qRgba(0, 0, 0, 0);

// A named colour at the given opacity as the display shows it: paler and more transparent.
QRgb shown(QRgb colour, double opacity)
{
    // Saturation shrinks by the square root of the opacity, and alpha equals the opacity. Red at
    // 0.5 gives saturation 0.707, so the other channels become 255 x 0.293, which rounds to 75,
    // and alpha becomes 127.5, which rounds to 128, matching the literal check below.
    const QColor c(colour);
    return QColor::fromHsvF(c.hsvHueF(), c.hsvSaturationF() * std::sqrt(opacity), c.valueF(),
                            opacity)
        .rgba();
}

} // namespace

TEST(GmStatusArrayTest, ColourTableShowsClassesFlagsAndProtection)
{
    ShellServicesStub shell;
    GmStatusArray display;
    StatusBytes status(4, 1, 0);
    display.setStatusImage(&status.record);
    const QList<QRgb> &table = display.colourTable();
    // 256 entries let every possible status byte index the table.
    ASSERT_EQ(table.size(), 256);
    EXPECT_EQ(table[NyStatusDelete], qRgba(255, 75, 75, 128)) << "red at half opacity";
    const QRgb white = shown(qRgb(255, 255, 255), 0.5);
    const QRgb red = shown(qRgb(255, 0, 0), 0.5);
    const QRgb blue = shown(qRgb(0, 0, 255), 0.5);
    const QRgb protection = shown(qRgb(255, 255, 255), 0.5);
    // 0x20 wins over everything (0x24, 0xFF). A value with bit 0x01 or 0x02 is transparent even
    // alongside 0x08 (0x09). 0x10 and 0x40 do not change the colour (0x14 is red, 0x40 white).
    const std::vector<std::pair<int, QRgb>> cases = {
        {0x00, white},      {0x01, transparent}, {0x02, transparent}, {0x03, transparent},
        {0x04, red},        {0x08, blue},        {0x09, transparent}, {0x0F, transparent},
        {0x10, white},      {0x12, transparent}, {0x14, red},         {0x18, blue},
        {0x20, protection}, {0x22, protection},  {0x24, protection},  {0x40, white},
        {0x44, red},        {0x48, blue},        {0x64, protection},  {0xFF, protection},
    };
    for (const auto &[value, colour] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(table[value], colour);
    }
    // The wrapped status image and the display copy share this one table.
    EXPECT_EQ(display.statusImage().colorTable(), table);
    EXPECT_EQ(display.displayImage().colorTable(), table);
}

// The shell's named colour replaces the blue for blend. While a FakeMaskOpacity exists, it sets
// the alpha: 0 clears classes 0, 4, 8 and protection 32, and 1 gives opaque red. After it is
// destroyed, the alpha returns to 0.5.
TEST(GmStatusArrayTest, NamedColoursAndOpacityDecideTheMaskColours)
{
    ShellServicesStub shell;
    shell.colors[QStringLiteral("Blend Mask")] = QColor(0, 128, 128);
    GmStatusArray display;
    StatusBytes status(4, 1, 0);
    display.setStatusImage(&status.record);
    EXPECT_EQ(display.colourTable()[NyStatusBlend], shown(qRgb(0, 128, 128), 0.5));

    {
        FakeMaskOpacity opacity(0.0);
        display.setColours();
        for (int value : {0, 4, 8, 32})
            EXPECT_EQ(qAlpha(display.colourTable()[value]), 0) << value;
        opacity.value = 1.0;
        display.setColours();
        EXPECT_EQ(display.colourTable()[NyStatusDelete], qRgba(255, 0, 0, 255));
    }
    display.setColours();
    EXPECT_EQ(qAlpha(display.colourTable()[NyStatusDelete]), 128) << "0.5 without the panel";
}

// Setting the same status image twice must not connect the slider twice. One move gives exactly
// one rebuild and one repaint.
TEST(GmStatusArrayTest, OpacitySliderIsConnectedOnce)
{
    ShellServicesStub shell;
    InstalledImage image(4, 2);
    FakeMaskOpacity opacity(0.5);
    GmStatusArray display;
    StatusBytes status(4, 2, NyStatusDelete);
    display.setStatusImage(&status.record);
    display.setStatusImage(&status.record);
    DirtyRecorder dirty;
    opacity.move(255, 1.0);
    EXPECT_EQ(dirty.rects.size(), 1) << "one rebuild, one repaint";
    EXPECT_EQ(display.colourTable()[NyStatusDelete], qRgba(255, 0, 0, 255));
}

// The second opacity object is connected at the next setStatusImage, after the first one is gone.
TEST(GmStatusArrayTest, ASecondOpacitySettingIsConnectedAfterTheFirstDied)
{
    ShellServicesStub shell;
    InstalledImage image(4, 2);
    GmStatusArray display;
    StatusBytes status(4, 2, NyStatusDelete);
    {
        FakeMaskOpacity first(0.5);
        display.setStatusImage(&status.record);
    }
    FakeMaskOpacity second(0.5);
    display.setStatusImage(&status.record);
    second.move(255, 1.0);
    EXPECT_EQ(display.colourTable()[NyStatusDelete], qRgba(255, 0, 0, 255));
}

// statusesPresent is the OR of the bytes scanned. Keep plus one unassigned gives 2 | 1 = 3, and
// keep with 4 | 0x40 gives 0x46. Once all four classes (15) appear in the first row, the scan
// stops before the 0x20 in row 2. statusChanged fires once per refresh, while
// statusesPresentChanged fires only when the result is not the 0 already reported.
TEST(GmStatusArrayTest, RefreshReportsTheStatusesPresent)
{
    ShellServicesStub shell;
    struct Case
    {
        const char *name;
        std::vector<std::pair<QPoint, NyPixelStatus>> pixels;
        NyPixelStatus fill;
        NyPixelStatus present;
    };
    const std::vector<Case> cases = {
        {"keep and unassigned", {{{3, 2}, NyStatusUnassigned}}, NyStatusKeep, 3},
        {"delete with a flag", {{{0, 1}, NyStatusDelete | 0x40}}, NyStatusKeep, 0x46},
        {"all four classes in the first row stop the scan",
         {{{0, 0}, 1}, {{1, 0}, 4}, {{2, 0}, 8}, {{3, 2}, 0x20}},
         NyStatusKeep,
         15},
        {"outside only", {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GmStatusArray display;
        StatusBytes status(5, 3, c.fill);
        for (const auto &[at, value] : c.pixels)
            status.set(at.x(), at.y(), value);
        display.setStatusImage(&status.record);
        QSignalSpy changed(&display, &GmStatusArray::statusChanged);
        QSignalSpy present(&display, &GmStatusArray::statusesPresentChanged);
        display.refresh();
        EXPECT_EQ(display.statusesPresent(), c.present);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(present.count(), c.present != 0 ? 1 : 0);
    }
}

// Keep and unassigned map to transparent table entries, so every displayed pixel has alpha 0.
TEST(GmStatusArrayTest, KeepAndUnassignedShowNothing)
{
    ShellServicesStub shell;
    GmStatusArray display;
    StatusBytes status(5, 3, NyStatusKeep);
    status.set(2, 1, NyStatusUnassigned);
    display.setStatusImage(&status.record);
    display.refresh();
    const QImage shownImage = display.displayImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(qAlpha(shownImage.pixel(x, y)), 0);
}

// Switching to another status image first reports an empty mask, once. Going to null when already
// empty sends nothing. The wrapped image empties at once, but the display copy lasts until the
// next refresh.
TEST(GmStatusArrayTest, ANewStatusImageFirstReportsAnEmptyMask)
{
    ShellServicesStub shell;
    GmStatusArray display;
    StatusBytes first(4, 1, NyStatusDelete);
    StatusBytes second(4, 1, NyStatusKeep);
    display.setStatusImage(&first.record);
    display.refresh();
    QSignalSpy present(&display, &GmStatusArray::statusesPresentChanged);
    display.setStatusImage(&second.record);
    ASSERT_EQ(present.count(), 1);
    EXPECT_EQ(present[0][0].value<NyPixelStatus>(), 0);
    display.setStatusImage(nullptr);
    EXPECT_EQ(present.count(), 1) << "already empty";
    EXPECT_TRUE(display.statusImage().isNull());
    EXPECT_FALSE(display.displayImage().isNull()) << "kept until the next refresh";
    display.refresh();
    EXPECT_TRUE(display.displayImage().isNull());
}

TEST(GmStatusArrayTest, TheWrapperStaysOnTheEngineBytesAndTheDisplayIsACopy)
{
    ShellServicesStub shell;
    FakeMaskOpacity opacity(0.5);
    GmStatusArray display;
    StatusBytes status(6, 2, NyStatusKeep);
    display.setStatusImage(&status.record);
    // Holding a shared copy of the display image across the loop checks that the display still
    // gets its own buffer and never falls back to the engine bytes.
    const QImage painted = display.displayImage(); // the canvas holds a copy while painting
    for (int step = 0; step < 3; ++step) {
        opacity.move(100 + step, 0.2 * step);
        display.refresh();
        display.setColours();
        ASSERT_EQ(display.statusImage().constBits(), status.bytes.data());
        ASSERT_NE(display.displayImage().constBits(), status.bytes.data());
    }
    // The wrapper uses the engine's stride, not a stride of its own.
    EXPECT_EQ(display.statusImage().bytesPerLine(), status.stride);
}

// A recolour only swaps the table of the last copy. The engine's write to pixel (0, 0) appears
// only after refresh() copies the bytes again.
TEST(GmStatusArrayTest, ARecolourWhileTheEngineWritesNeverReadsTheEngineBytes)
{
    ShellServicesStub shell;
    FakeMaskOpacity opacity(0.5);
    GmStatusArray display;
    StatusBytes status(4, 1, NyStatusKeep);
    display.setStatusImage(&status.record);
    display.refresh();
    status.set(0, 0, NyStatusDelete); // the engine writes during an execute step
    opacity.move(255, 1.0);
    EXPECT_EQ(display.displayImage().pixelIndex(0, 0), NyStatusKeep) << "the last copy, recoloured";
    EXPECT_EQ(display.displayImage().color(NyStatusDelete), qRgba(255, 0, 0, 255));
    display.refresh(); // the finish step
    EXPECT_EQ(display.displayImage().pixelIndex(0, 0), NyStatusDelete);
}

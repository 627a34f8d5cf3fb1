/*
 * Checks start-up: the launch mode chosen from the command line, exit codes and new-handler
 * restoring for failures injected at each stage, the image memory ceiling, and control-file runs
 * from reading the input to writing the output. Most tests run a separate driver program through
 * ProcessRun and read its printed output and log. The last test runs the real program on bad
 * control-mode input and bounds its time and memory. ControlFileRun writes a 16-bit PNG and a
 * control file before each test, and runDriver always passes that control file with --xmlgp.
 */
#include "app/StartUp.h"
#include "app/PngBuilder.h"
#include "app/ProcessRun.h"
#include "model/ImageMemoryCeiling.h"
#include "platform/PhysicalMemory.h"
#include "testsupport/CaseNames.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>
#include <ostream>

namespace {

// The driver prints internal state and takes test options before "--"; the real program is run
// only on bad control-mode input.
const QString driver = QStringLiteral(GLIM_APP_DRIVER);
const QString program = QStringLiteral(GLIM_APP_EXECUTABLE);

struct ModeCase
{
    const char *name;
    std::vector<const char *> arguments; // after the program name
    int mode;
};
GLIM_CASE_NAME(ModeCase, name);

class LaunchModes : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(LaunchModes, AreChosenFromTheExactCommandLine)
{
    std::vector<const char *> argv {"glimit"};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    // Prepends a program name as argv[0], so the table's arguments are exactly what follows it.
    EXPECT_EQ(StartUp::launchModeOf(int(argv.size()), argv.data()), GetParam().mode);
}

// Mode 3 needs exactly "--xmlgp" and one more argument, and mode 2 needs exactly "--gp" and seven
// more. The option is matched case-sensitively and without trimming, and any other shape,
// including too few or too many arguments, gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, LaunchModes,
    ::testing::Values(
        ModeCase {"no arguments", {}, 0}, ModeCase {"photo.jpg", {"photo.jpg"}, 0},
        ModeCase {"photo.jpg other.jpg", {"photo.jpg", "other.jpg"}, 0},
        ModeCase {"--xmlgp c.xml", {"--xmlgp", "c.xml"}, 3},
        ModeCase {"--xmlgp alone", {"--xmlgp"}, 0},
        ModeCase {"--xmlgp a b", {"--xmlgp", "a", "b"}, 0},
        ModeCase {"--XMLGP c.xml", {"--XMLGP", "c.xml"}, 0},
        ModeCase {"--xmlgp with a trailing space, c.xml", {"--xmlgp ", "c.xml"}, 0},
        ModeCase {"--gp and 7 numbers", {"--gp", "1", "2", "3", "4", "5", "6", "7"}, 2},
        ModeCase {"--gp and 6 numbers", {"--gp", "1", "2", "3", "4", "5", "6"}, 0},
        ModeCase {"--gp and 8 numbers", {"--gp", "1", "2", "3", "4", "5", "6", "7", "8"}, 0},
        ModeCase {"--Gp and 7 numbers", {"--Gp", "1", "2", "3", "4", "5", "6", "7"}, 0},
        ModeCase {"--gp c.xml", {"--gp", "c.xml"}, 0}));

struct FailureCase
{
    const char *name;
    QStringList options;
    int exitCode;
    bool outputStepRan;
};

/// The case's name stands for it in test names and messages.
GLIM_CASE_NAME(FailureCase, name);

class InjectedFailures : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(InjectedFailures, EndTheRunWithTheirExitCode)
{
    ProcessRun run;
    const FailureCase &failure = GetParam();
    EXPECT_EQ(run.run(driver, run.settingsOptions() + failure.options + QStringList {"--"}),
              failure.exitCode)
        << run.errors.toStdString();
    // Only the run with nothing injected reaches the output step. Whatever fails, the driver still
    // reports restoring the new handler.
    EXPECT_EQ(run.output.contains("output step done"), failure.outputStepRan);
    EXPECT_TRUE(run.output.contains("new handler restored")) << run.output.toStdString();
}

// At every stage, out-of-memory failures end with 11 and other errors with 12. Calling the
// installed new handler with no previous one gives 11; when it is chained, it hands over and the
// run ends with 12.
INSTANTIATE_TEST_SUITE_P(
    Stages, InjectedFailures,
    ::testing::Values(
        FailureCase {"None", {}, 0, true},
        FailureCase {"ConstructionOutOfMemory", {"--throw", "construct", "bad_alloc"}, 11, false},
        FailureCase {"ConstructionError", {"--throw", "construct", "error"}, 12, false},
        FailureCase {"RunOutOfMemory", {"--throw", "run", "bad_alloc"}, 11, false},
        FailureCase {"RunError", {"--throw", "run", "error"}, 12, false},
        FailureCase {"SlotInTheLoopOutOfMemory", {"--throw", "loop", "bad_alloc"}, 11, false},
        FailureCase {"SlotInTheLoopError", {"--throw", "loop", "error"}, 12, false},
        FailureCase {"OutputStepOutOfMemory", {"--throw", "output", "bad_alloc"}, 11, false},
        FailureCase {"OutputStepError", {"--throw", "output", "error"}, 12, false},
        FailureCase {"NewHandlerWithoutPrevious", {"--call-new-handler"}, 11, false},
        FailureCase {
            "NewHandlerHandsOver", {"--chain-new-handler", "--call-new-handler"}, 12, false}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST(StartUpTest, TheNewHandlerHandsOverToThePreviousOne)
{
    ProcessRun run;
    run.run(driver,
            run.settingsOptions()
                + QStringList {"--chain-new-handler", "--call-new-handler", "--"});
    // The exit code is not checked here; this test only shows that the previous handler ran.
    EXPECT_TRUE(run.output.contains("previous handler called"));
}

// A control file of `depth` nested levels whose innermost names "in.png" and "out.png".
QByteArray nestedControl(int depth)
{
    // For example, depth 3 gives <a><a>, then the in and out elements, then </a></a>; the two
    // elements themselves count as the innermost level.
    return QByteArray("<a>").repeated(depth - 1)
        + R"(<in id="imageIn" src="in.png"/><out id="imageOut" src="out.png"/>)"
        + QByteArray("</a>").repeated(depth - 1);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Fails when the file cannot be opened or when fewer bytes than given were written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every reader's memory ceiling, the launch buffers' included, follows the machine from start-up.
TEST(StartUpTest, TheImageMemoryCeilingFollowsTheMachine)
{
    // Computes the same ceiling from the machine's physical memory and expects the driver to print
    // it, with the launch-buffer ceiling at half of it by integer division.
    const std::size_t ceiling
        = ImageMemoryCeiling::forPhysicalMemory(platform::PhysicalMemory::bytes());
    ProcessRun run;
    EXPECT_EQ(run.run(driver, run.settingsOptions() + QStringList {"--no-window", "--"}), 0);
    EXPECT_TRUE(run.output.contains(QStringLiteral("imageMemoryCeiling=%1 launchBufferCeiling=%2")
                                        .arg(qulonglong(ceiling))
                                        .arg(qulonglong(ceiling / 2))))
        << run.output.toStdString();
}

/// A control-file run: a 16-bit RGB input and a control file beside it.
class ControlFileRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PngBuilder input;
        input.width = 3;
        input.bitDepth = 16;
        // Three pixels: 65535, 128, 129; black; and 1000, 2000, 3000.
        input.samples = {65535, 128, 129, 0, 0, 0, 1000, 2000, 3000};
        input.writeTo(run.path("in.png"));
        writeControl(
            R"(<job><in id="imageIn" src="in.png"/><out id="imageOut" src="out.png"/></job>)");
    }
    void writeControl(const QByteArray &xml)
    {
        QFile file(run.path("job.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }
    int runDriver(const QStringList &options)
    {
        return run.run(driver,
                       run.settingsOptions() + options
                           + QStringList {"--", "--xmlgp", run.path("job.xml")});
    }
    QByteArray output() const
    {
        QFile file(run.path("out.png"));
        // An empty array stands for both a missing output file and an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ProcessRun run;
};

TEST_F(ControlFileRun, InputBecomesTwoLaunchImagesOfBlueGreenRedAlphaBytes)
{
    // --close-status sets how the window closes; as the tests below show, status 0 writes the
    // result and 1 and 2 do not.
    EXPECT_EQ(runDriver({"--close-status", "0"}), 0) << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains("launchMode=3"));
    EXPECT_TRUE(run.output.contains("first=" + run.path("in.png")));
    EXPECT_TRUE(run.output.contains("second=" + run.path("out.png")));
    // 65535, 128, 129 become red 255, green 0, blue 1, stored blue first.
    EXPECT_TRUE(run.output.contains("inputBytes=1,0,255,255")) << run.output.toStdString();
}

TEST_F(ControlFileRun, KeptResultIsWrittenBackAsRgbaWithTheDocumentsPixels)
{
    EXPECT_EQ(runDriver({"--close-status", "0", "--paint", "10,20,30,40"}), 0);
    const QByteArray png = output();
    ASSERT_FALSE(png.isEmpty());
    const PngHeader header = readPngHeader(png);
    EXPECT_EQ(header.width, 3u);
    EXPECT_EQ(header.colourType, 6);
    EXPECT_EQ(header.bitDepth, 8);
    // Converted to RGBA8888 so that constBits reads R, G, B, A; the painted BGRA 10, 20, 30, 40
    // must therefore appear as 30, 20, 10, 40.
    QImage image = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGBA8888);
    ASSERT_FALSE(image.isNull());
    // The painted first pixel (B 10, G 20, R 30, A 40) and the untouched second and third.
    EXPECT_EQ(image.constBits()[0], 30);
    EXPECT_EQ(image.constBits()[1], 20);
    EXPECT_EQ(image.constBits()[2], 10);
    EXPECT_EQ(image.constBits()[3], 40);
    EXPECT_EQ(image.pixel(1, 0), qRgba(0, 0, 0, 255));
    // For example, the third input pixel scales with integer division as (1000 + 128) / 257 = 4,
    // (2000 + 128) / 257 = 8 and (3000 + 128) / 257 = 12.
    EXPECT_EQ(image.pixel(2, 0),
              qRgba((1000 + 128) / 257, (2000 + 128) / 257, (3000 + 128) / 257, 255));
}

TEST_F(ControlFileRun, DiscardedOrUntouchedResultsWriteNothing)
{
    for (const char *status : {"1", "2"}) {
        EXPECT_EQ(runDriver({"--close-status", status}), 0);
        EXPECT_TRUE(output().isEmpty()) << status;
        // The file must not exist at all, so no empty or temporary output is created.
        EXPECT_FALSE(QFile::exists(run.path("out.png")));
    }
}

// The user would paint the whole cut-out and lose it at the end: the run ends before the window.
TEST_F(ControlFileRun, MissingOutputFolderEndsWith12BeforeTheWindowOpens)
{
    writeControl(
        R"(<job><in id="imageIn" src="in.png"/><out id="imageOut" src="none/out.png"/></job>)");
    EXPECT_EQ(runDriver({"--close-status", "0"}), 12);
    EXPECT_FALSE(run.output.contains("window opened")) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains("output step done"));
    // Checking the output path must not create the missing folder.
    EXPECT_FALSE(QDir(run.path("none")).exists());
    EXPECT_TRUE(run.logText().contains("none/out.png cannot be created"))
        << run.logText().toStdString();
}

TEST_F(ControlFileRun, NestingOf256LevelsStillRuns)
{
    // 256 levels is the deepest nesting accepted; 257 is refused in the tests below.
    writeControl(nestedControl(256));
    EXPECT_EQ(runDriver({"--close-status", "0"}), 0) << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains("window opened"));
    EXPECT_TRUE(run.output.contains("first=" + run.path("in.png")));
    EXPECT_FALSE(output().isEmpty());
}

TEST_F(ControlFileRun, SameFileInAndOutIsReadThenReplaced)
{
    // The output names the input file, so the input must be read completely before it is replaced;
    // the 16-bit input ends up as 8-bit RGBA.
    writeControl(R"(<job><in id="imageIn" src="in.png"/><out id="imageOut" src="in.png"/></job>)");
    EXPECT_EQ(runDriver({"--close-status", "0"}), 0);
    QFile file(run.path("in.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PngHeader header = readPngHeader(file.readAll());
    EXPECT_EQ(header.bitDepth, 8);
    EXPECT_EQ(header.colourType, 6);
}

TEST_F(ControlFileRun, FileOpenRequestsReadControlFilesAndOpenImages)
{
    // An upper-case .CTLX name is still taken as a control file, and the paths in it replace the
    // job's own.
    QFile other(run.path("OTHER.CTLX"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(
        R"(<r><i id="imageIn" src="second.png"/><o id="imageOut" src="second-out.png"/></r>)");
    other.close();
    EXPECT_EQ(runDriver({"--close-status", "1", "--file-open", run.path("OTHER.CTLX")}), 0);
    EXPECT_TRUE(run.output.contains("pendingFile=" + run.path("OTHER.CTLX")));
    EXPECT_TRUE(run.output.contains("imageIn=" + run.path("second.png")));
    EXPECT_TRUE(run.output.contains("imageOut=" + run.path("second-out.png")));

    // A control file that cannot be opened is logged, and the job's own paths stay.
    EXPECT_EQ(runDriver({"--close-status", "1", "--file-open", run.path("missing.ctlx")}), 0);
    EXPECT_TRUE(run.output.contains("imageIn=" + run.path("in.png"))) << run.output.toStdString();
    EXPECT_TRUE(
        run.logText().contains("Unable to open XML control file: " + run.path("missing.ctlx")));

    // A .jpg path is reported as an image to open rather than read as a control file.
    EXPECT_EQ(runDriver({"--close-status", "1", "--file-open", run.path("photo.jpg")}), 0);
    EXPECT_TRUE(run.output.contains("openImage=" + run.path("photo.jpg")));
}

// A refused control file named by a file-open request leaves the run and its paths as they were;
// the kept result still goes to the first output.
TEST_F(ControlFileRun, RefusedFileOpenRequestsKeepThePaths)
{
    // There are three refusals: nesting one level past 256, a file of over 4 MiB that is mostly
    // spaces, and an output inside a missing folder.
    const std::vector<std::pair<const char *, QByteArray>> refused {
        {"too-deep.ctlx", nestedControl(257)},
        {"too-large.ctlx", QByteArray("<j>") + QByteArray(4 * 1024 * 1024, ' ') + "</j>"},
        {"no-folder.ctlx",
         R"(<r><i id="imageIn" src="second.png"/><o id="imageOut" src="none/o.png"/></r>)"}};
    for (const auto &[name, content] : refused) {
        SCOPED_TRACE(name);
        QFile request(run.path(name));
        ASSERT_TRUE(request.open(QIODevice::WriteOnly));
        request.write(content);
        request.close();
        EXPECT_EQ(runDriver({"--close-status", "0", "--file-open", run.path(name)}), 0);
        EXPECT_TRUE(run.output.contains("imageIn=" + run.path("in.png")));
        EXPECT_TRUE(run.output.contains("imageOut=" + run.path("out.png")));
        EXPECT_TRUE(run.logText().contains("Control file " + run.path(name) + " refused"));
        EXPECT_FALSE(output().isEmpty());
        // Removing the output means each iteration checks its own fresh write, not one left by the
        // iteration before.
        QFile::remove(run.path("out.png"));
    }
}

/// A bad control-mode input for the program itself: the files of its job folder.
struct BadInput
{
    const char *name;
    QByteArray png; // "in.png"; none when empty
    QByteArray control; // "job.xml"; none when empty
    qint64 grownTo = 0; // the control file grown (sparse, zeros) to this size
};

// Generous bounds, far from what a refusal takes (well under a second and some 100 MB, also under
// the sanitizers) and far below what an unbounded read took (50 s and 2.3 GB).
constexpr double refusalSeconds = 10;
// 2^30 bytes, that is 1 GiB.
constexpr qint64 refusalPeakBytes = qint64(1) << 30;

/// The program itself refuses bad control-mode input with 12, in bounded time and memory, and
/// writes nothing.
TEST(ProgramTest, BadControlModeInputEndsWith12AndWritesNothing)
{
    const QByteArray good = PngBuilder::greyRgbSquare(64, 9).encode();
    const QByteArray control
        = R"(<j><i id="imageIn" src="in.png"/><o id="imageOut" src="out.png"/></j>)";
    // 4 MiB is 4,194,304 bytes; the 4-MiB-and-one-byte input goes one byte past it.
    const qint64 fileBound = 4 * 1024 * 1024;
    // The padding makes that control file exactly fileBound + 1 bytes: control.size() + 4 for
    // "<!--" + (4,194,305 − control.size() − 7) x's + 3 for "-->" = 4,194,305. Other cases cover a
    // bad PNG with a good control file, a missing control file and nesting far past 257 levels.
    const std::vector<BadInput> inputs {
        {"palette", PngBuilder::paletteImage().encode(), control},
        {"truncated", good.left(good.size() / 2), control},
        {"huge-header", pngHeaderOnly(100000, 100000), control},
        {"missing-control-file", good, {}},
        {"malformed", good,
         R"(<j><i id="imageIn" src="in.png"/><o id="imageOut" src="out.png"></j>)"},
        {"4-MiB-and-one-byte", good,
         control + "<!--" + QByteArray(int(fileBound + 1 - control.size() - 7), 'x') + "-->"},
        {"100-MB", good, control, qint64(100) * 1000 * 1000},
        {"depth-257", good, nestedControl(257)},
        {"depth-200000", good, nestedControl(200000)},
        {"missing-output-folder", good,
         R"(<j><i id="imageIn" src="in.png"/><o id="imageOut" src="none/out.png"/></j>)"}};
    for (const BadInput &input : inputs) {
        SCOPED_TRACE(input.name);
        ProcessRun run;
        const QDir job(run.path("job"));
        ASSERT_TRUE(job.mkpath("."));
        if (!input.png.isEmpty()) {
            ASSERT_TRUE(writeFile(job.filePath("in.png"), input.png));
        }
        if (!input.control.isEmpty()) {
            ASSERT_TRUE(writeFile(job.filePath("job.xml"), input.control));
        }
        // Resizing happens after the contents are written, so the valid control text is followed
        // by zeros up to 100,000,000 bytes.
        if (input.grownTo > 0) {
            ASSERT_TRUE(QFile::resize(job.filePath("job.xml"), input.grownTo));
        }
        // Listing the folder before the run lets the check afterwards catch any file the program
        // leaves behind, whether an output or a temporary one.
        const QStringList before = job.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        ProcessRun::Usage usage;
        // The real program runs without the driver's options or settingsOptions, so the refusal is
        // its own; every case must end with 12.
        EXPECT_EQ(run.runMeasured(program, {"--xmlgp", job.filePath("job.xml")}, &usage), 12)
            << run.errors.toStdString();
        EXPECT_EQ(job.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        EXPECT_LT(usage.seconds, refusalSeconds);
        EXPECT_LT(usage.peakResidentBytes, refusalPeakBytes);
    }
}

} // namespace

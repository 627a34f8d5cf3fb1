/*
 * Tests GasPipe, which reads an XML control file and indexes its elements by id. It joins the src
 * of the imageIn and imageOut elements to the control file's folder and exposes the results as
 * static paths that stay in place when a later read fails. The helpers build files exactly at, or
 * one step past, the size, nesting and entity-expansion bounds. A table checks that each refused
 * file keeps the earlier paths and the earlier object's index and logs exactly one warning. A file
 * that cannot be opened, or that is not a regular file, throws ControlFileError instead of making
 * read return false.
 */
#include "app/GasPipe.h"
#include "testsupport/CaseNames.h"
#include "testsupport/WarningCapture.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The two image elements of a good control file, the output beside it.
const QByteArray images = R"(<i id="imageIn" src="in.png"/><o id="imageOut" src="out.png"/>)";

// `depth` levels of elements, the innermost level holding the two image elements.
QByteArray nested(int depth)
{
    // For example, nested(3) gives "<a><a>" + images + "</a></a>", which puts the image elements
    // on the third level.
    return QByteArray("<a>").repeated(depth - 1) + images + QByteArray("</a>").repeated(depth - 1);
}

// A good control file of exactly `bytes` bytes, padded with a comment.
QByteArray paddedTo(qint64 bytes)
{
    const QByteArray head = "<j>" + images + "<!--";
    const QByteArray tail = "--></j>";
    // The comment padding takes up whatever head and tail leave over. So paddedTo(maximumFileBytes
    // + 1) is exactly one byte over the bound, and bytes must be at least the size of head and
    // tail together.
    return head + QByteArray(int(bytes - head.size() - tail.size()), 'x') + tail;
}

// An entity of 4,000 characters referred to `count` times.
QByteArray expanding(int count)
{
    // Each reference expands to 4,000 characters. 1,000 references give 4,000,000 characters,
    // under 4 MiB (4,194,304), while 1,100 give 4,400,000, which is over it.
    return "<!DOCTYPE j [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><j>" + images
        + QByteArray("<t>&e;</t>").repeated(count) + "</j>";
}

class GasPipeTest : public ::testing::Test
{
protected:
    // Parent folders are made first so that nested names such as "jobs/ctl/job.xml" can be
    // written. The QFile closes when it goes out of scope, before any read, and the returned path
    // lies inside the temporary folder.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Each test gets a fresh folder, which is removed together with the fixture.
    QTemporaryDir dir;
};

TEST_F(GasPipeTest, PathsAreJoinedToTheControlFilesFolder)
{
    // The out folder must exist, because read checks that the output file can be created in its
    // folder.
    ASSERT_TRUE(QDir(dir.path()).mkpath("jobs/ctl/out"));
    const QString path = write("jobs/ctl/job.xml", R"(<job>
        <image id="imageIn" src="in.png"/><image id="imageOut" src="out/result.png"/></job>)");
    GasPipe *pipe = GasPipe::create(path);
    // create makes the new object the instance, while the path getters are static and so are
    // reached without it.
    EXPECT_EQ(GasPipe::instance(), pipe);
    ASSERT_TRUE(pipe->read());
    // src is joined to the control file's own folder, not to the current folder.
    EXPECT_EQ(GasPipe::imageInPath(), dir.path() + "/jobs/ctl/in.png");
    EXPECT_EQ(GasPipe::imageOutPath(), dir.path() + "/jobs/ctl/out/result.png");
}

TEST_F(GasPipeTest, ElementsAreFoundAnywhereAndTheLaterOfTwoWins)
{
    // The imageIn inside the XML comment is ignored, the later z replaces the deeper x, and an
    // empty id is indexed like any other id.
    const QString path = write("job.xml", R"(<root id="top" src="r">
        <a><b><c><x id="imageIn" src="deep.png"/></c></b></a>
        <!-- <y id="imageIn" src="comment.png"/> -->
        <z id="imageIn" src="later.png"/><w id="" src="blank"/><o id="imageOut" src="o.png"/></root>)");
    GasPipe *pipe = GasPipe::create(path);
    ASSERT_TRUE(pipe->read());
    EXPECT_EQ(GasPipe::imageInPath(), dir.path() + "/later.png");
    EXPECT_EQ(pipe->attribute("top", "src"), "r");
    EXPECT_EQ(pipe->attribute("", "src"), "blank");
    EXPECT_EQ(pipe->element("imageIn").tagName(), "z");
    EXPECT_TRUE(pipe->element("nothing").isNull());
    // A missing attribute yields an empty string, and a missing id yields a null element.
    EXPECT_EQ(pipe->attribute("top", "missing"), "");
}

TEST_F(GasPipeTest, NestedElementFoundLikeOneAtTheTop)
{
    const QString path
        = write("job.xml",
                R"(<r><a><b><c id="imageIn" src="x.png"/></b></a><o id="imageOut" src="o"/></r>)");
    ASSERT_TRUE(GasPipe::create(path)->read());
    EXPECT_EQ(GasPipe::imageInPath(), dir.path() + "/x.png");
}

TEST_F(GasPipeTest, AbsoluteOrMissingSourcesAreStillAppended)
{
    // No imageIn element leaves its path as just the folder plus "/". An absolute src is
    // concatenated rather than used as it is, which gives a double slash.
    const QString path = write("job.xml", R"(<r><o id="imageOut" src="/out.png"/></r>)");
    ASSERT_TRUE(GasPipe::create(path)->read());
    EXPECT_EQ(GasPipe::imageInPath(), dir.path() + "/");
    EXPECT_EQ(GasPipe::imageOutPath(), dir.path() + "//out.png");
}

TEST_F(GasPipeTest, RelativeControlFileIsResolvedAgainstTheCurrentFolder)
{
    write("sub/job.xml", "<r>" + images + "</r>");
    const QString saved = QDir::currentPath();
    // The current folder is changed only around the read and restored before the ASSERT, because a
    // failing ASSERT returns early and would skip the restore.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const bool parsed = GasPipe::create("sub/job.xml")->read();
    QDir::setCurrent(saved);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(GasPipe::imageInPath(), dir.path() + "/sub/in.png");
}

TEST_F(GasPipeTest, MalformedFileReturnsFalseAndKeepsThePaths)
{
    ASSERT_TRUE(GasPipe::create(write("good.xml", "<r>" + images + "</r>"))->read());
    const QString before = GasPipe::imageInPath();
    WarningCapture warnings;
    // An unclosed element is malformed. It is refused without a warning, unlike the bound and
    // output refusals in the table.
    EXPECT_FALSE(GasPipe::create(write("bad.xml", "<r><i id='imageIn' src='b.png'></r>"))->read());
    EXPECT_EQ(GasPipe::imageInPath(), before);
    EXPECT_TRUE(warnings.lines().isEmpty()) << "a malformed file is refused silently";
}

TEST_F(GasPipeTest, UnopenableFileRaisesTheErrorText)
{
    const QString path = dir.filePath("missing.xml");
    // try/catch is used instead of EXPECT_THROW so that the exception's exact text can be
    // compared.
    try {
        GasPipe::create(path)->read();
        FAIL() << "no exception";
    } catch (const ControlFileError &error) {
        EXPECT_EQ(std::string(error.what()),
                  "Unable to open XML control file: " + path.toStdString());
    }
}

TEST_F(GasPipeTest, IndexIsNotRebuiltByALaterRead)
{
    const QString path
        = write("job.xml", R"(<r><i id="imageIn" src="a.png"/><o id="imageOut"/></r>)");
    ASSERT_TRUE(QDir(dir.path()).mkpath("o"));
    GasPipe *pipe = GasPipe::create(path);
    // With no src, the output path is the control file's folder itself, so this first read of the
    // object fails.
    EXPECT_FALSE(pipe->read()) << "the output is the folder itself";
    write("job.xml", R"(<r><i id="imageIn" src="a.png"/><o id="imageOut" src="o/x"/></r>)");
    ASSERT_TRUE(pipe->read());
    write("job.xml", R"(<r><i id="imageIn" src="b.png"/><o id="imageOut" src="o/y"/></r>)");
    // The third read succeeds but still reports a.png and o/x, so the index built by the first
    // successful read is reused, not rebuilt.
    ASSERT_TRUE(pipe->read());
    EXPECT_EQ(GasPipe::imageInPath(), dir.path() + "/a.png");
    EXPECT_EQ(GasPipe::imageOutPath(), dir.path() + "/o/x");
}

// Each field holds one refusal. content is a function, so large inputs such as 200,000 levels are
// built only when their case runs.
struct RefusalCase
{
    const char *name;
    std::function<QByteArray()> content;
    const char *reason; // in the logged line
};
GLIM_CASE_NAME(RefusalCase, name);

class ControlFileRefusals : public GasPipeTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// A refused file changes nothing: not the paths, not the earlier object's index.
TEST_P(ControlFileRefusals, KeepThePathsAndTheIndexAndAreLogged)
{
    // A good read comes first, so there are paths and an index for the refused file to leave
    // alone.
    const QString path = write("job.xml", "<r>" + images + "</r>");
    GasPipe *pipe = GasPipe::create(path);
    ASSERT_TRUE(pipe->read());
    const QString imageIn = GasPipe::imageInPath();
    const QString imageOut = GasPipe::imageOutPath();

    write("job.xml", GetParam().content());
    WarningCapture warnings;
    // The refused read goes through a new object on the same path, and the earlier object's index
    // is checked afterwards.
    EXPECT_FALSE(GasPipe::create(path)->read());
    EXPECT_EQ(GasPipe::imageInPath(), imageIn);
    EXPECT_EQ(GasPipe::imageOutPath(), imageOut);
    EXPECT_EQ(pipe->element("imageIn").tagName(), "i");
    ASSERT_EQ(warnings.lines().size(), 1);
    EXPECT_TRUE(warnings.lines().first().contains(path)) << warnings.lines().first().toStdString();
    EXPECT_TRUE(warnings.lines().first().contains(GetParam().reason))
        << warnings.lines().first().toStdString();
}

// Each case names the reason text that the single warning line must contain, beside the control
// file's path.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlFileRefusals,
    ::testing::Values(
        RefusalCase {"OneByteAboveTheSizeBound",
                     [] { return paddedTo(GasPipe::maximumFileBytes + 1); }, "larger than 4 MiB"},
        RefusalCase {"NestedOneLevelTooDeep", [] { return nested(GasPipe::maximumNesting + 1); },
                     "nested deeper than 256"},
        RefusalCase {"NestedFarTooDeep", [] { return nested(200000); }, "nested deeper than 256"},
        RefusalCase {"EntitiesExpandingBeyondTheBound", [] { return expanding(1100); },
                     "expands to more than 4 MiB"},
        RefusalCase {"ReferencesThatCouldExpandBeyondTheBound",
                     [] {
                         // Each reference expands to one character, 1,100 characters in all, which
                         // is far below 4 MiB, yet the case still expects the expansion refusal.
                         return "<!DOCTYPE j [<!ENTITY e \"x\">]><j>" + images
                             + QByteArray("&e;").repeated(1100) + "</j>";
                     },
                     "expands to more than 4 MiB"},
        RefusalCase {"OutputFolderMissing",
                     [] {
                         // The "none" folder does not exist, and the check must not create it.
                         return QByteArray(R"(<j><i id="imageIn" src="in.png"/>)"
                                           R"(<o id="imageOut" src="none/out.png"/></j>)");
                     },
                     "none/out.png cannot be created"},
        RefusalCase {"OutputMissing",
                     [] { return QByteArray(R"(<j><i id="imageIn" src="in.png"/></j>)"); },
                     "cannot be created"},
        RefusalCase {"OutputAFolder",
                     [] {
                         // "." resolves to the control file's folder, which is a folder and not a
                         // file that can be written.
                         return QByteArray(
                             R"(<j><i id="imageIn" src="in.png"/><o id="imageOut" src="."/></j>)");
                     },
                     "cannot be created"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST_F(GasPipeTest, FilesAtTheBoundsAreRead)
{
    // Each bound met exactly is accepted: maximumFileBytes bytes, maximumNesting levels, and 1,000
    // references making 4,000,000 characters.
    for (const QByteArray &content :
         {paddedTo(GasPipe::maximumFileBytes), nested(GasPipe::maximumNesting), expanding(1000)}) {
        SCOPED_TRACE(content.size());
        GasPipe *pipe = GasPipe::create(write("job.xml", content));
        ASSERT_TRUE(pipe->read());
        EXPECT_EQ(GasPipe::imageInPath(), dir.path() + "/in.png");
        EXPECT_EQ(GasPipe::imageOutPath(), dir.path() + "/out.png");
    }
}

TEST_F(GasPipeTest, AnExistingOutputFileIsReplaceable)
{
    // An output file that already exists is accepted. The check only tests whether it could be
    // written and leaves files as they are.
    write("out.png", "old");
    ASSERT_TRUE(GasPipe::create(write("job.xml", "<r>" + images + "</r>"))->read());
    EXPECT_EQ(GasPipe::imageOutPath(), dir.path() + "/out.png");
    EXPECT_TRUE(QFile::exists(dir.filePath("out.png")));
    EXPECT_FALSE(QFile::exists(dir.filePath("none"))) << "nothing is created by the check";
}

TEST_F(GasPipeTest, NoRegularFileRaisesTheErrorText)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder.xml"));
    // A folder and a device file both throw, because neither is a regular file.
    for (const QString &path : {dir.filePath("folder.xml"), QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(GasPipe::create(path)->read(), ControlFileError);
    }
}

} // namespace

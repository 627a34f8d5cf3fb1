#include "app/GasPipe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class GasPipeTest : public ::testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(GasPipeTest, PathsAreJoinedToTheControlFilesFolder)
{
    const QString path = write("jobs/ctl/job.xml", R"(<job>
        <image id="imageIn" src="in.png"/><image id="imageOut" src="out/result.png"/></job>)");
    GasPipe *pipe = GasPipe::create(path);
    EXPECT_EQ(GasPipe::instance(), pipe);
    ASSERT_TRUE(pipe->read());
    EXPECT_EQ(GasPipe::imageInPath(), dir.path() + "/jobs/ctl/in.png");
    EXPECT_EQ(GasPipe::imageOutPath(), dir.path() + "/jobs/ctl/out/result.png");
}

TEST_F(GasPipeTest, ElementsAreFoundAnywhereAndTheLaterOfTwoWins)
{
    const QString path = write("job.xml", R"(<root id="top" src="r">
        <a><b><c><x id="imageIn" src="deep.png"/></c></b></a>
        <!-- <y id="imageIn" src="comment.png"/> -->
        <z id="imageIn" src="later.png"/><w id="" src="blank"/></root>)");
    GasPipe *pipe = GasPipe::create(path);
    ASSERT_TRUE(pipe->read());
    EXPECT_EQ(GasPipe::imageInPath(), dir.path() + "/later.png");
    EXPECT_EQ(pipe->attribute("top", "src"), "r");
    EXPECT_EQ(pipe->attribute("", "src"), "blank");
    EXPECT_EQ(pipe->element("imageIn").tagName(), "z");
    EXPECT_TRUE(pipe->element("nothing").isNull());
    EXPECT_EQ(pipe->attribute("top", "missing"), "");
}

TEST_F(GasPipeTest, NestedElementFoundLikeOneAtTheTop)
{
    const QString path = write("job.xml", R"(<r><a><b><c id="imageIn" src="x.png"/></b></a></r>)");
    ASSERT_TRUE(GasPipe::create(path)->read());
    EXPECT_EQ(GasPipe::imageInPath(), dir.path() + "/x.png");
}

TEST_F(GasPipeTest, AbsoluteOrMissingSourcesAreStillAppended)
{
    const QString path = write("job.xml", R"(<r><i id="imageIn" src="/etc/in.png"/></r>)");
    ASSERT_TRUE(GasPipe::create(path)->read());
    EXPECT_EQ(GasPipe::imageInPath(), dir.path() + "//etc/in.png");
    EXPECT_EQ(GasPipe::imageOutPath(), dir.path() + "/");
}

TEST_F(GasPipeTest, RelativeControlFileIsResolvedAgainstTheCurrentFolder)
{
    write("sub/job.xml", R"(<r><i id="imageIn" src="in.png"/></r>)");
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const bool parsed = GasPipe::create("sub/job.xml")->read();
    QDir::setCurrent(saved);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(GasPipe::imageInPath(), dir.path() + "/sub/in.png");
}

TEST_F(GasPipeTest, MalformedFileReturnsFalseAndKeepsThePaths)
{
    ASSERT_TRUE(
        GasPipe::create(write("good.xml", R"(<r><i id="imageIn" src="a.png"/></r>)"))->read());
    const QString before = GasPipe::imageInPath();
    EXPECT_FALSE(GasPipe::create(write("bad.xml", "<r><i id='imageIn' src='b.png'></r>"))->read());
    EXPECT_EQ(GasPipe::imageInPath(), before);
}

TEST_F(GasPipeTest, UnopenableFileRaisesTheErrorText)
{
    const QString path = dir.filePath("missing.xml");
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
    const QString path = write("job.xml", R"(<r><i id="imageIn" src="a.png"/></r>)");
    GasPipe *pipe = GasPipe::create(path);
    ASSERT_TRUE(pipe->read());
    write("job.xml", R"(<r><i id="imageIn" src="b.png"/></r>)");
    ASSERT_TRUE(pipe->read());
    EXPECT_EQ(GasPipe::imageInPath(), dir.path() + "/a.png");
}

} // namespace

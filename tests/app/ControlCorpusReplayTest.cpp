// Replays the control-file fuzzer's corpus (seeds and every input the fuzzer once crashed on)
// under the sanitizers of the normal test build, the way the fuzzer reads each input: the first
// byte picks the reader (odd: the input PNG, even: the XML control file), the rest is the file.

#include "app/GasPipe.h"
#include "app/RgbaPngFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// As small as the fuzzer's, so that a forged header cannot allocate much.
constexpr std::size_t replayByteCeiling = std::size_t(1) << 20;

bool pngReads(QByteArray bytes)
{
    std::FILE *stream = fmemopen(bytes.data(), std::size_t(bytes.size()), "rb");
    if (stream == nullptr)
        return false;
    bool read = false;
    try {
        read = !RgbaPngFile::read(stream, QStringLiteral("replay"), replayByteCeiling).isEmpty();
    } catch (const PngFileError &) {
    }
    std::fclose(stream);
    return read;
}

// Seeds named "xml-valid..." must be read; those that test a bound or a broken file must not.
// Inputs the fuzzer found have names of their own and only must not crash.
enum class Expected { Read, Refused, Either };

Expected expectedFor(const QString &name)
{
    if (name.startsWith("xml-valid") || name == "xml-entity-in-attribute")
        return Expected::Read;
    if (name.startsWith("xml-deep") || name.startsWith("xml-output") || name == "xml-broken"
        || name == "xml-entity-expansion" || name == "xml-entity-nested")
        return Expected::Refused;
    return Expected::Either;
}

} // namespace

TEST(ControlCorpusReplayTest, EveryInputIsReadOrRefusedAndNothingElse)
{
    const QDir corpus(QStringLiteral(GLIM_CONTROL_CORPUS_DIR));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 25) << "corpus missing in " << GLIM_CONTROL_CORPUS_DIR;

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int checked = 0;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile input(corpus.filePath(name));
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        if (bytes.isEmpty())
            continue;
        if (bytes[0] & 1) {
            pngReads(bytes.mid(1));
            continue;
        }

        const QString path = folder.filePath(name + ".xml");
        QFile control(path);
        ASSERT_TRUE(control.open(QIODevice::WriteOnly));
        control.write(bytes.mid(1));
        control.close();
        GasPipe pipe(path);
        const bool read = pipe.read();
        if (read) {
            EXPECT_EQ(GasPipe::imageOutPath(), folder.filePath("out.png"));
            pipe.attribute(QStringLiteral("imageIn"), QStringLiteral("src"));
            pipe.element(QStringLiteral("imageOut"));
        }
        const Expected expected = expectedFor(name);
        if (expected != Expected::Either) {
            EXPECT_EQ(read, expected == Expected::Read);
            ++checked;
        }
    }
    EXPECT_GE(checked, 10);
}

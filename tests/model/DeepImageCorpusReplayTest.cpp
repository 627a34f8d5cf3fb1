// Replays the direct image readers' fuzz corpus (seeds and every input the fuzzer once crashed
// on) under the sanitizers of the normal test build, through the readers and the whole loader.

#include "model/CvSourceImage.h"
#include "model/DeepImageReader.h"
#include "testsupport/ShellServicesStub.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

TEST(DeepImageCorpusReplayTest, EveryInputLoadsOrIsRefusedWithTheWarning)
{
    const QDir corpus(QStringLiteral(GLIM_DEEP_IMAGE_CORPUS_DIR));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 15) << "corpus missing in " << GLIM_DEEP_IMAGE_CORPUS_DIR;

    int deep = 0;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = corpus.filePath(name);
        const QByteArray bytes = QFile::encodeName(path);
        for (const DeepImageReader::Image &image : {DeepImageReader::readPng(bytes.constData()),
                                                    DeepImageReader::readTiff(bytes.constData())}) {
            if (!image.isNull()) {
                EXPECT_TRUE(DeepImageReader::fitsCeiling(image.width, image.height,
                                                         DeepImageReader::deepBytesPerPixel));
            }
        }

        ShellServicesStub shell;
        CvSourceImage loaded(path);
        EXPECT_EQ(loaded.isValid(), shell.warnings.isEmpty());
        deep += loaded.kind() == CvSourceImage::Deep16 ? 1 : 0;
        // Seeds named "png16-rgb", "png16-rgba", "tiff16-rgb" and "tiff16-rgb-tiled" (whole) are
        // the readers' own.
        if (name == "png16-rgb.png" || name == "png16-rgba.png" || name == "tiff16-rgb.tif"
            || name == "tiff16-rgb-tiled.tif") {
            EXPECT_EQ(loaded.kind(), CvSourceImage::Deep16);
        }
        if (name.startsWith("tiff16-rgba") || name.startsWith("tiff16-planar")
            || name.startsWith("tiff8")) {
            EXPECT_EQ(loaded.kind(), CvSourceImage::ToolkitImage);
        }
        if (name.contains("header")) {
            EXPECT_FALSE(loaded.isValid());
        }
    }
    EXPECT_GE(deep, 3);
}

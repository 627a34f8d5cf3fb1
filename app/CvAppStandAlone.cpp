#include "app/CvAppStandAlone.h"

#include "app/GasPipe.h"
#include "app/ProductInfo.h"
#include "app/RgbaPngFile.h"
#include "model/CvSourceImage.h"

namespace {

CvSourceImage::PixelView viewOf(LaunchPixels &pixels)
{
    return {pixels.width(), pixels.height(), pixels.data(), pixels.stride()};
}

} // namespace

CvAppStandAlone::CvAppStandAlone(int launchMode)
    : CvApp(ProductInfo::instance, launchMode)
{
}

CvAppStandAlone::~CvAppStandAlone()
{
    secondImage_.reset();
    firstImage_.reset();
}

void CvAppStandAlone::run(int &argc, char **argv)
{
    CvApp::run(argc, argv);
    if (launchMode() == ControlFileLaunch)
        loadLaunchImages(argv[2]);
    createMainWindow();
}

void CvAppStandAlone::loadLaunchImages(const char *controlFile)
{
    GasPipe *pipe = GasPipe::create(QString::fromLocal8Bit(controlFile));
    pipe->read();
    input_ = RgbaPngFile::read(GasPipe::imageInPath(), launchBufferCeiling);
    output_ = input_;
    firstImage_ = std::make_unique<CvSourceImage>(viewOf(input_), GasPipe::imageInPath());
    secondImage_ = std::make_unique<CvSourceImage>(viewOf(output_), GasPipe::imageOutPath());
}

void CvAppStandAlone::writeOutput()
{
    if (launchMode() != ControlFileLaunch || closeStatus() != CloseKeep || output_.isEmpty())
        return;
    RgbaPngFile::write(GasPipe::imageOutPath(), output_);
}

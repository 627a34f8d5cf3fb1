#include "app/CvAppStandAlone.h"

#include "app/GasPipe.h"
#include "app/ProductInfo.h"
#include "app/RgbaPngFile.h"
#include "model/CvSourceImage.h"
#include "model/ImageMemoryCeiling.h"

#include <stdexcept>

namespace {

CvSourceImage::PixelView viewOf(LaunchPixels &pixels)
{
    return {pixels.width(), pixels.height(), pixels.data(), pixels.stride()};
}

} // namespace

std::size_t CvAppStandAlone::launchBufferCeiling()
{
    return ImageMemoryCeiling::bytes() / 2;
}

CvAppStandAlone::CvAppStandAlone(int launchMode) : CvApp(ProductInfo::instance, launchMode) { }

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
    // A refused control file ends the run here, before the user does any work: without paths
    // there is no input, and an output that cannot be created would lose the cut-out at the end.
    const QString path = QString::fromLocal8Bit(controlFile);
    if (!GasPipe::create(path)->read())
        throw std::runtime_error("Control file not read: " + path.toStdString());
    input_ = RgbaPngFile::read(GasPipe::imageInPath(), launchBufferCeiling());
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

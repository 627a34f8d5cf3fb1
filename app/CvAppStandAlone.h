#pragma once

#include "app/CvApp.h"
#include "app/LaunchPixels.h"

#include <cstddef>
#include <memory>

/// The application object that main() makes: CvApp plus the control-file mode ("--xmlgp").
///
/// In launch mode 3, run() reads the control file (GasPipe) and the PNG its "imageIn" names into
/// the input pixels, copies them into the output pixels, and wraps each buffer in a launch image
/// (CvSourceImage over the buffer: the input with the "imageIn" path, the output with the
/// "imageOut" path), so whatever the document writes into the second image lands in the output
/// pixels. Buffers and images live as long as this object, which deletes the images first.
///
/// The output step (writeOutput, after exec) writes the output pixels as an 8-bit RGBA PNG to the
/// current "imageOut" path, in mode 3 only, and only when the close status is still "keep".
///
/// Failures throw: ControlFileError (control file not openable), std::runtime_error (control file
/// not well-formed or refused, its output path included: see GasPipe::read; the window is then
/// never made), PngFileError (input refused, output not written). Launch mode 2 makes no launch
/// images. GUI thread only.
class CvAppStandAlone : public CvApp
{
public:
    /// The most bytes one launch buffer may take: both together (4 bytes a pixel each) stay
    /// within the image memory ceiling in force (ImageMemoryCeiling); a larger input is refused
    /// from its header.
    static std::size_t launchBufferCeiling();

    explicit CvAppStandAlone(int launchMode);
    /// Deletes the launch images, then releases the buffers. Writes nothing.
    ~CvAppStandAlone() override;

    /// CvApp::run, then (mode 3) the control file and the launch images, then the main window.
    void run(int &argc, char **argv) override;
    CvSourceImage *firstLaunchImage() override { return firstImage_.get(); }
    CvSourceImage *secondLaunchImage() override { return secondImage_.get(); }

    /// The output step; see the class comment. A subclass may write other outputs (launch mode 2).
    virtual void writeOutput();

    const LaunchPixels &inputPixels() const { return input_; }
    const LaunchPixels &outputPixels() const { return output_; }

private:
    void loadLaunchImages(const char *controlFile);

    LaunchPixels input_;
    LaunchPixels output_;
    std::unique_ptr<CvSourceImage> firstImage_;
    std::unique_ptr<CvSourceImage> secondImage_;
};

#pragma once

/// The brush settings of the brush tools' options panel, as the model reads them: the brush size
/// (diameter in working pixels, 1 to 400), the brush strength (0 to 7) and the size setter that
/// the model uses when an image is loaded.
///
/// The brush panel (a widget, outside the model) makes one implementation while it exists; making
/// it registers it and destroying it unregisters it. Without one the size is `defaultSize`, the
/// strength `defaultStrength`, and setting the size does nothing.
///
/// GUI thread only.
class BrushSettings
{
public:
    static constexpr int defaultSize = 10;
    static constexpr int defaultStrength = 0;

    /// The registered settings' brush size, else `defaultSize`. Read anew at every call.
    static int brushSize();
    /// The registered settings' brush strength, else `defaultStrength`.
    static int brushStrength();
    /// Hands `size` to the registered settings (which clamp it); nothing without them.
    static void setBrushSize(int size);
    /// True while the registered settings' brush-size slider is held down; false without them.
    static bool sizeSliderPressed();

    /// The last pen pressure the canvas recorded, 0 to 1 (0 at start), and whether it is in
    /// force: the canvas sets both from tablet events, the brush tool clears the flag at the end
    /// of a stroke. Class-wide, independent of the registered settings.
    static double pressureFactor();
    static void setPressureFactor(double factor);
    static bool pressureActive();
    static void setPressureActive(bool active);

    virtual ~BrushSettings();
    BrushSettings(const BrushSettings &) = delete;
    BrushSettings &operator=(const BrushSettings &) = delete;

protected:
    BrushSettings();

    virtual int size() const = 0;
    virtual int strength() const = 0;
    virtual void applySize(int size) = 0;
    /// The size slider is held down; panels without a slider keep the default, false.
    virtual bool sliderPressed() const;
};

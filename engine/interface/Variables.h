#pragma once

#include "engine/interface/MeaningMap.h"
#include "engine/interface/NyEngine.h"
#include "engine/interface/VarColourBits.h"
#include "engine/interface/VarLogScale.h"
#include "engine/interface/VarMaxColourBits.h"
#include "engine/interface/VarRfSpacing.h"
#include "engine/interface/VarScaled.h"
#include "engine/interface/VarSmoothing.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nymask {

/// A session's registry of the 22 named tuning variables and the NyVariable records through which
/// the host sees them.
///
/// The record strings (name, text) live in the registry: a name pointer stays valid for the
/// registry's life, a text pointer until the next refreshRecords(). The registry is neither copied
/// nor moved, so the pointers never follow a relocated object. Only the engine command thread uses
/// a registry.
class Variables
{
public:
    /// Thrown by the look-ups by name for a name that is not registered.
    struct VariableNotFound
    {
    };

    /// Registry index (= record index) of each variable, in registration order.
    enum VariableId : int {
        ImageTol, ///< "imageTol": region-merging tolerance, 1 to 4, logarithmic
        InFocusEdgeWidth, ///< "inFocusEdgeWidth": pixels, 1 to 32, logarithmic
        EdgeContrast, ///< "edgeContrast": 0 low, 1 medium, 2 high
        TextureFilter, ///< "textureFilter": 0 fine, 1 medium, 2 coarse
        Interpolation, ///< "interpolation": 0 range, 1 range fast, 2 median, 3 median fast
        Resolution, ///< "#resolution": derived spacing
        Texture, ///< "#texture": derived smoothing disk size
        ColourBits, ///< "#colourBits": derived classification bit depth
        MaxBits, ///< "#maxBits": derived feature bit depth
        FeatureTol, ///< "featureTol": 1 to 2, logarithmic
        Focus, ///< "focus": 0 to 4
        Overlap, ///< "overlap": 0 to 3
        TexturePercent, ///< "t%": 0 to 0.5
        BSmooth, ///< "b-smooth": 0 to 100
        BCareful, ///< "b-careful": 0 to 50
        BGreedy, ///< "b-greedy": 0 to 50
        VMdPt, ///< "v-mdPt": 0 to 10
        VSmplf, ///< "v-smplf": 0 to 2
        VSmth, ///< "v-smth": 0 to 2
        BlendMode, ///< "BlendMode": 0 octaves, 1 membrane, 2 bp
        FgSampling, ///< "fg sampling": 0 global, 1 both
        BgSampling, ///< "bg sampling": 0 global, 1 both
        VariableCount
    };

    /// Registers the 22 variables, applies setDefaults(1024) and takes the snapshot of all, so
    /// that none counts as changed. The records' texts are empty until the first refresh.
    Variables();
    ~Variables();
    Variables(const Variables &) = delete;
    Variables &operator=(const Variables &) = delete;

    /// Stores the defaults for an image whose larger side is n pixels: imageTol at normalised
    /// 0.51, inFocusEdgeWidth = n / 2^8.5 clamped to [2, 32], every other variable its fixed
    /// default. Takes no snapshot and refreshes no record.
    void setDefaults(int n);

    /// Sets the named variable's record normalised field to x (unclamped) and the variable to
    /// the value whose normalised form is x. Throws VariableNotFound for an unregistered name.
    void setByName(const std::string &name, double x);

    /// For every variable: saved normalised value := normalised() clamped to [0, 1], then its
    /// snapshot. Afterwards no variable counts as changed.
    void snapshotAll();
    /// Sets every variable back to the saved normalised value of the last snapshotAll().
    void restoreAll();
    /// Records: normalised := normalised() clamped to [0, 1]; text := toString(), plus "*" when
    /// the variable changed since the last snapshot. Earlier text pointers become invalid.
    void refreshRecords();

    /// The four analysis values as the session record publishes them from the variables:
    /// tolerance = 1 - imageTol's normalised value, the effective in-focus edge width, and the
    /// edge contrast and texture filter values.
    NyAnalysisParameters publishedParameters() const;

    /// Applies the host's analysis parameters: imageTol set to normalised 1 - tolerance, the
    /// in-focus edge width, edge contrast and texture filter stored, then the records refreshed.
    /// Each value is first clamped to its variable's range (tolerance to [0, 1], edge width to
    /// [1, 32], contrast and texture filter to at most 2). Returns the values as applied, for the
    /// session record; std::nullopt, with nothing changed, when the tolerance is NaN.
    std::optional<NyAnalysisParameters>
    applyAnalysisParameters(const NyAnalysisParameters &requested);

    /// The records, VariableCount of them, in registry order.
    NyVariable *records() { return records_.data(); }
    const NyVariable *records() const { return records_.data(); }
    int count() const { return static_cast<int>(entries_.size()); }

    /// The variable at a registry index; std::out_of_range outside [0, count()).
    VariableBase &variable(int index);
    const VariableBase &variable(int index) const;
    /// The named variable; VariableNotFound for an unregistered name.
    VariableBase &variable(const std::string &name);
    /// The registry index of a name; VariableNotFound for an unregistered name.
    int indexOf(const std::string &name) const;
    /// The registry name at an index; std::out_of_range outside [0, count()).
    const std::string &name(int index) const;

    // Effective values (`get`) that the engine reads.
    float imageTol() const { return imageTol_.get(); }
    int inFocusEdgeWidth() const { return inFocusEdgeWidth_.get(); }
    int edgeContrast() const { return edgeContrast_.get(); }
    int textureFilter() const { return textureFilter_.get(); }
    int interpolation() const { return interpolation_.get(); }
    float resolution() const { return resolution_.get(); }
    int texture() const { return texture_.get(); }
    int colourBits() const { return colourBits_.get(); }
    int maxBits() const { return maxBits_.get(); }
    float featureTol() const { return featureTol_.get(); }
    float focus() const { return focus_.get(); }
    int overlap() const { return overlap_.get(); }
    float texturePercent() const { return texturePercent_.get(); }
    int bSmooth() const { return bSmooth_.get(); }
    int bCareful() const { return bCareful_.get(); }
    int bGreedy() const { return bGreedy_.get(); }
    int vMdPt() const { return vMdPt_.get(); }
    float vSmplf() const { return vSmplf_.get(); }
    float vSmth() const { return vSmth_.get(); }
    int blendMode() const { return blendMode_.get(); }
    int fgSampling() const { return fgSampling_.get(); }
    int bgSampling() const { return bgSampling_.get(); }

private:
    struct Entry
    {
        VariableBase *variable;
        std::string name;
        std::string text;
        /// Normalised value at the last snapshot, in double precision so that the restore gives
        /// back exactly the value stored then.
        double savedNormalised;
    };

    void registerVariable(const char *name, VariableBase &variable);

    std::vector<NyVariable> records_;
    std::vector<Entry> entries_;
    std::map<std::string, int> indexByName_;

    VarLogScale<float, float> imageTol_;
    VarLogScale<int, float> inFocusEdgeWidth_;
    MeaningMap edgeContrast_;
    MeaningMap textureFilter_;
    MeaningMap interpolation_;
    VarRfSpacing resolution_;
    VarSmoothing texture_;
    VarColourBits colourBits_;
    VarMaxColourBits maxBits_;
    VarLogScale<float, float> featureTol_;
    VarScaled<float, float> focus_;
    VarScaled<int, int> overlap_;
    VarScaled<float, float> texturePercent_;
    VarScaled<int, int> bSmooth_;
    VarScaled<int, int> bCareful_;
    VarScaled<int, int> bGreedy_;
    VarScaled<int, int> vMdPt_;
    VarScaled<float, float> vSmplf_;
    VarScaled<float, float> vSmth_;
    MeaningMap blendMode_;
    MeaningMap fgSampling_;
    MeaningMap bgSampling_;
};

} // namespace nymask

/*
 * Checks a registry of twenty-two named variables: lookup by name and index, the records of
 * normalised values and texts, and defaults chosen from the session's larger side. It also covers
 * derived values computed from other variables, snapshot and restore with changed marking, and
 * applyAnalysisParameters with its clamping and refusal of NaN. Session sets a registry up as a
 * session does; tests then change it through applyAnalysisParameters or setByName and read derived
 * getters or record texts. refreshRecords rewrites texts and clamps normalised values to [0, 1],
 * and apply refreshes them itself. A trailing '*' marks a value that differs from the last
 * snapshot.
 */
#include "engine/interface/Variables.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using nymask::Variables;

namespace {

// A registry as a session of the given size sets it up: defaults for the larger side, then the
// snapshot and the refresh of the records.
struct Session
{
    Variables variables;

    Session(int width, int height)
    {
        // The order matters: snapshotAll after setDefaults makes the defaults the restore point
        // and clears every '*', and refreshRecords then writes texts from them.
        variables.setDefaults(std::max(width, height));
        variables.snapshotAll();
        variables.refreshRecords();
    }

    std::string text(const char *name) { return record(name).text; }
    const NyVariable &record(const char *name)
    {
        // Goes through indexOf, so an unknown name throws VariableNotFound.
        return variables.records()[variables.indexOf(name)];
    }
    template<class V> V &as(Variables::VariableId id)
    {
        // A reference dynamic_cast throws std::bad_cast if the variable is not of type V.
        return dynamic_cast<V &>(variables.variable(id));
    }
};

NyAnalysisParameters parameters(float tolerance, int edgeWidth, int contrast, int texture)
{
    // Value-initialised, so fields not set here are zero. Contrast and texture are cast to
    // unsigned char, so only values 0 to 255 reach the registry unchanged.
    NyAnalysisParameters p {};
    p.tolerance = tolerance;
    p.edgeWidth = edgeWidth;
    p.edgeContrast = static_cast<unsigned char>(contrast);
    p.textureFilter = static_cast<unsigned char>(texture);
    return p;
}

struct RecordSnapshot
{
    std::vector<float> normalised;
    std::vector<std::string> texts;

    // Texts are copied into std::string so the comparison is by content, not by the record's
    // pointer.
    explicit RecordSnapshot(const Variables &v)
    {
        for (int i = 0; i < v.count(); ++i) {
            normalised.push_back(v.records()[i].normalised);
            texts.emplace_back(v.records()[i].text);
        }
    }
    bool operator==(const RecordSnapshot &o) const
    {
        return normalised == o.normalised && texts == o.texts;
    }
};

} // namespace

TEST(Variables, RegistersTheTwentyTwoInOrder)
{
    const char *const names[]
        = {"imageTol",    "inFocusEdgeWidth", "edgeContrast", "textureFilter", "interpolation",
           "#resolution", "#texture",         "#colourBits",  "#maxBits",      "featureTol",
           "focus",       "overlap",          "t%",           "b-smooth",      "b-careful",
           "b-greedy",    "v-mdPt",           "v-smplf",      "v-smth",        "BlendMode",
           "fg sampling", "bg sampling"};
    Variables variables;
    ASSERT_EQ(variables.count(), 22);
    ASSERT_EQ(static_cast<int>(Variables::VariableCount), 22);
    // For every entry the index, name, name lookup and registered object must agree, and each
    // variable must point back to its registry.
    for (int i = 0; i < 22; ++i) {
        EXPECT_STREQ(variables.records()[i].name, names[i]);
        EXPECT_EQ(variables.name(i), names[i]);
        EXPECT_EQ(variables.indexOf(names[i]), i);
        EXPECT_EQ(&variables.variable(names[i]), &variables.variable(i));
        EXPECT_EQ(variables.variable(i).owner(), &variables);
        // Texts exist (empty) before the first refresh.
        ASSERT_NE(variables.records()[i].text, nullptr);
        EXPECT_STREQ(variables.records()[i].text, "");
    }
}

TEST(Variables, NothingCountsAsChangedAfterConstruction)
{
    Variables variables;
    for (int i = 0; i < variables.count(); ++i)
        EXPECT_FALSE(variables.variable(i).changed()) << variables.name(i);
}

TEST(Variables, DefaultRecordsOfA1024By768Session)
{
    const struct
    {
        const char *name;
        const char *text;
        double normalised;
    } expected[] = {
        {"imageTol", "2.02792", 0.51},
        {"inFocusEdgeWidth", "2", 0.3}, // ln(2^1.5) / ln(2^5)
        {"edgeContrast", "1=medium", 0.5},
        {"textureFilter", "1=medium", 0.5},
        {"interpolation", "0=range", 0.0},
        {"#resolution", "3", 0.0},
        {"#texture", "3", 0.0482243}, // ln(1 / 0.9) / ln(8 / 0.9)
        {"#colourBits", "4", 0.5},
        {"#maxBits", "7", 7.0 / 11.0},
        {"featureTol", "1.05", 0.0703893}, // ln(1.05) / ln(2)
        {"focus", "0", 0.0},
        {"overlap", "1", 1.0 / 3.0},
        {"t%", "0.166667", 1.0 / 3.0},
        {"b-smooth", "5", 0.05},
        {"b-careful", "16", 0.32},
        {"b-greedy", "8", 0.16},
        {"v-mdPt", "5", 0.5},
        {"v-smplf", "0.6", 0.3},
        {"v-smth", "0.4", 0.2},
        {"BlendMode", "2=bp", 1.0},
        {"fg sampling", "1=both", 1.0},
        {"bg sampling", "1=both", 1.0},
    };
    // Texts are read after the Session's snapshot, so none carries '*'. imageTol 0.51 gives 4^0.51
    // ≈ 2.02792, and overlap 1 in 0..3 gives 1/3.
    Session session(1024, 768);
    for (const auto &e : expected) {
        EXPECT_EQ(session.text(e.name), e.text) << e.name;
        EXPECT_NEAR(session.record(e.name).normalised, e.normalised, 1e-6) << e.name;
    }
}

namespace {

struct SessionSize
{
    int width;
    int height;
    float storedWidth;
    int edgeWidth;
};

void PrintTo(const SessionSize &c, std::ostream *out)
{
    *out << c.width << "x" << c.height;
}

} // namespace

class VariablesSessionSize : public ::testing::TestWithParam<SessionSize>
{
};

TEST_P(VariablesSessionSize, EdgeWidthFollowsTheLargerSide)
{
    // 768×1024 gives the same as 1024×768, so only the larger side counts. The cases show a floor
    // of 2 (300, 1) and a cap of 32 (20000). The int edge width truncates the stored one, e.g.
    // 11.048543 gives 11.
    Session session(GetParam().width, GetParam().height);
    const auto &width = session.as<nymask::VarLogScale<int, float>>(Variables::InFocusEdgeWidth);
    EXPECT_NEAR(width.value(), GetParam().storedWidth, 1e-4);
    EXPECT_EQ(session.variables.inFocusEdgeWidth(), GetParam().edgeWidth);
    EXPECT_EQ(session.variables.publishedParameters().edgeWidth, GetParam().edgeWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VariablesSessionSize,
    ::testing::Values(SessionSize {1024, 768, 2.828427f, 2}, SessionSize {768, 1024, 2.828427f, 2},
                      SessionSize {4000, 3000, 11.048543f, 11}, SessionSize {300, 200, 2.0f, 2},
                      SessionSize {1, 1, 2.0f, 2}, SessionSize {20000, 100, 32.0f, 32}));

TEST(Variables, DerivedValuesOfA1024By768Session)
{
    Session session(1024, 768);
    const Variables &v = session.variables;
    // The #texture record text reads 3 while texture() is 2, so that text is not a plain print of
    // texture().
    EXPECT_EQ(v.resolution(), 3.0f);
    EXPECT_EQ(v.texture(), 2);
    EXPECT_EQ(session.text("#texture"), "3");
    EXPECT_EQ(v.colourBits(), 4);
    EXPECT_EQ(v.maxBits(), 7);
    EXPECT_FLOAT_EQ(v.texturePercent(), 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(v.featureTol(), 1.05f);
    EXPECT_EQ(v.focus(), 0.0f);
    EXPECT_EQ(v.interpolation(), 0);
    EXPECT_EQ(v.overlap(), 1);
    EXPECT_EQ(v.blendMode(), 2);
    EXPECT_EQ(v.fgSampling(), 1);
    EXPECT_EQ(v.bgSampling(), 1);
    EXPECT_EQ(v.vMdPt(), 5);
    EXPECT_FLOAT_EQ(v.vSmplf(), 0.6f);
    EXPECT_FLOAT_EQ(v.vSmth(), 0.4f);
    EXPECT_EQ(v.bSmooth(), 5);
    EXPECT_EQ(v.bCareful(), 16);
    EXPECT_EQ(v.bGreedy(), 8);
    EXPECT_EQ(v.edgeContrast(), 1);
    EXPECT_EQ(v.textureFilter(), 1);
}

namespace {

struct SpacingCase
{
    int edgeWidth;
    int textureFilter;
    float resolution; // max(2, ceil(w * 2^(tf / 2)))
    int texture; // max(1, ceil(w * 2^(tf - 1/2)) - 1)
};

void PrintTo(const SpacingCase &c, std::ostream *out)
{
    *out << "width " << c.edgeWidth << ", filter " << c.textureFilter;
}

} // namespace

class VariablesSpacing : public ::testing::TestWithParam<SpacingCase>
{
};

TEST_P(VariablesSpacing, ResolutionAndTextureFollowEdgeWidthAndFilter)
{
    Session session(1024, 768);
    const SpacingCase &c = GetParam();
    // Worked case width 2, filter 2: resolution max(2, ceil(2·2)) = 4, and texture ceil(2·2^1.5) −
    // 1 = ceil(5.66) − 1 = 5. For width 32, filter 2: ceil(32·2.83) − 1 = 90.
    ASSERT_TRUE(session.variables.applyAnalysisParameters(
        parameters(0.49f, c.edgeWidth, 1, c.textureFilter)));
    EXPECT_EQ(session.variables.resolution(), c.resolution);
    EXPECT_EQ(session.variables.texture(), c.texture);
}

INSTANTIATE_TEST_SUITE_P(Cases, VariablesSpacing,
                         ::testing::Values(SpacingCase {2, 1, 3.0f, 2}, SpacingCase {2, 0, 2.0f, 1},
                                           SpacingCase {2, 2, 4.0f, 5}, SpacingCase {1, 0, 2.0f, 1},
                                           SpacingCase {11, 0, 11.0f, 7},
                                           SpacingCase {11, 1, 16.0f, 15},
                                           SpacingCase {11, 2, 22.0f, 31},
                                           SpacingCase {32, 2, 64.0f, 90}));

TEST(Variables, TextureBelowOneIsOff)
{
    Session session(1024, 768);
    // 0.95 is below 1, so texture() gives 0 and the text reads Off, starred until the next
    // snapshot.
    session.as<nymask::VarSmoothing>(Variables::Texture).setValue(0.95f);
    EXPECT_EQ(session.variables.texture(), 0);
    session.variables.refreshRecords();
    EXPECT_EQ(session.text("#texture"), "Off*");
    session.variables.snapshotAll();
    session.variables.refreshRecords();
    EXPECT_EQ(session.text("#texture"), "Off");
}

namespace {

struct BitsCase
{
    int edgeContrast;
    int stored;
    int colourBits; // clamp(stored - contrast + 1, 0, 8), for both variables
};

void PrintTo(const BitsCase &c, std::ostream *out)
{
    *out << "contrast " << c.edgeContrast << ", stored " << c.stored;
}

} // namespace

class VariablesColourBits : public ::testing::TestWithParam<BitsCase>
{
};

TEST_P(VariablesColourBits, FollowEdgeContrastWithinZeroToEight)
{
    Session session(1024, 768);
    const BitsCase &c = GetParam();
    ASSERT_TRUE(session.variables.applyAnalysisParameters(parameters(0.49f, 2, c.edgeContrast, 1)));
    // Both bit variables get the same stored value, so both must give clamp(stored − contrast + 1,
    // 0, 8). The INT_MIN and INT_MAX cases must still come out at 0 and 8.
    session.as<nymask::VarColourBits>(Variables::ColourBits).setValue(c.stored);
    session.as<nymask::VarMaxColourBits>(Variables::MaxBits).setValue(c.stored);
    EXPECT_EQ(session.variables.colourBits(), c.colourBits);
    EXPECT_EQ(session.variables.maxBits(), c.colourBits);
}

INSTANTIATE_TEST_SUITE_P(Cases, VariablesColourBits,
                         ::testing::Values(BitsCase {2, 4, 3}, BitsCase {2, 11, 8},
                                           BitsCase {1, 4, 4}, BitsCase {1, 7, 7},
                                           BitsCase {0, 8, 8}, BitsCase {0, 0, 1},
                                           BitsCase {2, 0, 0}, BitsCase {2, INT_MIN, 0},
                                           BitsCase {0, INT_MAX, 8}));

TEST(Variables, EdgeContrastTextMarksAnUnanalysedChange)
{
    Session session(1024, 768);
    EXPECT_EQ(session.text("edgeContrast"), "1=medium");
    // Contrast 2 with the default stored bits 4 and 7 gives 4 − 2 + 1 = 3 and 7 − 2 + 1 = 6. The
    // apply refreshed the records, so the stars show without a refreshRecords call.
    ASSERT_TRUE(session.variables.applyAnalysisParameters(parameters(0.49f, 2, 2, 1)));
    EXPECT_EQ(session.text("edgeContrast"), "2=high*");
    // The derived bit depths changed with it.
    EXPECT_EQ(session.text("#colourBits"), "3*");
    EXPECT_EQ(session.text("#maxBits"), "6*");
    // An analysis run ends with the snapshot.
    session.variables.snapshotAll();
    session.variables.refreshRecords();
    EXPECT_EQ(session.text("edgeContrast"), "2=high");
    EXPECT_EQ(session.text("#colourBits"), "3");
}

TEST(Variables, DefaultsForALargerImageMarkTheDerivedVariables)
{
    Session session(1024, 768);
    // With no snapshot after the new defaults, the edge width and the spacings derived from it are
    // starred. #colourBits does not follow the width and stays unstarred, and focus is untouched.
    // Resolution 16 is ceil(11·√2) = ceil(15.56).
    session.variables.setDefaults(4000);
    session.variables.refreshRecords();
    EXPECT_EQ(session.text("inFocusEdgeWidth"), "11*");
    EXPECT_EQ(session.text("#resolution"), "16*");
    EXPECT_EQ(session.text("#texture"), "16*");
    EXPECT_EQ(session.text("#colourBits"), "4");
    EXPECT_TRUE(session.variables.variable(Variables::Resolution).changed());
    EXPECT_FALSE(session.variables.variable(Variables::Focus).changed());
}

TEST(Variables, PrintWritesSavedThenEffective)
{
    Session session(1024, 768);
    // 0.125 gives focus 0.5, while the saved value is still 0 from the Session's snapshot.
    session.variables.setByName("focus", 0.125);
    std::ostringstream out;
    session.variables.variable("focus").print(out);
    EXPECT_EQ(out.str(), "0, 0.5");
}

TEST(Variables, ImageTolDefaultAndPublishedTolerance)
{
    Session session(1024, 768);
    // The published tolerance is 1 minus the imageTol normalised value: 1 − 0.51 = 0.49.
    EXPECT_NEAR(session.variables.imageTol(), std::pow(4.0, 0.51), 1e-6);
    EXPECT_NEAR(session.variables.imageTol(), 2.03, 0.005);
    const NyAnalysisParameters published = session.variables.publishedParameters();
    EXPECT_NEAR(published.tolerance, 0.49f, 1e-6);
    EXPECT_EQ(published.edgeWidth, 2);
    EXPECT_EQ(published.edgeContrast, 1);
    EXPECT_EQ(published.textureFilter, 1);
}

TEST(Variables, SetByNameSetsRecordAndValue)
{
    Session session(1024, 768);
    // 0.7·3 = 2.1 gives 2. setByName writes the record's normalised value as given, and only
    // refreshRecords clamps 1.5 to 1.
    session.variables.setByName("overlap", 0.7);
    EXPECT_EQ(session.variables.overlap(), 2); // floor(3 * 0.7 + 0.5)
    EXPECT_FLOAT_EQ(session.record("overlap").normalised, 0.7f);
    // The record keeps the unclamped value until the next refresh clamps it.
    session.variables.setByName("overlap", 1.5);
    EXPECT_FLOAT_EQ(session.record("overlap").normalised, 1.5f);
    session.variables.refreshRecords();
    EXPECT_FLOAT_EQ(session.record("overlap").normalised, 1.0f);
}

TEST(Variables, UnknownNamesThrowVariableNotFound)
{
    Variables variables;
    const RecordSnapshot before(variables);
    // Lookup is exact and case-sensitive: imagetol, an empty name, texture without '#' and
    // #Texture all fail and leave the records as they were. Indices outside 0..21 throw
    // out_of_range.
    EXPECT_THROW(variables.setByName("imagetol", 0.5), Variables::VariableNotFound);
    EXPECT_THROW(variables.setByName("", 0.5), Variables::VariableNotFound);
    EXPECT_THROW(variables.variable("texture"), Variables::VariableNotFound);
    EXPECT_THROW(variables.indexOf("#Texture"), Variables::VariableNotFound);
    EXPECT_TRUE(RecordSnapshot(variables) == before);
    EXPECT_THROW(variables.variable(22), std::out_of_range);
    EXPECT_THROW(variables.variable(-1), std::out_of_range);
    EXPECT_THROW(variables.name(22), std::out_of_range);
}

TEST(Variables, RestoreReturnsToTheLastSnapshot)
{
    Session session(4000, 3000);
    Variables &v = session.variables;
    // Focus 0.25 gives 1.0. With width 13 and filter 0, texture after restore is ceil(13/√2) − 1 =
    // ceil(9.19) − 1 = 9.
    ASSERT_TRUE(v.applyAnalysisParameters(parameters(0.3f, 13, 2, 0)));
    v.setByName("focus", 0.25);
    v.snapshotAll(); // an analysis completed with these values
    const float imageTol = v.imageTol();

    ASSERT_TRUE(v.applyAnalysisParameters(parameters(0.9f, 5, 0, 2)));
    v.setByName("focus", 1.0);
    v.setByName("t%", 0.0);
    v.setByName("#texture", 0.0);
    // restoreAll returns to the snapshot taken after the first apply. The following snapshot and
    // refresh must leave no variable changed and no '*' in any text.
    v.restoreAll(); // that analysis was cancelled
    v.snapshotAll();
    v.refreshRecords();

    EXPECT_EQ(v.imageTol(), imageTol);
    EXPECT_EQ(v.inFocusEdgeWidth(), 13);
    EXPECT_EQ(v.edgeContrast(), 2);
    EXPECT_EQ(v.textureFilter(), 0);
    EXPECT_EQ(v.focus(), 1.0f);
    EXPECT_FLOAT_EQ(v.texturePercent(), 1.0f / 6.0f);
    EXPECT_EQ(v.texture(), 9); // ceil(13 * 2^-0.5) - 1
    for (int i = 0; i < v.count(); ++i) {
        EXPECT_FALSE(v.variable(i).changed()) << v.name(i);
        EXPECT_EQ(std::strchr(v.records()[i].text, '*'), nullptr) << v.name(i);
    }
    const NyAnalysisParameters published = v.publishedParameters();
    EXPECT_NEAR(published.tolerance, 0.3f, 1e-6);
    EXPECT_EQ(published.edgeWidth, 13);
    EXPECT_EQ(published.edgeContrast, 2);
    EXPECT_EQ(published.textureFilter, 0);
}

// A float round trip through the normalised value lost whole widths (13 came back as 12.999999,
// whose effective value is 12); every width the host can set must come back unchanged.
TEST(Variables, RestoreKeepsEveryEdgeWidth)
{
    Session session(1024, 768);
    Variables &v = session.variables;
    for (int width = 1; width <= 32; ++width) {
        // The second apply uses 32, or 1 when width is already 32, so restore always has a
        // different width to reverse.
        ASSERT_TRUE(v.applyAnalysisParameters(parameters(0.49f, width, 1, 1)));
        v.snapshotAll();
        ASSERT_TRUE(v.applyAnalysisParameters(parameters(0.49f, width == 32 ? 1 : 32, 1, 1)));
        v.restoreAll();
        EXPECT_EQ(v.inFocusEdgeWidth(), width);
    }
}

TEST(Variables, RestoreAfterConstructionGivesTheDefaults)
{
    Session session(1024, 768);
    Variables &v = session.variables;
    const RecordSnapshot start(v);
    // The Session's snapshot holds the defaults, so restoreAll must bring back every record
    // exactly, texts included.
    ASSERT_TRUE(v.applyAnalysisParameters(parameters(0.0f, 30, 0, 2)));
    v.setByName("BlendMode", 0.0);
    v.restoreAll();
    v.snapshotAll();
    v.refreshRecords();
    EXPECT_TRUE(RecordSnapshot(v) == start);
}

namespace {

struct ClampCase
{
    NyAnalysisParameters requested;
    NyAnalysisParameters applied;
    float imageTol;
};

void PrintTo(const ClampCase &c, std::ostream *out)
{
    *out << "tolerance " << c.requested.tolerance << ", width " << c.requested.edgeWidth
         << ", contrast " << int(c.requested.edgeContrast) << ", filter "
         << int(c.requested.textureFilter);
}

constexpr float infinity = std::numeric_limits<float>::infinity();

} // namespace

class VariablesApplyClamps : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P(VariablesApplyClamps, ValuesAreClampedToTheVariablesRanges)
{
    Session session(1024, 768);
    Variables &v = session.variables;
    const ClampCase &c = GetParam();
    // Tolerance is clamped to [0, 1], width to [1, 32], and contrast and filter to [0, 2].
    // imageTol is then 4^(1 − tolerance): 0.49 gives 2.0279189, 1 gives 1, and 0 gives 4.
    const std::optional<NyAnalysisParameters> applied = v.applyAnalysisParameters(c.requested);
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->tolerance, c.applied.tolerance);
    EXPECT_EQ(applied->edgeWidth, c.applied.edgeWidth);
    EXPECT_EQ(applied->edgeContrast, c.applied.edgeContrast);
    EXPECT_EQ(applied->textureFilter, c.applied.textureFilter);

    EXPECT_NEAR(v.imageTol(), c.imageTol, 1e-5);
    EXPECT_EQ(v.inFocusEdgeWidth(), c.applied.edgeWidth);
    EXPECT_EQ(v.edgeContrast(), c.applied.edgeContrast);
    EXPECT_EQ(v.textureFilter(), c.applied.textureFilter);
    // The records were refreshed and stay inside [0, 1].
    for (int i = 0; i < v.count(); ++i) {
        EXPECT_GE(v.records()[i].normalised, 0.0f) << v.name(i);
        EXPECT_LE(v.records()[i].normalised, 1.0f) << v.name(i);
    }
    // The record holds 1 − tolerance, the same relation the published tolerance shows.
    EXPECT_NEAR(session.record("imageTol").normalised, 1.0f - c.applied.tolerance, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VariablesApplyClamps,
    ::testing::Values(
        // In range: taken as given.
        ClampCase {parameters(0.49f, 11, 2, 0), parameters(0.49f, 11, 2, 0), 2.0279189f},
        ClampCase {parameters(1.0f, 1, 0, 2), parameters(1.0f, 1, 0, 2), 1.0f},
        ClampCase {parameters(0.0f, 32, 1, 1), parameters(0.0f, 32, 1, 1), 4.0f},
        // Out of range.
        ClampCase {parameters(-0.5f, -1, 255, 200), parameters(0.0f, 1, 2, 2), 4.0f},
        ClampCase {parameters(2.0f, 0, 3, 3), parameters(1.0f, 1, 2, 2), 1.0f},
        ClampCase {parameters(infinity, INT_MAX, 1, 1), parameters(1.0f, 32, 1, 1), 1.0f},
        ClampCase {parameters(-infinity, INT_MIN, 1, 1), parameters(0.0f, 1, 1, 1), 4.0f}));

TEST(Variables, ApplyRefusesANaNToleranceAndChangesNothing)
{
    Session session(1024, 768);
    Variables &v = session.variables;
    ASSERT_TRUE(v.applyAnalysisParameters(parameters(0.2f, 7, 2, 0)));
    const RecordSnapshot before(v);
    const float imageTol = v.imageTol();
    const NyAnalysisParameters nan = parameters(std::numeric_limits<float>::quiet_NaN(), 20, 0, 2);
    // A NaN tolerance makes apply return an empty optional, and no field is taken: width 20 and
    // filter 2 are ignored as well.
    EXPECT_FALSE(v.applyAnalysisParameters(nan));
    EXPECT_EQ(v.imageTol(), imageTol);
    EXPECT_EQ(v.inFocusEdgeWidth(), 7);
    EXPECT_EQ(v.edgeContrast(), 2);
    EXPECT_EQ(v.textureFilter(), 0);
    EXPECT_TRUE(RecordSnapshot(v) == before);
}

// Values the host cannot reach through the analysis parameters still must not make a derived
// value overflow; the sanitizer build checks the arithmetic.
TEST(Variables, ExtremeStoredValuesSaturate)
{
    Session session(1024, 768);
    Variables &v = session.variables;
    // A normalised 1e6 on a log scale overflows exp to infinity, so width, resolution and texture
    // must saturate to INT_MAX. A NaN width gives 0, while a NaN texture gives 1, the lower bound
    // of its max(1, …).
    v.setByName("inFocusEdgeWidth", 1e6); // exp overflows to infinity
    v.setByName("#resolution", 1e6);
    v.setByName("#texture", 1e6);
    EXPECT_EQ(v.inFocusEdgeWidth(), INT_MAX);
    EXPECT_EQ(v.resolution(), static_cast<float>(INT_MAX));
    EXPECT_EQ(v.texture(), INT_MAX);
    v.setByName("b-smooth", 1e30);
    EXPECT_EQ(v.bSmooth(), INT_MAX);
    v.setByName("inFocusEdgeWidth", std::numeric_limits<double>::quiet_NaN());
    v.setByName("#texture", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(v.inFocusEdgeWidth(), 0);
    EXPECT_EQ(v.texture(), 1);
    v.refreshRecords();
    for (int i = 0; i < v.count(); ++i) {
        EXPECT_GE(v.records()[i].normalised, 0.0f) << v.name(i);
        EXPECT_LE(v.records()[i].normalised, 1.0f) << v.name(i);
    }
    // Snapshot and restore with these extreme values must complete without throwing.
    v.snapshotAll();
    v.restoreAll();
}

TEST(Variables, DerivedVariablesNeedARegistry)
{
    // Below 1 the smoothing variable is off and needs no other variable. From 1 up, and for colour
    // bits at any value, get() needs a registry and throws logic_error without one.
    nymask::VarSmoothing texture(0.9, 8.0);
    texture.setValue(0.5f);
    EXPECT_EQ(texture.get(), 0); // off needs no other variable
    texture.setValue(1.0f);
    EXPECT_THROW(texture.get(), std::logic_error);
    nymask::VarColourBits bits(0, 8);
    EXPECT_THROW(bits.get(), std::logic_error);
}

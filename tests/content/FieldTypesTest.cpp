/*
 * Checks how JSON values become C++ field values: plain types, colours, rotations, enums, layer
 * masks, curves, properties, records and empty references. A test writes files, loads the folder,
 * instantiates a template and reads the copy's public members; WalkerWith does all of this for a
 * Walker. Files stay in place between loads within a test, so one build.json can serve several
 * cases. Where a value is refused the whole error line is compared, which fixes both its wording
 * and its path.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/content/ContentFixture.h"

namespace horde {
namespace {

using contenttest::Kind;
using contenttest::Leader;
using contenttest::Settings;
using contenttest::Walker;

class FieldTypesTest : public testing::ContentFixture {
protected:
    // One Walker template with the given component JSON fields; returns the new copy's walker.
    Walker* WalkerWith(const std::string& fields) {
        // The text is spliced in after a comma, so it has to hold at least one "key": value pair
        // and no trailing comma. Each call overwrites W.json, and a failed load returns null.
        Write("templates/W.json", R"({"components": [{"type": "Walker", )" + fields + "}]}");
        if (!LoadOk()) return nullptr;
        return db.Template("W")->Instantiate()->GetComponent<Walker>();
    }
};

TEST_F(FieldTypesTest, PlainValuesReadAsWritten) {
    // _speed 0 and the counts 0 and 9 sit exactly on their limits, so this also shows that the
    // limits are inclusive.
    Walker* w = WalkerWith(R"("_speed": 0, "_radius": -2.25, "_label": "é \"q\"", "_flag": true,
                              "_size": [3, 4.5], "_offset": [-1, 0, 1e3], "_counts": [0, 9, 4])");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->_speed, 0);
    EXPECT_EQ(w->_radius, -2.25f);
    EXPECT_EQ(w->_label, "é \"q\"");
    EXPECT_TRUE(w->_flag);
    EXPECT_EQ(w->_size, Vec2(3, 4.5f));
    EXPECT_EQ(w->_offset, Vec3(-1, 0, 1000));
    EXPECT_EQ(w->_counts, (std::vector<int>{0, 9, 4}));
}

TEST_F(FieldTypesTest, ColoursReadFromListsAndHexText) {
    struct Case {
        const char* json;
        Color expected;
    };
    // Lists hold channels from 0 to 1, while hex pairs are bytes divided by 255: 80 is 128, or
    // about 0.502. A missing alpha means 1, and hex digits may be in either case.
    const Case cases[] = {
        {"[0.25, 0.5, 1]", {0.25f, 0.5f, 1, 1}},
        {"[0, 0, 0, 0.5]", {0, 0, 0, 0.5f}},
        {R"("#ff8000")", {1, 128 / 255.0f, 0, 1}},
        {R"("#00FF0080")", {0, 1, 0, 128 / 255.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Walker* w = WalkerWith(std::string(R"("_tint": )") + c.json);
        ASSERT_NE(w, nullptr);
        // Allows a few units of rounding, since channels such as 128 / 255 are not exact in
        // binary.
        EXPECT_FLOAT_EQ(w->_tint.r, c.expected.r);
        EXPECT_FLOAT_EQ(w->_tint.g, c.expected.g);
        EXPECT_FLOAT_EQ(w->_tint.b, c.expected.b);
        EXPECT_FLOAT_EQ(w->_tint.a, c.expected.a);
    }
}

TEST_F(FieldTypesTest, RotationsAreEulerDegrees) {
    Walker* w = WalkerWith(R"("_turn": [0, 90, 0])");
    ASSERT_NE(w, nullptr);
    // A quarter turn about +Y: (w, x, y, z) = (cos 45, 0, sin 45, 0), and +Z turns into +X.
    float h = std::sqrt(0.5f);
    // A quaternion and its negative are the same rotation, so the signs of w and y are ignored
    // here.
    EXPECT_NEAR(std::fabs(w->_turn.w), h, 1e-6);
    EXPECT_NEAR(std::fabs(w->_turn.y), h, 1e-6);
    // A turn of -90 degrees would pass the two checks above; turning +Z is what settles the
    // direction.
    Vec3 forward = w->_turn * Vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 1, 1e-6);
    EXPECT_NEAR(forward.z, 0, 1e-6);
}

TEST_F(FieldTypesTest, EnumsReadByNameOrByNumber) {
    Walker* w = WalkerWith(R"("_kind": "Strong", "_kinds": ["Weak", 1, 2, "Average"])");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->_kind, Kind::Strong);
    // One list may mix names and numbers: 1 reads as Average and 2 as Strong.
    EXPECT_EQ(w->_kinds, (std::vector<Kind>{Kind::Weak, Kind::Average, Kind::Strong, Kind::Average}));
}

TEST_F(FieldTypesTest, LayerMasksReadFromLayerNamesNumbersOrTheMaskItself) {
    // Positions give the layer numbers: "Cells" is 2 and "Horde" is 8.
    Write("build.json", R"({"layers": ["Default", "", "Cells", "", "", "", "", "", "Horde"]})");
    struct Case {
        const char* json;
        int mask;
    };
    // Inside a list a number is a layer, but a bare number is the mask itself. So ["Cells",
    // "Horde"] gives 4 + 256 = 260, while 6 sets the bits of layers 1 and 2, and -1 sets every
    // bit. Bit 31 is shifted as unsigned because shifting a signed 1 that far overflows int.
    const Case cases[] = {
        {R"(["Cells", "Horde"])", (1 << 2) | (1 << 8)},
        {R"(["Default", 31])", 1 | static_cast<int>(1u << 31)},
        {"[]", 0},
        {"6", 6},
        {"-1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Walker* w = WalkerWith(std::string(R"("_mask": )") + c.json);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(static_cast<int>(w->_mask), c.mask);
    }
    // "Cells" is valid, so the path ends in /1, the position of the bad name. One unknown name
    // fails the load instead of being left out of the mask.
    Write("templates/W.json", R"({"components": [{"type": "Walker", "_mask": ["Cells", "Nope"]}]})");
    std::optional<ContentError> error = Load();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Line(),
              In("templates/W.json", R"(/components/0/_mask/1: expected a layer number 0..31 or a )"
                                     R"(layer name from build.json, got "Nope")"));
}

TEST_F(FieldTypesTest, CurvesReadFromKeysWithOrWithoutTangents) {
    Write("templates/C.json", R"({"components": [{"type": "Curved", "_curve": [[0, 0], [1, 2, 0.5, -1]]}]})");
    ASSERT_TRUE(LoadOk());
    auto* curved = db.Template("C")->Instantiate()->GetComponent<contenttest::Curved>();
    ASSERT_NE(curved, nullptr);
    // Stops the test before keys()[1] could read past the end.
    ASSERT_EQ(curved->_curve.length(), 2u);
    EXPECT_EQ(curved->_curve.keys()[1], (Keyframe{1, 2, 0.5f, -1}));
    // At a key's own time the curve gives that key's value, whatever the tangents are.
    EXPECT_EQ(curved->_curve.Evaluate(0), 0.0f);
    EXPECT_EQ(curved->_curve.Evaluate(1), 2.0f);

    // Three numbers would leave one tangent without its partner, so the key is refused, not filled
    // in.
    Write("templates/C.json", R"({"components": [{"type": "Curved", "_curve": [[0, 0], [1, 2, 3]]}]})");
    std::optional<ContentError> error = Load();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Line(), In("templates/C.json",
                                "/components/0/_curve/1: expected a key [time, value] or [time, "
                                "value, inTangent, outTangent], got [1,2,3]"));
}

TEST_F(FieldTypesTest, PropertiesGoThroughTheirSetterOncePerCopy) {
    Write("templates/S.json", R"({"components": [{"type": "Sphere", "radius": 4, "solid": false}]})");
    ASSERT_TRUE(LoadOk());
    // setCalls belongs to the copy, so the second round shows that a later copy gets its own
    // single call.
    for (int copy = 0; copy < 2; ++copy) {
        auto* s = db.Template("S")->Instantiate()->GetComponent<contenttest::Sphere>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->radius(), 4.0f);
        EXPECT_FALSE(s->solid());
        EXPECT_EQ(s->setCalls, 1);
    }
}

// Regression: the described object of a component whose first base is not Component sits at another address;
// writing through the Component address would overwrite the other base.
TEST_F(FieldTypesTest, FieldsLandOnTheRightObjectWhenComponentIsNotTheFirstBase) {
    Write("templates/M.json", R"({"components": [{"type": "Mixed", "_value": 42}]})");
    ASSERT_TRUE(LoadOk());
    auto* m = db.Template("M")->Instantiate()->GetComponent<contenttest::Mixed>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->_value, 42);
    // The neighbouring base still holds its starting values, so the 42 went to _value and nowhere
    // else.
    EXPECT_EQ(m->pad[0], 1);
    EXPECT_EQ(m->pad[2], 3);
}

TEST_F(FieldTypesTest, RecordsAreSharedByNameAndMayReferToRecordsAndTemplates) {
    // A record is known by its file name without the extension, and its C++ type by "type". Fast
    // refers to Slow and Unit, which are written after it; the files only need to be there when
    // the load starts.
    Write("settings/Fast.json", R"({"type": "Settings", "speed": 9, "kind": "Strong", "next": "Slow",
                                    "prefab": "Unit"})");
    Write("settings/Slow.json", R"({"type": "Settings", "speed": 1, "damage": 2})");
    Write("settings/Other.json", R"({"type": "OtherSettings", "value": 5})");
    Write("templates/Unit.json", R"({"components": [{"type": "Leader", "_settings": "Slow"}]})");
    ASSERT_TRUE(LoadOk());

    std::shared_ptr<const Settings> fast = db.Record<Settings>("Fast");
    std::shared_ptr<const Settings> slow = db.Record<Settings>("Slow");
    ASSERT_NE(fast, nullptr);
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(fast->speed, 9);
    EXPECT_EQ(fast->kind, Kind::Strong);
    EXPECT_EQ(fast->damage, 0.5f);  // absent: the C++ default
    EXPECT_EQ(fast->next, slow);    // the same record, not a copy
    EXPECT_EQ(slow->damage, 2.0f);
    EXPECT_EQ(fast->prefab, db.Template("Unit"));

    // Asking for a record under another type's name gives nothing.
    EXPECT_EQ(db.Record<contenttest::OtherSettings>("Fast"), nullptr);
    // The same mismatch the other way round: Other exists, but as OtherSettings. A name with no
    // file gives null as well, so callers can't tell the two apart by the result.
    EXPECT_EQ(db.Record<Settings>("Other"), nullptr);
    EXPECT_EQ(db.Record<Settings>("Missing"), nullptr);
    // Yields pairs of name and record for the asked type, so Other is left out.
    auto all = db.Records<Settings>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].first, "Fast");
    EXPECT_EQ(all[1].first, "Slow");

    GameObject* unit = db.Template("Unit")->Instantiate();
    // A component's reference leads to the same shared record that db hands out.
    EXPECT_EQ(unit->GetComponent<Leader>()->_settings, slow);
}

TEST_F(FieldTypesTest, EmptyOrNullReferencesReadAsNone) {
    // Both null and "" clear a reference, tried here across node references, templates and
    // records.
    Write("templates/E.json", R"({"components": [
        {"type": "Leader", "_walker": null, "_spawn": "", "_settings": null},
        {"type": "Walker", "_target": "", "_anchor": null}]})");
    ASSERT_TRUE(LoadOk());
    GameObject* e = db.Template("E")->Instantiate();
    Leader* leader = e->GetComponent<Leader>();
    EXPECT_FALSE(leader->_walker);
    EXPECT_EQ(leader->_spawn, nullptr);
    EXPECT_EQ(leader->_settings, nullptr);
    EXPECT_FALSE(e->GetComponent<Walker>()->_target);
    EXPECT_FALSE(e->GetComponent<Walker>()->_anchor);
}

}  // namespace
}  // namespace horde

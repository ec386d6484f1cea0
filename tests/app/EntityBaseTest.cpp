#include "ColorText.h"
#include "PublishedSceneObjects.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/scene/Camera.h"
#include "app/scene/Chain.h"
#include "app/scene/Group.h"
#include "app/undo/Undoer.h"
#include "input/ChordFixture.h"
#include "rendering/GLTestHelpers.h"
#include "script/Parser.h"
#include "script/ReflectedSerializer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace
{

using apptest::RecordingEntity;
using apptest::RecordingEntityPtr;
using apptest::Text;
using math::Vec4;
using script::ObjectPtr;
using script::ReflectedSerializer;
using util::String;

const int kJ = 106;
const int kK = 107;
const int kM = 109;

// The entity base's own hooks, counted.
class CountingEntity : public RecordingEntity
{
public:
    void OnColorChanged() override { ++colorChanges; }
    void SetZDepth(math::real depth) override
    {
        ++depthsSet;
        RecordingEntity::SetZDepth(depth);
    }

    int colorChanges = 0;
    int depthsSet = 0;
};

using CountingEntityPtr = util::SharedPtr<CountingEntity>;

// Every name of the table with the text of its value.
std::map<String, String> Entries(const ReflectedSerializer& serializer)
{
    std::map<String, String> entries;
    for (const auto& entry : serializer.GetValues())
        entries[entry.first] = entry.second->ToString();
    return entries;
}

std::set<String> Names(const ReflectedSerializer& serializer)
{
    std::set<String> names;
    for (const auto& entry : serializer.GetValues())
        names.insert(entry.first);
    return names;
}

// Entities of a scene emptied after each test, the application and the undo service made
// anew, and the parser's errors in the log again afterwards.
class EntityBaseTest : public apptest::SceneTest
{
protected:
    ~EntityBaseTest() override
    {
        renderingtest::ForgetService<app::Undoer>();
        renderingtest::ForgetService<app::App>();
        script::Parser::GetInstance()->SetErrorOutput(
            [](const String& text) { logging::Log(logging::LOG_WARNING, text); });
    }

    static CountingEntityPtr MakeCounting() { return CountingEntityPtr(new CountingEntity); }

    static ReflectedSerializer Saved(const app::Entity& entity)
    {
        ReflectedSerializer serializer;
        entity.Serialize(serializer);
        return serializer;
    }

    // The application's GUI looks for fonts and images that no test provides.
    testsupport::LogCapture m_log;
};

// A plain entity saves its attributes, even "opaqueBorders" at true, and its ID and depth; a
// chain link adds its chain and its place there, and chords are saved only with keys.
TEST_F(EntityBaseTest, AnEntitySavesItsAttributesIDDepthChainAndBoundChords)
{
    const RecordingEntityPtr plain = MakeRecording();
    plain->SetZDepth(2.5f);
    const std::map<String, String> entries = Entries(Saved(*plain));
    EXPECT_EQ((std::set<String>{"color", "opaqueBorders", "entityID", "zDepth"}),
              Names(Saved(*plain)));
    EXPECT_EQ(std::to_string(plain->GetEntityID()), entries.at("entityID"));
    EXPECT_EQ("2.5", entries.at("zDepth"));
    EXPECT_EQ("true", entries.at("opaqueBorders"));

    const util::SharedPtr<app::Chain> chain(new app::Chain());
    const RecordingEntityPtr link = MakeRecording();
    chain->AddEntity(3, link);
    const RecordingEntityPtr stray = MakeRecording();
    stray->m_chain = chain;
    const RecordingEntityPtr bound = MakeRecording();
    bound->m_buttonDestroy.FromString("toggle k");
    bound->m_buttonMirror.FromString("m ctrl");
    const RecordingEntityPtr toggledEmpty = MakeRecording();
    toggledEmpty->m_buttonDestroy.SetToggle(true);

    const std::set<String> base{"color", "opaqueBorders", "entityID", "zDepth"};
    const String number = std::to_string(chain->GetNumber());
    const struct
    {
        const char* name;
        RecordingEntityPtr entity;
        std::map<String, String> added;
    } rows[] = {
        {"a chain link", link, {{"chain", number}, {"chainNr", "3"}}},
        {"an entity its chain does not hold", stray, {{"chain", number}, {"chainNr", "-1"}}},
        {"bound chords", bound, {{"buttonDestroy", "toggle k"}, {"buttonMirror", "m ctrl"}}},
        {"a toggling chord without keys", toggledEmpty, {}},
    };
    for (const auto& row : rows)
    {
        const ReflectedSerializer saved = Saved(*row.entity);
        std::set<String> expected = base;
        for (const auto& [key, value] : row.added)
        {
            expected.insert(key);
            ASSERT_TRUE(saved.Has(key)) << row.name << ": " << key;
            EXPECT_EQ(value, Entries(saved).at(key)) << row.name << ": " << key;
        }
        EXPECT_EQ(expected, Names(saved)) << row.name;
    }
}

// Reading takes the attributes, the depth through SetZDepth and the chords, by names in any
// letter case; IDs stay the entity's own, and what is missing stays as it was.
TEST_F(EntityBaseTest, ReadingTakesAttributesDepthAndChordsButNoStoredID)
{
    const CountingEntityPtr entity = MakeCounting();
    entity->SetZDepth(1);
    entity->m_buttonMirror.FromString("j");
    const uint32_t id = entity->GetEntityID();

    ReflectedSerializer table;
    table.SetObject("COLOR", script::ToObject(Vec4(0.25f, 0.5f, 0.75f, 1)));
    table.SetObject("ZDEPTH", script::ToObject(7.5f));
    table.SetObject("EntityID", script::ToObject(7));
    table.Set("buttondestroy", String("toggle k"));
    entity->depthsSet = 0;
    entity->Deserialize(table);
    EXPECT_EQ(id, entity->GetEntityID());
    EXPECT_EQ(7.5f, entity->GetZDepth());
    EXPECT_EQ(1, entity->depthsSet);
    EXPECT_EQ("toggle k", entity->m_buttonDestroy.ToString());
    EXPECT_EQ("j", entity->m_buttonMirror.ToString()) << "a missing chord stays";
    EXPECT_EQ(Text(Vec4(0.25f, 0.5f, 0.75f, 1)), Text(entity->GetColor()));

    // Two stored entities of IDs 7 and 9 are new entities with the next IDs.
    const RecordingEntityPtr seven = MakeRecording();
    const RecordingEntityPtr nine = MakeRecording();
    for (const auto& [made, storedID] : {std::pair{seven, 7}, {nine, 9}})
    {
        ReflectedSerializer record;
        record.SetObject("entityID", script::ToObject(storedID));
        made->Deserialize(record);
    }
    EXPECT_EQ(id + 1, seven->GetEntityID());
    EXPECT_EQ(id + 2, nine->GetEntityID());

    // A depth that is no number fails the reading.
    ReflectedSerializer bad;
    bad.Set("zDepth", String("deep"));
    EXPECT_THROW(entity->Deserialize(bad), BadDataException);
}

// Older files name an entity's group by number: the group "group_" and the number is made
// when the scene has none and holds the entity, so that loading keeps it.
TEST_F(EntityBaseTest, ANumberedGroupOfAnOlderFileHoldsTheEntity)
{
    const RecordingEntityPtr first = MakeRecording();
    const RecordingEntityPtr second = MakeRecording();
    const RecordingEntityPtr other = MakeRecording();
    const size_t groupsBefore = m_scene.m_groups.size();
    for (const auto& [entity, number] : {std::pair{first, 0}, {second, 0}, {other, -12}})
    {
        ReflectedSerializer record;
        record.SetObject("Group", script::ToObject(number));
        entity->Deserialize(record);
    }
    const app::GroupPtr zero = m_scene.FindGroupByName("group_0");
    ASSERT_TRUE(zero);
    EXPECT_EQ((std::set<app::Entity*>{first.Get(), second.Get()}), SetOf(zero->m_entities));
    const app::GroupPtr negative = m_scene.FindGroupByName("group_-12");
    ASSERT_TRUE(negative);
    EXPECT_EQ(std::set<app::Entity*>{other.Get()}, SetOf(negative->m_entities));
    EXPECT_EQ(groupsBefore + 2, m_scene.m_groups.size());

    ReflectedSerializer bad;
    bad.Set("group", String("zero"));
    EXPECT_THROW(first->Deserialize(bad), BadDataException);
}

// "tracked" true hands the camera a group of the entity alone; false leaves the camera
// following what it followed.
TEST_F(EntityBaseTest, ATrackedEntityIsFollowedByTheCamera)
{
    app::Camera& camera = m_scene.GetCamera();
    const RecordingEntityPtr followed = MakeRecording();
    followed->box = math::BoundingBox2(math::Vec2(1, 1), math::Vec2(3, 2));
    ReflectedSerializer tracked;
    tracked.SetObject("Tracked", script::ToObject(true));
    followed->Deserialize(tracked);
    const app::GroupPtr group = camera.GetTrackedGroup();
    ASSERT_TRUE(group);
    EXPECT_EQ(std::set<app::Entity*>{followed.Get()}, SetOf(group->m_entities));
    EXPECT_EQ("tracked", group->m_name);

    const RecordingEntityPtr ignored = MakeRecording();
    ignored->box = followed->box;
    ReflectedSerializer untracked;
    untracked.SetObject("tracked", script::ToObject(false));
    ignored->Deserialize(untracked);
    EXPECT_EQ(group, camera.GetTrackedGroup());
    camera.Reset();
}

// Only what the scene's layer filter shows can be picked.
TEST_F(EntityBaseTest, AnEntityIsSelectableWhereTheLayerFilterShowsIt)
{
    const auto box = MakeBox(math::Vec2(0, 0));
    box->GetGeom()->SetCollideSet(2);
    const struct
    {
        const char* name;
        int32_t mask;
        bool selectable;
    } rows[] = {
        {"its layer shown", 3, true},
        {"its layer hidden", 1, false},
    };
    for (const auto& row : rows)
    {
        m_scene.m_filter.mask = row.mask;
        EXPECT_EQ(row.selectable, box->IsSelectable()) << row.name;
    }
    m_scene.m_filter.mask = 127;
}

// Colours are kept to thousandths, in the caller's vector too; only a change reaches
// OnColorChanged.
TEST_F(EntityBaseTest, SetColorRoundsToThousandthsAndTellsOnlyChanges)
{
    const CountingEntityPtr entity = MakeCounting();
    EXPECT_EQ(1, entity->GetColor().w) << "a new colour is opaque";
    const struct
    {
        const char* name;
        Vec4 given;
        Vec4 stored;
        int changes;
    } rows[] = {
        {"rounded down and up", Vec4(0.12345f, 0.5f, 0.9996f, 1), Vec4(0.123f, 0.5f, 1, 1), 1},
        {"the same after rounding", Vec4(0.1234f, 0.5f, 1, 1), Vec4(0.123f, 0.5f, 1, 1), 0},
        {"just over half a thousandth", Vec4(0.00051f, 0.2f, 0.3f, 0.4f),
         Vec4(0.001f, 0.2f, 0.3f, 0.4f), 1},
    };
    for (const auto& row : rows)
    {
        Vec4 color = row.given;
        entity->colorChanges = 0;
        entity->SetColor(color);
        EXPECT_EQ(Text(row.stored), Text(entity->GetColor())) << row.name;
        EXPECT_EQ(Text(row.stored), Text(color)) << row.name;
        EXPECT_EQ(row.changes, entity->colorChanges) << row.name;
    }
    // A change from script reaches it too.
    entity->colorChanges = 0;
    entity->FindVariable("color")->SetValue(script::ToObject(Vec4(0, 0, 0, 1)));
    EXPECT_EQ(1, entity->colorChanges);
}

// The base part of the difference score: the colours, compared exactly; no other entity is
// as unlike as can be.
TEST_F(EntityBaseTest, EntitiesDifferWhenTheirColoursDiffer)
{
    const RecordingEntityPtr entity = MakeRecording();
    const RecordingEntityPtr same = MakeRecording();
    const RecordingEntityPtr apart = MakeRecording();
    for (const auto& [target, alpha] : {std::pair{entity, 1.0f}, {same, 1.0f}, {apart, 0.999f}})
    {
        Vec4 color(0.2f, 0.4f, 0.6f, alpha);
        target->SetColor(color);
    }
    const struct
    {
        const char* name;
        const app::Entity* other;
        unsigned score;
    } rows[] = {
        {"itself", entity.Get(), 0},
        {"the same colour", same.Get(), 0},
        {"a thousandth apart in alpha", apart.Get(), 1},
        {"none", nullptr, 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.score, entity->Similarity(row.other)) << row.name;
}

// A copy takes every script member of the other by name, its depth and its chord keys, while
// its chords keep their own toggle flags and callbacks; none copies nothing.
TEST_F(EntityBaseTest, CopyPropertiesTakesMembersDepthAndChordKeys)
{
    const RecordingEntityPtr source = MakeRecording();
    Vec4 color(0.1f, 0.2f, 0.3f, 0.5f);
    source->SetColor(color);
    source->FindVariable("opaqueBorders")->SetValue(script::ToObject(false));
    source->AddVariable(
        script::VariablePtr(new script::Variable("Note", script::ToObject(String("hi")), true)));
    source->SetZDepth(4);
    source->m_buttonDestroy.FromString("toggle k");
    source->m_buttonMirror.FromString("m");

    const CountingEntityPtr copy = MakeCounting();
    copy->AddVariable(
        script::VariablePtr(new script::Variable("note", script::ToObject(String("old")), false)));
    copy->m_buttonMirror.SetToggle(true);
    copy->depthsSet = 0;
    copy->CopyProperties(source.Get());
    EXPECT_EQ(Text(color), Text(copy->GetColor()));
    EXPECT_EQ(1, copy->colorChanges);
    EXPECT_FALSE(copy->HasOpaqueBorders());
    const script::VariablePtr note = copy->FindVariable("note");
    EXPECT_EQ("note", note->GetName()) << "the own variable of that name is assigned";
    EXPECT_EQ("hi", note->GetValue()->ToString());
    EXPECT_FALSE(note->IsConstant());
    EXPECT_EQ(4, copy->GetZDepth());
    EXPECT_EQ(0, copy->depthsSet) << "the depth is taken directly";
    EXPECT_EQ(std::set<int>{kK}, copy->m_buttonDestroy.GetKeySet());
    EXPECT_FALSE(copy->m_buttonDestroy.IsToggle());
    EXPECT_TRUE(copy->m_buttonMirror.IsToggle());

    // A variable the copy lacks comes as a plain one with the other's constant flag.
    const CountingEntityPtr fresh = MakeCounting();
    fresh->CopyProperties(source.Get());
    ASSERT_TRUE(fresh->FindVariable("note"));
    EXPECT_TRUE(fresh->FindVariable("note")->IsConstant());
    EXPECT_EQ(source->FindVariable("Note")->GetValue(), fresh->FindVariable("note")->GetValue());

    const CountingEntityPtr untouched = MakeCounting();
    const Vec4 before = untouched->GetColor();
    untouched->CopyProperties(nullptr);
    EXPECT_EQ(Text(before), Text(untouched->GetColor()));
    EXPECT_FALSE(untouched->m_buttonDestroy.HasKeys());
}

// The defaults every kind starts from: a transform is a flag, a box that only touches
// counts, and an entity is alive.
TEST_F(EntityBaseTest, TheDefaultOperationsOfEveryEntity)
{
    const RecordingEntityPtr entity = MakeRecording();
    EXPECT_FALSE(entity->IsTransforming());
    entity->BeginTransform();
    entity->BeginTransform();
    EXPECT_TRUE(entity->IsTransforming());
    entity->EndTransform();
    EXPECT_FALSE(entity->IsTransforming()) << "a flag, not a counter";
    EXPECT_TRUE(entity->IsAlive());

    entity->box = math::BoundingBox2(math::Vec2(0, 0), math::Vec2(1, 1));
    const struct
    {
        const char* name;
        math::BoundingBox2 box;
        bool intersects;
    } rows[] = {
        {"overlapping", {math::Vec2(0.5f, 0.5f), math::Vec2(2, 2)}, true},
        {"touching edge to edge", {math::Vec2(1, 0), math::Vec2(2, 1)}, true},
        {"touching at a corner", {math::Vec2(1, 1), math::Vec2(2, 2)}, true},
        {"apart on x", {math::Vec2(1.01f, 0), math::Vec2(2, 1)}, false},
        {"apart on y", {math::Vec2(0, -2), math::Vec2(1, -0.01f)}, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.intersects, entity->IntersectsBox(row.box)) << row.name;
}

// Key presses through the input service to the chords' relays, with the simulation running
// unless a test says otherwise, in a scene without its default planes.
class EntityChordTest : public EntityBaseTest
{
protected:
    EntityChordTest() : m_keys(new Keys) { m_scene.RemoveAllEntities(); }

    RecordingEntityPtr AddWithDestroy(const char* chord)
    {
        const RecordingEntityPtr entity = MakeRecording();
        entity->m_buttonDestroy.FromString(chord);
        m_scene.AddEntity(entity);
        return entity;
    }
    static util::StringList Pushed() { return apptest::UndoNames(); }

    // The input fixture's key feeding.
    struct Keys : fixture::ChordTest
    {
        void TestBody() override {}
        using ChordTest::simulationRunning;
        using ChordTest::Tap;
    };
    std::unique_ptr<Keys> m_keys;
    // The edits take snapshots, whose settings name the published objects.
    apptest::PublishedSceneObjects m_published;
};

// One press removes every entity of the scene bound to the same keys and toggle flag, as one
// undo step, and only while the simulation runs.
TEST_F(EntityChordTest, TheDestroyChordRemovesEveryEntityBoundToItAsOneStep)
{
    const RecordingEntityPtr first = AddWithDestroy("k");
    const RecordingEntityPtr second = AddWithDestroy("k");
    const RecordingEntityPtr other = AddWithDestroy("j");
    // Already on, so that the press turns it off and its own callback stays quiet.
    const RecordingEntityPtr toggling = AddWithDestroy("on toggle k");

    m_keys->simulationRunning() = false;
    m_keys->Tap(kK);
    EXPECT_EQ(4u, m_scene.m_entitySet.size()) << "stopped";
    EXPECT_TRUE(Pushed().empty());

    m_keys->simulationRunning() = true;
    m_keys->Tap(kK);
    EXPECT_EQ((std::set<app::Entity*>{other.Get(), toggling.Get()}), SetOf(m_scene.m_entitySet));
    EXPECT_EQ(util::StringList{"UndoDestroy"}, Pushed());
    EXPECT_EQ(1, first->removed);
    EXPECT_EQ(1, second->removed);
    EXPECT_EQ(0, toggling->removed) << "another toggle flag";
}

// A chord does nothing for an entity that left the scene or died, nor without keys.
TEST_F(EntityChordTest, AChordOfAnEntityOutsideTheSceneDoesNothing)
{
    const RecordingEntityPtr kept = AddWithDestroy("j");
    // Bound to an equal chord, but on already: the press does not fire it.
    const RecordingEntityPtr bystander = AddWithDestroy("on k");
    const RecordingEntityPtr left = AddWithDestroy("k");
    left->m_buttonMirror.FromString("k");
    m_scene.RemoveEntity(left);
    m_keys->Tap(kK);

    RecordingEntityPtr dying = MakeRecording();
    dying->m_buttonDestroy.FromString("m");
    const input::ButtonInput copy(dying->m_buttonDestroy);
    dying = RecordingEntityPtr();
    m_keys->Tap(kM);

    EXPECT_EQ((std::set<app::Entity*>{kept.Get(), bystander.Get()}), SetOf(m_scene.m_entitySet));
    EXPECT_TRUE(Pushed().empty());
    EXPECT_TRUE(app::App::GetInstance()->GetMirrorRequests().empty());
}

// The mirror chord asks the application once per press, and entities of one chord share
// one request.
TEST_F(EntityChordTest, TheMirrorChordAsksTheApplicationOnce)
{
    const RecordingEntityPtr first = MakeRecording();
    const RecordingEntityPtr second = MakeRecording();
    const RecordingEntityPtr other = MakeRecording();
    for (const auto& [entity, chord] : {std::pair{first, "m"}, {second, "m"}, {other, "j"}})
    {
        entity->m_buttonMirror.FromString(chord);
        m_scene.AddEntity(entity);
    }
    m_keys->Tap(kM);
    const auto& requests = app::App::GetInstance()->GetMirrorRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(std::set<int>{kM}, requests.begin()->first.GetKeySet());
    EXPECT_EQ((std::set<app::Entity*>{first.Get(), second.Get()}), SetOf(requests.begin()->second));
    EXPECT_EQ(3u, m_scene.m_entitySet.size());
    EXPECT_TRUE(Pushed().empty());
}

} // namespace

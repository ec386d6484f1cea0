/*
 * Checks that the scene's point, line, area and contact searches find the same entities in the
 * same order through the pick index as by walking the whole list. Fill builds a random scene from
 * a seed, QueryPoints chooses where to search, and Answers runs the searches in one of the two
 * ways, chosen by a static switch. ExpectSameAnswers compares the two runs, rewinding the shared
 * random generator between them so that both ask the same questions. The test repeats this after
 * each kind of change to the scene, where an index that had gone stale would differ from the walk.
 */
#include "SceneFixture.h"

#include "app/entities/CircleEntity.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/PickIndex.h"
#include "app/undo/EraseEntities.h"
#include "physics/body/Polygon.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace apptest
{
namespace
{

using math::Vec2;

const math::real kNoDepth = math::REAL_INFINITY;
// Side of the square that random points fall in: both coordinates lie between -30 and 30.
const float kSpan = 60;

// Random scenes of every kind of entity, searched through the index and by walking the whole
// list: the answers must hold the same entities in the same order.
class PickIndexTest : public SceneTest
{
protected:
    // The switch is static and outlives the fixture. Answers turns it off at its end, but an
    // exception on the way would skip that and leave later tests walking the list.
    ~PickIndexTest() override { app::PickIndex::s_walkWholeList = false; }

    Vec2 RandomPoint() { return Vec2(m_place(m_random), m_place(m_random)); }
    float Size() { return std::uniform_real_distribution<float>(0.2f, 4)(m_random); }
    // True for one draw in n on average; n must be at least 1, as the range 0 to n - 1 would
    // otherwise be empty. Each call advances m_random, so an added call changes what is drawn
    // after it.
    bool OneIn(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random) == 0; }

    // About a thousand entities: shapes, some glued, overlapping; planes, joints between
    // shapes, pens and water; a tenth of them selected.
    void Fill(unsigned seed)
    {
        m_random.seed(seed);
        for (int i = 0; i < 700; ++i)
        {
            const Vec2 centre = RandomPoint();
            app::EntityPtr shape;
            // The kinds take turns, so 700 rounds give 234 boxes, 233 circles and 233 polygons.
            switch (i % 3)
            {
            case 0:
                shape = MakeBox(centre, Vec2(Size(), Size()));
                break;
            case 1:
                shape = MakeCircle(centre, Size() / 2);
                break;
            default:
                // The random point is a corner here, not the centre: the opposite corner lies 0.2
                // to 4 further along each axis.
                shape = app::EntityPtr(new app::PolyEntity(physics::CreateBoxPolygon(
                    centre.x, centre.y, centre.x + Size(), centre.y + Size())));
            }
            // A turned box leaves empty corners in its bounding box, so a point can lie within the
            // bounds and still miss the shape.
            if (auto* geom = dynamic_cast<app::GeomEntity*>(shape.Get()))
                geom->GetGeom()->SetAngle(m_place(m_random));
            m_scene.AddEntity(shape);
        }
        for (int i = 0; i < 3; ++i)
        {
            const Vec2 normal = math::Normalized(RandomPoint());
            // With a unit normal the line runs 60 from the origin, solid on the far side. Random
            // points are at most about 42.4 away (30 times the root of 2), so they start on the
            // free side.
            m_scene.AddEntity(app::EntityPtr(new app::PlaneEntity(util::SharedPtr<physics::Plane>(
                new physics::Plane(math::Vec3(normal.x, normal.y, kSpan))))));
        }
        for (int i = 0; i < 240; ++i)
        {
            const Vec2 a = RandomPoint();
            const Vec2 b = a + Vec2(Size(), Size());
            util::SharedPtr<app::JointEntity> joint;
            switch (i % 3)
            {
            case 0:
                joint = new app::FixJointEntity(0.5f);
                break;
            case 1:
                joint = new app::HingeEntity(0.5f);
                break;
            default:
                joint = new app::SpringEntity(0.5f);
            }
            // Only the springs, where i % 3 is 2, get two different ends; fix joints and hinges
            // take the same point twice.
            joint->AttachToGeoms(a, i % 3 == 2 ? b : a);
            m_scene.AddEntity(joint);
        }
        for (int i = 0; i < 60; ++i)
        {
            util::SharedPtr<app::HookEntity> pen;
            if (i % 2)
                pen = new app::TracerEntity(0.5f);
            else
                pen = new app::LaserPenEntity(0.5f);
            pen->AttachAt(RandomPoint());
            m_scene.AddEntity(pen);
        }
        for (int i = 0; i < 100; ++i)
            m_sim.AddParticle(MakeParticle(RandomPoint()));
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (OneIn(10))
                m_scene.m_selection->Add(entity);
    }

    // The searches' answers, as a list of entity pointers each, by the index or by the walk.
    std::vector<std::vector<const void*>> Answers(bool walk, const std::vector<Vec2>& points)
    {
        app::PickIndex::s_walkWholeList = walk;
        std::vector<std::vector<const void*>> answers;
        // Keeps bare addresses in the order found, so that comparing two lists checks both
        // identity and order. A null result is kept as an entry too.
        const auto keep = [&](const auto& list)
        {
            std::vector<const void*> pointers;
            for (const auto& item : list)
                pointers.push_back(item.Get());
            answers.push_back(pointers);
        };
        // Half the entity count serves as a depth limit, once as the lower and once as the upper
        // one; the division is of integers, so 1003 entities give 501.
        const math::real middle = math::real(m_scene.m_entityList.size() / 2);
        for (const Vec2& point : points)
        {
            keep(m_scene.GetEntitiesAt(point, -kNoDepth, kNoDepth, false));
            keep(m_scene.GetEntitiesAt(point, middle, kNoDepth, true));
            keep(std::vector<app::EntityPtr>{m_scene.GetEntityAt(point, false)});
            keep(std::vector<app::EntityPtr>{m_scene.GetEntityAt(point, true)});
            keep(m_scene.FindGeomsAt(point, -kNoDepth, middle));
        }
        // Takes the points in threes and drops a remainder: 152 points give 50 triples and leave
        // two unused. Adding to i rather than subtracting from the unsigned size also copes with
        // fewer than two points.
        for (size_t i = 0; i + 2 < points.size(); i += 3)
        {
            // Counting through the modes relies on the enum's values being consecutive from
            // SEARCH_SELECTED to SEARCH_ALL.
            for (int mode = app::SEARCH_SELECTED; mode <= app::SEARCH_ALL; ++mode)
            {
                app::FiniteGeomEntList found;
                math::Vec2List line;
                for (size_t k = i; k < i + 3; ++k)
                    line.push_back(points[k]);
                m_scene.FindGeomsCrossingLine(line, found, mode);
                const Vec2& c = points[i];
                geom::SurfaceList square(1);
                for (const Vec2& corner : {c, c + Vec2(3, 0), c + Vec2(3, 3), c + Vec2(0, 3)})
                    square[0].push_back(corner);
                m_scene.FindIntersectingFiniteGeoms(square, found, mode, app::EntitySet());
                keep(found);
            }
        }
        for (const app::EntityPtr& entity : m_scene.m_entityList)
        {
            const auto* shape = dynamic_cast<const app::FiniteGeomEntity*>(entity.Get());
            // OneIn draws only for finite shapes, because || stops at the first true operand.
            // These draws are why the caller must rewind m_random before the second run.
            if (!shape || !OneIn(20))
                continue;
            app::FiniteGeomEntList found;
            m_scene.FindFiniteGeomsTouching(shape->GetGeom(), found, app::SEARCH_ALL);
            keep(found);
        }
        app::PickIndex::s_walkWholeList = false;
        return answers;
    }

    // Random points and the corners of random shapes' boxes, where a box's edge decides.
    std::vector<Vec2> QueryPoints()
    {
        std::vector<Vec2> points;
        for (int i = 0; i < 150; ++i)
            points.push_back(RandomPoint());
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (OneIn(15))
            {
                const math::BoundingBox2 box = entity->CalcAABB();
                // Entities without finite bounds are passed over, as they have no usable corners
                // to search at.
                if (box.IsFinite())
                {
                    points.push_back(box.min);
                    points.push_back(box.max);
                }
            }
        return points;
    }

    void ExpectSameAnswers(const std::string& phase)
    {
        SCOPED_TRACE(phase);
        const std::vector<Vec2> points = QueryPoints();
        // Answers picks shapes at random, so the second run has to start from the same generator
        // state; otherwise the lists would belong to different questions.
        const std::mt19937 state = m_random;
        const auto indexed = Answers(false, points);
        m_random = state;
        const auto walked = Answers(true, points);
        // Must stop here on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(walked.size(), indexed.size());
        size_t hits = 0;
        for (size_t i = 0; i < walked.size(); ++i)
        {
            EXPECT_EQ(walked[i], indexed[i]) << "search " << i;
            hits += walked[i].size();
        }
        // Two empty results would also be equal, so the lists must hold more than one entry each
        // on average.
        EXPECT_LT(walked.size(), hits) << "the searches find something";
    }

    app::GroupPtr RandomGroup(int oneIn)
    {
        const app::GroupPtr group(new app::Group());
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (OneIn(oneIn))
                group->Add(entity);
        return group;
    }

    std::mt19937 m_random;
    std::uniform_real_distribution<float> m_place{-kSpan / 2, kSpan / 2};
};

// As built, after the simulation moved the shapes, after a group was moved by hand, after an
// erasure and after its undo, which brings back copies in the old places.
TEST_F(PickIndexTest, TheIndexAnswersAsTheWalkOfTheWholeList)
{
    for (const unsigned seed : {1u, 7u, 2024u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Fill(seed);
        ExpectSameAnswers("built");
        for (int step = 0; step < 5; ++step)
            m_sim.SingleStep();
        ExpectSameAnswers("stepped");
        app::GroupPtr moved = RandomGroup(8);
        // 0.8 and 0.6 have squares that add up to 1, like the cosine and sine of one angle, so the
        // group is turned and shifted but not scaled.
        m_scene.TransformGroup(moved, math::TMat2D<float>(0.8f, 0.6f, 1.5f, -2), false);
        ExpectSameAnswers("moved");
        // One object serves both steps: Undo needs what Do removed, so it must live until both
        // comparisons are over.
        app::EraseEntities erase("UndoErase", RandomGroup(4));
        erase.Do();
        ExpectSameAnswers("erased");
        erase.Undo();
        ExpectSameAnswers("undone");
        m_scene.ClearScene();
        // The selection holds entity pointers of its own; emptying it keeps this seed's entities
        // out of the next seed's selected searches.
        m_scene.m_selection->m_entities.clear();
    }
}

} // namespace
} // namespace apptest

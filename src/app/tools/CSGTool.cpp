/*
 * Keeps a group of cloned entities centred on the pointer, draws them through the scene drawer's
 * m_extraDraw slot and applies them to the scene on a left click. The clones are held by the
 * group, by a typed list used for moving them and by the preview used for drawing, so a replaced
 * entity has to be replaced in all three. Colours live twice: the entities wear a faded version,
 * while m_savedColors holds the full one, matched to the group purely by iteration order. The
 * click handler, Activate and the getters call EnsureShape first, because the default circle is
 * made lazily.
 */
#include "app/tools/CSGTool.h"

#include "app/base/Defaults.h"
#include "app/base/Shell.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/ExtraDraw.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/scene/SceneDrawer.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "input/Key.h"
#include "logging/Log.h"
#include "physics/body/Circle.h"
#include "util/Assert.h"
#include "util/Callback.h"
#include "util/HashMap_Closed.h"
#include "util/Profiler2.h"

#include <algorithm>
#include <cmath>

namespace app
{

using math::Vec2;
using math::Vec4;

namespace
{

const math::real kFirstShapeRadius = 0.5f;
const float kPreviewAlpha = 0.5f;

const char* UndoName(CSG::Operation operation)
{
    switch (operation)
    {
    case CSG::CUT:
        return "UndoCSG_Cut";
    case CSG::INTERSECT:
        return "UndoCSG_Intersect";
    case CSG::DIFFERENCE:
        return "UndoCSG_Difference";
    default:
        return "UndoCSG_Union";
    }
}

void LogFailure(const std::exception& e)
{
    logging::Log(logging::LOG_ERROR, "CSG-tool failed: " + util::String(e.what()));
}

Camera& SceneCamera()
{
    return Scene::GetInstance()->GetCamera();
}

} // namespace

CSGTool::CSGTool()
    : m_scale(script::CreateAttrib(this, "scale", 1.0f)), m_lastScale(1),
      m_operation(CSG::Operation(0)), m_active(false), m_lastZoom(0), m_firstShapePending(true)
{
    m_operation = CSG::UNION;
    // A change of the scale takes effect at once through this callback instead of waiting for the
    // next frame's Update.
    m_scale->AddCallback(util::MakeCallback(&CSGTool::Update, this));
}

CSGTool::~CSGTool() = default;

void CSGTool::EnsureShape()
{
    if (!m_firstShapePending)
        return;
    // The group only serves as a source: MakeExtraDraw clones the circle out of it and clears the
    // pending flag.
    const GroupPtr circle(new Group(util::String()));
    circle->Add(EntityPtr(new CircleEntity(
        util::SharedPtr<physics::Circle>(new physics::Circle(kFirstShapeRadius, Vec2(0, 0))))));
    MakeExtraDraw(circle);
}

const GroupPtr& CSGTool::GetShapeGroup()
{
    EnsureShape();
    return m_shapeGroup;
}

const util::SharedPtr<ExtraDraw>& CSGTool::GetPreview()
{
    EnsureShape();
    return m_preview;
}

const std::vector<Vec4>& CSGTool::GetSavedColors()
{
    EnsureShape();
    return m_savedColors;
}

void CSGTool::Activate()
{
    EnsureShape();
    GetShell().GetSceneDrawer().m_extraDraw = m_preview;
    m_active = true;
}

// Only the drawer's slot is emptied; the shape and its preview stay, so a later Activate shows the
// same ones again.
void CSGTool::Deactivate()
{
    GetShell().GetSceneDrawer().m_extraDraw = util::SharedPtr<ExtraDraw>();
    m_active = false;
}

// The source is taken by value, so it survives the reset of m_shapeGroup below even when it is
// that very group.
void CSGTool::MakeExtraDraw(GroupPtr source)
{
    CODE_ASSERT(source);
    m_firstShapePending = false;
    // Assigning the scale can run Update through the constructor's callback. With no group set,
    // Update returns at once and the outgoing shape is not resized.
    m_shapeGroup = GroupPtr();
    m_lastScale = 1;
    if (m_scale.Differs(1.0f))
        m_scale = 1.0f;
    m_shapeGroup = GroupPtr(new Group(util::String()));
    m_shapeEntities.clear();
    m_preview = util::SharedPtr<ExtraDraw>(new ExtraDraw);
    m_savedColors.clear();
    for (const EntityPtr& entity : source->m_entities)
    {
        const FiniteGeomEntity* shape = dynamic_cast<const FiniteGeomEntity*>(entity.Get());
        // Entities that are not finite shapes, or whose Clone gives null, are left out.
        const GeomEntityPtr copy = shape ? shape->Clone() : GeomEntityPtr();
        if (!copy)
            continue;
        m_shapeGroup->Add(copy);
        m_shapeEntities.push_back(util::SharedPtrDynamicCast<FiniteGeomEntity>(copy));
        m_preview->m_entities.push_back(copy);
        if (dynamic_cast<CircleEntity*>(copy.Get()))
            if (auto* cake =
                    dynamic_cast<script::TAttrib<bool>*>(copy->FindVariablePtr("drawCake")))
                cake->Set(false);
    }
    // The colours must be read before the tint goes on, or the preview's alpha would be saved as
    // the shape's own.
    TakeColors();
    ShowSavedColors(true);
    std::stable_sort(m_preview->m_entities.begin(), m_preview->m_entities.end(), CompareZDepth);
    // An empty shape clears what an active tool showed before.
    if (m_shapeGroup->IsEmpty())
    {
        if (m_active)
            GetShell().GetSceneDrawer().m_extraDraw = m_preview;
        Cancel();
        return;
    }
    if (m_active)
        GetShell().GetSceneDrawer().m_extraDraw = m_preview;
    // Baseline for the zoom ratio in Update, so the new shape starts at the size it came with.
    m_lastZoom = SceneCamera().GetZoom();
}

void CSGTool::Update(math::real)
{
    Update();
}

void CSGTool::Update()
{
    if (!m_active || !m_shapeGroup)
        return;
    PROFILE2_SECTION("CSGTool::Update");
    const math::BoundingBox2 box = m_shapeGroup->CalcAABB();
    const Vec2 mouse = GetShell().GetMousePos();
    // Brings the centre of the bounding box to the pointer: a box from (2, 2) to (4, 4) with the
    // pointer at (10, 5) moves by (7, 2).
    const Vec2 offset = mouse - (box.min + box.max) * 0.5f;
    if (math::IsFinite(offset) && offset != Vec2(0, 0))
        for (const util::SharedPtr<FiniteGeomEntity>& entity : m_shapeEntities)
            if (const physics::GeomPtr& geom = entity->GetGeom())
                geom->SetPos(geom->m_pos + offset);
    const float zoom = SceneCamera().GetZoom();
    const float scale = m_scale.Get();
    // Only the change since the last call counts. Doubling the scale gives 2; zooming from 50 to
    // 100 gives 0.5, which halves the shape in the world and so keeps its size on the screen.
    const float ratio = (scale / m_lastScale) * (m_lastZoom / zoom);
    m_lastZoom = zoom;
    m_lastScale = scale;
    // A ratio that is not a number follows a scale of 0, which the shape never took.
    if (ratio == 1 || !std::isfinite(ratio))
        return;
    // Scales about the pointer, which stays fixed: with ratio 2 and mouse.x 3, x = 4 goes to 8 - 3
    // = 5, twice as far from the pointer as before.
    Rescale(math::Mat3(ratio, 0, mouse.x * (1 - ratio), 0, ratio, mouse.y * (1 - ratio), 0, 0, 1));
}

// The copies carry the tinted colours; each gets the saved colour of the entity it replaced,
// whatever order the group yields them in now.
void CSGTool::Rescale(const math::Mat3& transform)
{
    // While inactive, Update returns early, so nothing moves or rescales the shape until Activate
    // at the end.
    Deactivate();
    util::HashMap_Closed<EntityPtr, Vec4> colors;
    size_t index = 0;
    for (const EntityPtr& entity : m_shapeGroup->m_entities)
        if (index < m_savedColors.size())
            colors.insert(entity, m_savedColors[index++]);
    Scene& scene = *Scene::GetInstance();
    // A copy of the set, since ScaleTransform may swap the group's entities and the old ones must
    // still be found for removal.
    const EntitySet members = m_shapeGroup->m_entities;
    for (const EntityPtr& entity : members)
        scene.AddEntity(entity);
    EntityMap replaced;
    GeomMap geoms;
    try
    {
        scene.ScaleTransform(m_shapeGroup, transform, replaced, geoms);
    }
    catch (const std::exception& e)
    {
        // A failure is only logged, because the clean-up below has to run either way.
        LogFailure(e);
    }
    for (const EntityPtr& entity : m_shapeGroup->m_entities)
        scene.RemoveEntity(entity);
    // Catches originals that are no longer in the group but are still in the scene.
    for (const EntityPtr& entity : members)
        if (scene.HasEntity(entity))
            scene.RemoveEntity(entity);
    for (const EntityMap::Entry& entry : replaced)
    {
        const auto found = colors.find(entry.first);
        if (found != colors.end())
            colors.insert(entry.second, found->second);
    }
    // Rebuilt in the group's present order, since ShowSavedColors pairs colours with entities by
    // position.
    m_savedColors.clear();
    for (const EntityPtr& entity : m_shapeGroup->m_entities)
    {
        const auto found = colors.find(entity);
        m_savedColors.push_back(found != colors.end() ? found->second : entity->GetColor());
    }
    RefillLists();
    Activate();
}

void CSGTool::RefillLists()
{
    m_shapeEntities.clear();
    m_preview->m_entities.clear();
    for (const EntityPtr& entity : m_shapeGroup->m_entities)
        if (const auto shape = util::SharedPtrDynamicCast<FiniteGeomEntity>(entity))
        {
            m_shapeEntities.push_back(shape);
            m_preview->m_entities.push_back(entity);
        }
}

void CSGTool::TakeColors()
{
    m_savedColors.clear();
    for (const EntityPtr& entity : m_shapeGroup->m_entities)
        m_savedColors.push_back(entity->GetColor());
}

void CSGTool::ShowSavedColors(bool preview)
{
    size_t index = 0;
    for (const EntityPtr& entity : m_shapeGroup->m_entities)
    {
        if (index == m_savedColors.size())
            break;
        Vec4 color = m_savedColors[index++];
        if (preview)
            color.w = kPreviewAlpha;
        entity->SetColor(color);
    }
}

void CSGTool::OnClick(const input::ClickEvent& event)
{
    EnsureShape();
    if (event.handled || event.key != input::Key::MOUSE_LEFT || m_operation == 0 || !m_shapeGroup)
        return;
    PROFILE2_SECTION("CSGTool::OnClick");
    const SnapshotPtr before(new Snapshot);
    try
    {
        if (CSG::OperateWithGroup(m_operation, m_shapeGroup))
        {
            Undoer::GetInstance()->PushSnapshot(before, UndoName(m_operation));
            event.SetHandled(true);
        }
        else
            PlaceShape(before);
    }
    catch (const std::exception& e)
    {
        LogFailure(e);
        // PlaceShape may have thrown while the shape wore its full colours, so the tint is put
        // back before the scene is restored.
        ShowSavedColors(true);
        try
        {
            before->Restore();
        }
        catch (const std::exception& failure)
        {
            util::ReportSwallowed(failure, WHERE);
        }
    }
}

// Recorded, or the next Undo would take the copies away with the step before them for good.
void CSGTool::PlaceShape(const SnapshotPtr& before)
{
    // The copies take over the colours worn at this moment, so the tint comes off first and
    // returns only after TakeColors has read the full colours again.
    ShowSavedColors(false);
    const GroupPtr placed =
        Scene::GetInstance()->FindCloneIntersections(m_shapeGroup->Copy(), true, 0, 0);
    if (Defaults::GetInstance()->GetGlueToWorld())
        placed->GlueToWorld();
    TakeColors();
    ShowSavedColors(true);
    if (!placed->m_entities.empty())
        Undoer::GetInstance()->PushSnapshot(before, "UndoClone");
}

} // namespace app

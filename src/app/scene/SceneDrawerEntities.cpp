#include <GL/gl.h>

#include "app/scene/SceneDrawer.h"

#include "app/base/Shell.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/MultMatrix.h"
#include "app/scene/ExtraDraw.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/scene/SceneDrawerHelpers.h"
#include "input/Input.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "rendering/Renderer.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

// The entity pass: the visible entities in depth order with their highlights, the clone
// preview's copies and the extra entities a tool shows.
namespace app
{

using math::real;
using scene_drawing::Contains;

namespace
{

// The transform that moves by the offset.
math::Mat3 Translation(const math::Vec2& offset)
{
    return math::Mat3(1, 0, offset.x, 0, 1, offset.y, 0, 0, 1);
}

} // namespace

// The visible entities, the clone preview's copies and the extra entities, each a step
// nearer in depth than the last.
void SceneDrawer::DrawEntities()
{
    const util::ProfileScope scope("DrawEntities");
    UpdateHighlights();
    const rendering::KeepColor color;
    const real step = 1 / real(CountDrawnEntities() + 5);
    rendering::GLFunctions& gl = rendering::GL();
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    const EntityDrawInfo plain;
    DrawVisibleEntities(plain, step);
    DrawClones(plain, step);
    DrawExtraEntities(plain, step);
    gl.Translatef(0, 0, step);
    gl.Disable(GL_DEPTH_TEST);
}

// The pointer's pick stands out while the simulation is stopped; with the pointer over a
// window the last frame's flags stay.
void SceneDrawer::UpdateHighlights()
{
    if (!GetShell().IsMouseOverApp())
        return;
    const util::ProfileScope scope("Mouse-over");
    if (physics::Simulation::GetInstance()->m_running.Get())
    {
        for (const EntityPtr& entity : m_visibleEntities)
            entity->m_highlighted = false;
        return;
    }
    GroupPtr picked;
    {
        const util::ProfileScope finding("Finding highlight");
        picked = Scene::GetInstance()->GetClickGroup(GetShell().GetMousePos(), false);
    }
    for (const EntityPtr& entity : m_visibleEntities)
        entity->m_highlighted = Contains(picked, entity);
}

// How many entities the pass draws, which sets its depth step.
size_t SceneDrawer::CountDrawnEntities() const
{
    size_t count = m_visibleEntities.size();
    if (m_clonePreview)
        count += m_clonePreview->group->m_entities.size();
    if (m_extraDraw)
        count += m_extraDraw->m_entities.size();
    return count;
}

bool SceneDrawer::CanDrawThrough(const math::Mat3& transform, bool& reported)
{
    if (math::Determinant(transform) != 0)
    {
        reported = false;
        return true;
    }
    if (!reported)
        logging::Log(logging::LOG_WARNING,
                     "A preview under a transform without an inverse is not drawn");
    reported = true;
    return false;
}

// The visible entities, those of the transform preview through its transform.
void SceneDrawer::DrawVisibleEntities(const EntityDrawInfo& plain, real step)
{
    EntityDrawInfo preview = plain;
    bool previewDrawn = false;
    if (m_transformPreview)
    {
        previewDrawn = CanDrawThrough(m_transformPreview->transform, m_reportedSingularPreview);
        preview.mode = 1;
        preview.transform = m_transformPreview->transform;
        if (previewDrawn)
            preview.inverseTransform = math::Inverted(preview.transform);
    }
    const Group& selection = *Scene::GetInstance()->m_selection;
    const bool ctrl = input::Input::GetInstance()->IsModifierDown(input::Input::kEitherCtrl);
    static util::Profiler2::Section s_section("Entity::Draw");
    for (const EntityPtr& entity : m_visibleEntities)
    {
        const util::SectionTimer timer(s_section);
        rendering::GL().Translatef(0, 0, step);
        entity->m_selected = selection.m_entities.find(entity) != selection.m_entities.end() &&
                             (!m_clonePreview || !Contains(m_clonePreview->group, entity) || ctrl);
        if (m_transformPreview && Contains(m_transformPreview->group, entity))
        {
            if (!previewDrawn)
                continue;
            const rendering::MatrixScope matrix;
            MultMatrix(preview.transform);
            entity->Draw(preview);
        }
        else
            entity->Draw(plain);
    }
}

// The clone preview's copies, shifted by its offset and shown selected.
void SceneDrawer::DrawClones(const EntityDrawInfo& plain, real step)
{
    if (!m_clonePreview)
        return;
    const math::Vec2 offset = m_clonePreview->offset;
    EntityDrawInfo record = plain;
    record.mode = 2;
    record.transform = Translation(offset);
    record.inverseTransform = Translation(-offset);
    static util::Profiler2::Section s_section("Entity::Draw clone");
    for (const EntityPtr& copy : m_clonePreview->copies)
    {
        const util::SectionTimer timer(s_section);
        copy->m_selected = true;
        rendering::GL().Translatef(offset.x, offset.y, step);
        copy->Draw(record);
        rendering::GL().Translatef(-offset.x, -offset.y, 0);
    }
}

// The extra entities a tool shows, through their transform.
void SceneDrawer::DrawExtraEntities(const EntityDrawInfo& plain, real step)
{
    if (!m_extraDraw || !CanDrawThrough(m_extraDraw->m_transform, m_reportedSingularExtra))
        return;
    EntityDrawInfo record = plain;
    record.mode = 3;
    record.transform = m_extraDraw->m_transform;
    record.inverseTransform = math::Inverted(record.transform);
    static util::Profiler2::Section s_section("Entity::Draw extra entity");
    for (const EntityPtr& entity : m_extraDraw->m_entities)
    {
        const util::SectionTimer timer(s_section);
        entity->m_selected = false;
        rendering::GL().Translatef(0, 0, step);
        const rendering::MatrixScope matrix;
        MultMatrix(record.transform);
        entity->Draw(record);
    }
}

} // namespace app

#pragma once

#include "app/tools/Tool.h"
#include "math/Vector2.h"
#include "physics/Forward.h"

namespace app
{

class SpringEntity;

// Draws a spring from the shape under the press (or the background) to the one under the
// release. While dragging, a spring outside the scene and the simulation follows the pointer,
// its start end riding on its shape, its rest length the distance of its ends.
class SpringTool : public Tool
{
public:
    SpringTool();
    ~SpringTool() override;

    void OnDragStart(const input::DragEvent& event) override;
    // Left releases only, handled or not.
    void OnDragEnd(const input::DragEvent& event) override;
    // The preview's ends follow the start shape and the pointer.
    void Update(math::real dt) override;
    void Draw(const DrawInfo& info) override;
    // Drops the preview; the start shape is kept.
    void Cancel() override;
    bool AllowsSelect() const override { return false; }
    util::String GetName() const override { return "spring"; }

    // The spring shown now; null for none.
    const util::SharedPtr<SpringEntity>& GetPreview() const { return m_spring; }

private:
    // The preview from the start's present place to the point on the shape, reconnected.
    void Connect(const physics::GeomPtr& endGeom, const math::Vec2& endPoint);

    physics::GeomPtr m_startGeom;
    math::Vec2 m_startLocal;
    util::SharedPtr<SpringEntity> m_spring;
};

using SpringToolPtr = util::SharedPtr<SpringTool>;

} // namespace app

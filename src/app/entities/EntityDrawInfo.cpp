/*
 * Picks the colours of entity borders, which depend on the sky's contrast colour and on the
 * entity's state.
 */
#include "app/entities/EntityDrawInfo.h"

#include "app/entities/Entity.h"

namespace app
{

EntityDrawInfo::EntityDrawInfo()
    : mode(0), highlightColor(contrastColor == math::Vec3(1, 1, 1) ? contrastColor
                                                                   : math::Vec3(0.5f, 0.5f, 0.5f))
{
}

// Selection wins over highlighting. Colour (0.8, 0.4, 0.2) gives (0.16, 0.08, 0.04) when
// highlighted and (0.4, 0.2, 0.1) otherwise.
math::Vec4 GetBorderColor(const EntityDrawInfo& info, const Entity& entity)
{
    const math::Vec4 c = entity.GetColor();
    if (entity.m_selected)
        return math::Vec4(info.highlightColor.x, info.highlightColor.y, info.highlightColor.z, 1);
    if (entity.m_highlighted)
        return math::Vec4(0.2f * c.x, 0.2f * c.y, 0.2f * c.z, 1);
    return math::Vec4(0.5f * c.x, 0.5f * c.y, 0.5f * c.z, entity.HasOpaqueBorders() ? 1 : c.w);
}

} // namespace app

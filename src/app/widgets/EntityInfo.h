#pragma once

#include "app/entities/Entity.h"
#include "gui/Component.h"
#include "gui/Forward.h"

#include <array>

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The body of the entity information window: nine lines of physical quantities of a group,
// rebuilt every frame. It counts the entities the group held when the panel was made (and
// keeps them alive), but the water particles the group holds now.
class EntityInfo : public gui::Component
{
public:
    static const size_t kLineCount = 9;

    explicit EntityInfo(const GroupPtr& group);
    ~EntityInfo() override;

    void Update(math::real dt) override;

    // The number text of every line: "NaN" or "inf" when not finite, "0" below 0.001, else
    // the magnitude with five significant digits; "-" before a negative value, and with the
    // flag "+" before a positive one and " " before "0".
    static util::String FormatValue(math::real value, bool withSign);

private:
    GroupPtr m_group;
    EntitySet m_entities;
    // Area, mass, torque, largest hinge impulse, velocity, angular velocity, momentum,
    // angular momentum, energy.
    std::array<gui::LabelPtr, kLineCount> m_lines;
};

} // namespace app

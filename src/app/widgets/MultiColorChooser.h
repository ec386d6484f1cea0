#pragma once

#include "app/widgets/ColorChooser.h"
#include "math/Vec4List.h"

#include <cstddef>
#include <vector>

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;
using ColorAttribList = std::vector<ColorAttribPtr>;

// The chooser of several colours at once, which shows a component the colours differ in as
// mixed. Its defaults are the colours' common components when it was built.
class MultiColorChooser : public ColorChooser
{
public:
    // "Nothing to set color to" (BadDataException) for no colours.
    explicit MultiColorChooser(size_t count);
    ~MultiColorChooser() override;

    // Every colour merged with the given one, then written at once.
    void SetColor(const math::Vec4& color) override;
    // The first colour in slider space, NaN in each component another differs in (exactly);
    // four NaN without colours.
    math::Vec4 GetColor() const override;
    math::Vec4 GetDefaultColor() const override { return m_defaultColor; }
    void RandomizeColors() override;

    // The targets' RGBA colours, in target order.
    virtual math::Vec4List GetAllColors() const = 0;
    // The i-th colour to the i-th target; exactly one colour per target.
    virtual void SetAllColors(const math::Vec4List& colors) = 0;

protected:
    math::Vec4 m_defaultColor;
};

// The "color" of every entity of a group, whether the entity is in the scene or not.
class EntityColorChooser : public MultiColorChooser
{
public:
    explicit EntityColorChooser(const GroupPtr& group);
    // The count is the group's number of entities (a code assertion).
    EntityColorChooser(size_t count, const GroupPtr& group);
    ~EntityColorChooser() override;

    math::Vec4List GetAllColors() const override;
    void SetAllColors(const math::Vec4List& colors) override;
    // Some entity of the group is in the scene.
    bool HasLiveTargets() const override;

private:
    GroupPtr m_group;
};

// A list of colour attributes, such as the text colours of several boxes.
class AttribsColorChooser : public MultiColorChooser
{
public:
    explicit AttribsColorChooser(const ColorAttribList& attribs);
    // The count is the list's length (a code assertion).
    AttribsColorChooser(size_t count, const ColorAttribList& attribs);
    ~AttribsColorChooser() override;

    math::Vec4List GetAllColors() const override;
    void SetAllColors(const math::Vec4List& colors) override;
    bool HasLiveTargets() const override { return true; }

private:
    ColorAttribList m_attribs;
};

} // namespace app

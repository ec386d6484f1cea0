/*
 * Builds script lists for three math types and instantiates the attribute templates for the
 * header's table of types.
 */
#include "script/TypedAttributes.h"

namespace script
{

namespace
{
// Number is the element type that script sees, Component the type of the native values.
template <class Number, class Component>
ObjectPtr ListOfNumbers(std::initializer_list<Component> values)
{
    ListPtr list(new List());
    ObjectList& elements = list->GetElements();
    elements.reserve(values.size());
    for (const Component value : values)
        elements.push_back(ObjectPtr(new Value<Number>(value)));
    return list;
}
} // namespace

ObjectPtr ToObject(const math::Vec2i& value)
{
    return ListOfNumbers<int>({value.x, value.y});
}

ObjectPtr ToObject(const math::Vec4& value)
{
    return ListOfNumbers<float>({value.x, value.y, value.z, value.w});
}

ObjectPtr ToObject(const math::Mat3& value)
{
    const float* m = value.m;
    return ListOfNumbers<float>({m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]});
}

#define VEXO_INSTANTIATE_TYPED_ATTRIB(T)                                                           \
    template class TAttrib<T>;                                                                     \
    template class Attrib<T>;
// The header declares these instantiations extern, so their code comes from here. A type added to
// the table needs both ToObject and ObjectToValue.
VEXO_TYPED_ATTRIB_TYPES(VEXO_INSTANTIATE_TYPED_ATTRIB)
#undef VEXO_INSTANTIATE_TYPED_ATTRIB

} // namespace script

/*
 * Applies native math to script values: real functions to numbers and lists, colour conversions to
 * three or four components. Results are new objects; the arguments stay unchanged.
 */
#include "script/MathLibrary.h"

#include "script/ValueConversions.h"

namespace script
{

ObjectPtr ApplyRealFunction(RealFunction function, const ObjectPtr& x)
{
    if (const List* list = ObjectCast<const List>(x.Get()))
    {
        const ValueNestingGuard nesting;
        ListPtr result(new List());
        ObjectList& elements = result->GetElements();
        elements.reserve(list->GetElements().size());
        // Nested lists keep their shape: a square root over [4.0, [9.0]] gives [2.0, [3.0]].
        for (const ObjectPtr& element : list->GetElements())
            elements.push_back(ApplyRealFunction(function, element));
        return result;
    }
    return ObjectPtr(new Value<float>(function(ObjectToValue<float>(x))));
}

Float PI()
{
    return 3.14159265358979323846f;
}

ObjectPtr ColorConverter(const ObjectPtr& color, const Settings&, ColorConversion conversion,
                         const util::String& name)
{
    const List* list = ObjectCast<const List>(color.Get());
    if (!list)
        THROW(ScriptException, "Not a color");
    // The length is checked before converting, so a list of two or five elements gets the message
    // that names the function.
    const size_t count = list->GetElements().size();
    if (count == 3)
        return ToObject(conversion(ObjectToValue<math::Vec3>(color)));
    if (count == 4)
    {
        // The conversion sees only the first three components: [r, g, b, 0.5] still ends in 0.5.
        const math::Vec4 rgba = ObjectToValue<math::Vec4>(color);
        const math::Vec3 converted = conversion(math::Vec3(rgba.x, rgba.y, rgba.z));
        ListPtr result(new List());
        for (float component : {converted.x, converted.y, converted.z, rgba.w})
            result->GetElements().push_back(ToObject(component));
        return result;
    }
    THROW(ScriptException, name + " must have a 3 or 4 component vector as input");
}

} // namespace script

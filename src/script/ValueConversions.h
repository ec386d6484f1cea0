/*
 * Converts between script objects and native values in both directions. ObjectToValue is chosen by
 * the requested type, which callers must name because it appears only in the return type, while
 * ToObject is chosen by its argument's type. ObjectToVec fills a component vector, and
 * ObjectToVector unpacks a script list and passes each element back through ObjectToValue.
 */
#pragma once

#include "math/BoundingBox2.h"
#include "math/Matrix2.h"
#include "math/Matrix3.h"
#include "math/Matrix4.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "script/Objects.h"
#include "util/VectorPOD.h"

#include <vector>

namespace script
{

// Strict conversions of script values to native ones: the only widening is integer to real.
template <class T> T ObjectToValue(ObjectPtr object);

// A specialisation must be declared before its first use in a translation unit, so a new one
// belongs here, where callers see it before they could instantiate the general template.
template <> bool ObjectToValue<bool>(ObjectPtr object);
template <> int ObjectToValue<int>(ObjectPtr object);
template <> unsigned int ObjectToValue<unsigned int>(ObjectPtr object);
template <> long double ObjectToValue<long double>(ObjectPtr object);
template <> double ObjectToValue<double>(ObjectPtr object);
template <> float ObjectToValue<float>(ObjectPtr object);
template <> util::String ObjectToValue<util::String>(ObjectPtr object);
template <> ObjectList ObjectToValue<ObjectList>(ObjectPtr object);
template <> FunctionPtr ObjectToValue<FunctionPtr>(ObjectPtr object);
template <> math::Vec2 ObjectToValue<math::Vec2>(ObjectPtr object);
template <> math::Vec2i ObjectToValue<math::Vec2i>(ObjectPtr object);
template <> math::Vec3 ObjectToValue<math::Vec3>(ObjectPtr object);
template <> math::Vec4 ObjectToValue<math::Vec4>(ObjectPtr object);
template <> math::Mat2 ObjectToValue<math::Mat2>(ObjectPtr object);
template <> math::Mat3 ObjectToValue<math::Mat3>(ObjectPtr object);
template <> math::Mat4 ObjectToValue<math::Mat4>(ObjectPtr object);
template <> math::BoundingBox2 ObjectToValue<math::BoundingBox2>(ObjectPtr object);
template <>
util::VectorPOD<math::Vec2> ObjectToValue<util::VectorPOD<math::Vec2>>(ObjectPtr object);
template <>
std::vector<util::VectorPOD<math::Vec2>>
ObjectToValue<std::vector<util::VectorPOD<math::Vec2>>>(ObjectPtr object);
template <> util::StringList ObjectToValue<util::StringList>(ObjectPtr object);
template <>
std::vector<util::StringList> ObjectToValue<std::vector<util::StringList>>(ObjectPtr object);
template <> std::vector<unsigned int> ObjectToValue<std::vector<unsigned int>>(ObjectPtr object);

// Writes the components one by one: after a failure the earlier ones hold their new values.
template <class V> void ObjectToVec(V& vector, ObjectPtr object);
// The argument count separates this from the overload above. If the fill throws, the half-written
// local is lost with it and nothing partial reaches the caller.
template <class V> V ObjectToVec(ObjectPtr object)
{
    V vector{};
    ObjectToVec(vector, object);
    return vector;
}

// Every element converted with the conversion for T.
template <class T> std::vector<T> ObjectToVector(ObjectPtr object)
{
    const ObjectList list = ObjectToValue<ObjectList>(object);
    // Sized up front, so T needs a default constructor and assignment; a list of three fills
    // indices 0 to 2, and an empty list gives an empty vector.
    std::vector<T> result(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        result[i] = ObjectToValue<T>(list[i]);
    return result;
}

// Fresh script values of native ones, in the shapes ObjectToValue reads back.
ObjectPtr ToObject(const bool& value);
ObjectPtr ToObject(const int& value);
ObjectPtr ToObject(const unsigned int& value);
ObjectPtr ToObject(const float& value);
ObjectPtr ToObject(const double& value);
// Wrap a string literal in util::String before the call: a char pointer converts to bool by a
// standard conversion, which ranks above a user-defined one, so the bool overload would win.
ObjectPtr ToObject(const util::String& value);
ObjectPtr ToObject(const math::Vec2& value);
ObjectPtr ToObject(const math::Vec3& value);
ObjectPtr ToObject(const util::VectorPOD<math::Vec2>& value);
ObjectPtr ToObject(const std::vector<util::VectorPOD<math::Vec2>>& value);
ObjectPtr ToObject(const util::StringList& value);
ObjectPtr ToObject(const std::vector<util::StringList>& value);
ObjectPtr ToObject(const std::vector<unsigned int>& value);

} // namespace script

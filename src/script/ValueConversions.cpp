/*
 * Converts values between script objects and native types. ObjectToValue tests what the object
 * holds and, with the exception of functions, throws a ScriptException when it does not fit;
 * ToObject builds a new object. Vectors, matrices and lists are converted element by element down
 * to the scalars, so an error deep inside surfaces with the scalar's message. Script numbers are
 * int or float here, which is why unsigned and double values pass through those two.
 */
#include "script/ValueConversions.h"

#include "util/LexCast.h"

namespace script
{

namespace
{

// Null when the object holds another type. The result points into the object, so it must not
// outlive it.
template <class T> const T* As(const ObjectPtr& object)
{
    const Value<T>* value = ObjectCast<const Value<T>>(object.Get());
    return value ? &value->GetValue() : nullptr;
}

// The list must have exactly N numbers, in the order of the matrix's own storage. The error text
// covers a wrong length only; an element that is no number fails with "Not a real".
template <class M, size_t N> M ObjectToMatrix(const ObjectPtr& object, const char* error)
{
    const ObjectList list = ObjectToValue<ObjectList>(object);
    if (list.size() != N)
        THROW(ScriptException, error);
    M matrix;
    for (size_t i = 0; i < N; ++i)
        matrix.m[i] = ObjectToValue<float>(list[i]);
    return matrix;
}

// Works for nested containers too: the ToObject of an element may call ListOf again. An empty
// container gives an empty list, not a null object.
template <class T> ObjectPtr ListOf(const T& values)
{
    ListPtr list(new List());
    ObjectList& elements = list->GetElements();
    elements.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        elements[i] = ToObject(values[i]);
    return list;
}

ObjectPtr ListOfFloats(std::initializer_list<float> values)
{
    ListPtr list(new List());
    for (float value : values)
        list->GetElements().push_back(ObjectPtr(new Value<float>(value)));
    return list;
}

template <class V> constexpr size_t ComponentCount();
template <> constexpr size_t ComponentCount<math::Vec2>()
{
    return 2;
}
template <> constexpr size_t ComponentCount<math::Vec2i>()
{
    return 2;
}
template <> constexpr size_t ComponentCount<math::Vec3>()
{
    return 3;
}
template <> constexpr size_t ComponentCount<math::Vec4>()
{
    return 4;
}

// The overload's return type also decides which elements ObjectToVec accepts: floats or integers
// here, integers only for Vec2i. An index past the end would give the last component, so the
// caller keeps it in range.
float& Component(math::Vec2& v, size_t i)
{
    return i == 0 ? v.x : v.y;
}
int& Component(math::Vec2i& v, size_t i)
{
    return i == 0 ? v.x : v.y;
}
float& Component(math::Vec3& v, size_t i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}
float& Component(math::Vec4& v, size_t i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : (i == 2 ? v.z : v.w));
}

} // namespace

// No number counts as a truth value: an integer 1 is refused.
template <> bool ObjectToValue<bool>(ObjectPtr object)
{
    if (const bool* value = As<bool>(object))
        return *value;
    THROW(ScriptException, "Not a bool");
}

// A float is refused even when it is whole, so 2.0 does not pass for 2.
template <> int ObjectToValue<int>(ObjectPtr object)
{
    if (const int* value = As<int>(object))
        return *value;
    THROW(ScriptException, "Not an integer");
}

template <> unsigned int ObjectToValue<unsigned int>(ObjectPtr object)
{
    // Keeps the bits and does not refuse negatives: -1 becomes 4294967295. This undoes what
    // ToObject does to large unsigned values.
    return static_cast<unsigned int>(ObjectToValue<int>(object));
}

// The root of the real conversions: double and float both come through here, and so accept
// integers as well.
template <> long double ObjectToValue<long double>(ObjectPtr object)
{
    if (const float* value = As<float>(object))
        return *value;
    if (const int* value = As<int>(object))
        return *value;
    THROW(ScriptException, "Not a real");
}

template <> double ObjectToValue<double>(ObjectPtr object)
{
    // Rounds to float on purpose of the type, so a double never holds more than script's float
    // does: the integer 16777217 arrives as 16777216.
    return static_cast<float>(ObjectToValue<long double>(object));
}

template <> float ObjectToValue<float>(ObjectPtr object)
{
    return static_cast<float>(ObjectToValue<double>(object));
}

template <> util::String ObjectToValue<util::String>(ObjectPtr object)
{
    if (const util::String* value = As<std::string>(object))
        return *value;
    THROW(ScriptException, "Not a string");
}

// Returns a copy of the list that shares its elements: adding to the copy leaves the script's list
// as it was.
template <> ObjectList ObjectToValue<ObjectList>(ObjectPtr object)
{
    if (const List* list = ObjectCast<const List>(object.Get()))
        return list->GetElements();
    THROW(ScriptException, "Not a list");
}

template <> FunctionPtr ObjectToValue<FunctionPtr>(ObjectPtr object)
{
    const FunctionPtr ret = ObjectCast<Function>(object);
    // Anything but a function breaks an assertion instead of raising a ScriptException, so callers
    // must know the type beforehand.
    CODE_ASSERT(ret);
    return ret;
}

// Takes the component type from the matching Component overload, so one body serves float and
// integer vectors.
template <class V> void ObjectToVec(V& vector, ObjectPtr object)
{
    using ComponentType = std::remove_reference_t<decltype(Component(vector, 0))>;
    const ObjectList list = ObjectToValue<ObjectList>(object);
    const size_t n = ComponentCount<V>();
    if constexpr (std::is_same_v<V, math::Vec4>)
    {
        // A colour without alpha is opaque.
        if (list.size() == 3)
        {
            vector.x = ObjectToValue<float>(list[0]);
            vector.y = ObjectToValue<float>(list[1]);
            vector.z = ObjectToValue<float>(list[2]);
            vector.w = 1;
            return;
        }
    }
    if (list.size() != n)
        THROW(ScriptException, "Expected vector of length " + util::ToString(unsigned(n)) +
                                   ", got list of length " + util::ToString(unsigned(list.size())));
    // Writes straight into the caller's vector. If a later element does not convert, the earlier
    // components have already changed.
    for (size_t i = 0; i < n; ++i)
        Component(vector, i) = ObjectToValue<ComponentType>(list[i]);
}

// The template's body is in this file, so other files can link only to the four types instantiated
// here.
template void ObjectToVec<math::Vec2>(math::Vec2&, ObjectPtr);
template void ObjectToVec<math::Vec2i>(math::Vec2i&, ObjectPtr);
template void ObjectToVec<math::Vec3>(math::Vec3&, ObjectPtr);
template void ObjectToVec<math::Vec4>(math::Vec4&, ObjectPtr);

template <> math::Vec2 ObjectToValue<math::Vec2>(ObjectPtr object)
{
    return ObjectToVec<math::Vec2>(object);
}

template <> math::Vec2i ObjectToValue<math::Vec2i>(ObjectPtr object)
{
    return ObjectToVec<math::Vec2i>(object);
}

template <> math::Vec3 ObjectToValue<math::Vec3>(ObjectPtr object)
{
    return ObjectToVec<math::Vec3>(object);
}

template <> math::Vec4 ObjectToValue<math::Vec4>(ObjectPtr object)
{
    return ObjectToVec<math::Vec4>(object);
}

template <> math::Mat2 ObjectToValue<math::Mat2>(ObjectPtr object)
{
    return ObjectToMatrix<math::Mat2, 4>(object, "Not a Mat2");
}

template <> math::Mat3 ObjectToValue<math::Mat3>(ObjectPtr object)
{
    return ObjectToMatrix<math::Mat3, 9>(object, "Not a Mat3");
}

template <> math::Mat4 ObjectToValue<math::Mat4>(ObjectPtr object)
{
    return ObjectToMatrix<math::Mat4, 16>(object, "Not a Mat4");
}

// Corner and extent; each axis ordered so that min is not above max.
template <> math::BoundingBox2 ObjectToValue<math::BoundingBox2>(ObjectPtr object)
{
    const ObjectList list = ObjectToValue<ObjectList>(object);
    if (list.size() != 2)
        THROW(ScriptException, "Not a bounding box");
    const math::Vec2 a = ObjectToValue<math::Vec2>(list[0]);
    const math::Vec2 b = ObjectToValue<math::Vec2>(list[1]);
    // The second pair is a size, not a corner, and may be negative. From [[5, 1], [-2, 3]] the
    // opposite corner is (3, 4), and the box runs from (3, 1) to (5, 4).
    const math::Vec2 c(a.x + b.x, a.y + b.y);
    math::BoundingBox2 box;
    box.min.x = a.x > c.x ? c.x : a.x;
    box.max.x = c.x > a.x ? c.x : a.x;
    box.min.y = a.y > c.y ? c.y : a.y;
    box.max.y = c.y > a.y ? c.y : a.y;
    return box;
}

// One element that is no pair of numbers fails the whole list; an empty list gives no points.
template <> util::VectorPOD<math::Vec2> ObjectToValue<util::VectorPOD<math::Vec2>>(ObjectPtr object)
{
    const ObjectList list = ObjectToValue<ObjectList>(object);
    util::VectorPOD<math::Vec2> points;
    points.reserve(list.size());
    for (const ObjectPtr& element : list)
        points.push_back(ObjectToValue<math::Vec2>(element));
    return points;
}

template <>
std::vector<util::VectorPOD<math::Vec2>>
ObjectToValue<std::vector<util::VectorPOD<math::Vec2>>>(ObjectPtr object)
{
    return ObjectToVector<util::VectorPOD<math::Vec2>>(object);
}

template <> util::StringList ObjectToValue<util::StringList>(ObjectPtr object)
{
    return ObjectToVector<util::String>(object);
}

template <>
std::vector<util::StringList> ObjectToValue<std::vector<util::StringList>>(ObjectPtr object)
{
    return ObjectToVector<util::StringList>(object);
}

template <> std::vector<unsigned int> ObjectToValue<std::vector<unsigned int>>(ObjectPtr object)
{
    return ObjectToVector<unsigned int>(object);
}

ObjectPtr ToObject(const bool& value)
{
    return ObjectPtr(new Value<bool>(value));
}

ObjectPtr ToObject(const int& value)
{
    return ObjectPtr(new Value<int>(value));
}

// Script has no unsigned type, so a value above 2147483647 shows as negative there: 4294967295
// becomes -1. Reading it back as unsigned restores it.
ObjectPtr ToObject(const unsigned int& value)
{
    return ObjectPtr(new Value<int>(static_cast<int>(value)));
}

ObjectPtr ToObject(const float& value)
{
    return ObjectPtr(new Value<float>(value));
}

// Loses precision beyond float: 0.1 reads back as the float nearest to it, which is not equal to
// the original double.
ObjectPtr ToObject(const double& value)
{
    return ObjectPtr(new Value<float>(static_cast<float>(value)));
}

ObjectPtr ToObject(const util::String& value)
{
    return ObjectPtr(new Value<std::string>(value));
}

ObjectPtr ToObject(const math::Vec2& value)
{
    return ListOfFloats({value.x, value.y});
}

ObjectPtr ToObject(const math::Vec3& value)
{
    return ListOfFloats({value.x, value.y, value.z});
}

// Gives a list of two-element lists, the shape that the point list conversion above reads back.
ObjectPtr ToObject(const util::VectorPOD<math::Vec2>& value)
{
    return ListOf(value);
}

ObjectPtr ToObject(const std::vector<util::VectorPOD<math::Vec2>>& value)
{
    return ListOf(value);
}

ObjectPtr ToObject(const util::StringList& value)
{
    return ListOf(value);
}

ObjectPtr ToObject(const std::vector<util::StringList>& value)
{
    return ListOf(value);
}

// Elements go through the unsigned overload, so large ones appear in the list as negative
// integers.
ObjectPtr ToObject(const std::vector<unsigned int>& value)
{
    return ListOf(value);
}

} // namespace script

#pragma once

#include "math/Vector2.h"
#include "script/Objects.h"
#include "script/ValueConversions.h"
#include "util/HashMap_Closed.h"
#include "util/Hashers.h"

#include <string>
#include <vector>

namespace script
{

class Reflected;

// The state of a reflected object as names and script values (and names and code), and
// the script text that carries it: an inline function of assignments, or a creator call.
class ReflectedSerializer : public util::Pointee
{
public:
    using ValueMap = util::HashMap_Closed<std::string, ObjectPtr, util::CaseInsensitiveHasher,
                                          util::CaseInsensitiveEquals>;
    using ExpressionMap =
        util::HashMap_Closed<std::string, ExpressionPtr, util::CaseInsensitiveHasher,
                             util::CaseInsensitiveEquals>;

    ReflectedSerializer();
    ~ReflectedSerializer() override;

    // A name stored before in another case keeps its first spelling.
    void SetObject(const util::String& name, const ObjectPtr& value);
    void Set(const util::String& name, const math::Vec2& value);
    void Set(const util::String& name, const util::String& value);
    void Set(const util::String& name, const std::vector<util::StringList>& value);
    void SetExpression(const util::String& name, const ExpressionPtr& expression);

    // Throws "Failed to find attribute" for a missing name.
    ObjectPtr GetObject(const util::String& name) const;
    template <class T> T Get(const util::String& name) const
    {
        return ObjectToValue<T>(GetObject(name));
    }
    bool Has(const util::String& name) const;

    const ValueMap& GetValues() const { return m_values; }
    const ExpressionMap& GetExpressions() const { return m_expressions; }

    // {name = value; ...}: values first, then expressions, each table in bucket order.
    ExpressionPtr ToCodeBlock() const;
    // The creator call, for example Scene.addGroup {name = "x"; ...}.
    ExpressionPtr ToFunctionCall(const util::String& function) const;
    // The texts of those trees appended to `code`, written from the table: only values
    // without a plain code form and the expressions go through trees. The function must be
    // written as its code reads ("Scene.addGroup").
    void AppendBlockCode(util::String& code) const;
    void AppendCallCode(util::String& code, const util::String& function) const;

private:
    ValueMap m_values;
    ExpressionMap m_expressions;
};

using ReflectedSerializerPtr = util::SharedPtr<ReflectedSerializer>;

namespace SerializeTo
{
// Stores every member but attributes at their default.
void SerializeAttributes(ReflectedSerializer& serializer, const Reflected& object);
} // namespace SerializeTo

// Sets members from the serializer; missing ones with a default are reset to it, and
// constant members (commands) are never replaced by values read from a file.
void DeserializeAttributes(const ReflectedSerializer& serializer, Reflected& object);

} // namespace script

/*
 * Builds an operator from its keyword pattern, counting the operand slots once at construction,
 * and writes it back as an "infix" declaration.
 */
#include "script/Infix.h"

#include "script/Expressions.h"
#include "util/LexCast.h"

namespace script
{

Infix::Infix(double priority, int associativity, const util::StringList& keywords,
             const ExpressionPtr& function)
    : m_priority(priority), m_associativity(associativity), m_keywords(keywords),
      m_function(function), m_argCount(0), m_sceneMark(SceneCode::GetMark())
{
    // Each empty keyword is one operand slot: {"", "?", "", ":", ""} gives 3 and the prefix
    // pattern {"-", ""} gives 1.
    for (const util::String& keyword : m_keywords)
        if (keyword.empty())
            ++m_argCount;
}

Infix::~Infix() = default;

// Ends with the function's code: a statement list adds its own separator.
util::String Infix::ToCode() const
{
    util::String code = "infix " + util::ToString(m_priority) + " ";
    code += IsLeftAssociative() ? "left" : "right";
    code += ": ";
    // A slot is written as "_", since an empty keyword would leave no trace in the text: {"", "+",
    // ""} becomes "_ + _ ".
    for (const util::String& keyword : m_keywords)
        code += (keyword.empty() ? util::String("_") : keyword) + " ";
    return code + "=> " + m_function->ToCode();
}

} // namespace script

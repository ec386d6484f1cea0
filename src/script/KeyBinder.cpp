#include "script/KeyBinder.h"

#include "script/Expressions.h"

namespace script
{

KeyBinder::KeyBinder() : Reflected("Keys", util::WeakPtr<ClassObject>()) {}

KeyBinder::~KeyBinder() = default;

ExpressionPtr KeyBinder::ToExpression() const
{
    return ExpressionPtr(new CodeBlock());
}

} // namespace script

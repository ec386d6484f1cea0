#pragma once

#include "script/Objects.h"
#include "util/Pointee.h"
#include "util/String.h"

namespace script
{

// An operator: keyword pattern (an empty keyword is an operand slot), priority (lower splits
// first), associativity (0 left, otherwise right) and the expression of its function.
class Infix : public util::Pointee
{
public:
    Infix(double priority, int associativity, const util::StringList& keywords,
          const ExpressionPtr& function);
    ~Infix() override;

    double GetPriority() const { return m_priority; }
    int GetAssociativity() const { return m_associativity; }
    bool IsLeftAssociative() const { return m_associativity == 0; }
    const util::StringList& GetKeywords() const { return m_keywords; }
    const ExpressionPtr& GetFunction() const { return m_function; }
    int GetArgCount() const { return m_argCount; }
    // Set on operators declared by scene code: their calls run as scene code.
    const SceneMarkPtr& GetSceneMark() const { return m_sceneMark; }

    // The declaration statement that makes this operator again.
    util::String ToCode() const;

private:
    const double m_priority;
    const int m_associativity;
    const util::StringList m_keywords;
    const ExpressionPtr m_function;
    int m_argCount;
    const SceneMarkPtr m_sceneMark;
};

using InfixPtr = util::SharedPtr<Infix>;

} // namespace script

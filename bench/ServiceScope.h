#pragma once

#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/Reflected.h"

namespace benchscope
{

// A scope below the parser's root, so that the built-in operators apply; published in the
// root when asked, so that the configuration writer reaches what it holds. Emptied at the
// end to free the functions that hold it as their closure.
class ServiceScope
{
public:
    explicit ServiceScope(bool published = false)
        : m_parser(*script::Parser::GetInstance()),
          m_scope(
              new script::Reflected("bench", published ? nullptr : m_parser.GetRootScope().Get())),
          m_published(published)
    {
        if (published)
            m_parser.GetRootScope()->AddReflectedChild(m_scope);
    }
    ~ServiceScope()
    {
        for (const script::VariablePtr& var : m_scope->GetVariables())
            m_scope->RemoveVariable(var->GetName());
        if (m_published)
            m_parser.GetRootScope()->RemoveVariable(m_scope->GetReflectedName());
    }
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;

    script::ObjectPtr Run(const util::String& text) { return m_parser.ExecuteCode(text, m_scope); }
    script::CodeBlockPtr Parse(const util::String& text) { return m_parser.Parse(text, m_scope); }
    script::ObjectPtr Execute(const script::CodeBlockPtr& code)
    {
        return m_parser.Execute(code, m_scope);
    }

    script::Parser& m_parser;
    script::ReflectedPtr m_scope;

private:
    const bool m_published;
};

// The integer a program gave; -1 for any other value.
inline int IntOf(const script::ObjectPtr& object)
{
    const script::Value<int>* value = dynamic_cast<const script::Value<int>*>(object.Get());
    return value ? value->GetValue() : -1;
}

} // namespace benchscope

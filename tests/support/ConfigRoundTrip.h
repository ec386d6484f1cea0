#pragma once

#include "script/Parser.h"
#include "script/Reflected.h"
#include "script/TypedAttributes.h"
#include "support/LogCapture.h"
#include "util/FileSystem.h"
#include "util/LexCast.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace testsupport
{

// A published object "Cfg" with typed attributes, as the system's services have their
// settings, so that programs can set and bind them.
class ConfigObject : public script::Reflected
{
public:
    ConfigObject() : Reflected("Cfg", util::WeakPtr<script::ClassObject>())
    {
        m_count = script::Attrib<int>::Create(this, "count", 3);
        m_scale = script::Attrib<float>::Create(this, "scale", 0.5f);
        m_title = script::Attrib<util::String>::Create(this, "title", "vexo");
        m_shown = script::Attrib<bool>::Create(this, "shown", true);
        m_offset = script::Attrib<math::Vec2>::Create(this, "offset", math::Vec2(1, -2));
    }

private:
    script::AttribHandle<int> m_count;
    script::AttribHandle<float> m_scale;
    script::AttribHandle<util::String> m_title;
    script::AttribHandle<bool> m_shown;
    script::AttribHandle<math::Vec2> m_offset;
};

// "" when the scope's statements, written straight from its members, give the text and the
// warnings and errors that writing its syntax tree gives; otherwise both sides.
inline util::String WritingDifference(const script::ClassObject& scope)
{
    const auto failures = [](const LogCapture& log)
    {
        util::StringList texts = log.Texts({logging::LOG_WARNING, logging::LOG_ERROR});
        std::sort(texts.begin(), texts.end());
        return util::Join(texts, "\n");
    };
    util::String direct;
    util::String directLog;
    {
        const LogCapture log;
        scope.AppendStatements(direct);
        directLog = failures(log);
    }
    util::String tree;
    util::String treeLog;
    {
        const LogCapture log;
        const script::ExpressionPtr statements = scope.ToExpression();
        if (statements)
            tree = statements->ToCode();
        treeLog = failures(log);
    }
    if (direct == tree && directLog == treeLog)
        return util::String();
    return "written as:\n" + direct + "\nlogging:\n" + directLog + "\nwhere the tree gives:\n" +
           tree + "\nlogging:\n" + treeLog;
}

// Runs programs one after another in the parser service's root scope, and checks that the
// configuration each leaves reads back: written, loaded and written again, it gives the same
// text, and loading it logs no failure. Under a budget the program runs as scene code and the
// load under a step budget of its own; a program that used up a budget proves nothing.
class ConfigRoundTrip
{
public:
    ConfigRoundTrip(const util::String& path, bool underBudget)
        : m_path(path), m_underBudget(underBudget)
    {
        script::Parser& parser = *script::Parser::GetInstance();
        const script::ReflectedPtr& root = parser.GetRootScope();
        m_math = root->FindValue("math");
        const script::ClassObjectPtr math = util::SharedPtrDynamicCast<script::ClassObject>(m_math);
        for (const script::ClassObjectPtr& scope :
             {script::ClassObjectPtr(root), math,
              util::SharedPtrDynamicCast<script::ClassObject>(math->FindValue("comp"))})
        {
            std::set<util::String> names;
            for (const script::VariablePtr& var : scope->GetVariables())
                names.insert(util::ToLower(var->GetName()));
            m_scopes.push_back({scope, names});
        }
    }

    ~ConfigRoundTrip() { Restore(); }

    // "" when the configuration the program leaves reads back; otherwise what went wrong.
    util::String Check(const util::String& program)
    {
        Restore();
        script::Parser& parser = *script::Parser::GetInstance();
        script::Reflected::Publish(script::ReflectedPtr(new ConfigObject()));
        LogCapture log;
        if (m_underBudget)
            parser.ExecuteSceneCode(program, "round trip");
        else
            parser.ExecuteCode(program);
        const util::String first = Save();
        if (first.empty() || RanPastBudget(log) || ReplacedMath())
            return util::String();
        log.Clear();
        {
            const script::SceneCode::Scope budget(
                m_underBudget ? script::SceneMarkPtr(new script::SceneMark("load"))
                              : script::SceneMarkPtr());
            parser.LoadConfig(m_path);
        }
        if (RanPastBudget(log))
            return util::String();
        for (const util::String& text : log.Texts())
            for (const char* failure :
                 {"Tokenizer error: ", "Parse error: ", "Tree evaluation error: ", "Parser threw",
                  "Failed to evaluate: ", "Failed loading config file: "})
                if (util::StartsWith(text, failure))
                    return "loading logged: " + text + "\nof:\n" + first;
        const util::String second = Save();
        if (second != first)
            return "written again as:\n" + second + "\nafter:\n" + first;
        return util::String();
    }

private:
    struct Scope
    {
        script::ClassObjectPtr object;
        std::set<util::String> names;
    };

    // Written negative numbers read back through the prefix minus of "math": a program that
    // gave "math" another value leaves a configuration that cannot read back, by design.
    bool ReplacedMath() const { return m_scopes.front().object->FindValue("math") != m_math; }

    static bool RanPastBudget(const LogCapture& log)
    {
        const util::StringList texts = log.Texts();
        return std::any_of(texts.begin(), texts.end(),
                           [](const util::String& text)
                           { return text.find("ran past its budget") != util::String::npos; });
    }

    // What the last program added goes, "math" holds its object again.
    void Restore()
    {
        for (const Scope& scope : m_scopes)
            for (const script::VariablePtr& var : scope.object->GetVariables())
                if (!scope.names.count(util::ToLower(var->GetName())))
                    scope.object->RemoveVariable(var->GetName());
        m_scopes.front().object->FindVariable("math")->SetValue(m_math);
    }

    // The file's text, or "" when there was nothing to write.
    util::String Save()
    {
        std::remove(m_path.c_str());
        script::Parser::GetInstance()->SaveConfig(m_path);
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    const util::String m_path;
    const bool m_underBudget;
    std::vector<Scope> m_scopes;
    script::ObjectPtr m_math;
};

} // namespace testsupport

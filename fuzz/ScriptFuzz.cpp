// Arbitrary bytes through the tokenizer, the grammar and evaluation. Everything may fail with
// an exception; nothing may crash, and the code printed from a parsed program must parse.
#include "logging/Log.h"
#include "script/ClassObject.h"
#include "script/Expressions.h"
#include "script/Infix.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "script/Tokenizer.h"

#include <cstdio>
#include <cstdlib>

namespace
{

using script::ObjectPtr;

void Quiet(void*, logging::LogLevel, const util::String&) {}

script::ReflectedPtr MakeRoot()
{
    const script::ReflectedPtr root(new script::Reflected("[ROOT]", nullptr));
    script::ClassObject::AddCmd2(*root, "pair",
                                 [](const ObjectPtr& a, const ObjectPtr& b, const script::Settings&)
                                 {
                                     script::ListPtr list(new script::List());
                                     list->GetElements() = {a, b};
                                     return ObjectPtr(list);
                                 });
    script::ClassObject::AddCmd1(*root, "call",
                                 [](const ObjectPtr& a, const script::Settings& s)
                                 { return script::EvaluateIfFunction(a, s); });
    const struct
    {
        double priority;
        int associativity;
        util::StringList keywords;
        const char* function;
    } operators[] = {
        {3, 0, {"", "+", ""}, "pair"}, {3, 0, {"", "-", ""}, "pair"},
        {4, 0, {"", "*", ""}, "pair"}, {5, 1, {"", "^", ""}, "pair"},
        {5, 1, {"-", ""}, "call"},     {1, 1, {"", "?", "", ":", ""}, "pair"},
    };
    for (const auto& op : operators)
        root->AddInfix(script::InfixPtr(new script::Infix(
            op.priority, op.associativity, op.keywords,
            script::ExpressionPtr(new script::Identifier(script::ExpressionPtr(), op.function)))));
    return root;
}

// Functions stored in the root hold it as their closure: break the cycle.
void Clear(const script::ReflectedPtr& root)
{
    for (const script::VariablePtr& var : root->GetVariables())
        root->RemoveVariable(var->GetName());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    logging::SetLogTap(Quiet, nullptr);
    const util::String text(reinterpret_cast<const char*>(data), size);
    const script::ReflectedPtr root = MakeRoot();
    script::CodeBlockPtr code;
    try
    {
        script::Parser& parser = *script::Parser::GetInstance();
        code = parser.ParseOrThrow(script::Tokenizer::Tokenize(text), root);
    }
    catch (const std::exception&)
    {
        Clear(root);
        return 0;
    }
    const util::String printed = code->ToCode();
    try
    {
        const script::ReflectedPtr again = MakeRoot();
        script::Parser& parser = *script::Parser::GetInstance();
        parser.ParseOrThrow(script::Tokenizer::Tokenize(printed), again);
        Clear(again);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "printed code does not parse: %s\n%s\n", e.what(), printed.c_str());
        std::abort();
    }
    try
    {
        const script::Settings settings;
        code->Evaluate(root, settings);
    }
    catch (const std::exception&)
    {
    }
    Clear(root);
    return 0;
}

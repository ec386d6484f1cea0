// Arbitrary bytes through the tokenizer, the grammar and evaluation. Everything may fail with
// an exception; nothing may crash, and the code printed from a parsed program must read back
// to a program that prints the same.
#include "logging/Log.h"
#include "support/ScriptRoot.h"

#include <cstdio>
#include <cstdlib>

namespace
{

using script::ObjectPtr;

void Quiet(void*, logging::LogLevel, const util::String&) {}

// The operators only build pairs, and the prefix "-" calls its operand.
class FuzzRoot : public testsupport::ScriptRoot
{
public:
    FuzzRoot()
        : ScriptRoot({{3, 0, {"", "+", ""}, "pair"},
                      {3, 0, {"", "-", ""}, "pair"},
                      {4, 0, {"", "*", ""}, "pair"},
                      {5, 1, {"", "^", ""}, "pair"},
                      {5, 1, {"-", ""}, "call"},
                      {1, 1, {"", "?", "", ":", ""}, "pair"}})
    {
        script::ClassObject::AddCmd2(
            *Get(), "pair",
            [](const ObjectPtr& a, const ObjectPtr& b, const script::Settings&)
            {
                script::ListPtr list(new script::List());
                list->GetElements() = {a, b};
                return ObjectPtr(list);
            });
        script::ClassObject::AddCmd1(*Get(), "call",
                                     [](const ObjectPtr& a, const script::Settings& s)
                                     { return script::EvaluateIfFunction(a, s); });
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    logging::SetLogTap(Quiet, nullptr);
    const util::String text(reinterpret_cast<const char*>(data), size);
    const FuzzRoot root;
    script::CodeBlockPtr code;
    try
    {
        code = root.Parse(text);
    }
    catch (const std::exception&)
    {
        return 0;
    }
    const util::String printed = code->ToCode();
    util::String reprinted;
    try
    {
        const FuzzRoot again;
        reprinted = again.Parse(printed)->ToCode();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "printed code does not parse: %s\n%s\n", e.what(), printed.c_str());
        std::abort();
    }
    if (reprinted != printed)
    {
        std::fprintf(stderr, "printed code reads back as other code:\n%s\n---\n%s\n",
                     printed.c_str(), reprinted.c_str());
        std::abort();
    }
    // Run as scene code, whose step budget bounds programs such as `g = {g; g}; g`.
    script::SceneCode::SetStepBudget(10000);
    try
    {
        const script::SceneCode::Scope scene(script::SceneMarkPtr(new script::SceneMark("fuzz")));
        root.Run(code, script::Settings());
    }
    catch (const std::exception&)
    {
    }
    return 0;
}

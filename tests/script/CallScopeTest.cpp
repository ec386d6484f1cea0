#include "ServiceFixture.h"

namespace
{

class CallScopeTest : public testsupport::ServiceFixture
{
};

// Functions a call defines and keeps in its own scope (directly, in a list, in a nested
// call) hold that scope, which holds them: each such call must leave nothing behind.
TEST_F(CallScopeTest, ACallLeavesNothingBehind)
{
    const struct
    {
        const char* definition;
        const char* call;
        const char* result;
    } rows[] = {
        {"g = {h = {1}; h}", "g", "1"},          {"g = {h = (x)=>{x + 1}; h(2)}", "g", "3"},
        {"g = {l = [{1}, [{2}]]; 3}", "g", "3"}, {"g = (n)=>{h = {k = {n}; k}; h}", "g(4)", "4"},
        {"g = {h = {h}; 5}", "g", "5"},
    };
    for (const auto& row : rows)
    {
        Eval(row.definition);
        EXPECT_EQ(row.result, Eval(row.call)) << row.definition;
        const int32_t live = util::Pointee::GetCurrentCount();
        for (int i = 0; i < 100; ++i)
            Eval(row.call);
        EXPECT_EQ(live, util::Pointee::GetCurrentCount()) << row.definition;
    }
}

// A function that leaves the call keeps the scope it was made in, however it left.
TEST_F(CallScopeTest, ClosuresThatEscapeKeepTheirScope)
{
    const struct
    {
        const char* program;
        const char* result;
    } rows[] = {
        {"mk = (n)=>{(x)=>{n + x}}; add2 = mk(2); mk(5); add2(1)", "3"},
        {"kept = 0; g = (n)=>{h = (x)=>{n * x}; kept = h; 0}; g(3); g(4); g(5); kept(2)", "10"},
        {"g = (n)=>{h = (x)=>{n - x}; [h]}; l = g(9); g(1); l(0)(2)", "7"},
        {"g = (n)=>{h = {n}; h2 = (x)=>{h}; h2}; f = g(6); g(1); f(0)", "6"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.result, Eval(row.program)) << row.program;
}

} // namespace

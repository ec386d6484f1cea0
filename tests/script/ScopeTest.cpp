/*
 * Checks the rules of ClassObject scopes: how names are matched, how lookup and full names follow
 * the owner links, and how a scope is written back as script text. Adding an object as a
 * variable's value also makes the scope its owner, and most tests build their trees that way.
 * Removing a variable or destroying the scope clears the link again. The last test closes the
 * circle by parsing the written text and running it in a second tree.
 */
#include "ScriptTestHelpers.h"

namespace
{

using script::ClassObject;
using script::ClassObjectPtr;
using script::ObjectPtr;
using script::Variable;
using script::VariablePtr;

ObjectPtr Int(int value)
{
    return ObjectPtr(new script::Value<int>(value));
}

// The spelling given when a variable is added is kept and reported, whatever spelling finds it. A
// second name that differs only in case counts as a duplicate.
TEST(ScopeTest, NamesIgnoreCaseButKeepTheirLetters)
{
    ClassObject scope;
    scope.AddVariable("maxUndo", Int(1));
    for (const char* name : {"maxUndo", "MAXUNDO", "maxundo", "MaXuNdO"})
    {
        ASSERT_TRUE(scope.FindVariable(name)) << name;
        EXPECT_EQ("maxUndo", scope.FindVariable(name)->GetName()) << name;
    }
    testsupport::LogCapture capture;
    try
    {
        scope.AddVariable("MAXundo", Int(2));
        ADD_FAILURE() << "duplicate accepted";
    }
    catch (const BadDataException& e)
    {
        // Only the start of the message is compared, up to the end of the quoted condition.
        EXPECT_TRUE(
            util::StartsWith(e.what(), "Data assertion failed: \"!HasVariable(var->GetName())\""));
    }
    // The refused call must leave the scope as it was: one variable, still with the value 1.
    EXPECT_EQ(1u, scope.GetVariables().size());
    EXPECT_EQ("1", scope.FindValue("maxundo")->ToString());
    scope.AddVariable("", Int(3));
    EXPECT_TRUE(scope.HasVariable(""));
    // Bytes above 0x7F are negative where char is signed; the lookup that ignores case must take
    // them and simply find nothing.
    EXPECT_FALSE(scope.HasVariable("\xC3\xA9"));
}

// LookUp tries the scope itself and then its owners, while FindVariable stays in the one scope.
// From inner, "SHARED" stops at inner's own 3, and "outeronly" goes on to outer and gives 2.
TEST(ScopeTest, LookupWalksTheOwnerChainAndInnerNamesHideOuterOnes)
{
    ClassObjectPtr outer(new ClassObject());
    ClassObjectPtr inner(new ClassObject());
    outer->AddVariable("inner", inner);
    EXPECT_EQ(outer.Get(), inner->GetOwner().Get());
    outer->AddVariable("shared", Int(1));
    outer->AddVariable("outerOnly", Int(2));
    inner->AddVariable("shared", Int(3));
    EXPECT_EQ("3", inner->LookUp("SHARED")->ToString());
    EXPECT_EQ("2", inner->LookUp("outeronly")->ToString());
    EXPECT_FALSE(inner->FindVariable("outerOnly"));
    EXPECT_FALSE(inner->LookUp("nowhere"));
    EXPECT_FALSE(outer->LookUpVariable("nowhere"));
    outer->RemoveVariable("inner");
}

// A walk up the owner links would not end if they formed a ring. Both the direct case, a owned by
// a, and the indirect one, a owned by b owned by a, are refused with a's owner still null.
TEST(ScopeTest, OwnerCyclesAreRefusedBeforeAnythingChanges)
{
    ClassObjectPtr a(new ClassObject());
    ClassObjectPtr b(new ClassObject());
    b->SetOwner(a.Get());
    EXPECT_THROW(a->SetOwner(a.Get()), BadCoderException);
    EXPECT_FALSE(a->GetOwnerPtr());
    EXPECT_THROW(a->SetOwner(b.Get()), BadCoderException);
    EXPECT_FALSE(a->GetOwnerPtr());
    EXPECT_THROW(a->AddVariable("self", a), BadCoderException);
    a->RemoveVariable("self");
    b->SetOwner(nullptr);
}

TEST(ScopeTest, FullNamesRunFromTheRootWithTheStoredLetters)
{
    const script::ReflectedPtr root(new script::Reflected("[ROOT]", nullptr));
    ClassObjectPtr app(new ClassObject());
    ClassObjectPtr sub(new ClassObject());
    root->AddVariable("App", app);
    app->AddVariable("sub", sub);
    app->AddVariable("maxUndo", Int(5));
    EXPECT_EQ("App.sub", sub->GetFullName()->ToCode());
    EXPECT_EQ("App", app->GetFullName()->ToCode());
    EXPECT_FALSE(root->GetFullName());
    EXPECT_EQ("App.maxUndo", app->FindVariable("MAXUNDO")->ToIdentifier()->ToCode());

    // The pointer held here keeps the variable alive after its removal, so its cleared owner can
    // be checked. Without an owner it has no place in the tree and so no identifier.
    const VariablePtr removed = app->FindVariable("maxUndo");
    app->RemoveVariable("maxUndo");
    EXPECT_FALSE(removed->GetOwnerPtr());
    EXPECT_FALSE(removed->ToIdentifier());

    ClassObjectPtr stray(new ClassObject());
    // Setting the owner alone adds no variable to app. The name of an object comes from the
    // variable that holds it, so stray has an owner but no name.
    stray->SetOwner(app.Get());
    testsupport::LogCapture capture;
    EXPECT_FALSE(stray->GetFullName());
    EXPECT_TRUE(capture.Contains("Failed to find name of ClassObject"));
    stray->SetOwner(nullptr);
}

TEST(ScopeTest, DestroyedOwnerLeavesSurvivingMembersWithoutOwner)
{
    VariablePtr survivor(new Variable("x", Int(1), false));
    ClassObjectPtr nested(new ClassObject());
    {
        ClassObjectPtr scope(new ClassObject());
        scope->AddVariable(survivor);
        scope->AddVariable("nested", nested);
        // Shows that the link was set, so that the null owner after the block means it was
        // cleared; a link left behind would point to a destroyed scope.
        EXPECT_EQ(scope.Get(), survivor->GetOwnerPtr());
    }
    EXPECT_FALSE(survivor->GetOwnerPtr());
    EXPECT_FALSE(nested->GetOwnerPtr());
}

// The statements follow the member table's bucket order, whatever the order of addition.
util::String Statements(const ClassObject& scope)
{
    util::StringList statements;
    // Builds the expected text independently of ToExpression, from the same member table, so the
    // comparison holds for any bucket order.
    for (const VariablePtr& var : scope.GetVariables())
    {
        const auto* object = dynamic_cast<const ClassObject*>(var->GetValue().Get());
        if (!object)
        {
            // Values without a code form, such as commands, are left out.
            if (const script::ExpressionPtr tree = var->GetValue()->ToExpression())
                statements.push_back(var->GetName() + " = " + tree->ToCode());
            continue;
        }
        // An object with nothing to write gives an empty body and is dropped, as "empty" is in the
        // test below.
        const util::String body = Statements(*object);
        if (body.empty())
            continue;
        // A body with one plain statement stays on the line, as in "Sub -> {c = 3}"; several
        // statements are joined by line breaks and get an indented block.
        const bool multiLine = body.find('\n') != util::String::npos;
        statements.push_back(var->GetName() + " -> {" +
                             (multiLine ? "\n" + script::Indent(body) + "\n" : body) + "}");
    }
    return util::Join(statements, ";\n");
}

TEST(ScopeTest, ScopeIsWrittenBackAsStatements)
{
    const script::ReflectedPtr root(new script::Reflected("[ROOT]", nullptr));
    ClassObjectPtr app(new ClassObject());
    ClassObjectPtr sub(new ClassObject());
    root->AddVariable("x", Int(1));
    root->AddVariable("App", app);
    app->AddVariable("a", Int(1));
    // Written as "2.0" and not "2", so that the text reads back as a float.
    app->AddVariable("b", ObjectPtr(new script::Value<float>(2.0f)));
    app->AddVariable("Sub", sub);
    sub->AddVariable("c", Int(3));
    ClassObject::AddCmd(*app, "command", [] { return ObjectPtr(); });
    root->AddVariable("empty", ObjectPtr(new ClassObject()));

    const util::String written = root->ToExpression()->ToCode();
    EXPECT_EQ(Statements(*root), written);
    EXPECT_EQ(written.find("empty"), util::String::npos);
    EXPECT_NE(written.find("Sub -> {c = 3}"), util::String::npos);
    EXPECT_NE(written.find("b = 2.0"), util::String::npos);
    EXPECT_EQ(written.find("command"), util::String::npos);
    EXPECT_FALSE(ClassObject().ToExpression());

    // Run in a root whose objects have the same members, the text sets them; it does not
    // create members inside an object.
    const script::ReflectedPtr copy(new script::Reflected("[ROOT]", nullptr));
    ClassObjectPtr appCopy(new script::Reflected("App", nullptr));
    copy->AddVariable("App", appCopy);
    ClassObjectPtr subCopy(new script::Reflected("Sub", nullptr));
    appCopy->AddVariable("Sub", subCopy);
    appCopy->AddVariable("a", Int(0));
    // Starts as an int on purpose: after the run it must be the float 2.0, so the assignment
    // replaces the type along with the value.
    appCopy->AddVariable("b", Int(0));
    subCopy->AddVariable("c", Int(0));
    script::Parser& parser = *script::Parser::GetInstance();
    const script::Settings settings;
    // Parsed and evaluated against copy, not the parser's own root. x was not added to copy
    // beforehand, as an assignment at root level creates it.
    parser.ParseOrThrow(script::Tokenizer::Tokenize(written), copy)->Evaluate(copy, settings);
    EXPECT_EQ("1", copy->FindValue("x")->ToString());
    EXPECT_EQ("1", appCopy->FindValue("a")->ToString());
    EXPECT_EQ("2.0", appCopy->FindValue("b")->ToExpression()->ToCode());
    EXPECT_EQ("3", subCopy->FindValue("c")->ToString());
}

} // namespace

#pragma once

#include "script/Objects.h"
#include "util/ChunkArena.h"
#include "util/Pointee.h"
#include "util/String.h"

#include <memory>
#include <string>
#include <vector>

namespace script
{

class Identifier;
class Infix;
class Variable;
using InfixPtr = util::SharedPtr<Infix>;

// Base of every syntax-tree node; a node never changes after construction.
class Expression : public util::Pointee
{
public:
    ~Expression() override;
    VEXO_ARENA_ALLOCATION

    virtual ObjectPtr Evaluate(const ReflectedPtr& scope, const Settings& settings) const = 0;
    // Script text that the parser reads back to an equal tree.
    virtual util::String ToCode() const = 0;
    // The same text appended to `code`: a tree is written into one buffer, not a string a
    // node. A node that overrides it gives its ToCode from it.
    virtual void AppendCode(util::String& code) const;
    // Whether evaluating the node in a scope neither adds to the scope nor keeps it (no
    // binding, no function literal), judged within the nesting left; unknown nodes say no.
    virtual bool LeavesScopeAlone(unsigned nesting) const;
    // The node as a name, or null: the parser asks this of every item.
    virtual const Identifier* AsIdentifier() const { return nullptr; }
};

using ExpressionList = std::vector<ExpressionPtr>;
using ExpressionIt = ExpressionList::const_iterator;

template <class T> class Literal : public Expression
{
public:
    explicit Literal(const T& value) : m_value(value) {}
    ~Literal() override;

    const T& GetValue() const { return m_value; }
    // A value equal to the literal's, made ahead (LiteralPool), for every run to hand out.
    void ShareValue(ObjectPtr object) { m_object = std::move(object); }

    ObjectPtr Evaluate(const ReflectedPtr& scope, const Settings& settings) const override;
    util::String ToCode() const override;
    bool LeavesScopeAlone(unsigned) const override { return true; }
    // The code of a literal of the value, appended without a node made for it.
    static void AppendCodeOf(util::String& code, const T& value);

private:
    const T m_value;
    // Values never change, so every evaluation hands out the one made by the first.
    mutable ObjectPtr m_object;
};

template <> void Literal<bool>::AppendCodeOf(util::String& code, const bool& value);
template <> void Literal<int>::AppendCodeOf(util::String& code, const int& value);
template <> void Literal<float>::AppendCodeOf(util::String& code, const float& value);
template <> void Literal<std::string>::AppendCodeOf(util::String& code, const std::string& value);

extern template class Literal<bool>;
extern template class Literal<int>;
extern template class Literal<float>;
extern template class Literal<std::string>;

// An integer read from hexadecimal or binary digits that wrapped to a negative value. It is
// written back in hexadecimal: "-N" after an operator, as in `h - -5`, would read as another
// expression, while the digits read back to this same node wherever it stands.
class WrappedIntLiteral : public Literal<int>
{
public:
    explicit WrappedIntLiteral(int value) : Literal<int>(value) {}
    ~WrappedIntLiteral() override;

    util::String ToCode() const override;
};

class NullLiteral : public Expression
{
public:
    ObjectPtr Evaluate(const ReflectedPtr& scope, const Settings& settings) const override;
    util::String ToCode() const override;
    bool LeavesScopeAlone(unsigned) const override { return true; }
};

// A name, optionally under an owner expression (a.b.name).
class Identifier : public Expression
{
public:
    Identifier(const ExpressionPtr& owner, const util::String& name);
    ~Identifier() override;

    const util::String& GetName() const { return m_name; }
    const ExpressionPtr& GetOwnerExpression() const { return m_owner; }
    const Identifier* AsIdentifier() const override { return this; }

    // The scope the name belongs to: the given one, or the owner expression's value.
    ClassObjectPtr GetOwner(const ReflectedPtr& scope, const Settings& settings) const;
    // The variable's value, without calling a function of no arguments.
    ObjectPtr GetValue(const ReflectedPtr& scope, const Settings& settings) const;
    // ":=": in the identifier's scope only.
    void Declare(const ReflectedPtr& scope, const ObjectPtr& value, const Settings& settings) const;
    // "=": through the owner chain.
    void SetValue(const ReflectedPtr& scope, const ObjectPtr& value,
                  const Settings& settings) const;

    ObjectPtr Evaluate(const ReflectedPtr& scope, const Settings& settings) const override;
    util::String ToCode() const override;
    void AppendCode(util::String& code) const override;
    bool LeavesScopeAlone(unsigned nesting) const override;

    // The variable of the name or chain of names that lookups alone find from the scope, or
    // null when they cannot tell; inline in the file of the nodes.
    const Variable* FindByLookups(const ClassObject& scope) const;

private:
    // Inline where it is used: the call scopes and the answer kept from the last walk.
    Variable* LookUp(const ClassObject& start) const;
    Variable* LookUpFrom(const ClassObject& scope, uint64_t epoch) const;
    // The first of the scope and its owners that has the name; `kept` is cleared when the
    // walk meets a call scope.
    Variable* FindFrom(const ClassObject* scope, bool& kept) const;
    // The variable a chain of names leads to from the scope by lookups alone, from the answer
    // of the last walk while it holds; null when a lookup alone cannot tell.
    Variable* FindChained(const ClassObject& scope) const;
    Variable* WalkChainFrom(const ClassObject& scope, const ClassObject* from) const;
    // The walk itself; `kept` is cleared when its answer can change while the scope epoch
    // stays, which it can wherever the walk meets a call scope other than in front of the head.
    Variable* WalkChain(const ClassObject& scope, bool& kept) const;
    // The value of the name chain as lookups alone find it, when it is a class object that
    // evaluating the chain would give as well; null otherwise (a missing name, a null value,
    // a function of no arguments that evaluating would call).
    const ClassObject* FindScope(const ClassObject& scope) const;
    [[noreturn, gnu::noinline, gnu::cold]] void ThrowNotFound(const ClassObject& owner,
                                                              const Settings& settings, long line,
                                                              const char* function) const;

    // What the last lookup found from the first scope other than a call scope; compared
    // with that scope's address only.
    struct Found
    {
        const ClassObject* from = nullptr;
        uint64_t epoch = 0;
        Variable* variable = nullptr;
    };
    // Only a name under a name (a.b) has one: most names in a text are plain.
    struct Chain
    {
        // The owner, whose scope a lookup finds without a call.
        const Identifier* ownerName;
        // The first name of the chain, null when the chain starts with another expression.
        const Identifier* head;
        // What the chain led to from the first scope past the call scopes in front of the head.
        Found found;
    };

    static Chain* ChainUnder(const ExpressionPtr& owner);
    // The first name of the chain this one ends: itself for a plain name.
    const Identifier* Head() const;
    // ClassObject::NameBit of the name.
    uint64_t Bit() const;

    // Of the name, for the lookups (ClassObject::HashName); first, where it fills the base's
    // padding.
    const uint32_t m_hash;
    const ExpressionPtr m_owner;
    const util::String m_name;
    mutable Found m_found;
    const std::unique_ptr<Chain> m_chain;
};

using IdentifierPtr = util::SharedPtr<Identifier>;

// "=" and ":=": the value is evaluated first, then stored under the name by the verb.
class NameBinding : public Expression
{
public:
    // `declares`: ":=", Identifier::Declare; otherwise "=", Identifier::SetValue.
    NameBinding(const IdentifierPtr& id, const ExpressionPtr& ex, bool declares);
    ~NameBinding() override;

    const IdentifierPtr& GetIdentifier() const { return m_id; }
    const ExpressionPtr& GetExpression() const { return m_ex; }

    ObjectPtr Evaluate(const ReflectedPtr& scope, const Settings& settings) const override;
    util::String ToCode() const override;
    void AppendCode(util::String& code) const override;

private:
    // First, where it fills the base's padding.
    const bool m_declares;
    const IdentifierPtr m_id;
    const ExpressionPtr m_ex;
};

class Assignment : public NameBinding
{
public:
    Assignment(const IdentifierPtr& id, const ExpressionPtr& ex);
    ~Assignment() override;
};

class Declaration : public NameBinding
{
public:
    Declaration(const IdentifierPtr& id, const ExpressionPtr& ex);
    ~Declaration() override;
};

// pre -> post: runs the function post in the reflected object pre.
class Indirection : public Expression
{
public:
    Indirection(const ExpressionPtr& pre, const ExpressionPtr& post);
    ~Indirection() override;

    ObjectPtr Evaluate(const ReflectedPtr& scope, const Settings& settings) const override;
    util::String ToCode() const override;
    void AppendCode(util::String& code) const override;

private:
    const ExpressionPtr m_pre;
    const ExpressionPtr m_post;
};

// Statements separated by ";"; a failing statement gives an error value and the rest still run.
class CodeBlock : public Expression
{
public:
    CodeBlock();
    ~CodeBlock() override;

    void AddStatement(const ExpressionPtr& statement) { m_statements.push_back(statement); }
    // Moves the statements in, after any there are, in one allocation of the final size.
    void TakeStatements(ExpressionList::iterator first, ExpressionList::iterator last);
    const ExpressionList& GetStatements() const { return m_statements; }

    // Every statement in order, without catching errors.
    ObjectList EvaluateAll(const ReflectedPtr& scope, const Settings& settings) const;
    // The same appended to the values.
    void EvaluateAll(const ReflectedPtr& scope, const Settings& settings, ObjectList& values) const;
    util::String ToCode(const util::String& separator) const;
    void AppendCode(util::String& code, const util::String& separator) const;

    ObjectPtr Evaluate(const ReflectedPtr& scope, const Settings& settings) const override;
    util::String ToCode() const override;
    void AppendCode(util::String& code) const override;
    bool LeavesScopeAlone(unsigned nesting) const override;

private:
    ExpressionList m_statements;
};

// (a, b): one item gives that item's value, any other number a list.
class Block : public CodeBlock
{
public:
    ObjectPtr Evaluate(const ReflectedPtr& scope, const Settings& settings) const override;
    util::String ToCode() const override;
    void AppendCode(util::String& code) const override;
};

using BlockPtr = util::SharedPtr<Block>;

// [a, b]
class ListDeclaration : public CodeBlock
{
public:
    ObjectPtr Evaluate(const ReflectedPtr& scope, const Settings& settings) const override;
    util::String ToCode() const override;
    void AppendCode(util::String& code) const override;
};

class FunctionCall : public Expression
{
public:
    FunctionCall(const ExpressionPtr& head, const CodeBlockPtr& tail);
    ~FunctionCall() override;

    const ExpressionPtr& GetHead() const { return m_head; }
    const CodeBlockPtr& GetTail() const { return m_tail; }

    ObjectPtr Evaluate(const ReflectedPtr& scope, const Settings& settings) const override;
    util::String ToCode() const override;
    void AppendCode(util::String& code) const override;
    bool LeavesScopeAlone(unsigned nesting) const override;

private:
    const ExpressionPtr m_head;
    const CodeBlockPtr m_tail;
};

// A call of a user-declared operator with its operands in slot order.
class InfixFunctionCall : public Expression
{
public:
    InfixFunctionCall(const InfixPtr& infix, ExpressionList args);
    ~InfixFunctionCall() override;

    const InfixPtr& GetInfix() const { return m_infix; }
    const ExpressionList& GetArgs() const { return m_args; }

    ObjectPtr Evaluate(const ReflectedPtr& scope, const Settings& settings) const override;
    util::String ToCode() const override;
    void AppendCode(util::String& code) const override;
    bool LeavesScopeAlone(unsigned nesting) const override;

private:
    ObjectPtr EvaluateIfThenElse(const ReflectedPtr& scope, const Settings& settings) const;

    const InfixPtr m_infix;
    const ExpressionList m_args;
    // The operator's function when it is a name, which lookups alone mostly find.
    const Identifier* const m_functionName;
    // Of three operands, the second and third when they are braced blocks (function literals
    // of no arguments): the built-in if_then_else runs the chosen one as the call of its
    // function, and neither function is made.
    const FunctionDeclaration* m_branches[2] = {nullptr, nullptr};
};

class FunctionDeclaration : public Expression
{
public:
    FunctionDeclaration(const util::StringList& argNames, const CodeBlockPtr& body);
    ~FunctionDeclaration() override;

    const util::StringList& GetArgNames() const { return m_argNames; }
    // Of each argument name (ClassObject::HashName), for the scopes of the calls.
    const std::vector<uint32_t>& GetArgHashes() const { return m_argHashes; }
    // Whether no two argument names are the same name (letter case aside).
    bool HasDistinctArgNames() const { return m_distinctArgNames; }
    const CodeBlockPtr& GetBody() const { return m_body; }
    // Whether the body leaves the scope it runs in alone (Expression::LeavesScopeAlone),
    // worked out when first asked, once the tree is complete.
    bool BodyLeavesScopeAlone() const;

    ObjectPtr Evaluate(const ReflectedPtr& scope, const Settings& settings) const override;
    util::String ToCode() const override;
    void AppendCode(util::String& code) const override;

private:
    const util::StringList m_argNames;
    const std::vector<uint32_t> m_argHashes;
    const bool m_distinctArgNames;
    const CodeBlockPtr m_body;
    // -1 until worked out.
    mutable signed char m_bodyLeavesScopeAlone = -1;
};

class InfixDeclaration : public Expression
{
public:
    explicit InfixDeclaration(const InfixPtr& infix);
    ~InfixDeclaration() override;

    const InfixPtr& GetInfix() const { return m_infix; }

    ObjectPtr Evaluate(const ReflectedPtr& scope, const Settings& settings) const override;
    util::String ToCode() const override;

private:
    const InfixPtr m_infix;
};

// Four blanks before the first line and after every line feed but a final one.
util::String Indent(const util::String& text);
void AppendIndented(util::String& code, const util::String& text);
// The statement's code appended to `code`; a statement that fails to write (a null one too)
// leaves no text, is reported at detail level and gives false.
bool AppendStatementCode(util::String& code, const ExpressionPtr& statement);

// Joins the items written one after another into `code` with the separator: an empty item
// gets none, and none stays after the last.
class ItemJoiner
{
public:
    ItemJoiner(util::String& code, const util::String& separator)
        : m_code(code), m_separator(separator)
    {
    }
    // After an item written from `start` on.
    void EndItem(size_t start);
    void Finish();

private:
    util::String& m_code;
    const util::String& m_separator;
    bool m_written = false;
};

// The separator after a statement just written, set off by a blank where the two would read
// as one symbol.
void AppendSeparator(util::String& code, const util::String& separator);
// The body of a function literal, written from `start` on, framed as the literal writes it:
// a body of more than one line on lines of its own, indented.
void FrameBody(util::String& code, size_t start);

} // namespace script

// Scenes from before the creator calls: every object a function literal of keys. All records
// run first, then they go to the creators by class, so that joints, pens and groups find what
// they name wherever it stands in the text.

#include "app/base/FileInfo.h"
#include "app/files/Serializer.h"
#include "logging/Log.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/ReflectedSerializer.h"
#include "script/SceneCode.h"
#include "util/Assert.h"

#include <vector>

namespace app
{

namespace
{

// The values index both m_records and kPassFailures, and CLASS_COUNT sizes both, so it must stay
// last.
enum RecordClass
{
    GEOMETRY,
    NON_GEOMETRY,
    OTHER,
    CLASS_COUNT
};

struct RecordType
{
    const char* type;
    RecordClass recordClass;
    // Called through the Serializer singleton with the record's values as its only argument.
    SerializerCreator creator;
};

// A type name is looked up here twice: ReadRecord takes the class from its entry to choose a list,
// CreatePass takes the creator.
const RecordType kRecordTypes[] = {
    {"plane", GEOMETRY, &Serializer::AddPlane},
    {"circle", GEOMETRY, &Serializer::AddCircle},
    {"polygon", GEOMETRY, &Serializer::AddPolygon},
    {"box", GEOMETRY, &Serializer::AddBox},
    {"fixjoint", NON_GEOMETRY, &Serializer::AddFixjoint},
    {"hinge", NON_GEOMETRY, &Serializer::AddHinge},
    {"spring", NON_GEOMETRY, &Serializer::AddSpring},
    {"pen", NON_GEOMETRY, &Serializer::AddPen},
    {"laserpen", NON_GEOMETRY, &Serializer::AddLaserPen},
    {"water", OTHER, &Serializer::AddWater},
    {"group", OTHER, &Serializer::AddGroup},
};

// Indexed by RecordClass, so the order must follow the enum.
const char* const kPassFailures[CLASS_COUNT] = {
    "Exception caught when loading geometry: ",
    "Exception caught when loading non-geometry: ",
    "Exception caught when loading water or group: ",
};

struct OldRecord
{
    util::String type;
    script::ReflectedSerializerPtr values;
};

// Types are compared exactly: "Circle" is no circle.
const RecordType* FindRecordType(const util::String& type)
{
    for (const RecordType& entry : kRecordTypes)
        if (type == entry.type)
            return &entry;
    // Null is an ordinary result: ReadRecord files such a record under OTHER.
    return nullptr;
}

// The state of one load. All statements must be read before the first CreatePass, because a pass
// sees only the records gathered so far.
class OldReader
{
public:
    // One closure, made over the parser's root scope, serves every evaluation of the load, the
    // record literals as well as the version.
    explicit OldReader(const script::SceneMarkPtr& mark)
        : m_parser(*script::Parser::GetInstance()), m_mark(mark),
          m_closure(new script::Reflected(
              "Deserialize_closure",
              util::WeakPtr<script::ClassObject>(m_parser.GetRootScope().Get())))
    {
    }

    // A statement that fails is reported and dropped.
    void ReadStatement(const script::Expression& statement)
    {
        try
        {
            // Declared inside the try, so a throw ends this scope before the handler runs.
            const script::SceneCode::Scope scene(m_mark);
            ClassifyStatement(statement);
        }
        catch (const std::exception& e)
        {
            util::ReportException(e, WHERE);
            logging::Log(logging::LOG_WARNING,
                         util::String("An error occurred while deserializing: ") + e.what());
        }
    }

    // Every record of the class to its creator; one that fails is reported and skipped.
    void CreatePass(RecordClass recordClass)
    {
        Serializer& serializer = *Serializer::GetInstance();
        // Records of one class are created in the order of the text, as ReadRecord appends them.
        for (const OldRecord& record : m_records[recordClass])
            try
            {
                const script::SceneCode::Scope scene(m_mark);
                // Only OTHER can hold a type without an entry, so the warning for it comes in that
                // pass and not while reading.
                const RecordType* entry = FindRecordType(record.type);
                if (entry)
                    (serializer.*entry->creator)(*record.values);
                else
                    logging::Log(logging::LOG_WARNING, "Unknown type: " + record.type);
            }
            catch (const std::exception& e)
            {
                logging::Log(logging::LOG_ERROR,
                             kPassFailures[recordClass] + util::String(e.what()));
            }
    }

private:
    // The dynamic type of the statement decides: a function declaration becomes a record, a
    // binding of the plain name "version" sets the file's version, and the rest is only logged.
    void ClassifyStatement(const script::Expression& statement)
    {
        if (dynamic_cast<const script::FunctionDeclaration*>(&statement))
            return ReadRecord(statement);
        const script::NameBinding* binding = dynamic_cast<const script::NameBinding*>(&statement);
        if (binding && IsVersion(*binding->GetIdentifier()))
        {
            const script::ObjectPtr value =
                binding->GetExpression()->Evaluate(m_closure, m_parser.GetSettings());
            // If the evaluation or this conversion throws, the version keeps its earlier value.
            // With several version statements the last good one wins.
            FileInfo::GetInstance()->m_version = script::ObjectToValue<int>(value);
        }
        else if (binding)
            logging::Log(logging::LOG_WARNING,
                         "Unknown constant declared in scene file: " + statement.ToCode());
        else
            logging::Log(logging::LOG_WARNING,
                         "Unknown garbage found in scene file: " + statement.ToCode());
    }

    static bool IsVersion(const script::Identifier& identifier)
    {
        // A name with an owner, as in "a.version", does not count and ends in the unknown constant
        // warning.
        return !identifier.GetOwnerExpression() && identifier.GetName() == "version";
    }

    // The literal is evaluated to a function, which fills the values, and the type is then read
    // back from those. Storing comes last, so a throw on the way leaves m_records as it was.
    void ReadRecord(const script::Expression& literal)
    {
        const script::ObjectPtr function = literal.Evaluate(m_closure, m_parser.GetSettings());
        OldRecord record{util::String(),
                         script::ReflectedSerializerPtr(new script::ReflectedSerializer())};
        // The qualifier is needed: inside the class the bare name finds this member and hides the
        // free function.
        app::ReadRecord(function, m_parser.GetSettings(), *record.values);
        record.type = record.values->Get<util::String>("type");
        const RecordType* entry = FindRecordType(record.type);
        // With the type "Circle" no entry is found, so the record goes to OTHER and is reported
        // there by CreatePass.
        m_records[entry ? entry->recordClass : OTHER].push_back(record);
    }

    script::Parser& m_parser;
    const script::SceneMarkPtr m_mark;
    const script::ReflectedPtr m_closure;
    std::vector<OldRecord> m_records[CLASS_COUNT];
};

} // namespace

void Serializer::DeserializeOld(const util::String& text, const util::String& sceneName)
{
    const script::SceneMarkPtr mark(new script::SceneMark(sceneName));
    OldReader reader(mark);
    script::CodeBlockPtr program;
    {
        // Covers the parse alone; ReadStatement and CreatePass each enter a scope of their own
        // with the same mark.
        const script::SceneCode::Scope scene(mark);
        program = script::Parser::GetInstance()->Parse(text);
    }
    // Without a program the file's version is left untouched too.
    if (!program)
        return;
    // Reset before any statement runs, so a text that names no version counts as 0 and does not
    // inherit the last file's.
    FileInfo::GetInstance()->m_version = 0;
    for (const script::ExpressionPtr& statement : program->GetStatements())
        reader.ReadStatement(*statement);
    // A class missing from this list would be gathered but never created.
    for (RecordClass recordClass : {GEOMETRY, NON_GEOMETRY, OTHER})
        reader.CreatePass(recordClass);
}

} // namespace app

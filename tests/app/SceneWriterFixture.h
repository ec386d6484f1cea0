/*
 * Ties a scene test to the running application and a scratch folder of its own, and cuts saved
 * scene texts into parts to compare. Text is split into statements after its header, and picking
 * out heads or one statement builds on that split. As a second check, the same statements go into
 * a tree sink and are printed, so that the direct writer and the printer are held against each
 * other.
 */
#pragma once

#include "PublishedSceneObjects.h"
#include "SceneFixture.h"

#include "app/App.h"
#include "app/base/FileInfo.h"
#include "app/files/Serializer.h"
#include "app/files/StatementSink.h"
#include "app/scene/Scene.h"
#include "app/widgets/Widget.h"
#include "physics/Simulation.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/Reflected.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <vector>

namespace apptest
{

inline util::String ReadAll(const util::String& path)
{
    // Binary mode keeps the bytes as stored, since callers compare exact texts. A file that does
    // not open reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline util::String DataPath(const util::String& name)
{
    const char* dir = std::getenv("VEXO_TEST_DATA");
    return util::String(dir ? dir : "data") + "/" + name;
}

// The objects the text names, published as start-up publishes them.
class SceneWriterTest : public SceneTest
{
protected:
    SceneWriterTest() : m_app(*app::App::GetInstance())
    {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/vexo-scenes-XXXXXX";
        m_dir = mkdtemp(pattern);
    }
    ~SceneWriterTest() override
    {
        for (const app::WidgetPtr& window : app::WidgetList(m_app.GetGUI().GetWidgets()))
            m_app.GetGUI().RemoveWindow(window);
        std::system(("rm -rf " + m_dir).c_str());
    }

public:
    // The statements after the header, each with its text.
    static util::StringList Statements(const util::String& text)
    {
        util::StringList statements;
        size_t start = text.find("\n\n") + 2;
        // In "A 1;", then "B {" with indented lines "x = 1;" and "y = 2", then "};" and "C 3", the
        // semicolon after x = 1 is passed over because four blanks follow its line break. That
        // leaves three statements.
        for (size_t end = text.find(";\n", start); end != util::String::npos;
             end = text.find(";\n", end + 2))
        {
            // A statement ends where the next one begins at the line's start.
            if (text.compare(end + 2, 4, "    ") == 0)
                continue;
            statements.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        // The last statement has no semicolon and line break after it, so the loop does not
        // collect it.
        statements.push_back(text.substr(start));
        return statements;
    }
    static util::StringList Heads(const util::String& text)
    {
        util::StringList heads;
        for (const util::String& statement : Statements(text))
            heads.push_back(statement.substr(0, statement.find_first_of(" ")));
        return heads;
    }
    // The statement of that head; empty for none.
    static util::String StatementOf(const util::String& text, const util::String& head)
    {
        // The blank after the head keeps "App" from matching "App.GUI". Of several statements with
        // one head, the first is returned.
        for (const util::String& statement : Statements(text))
            if (statement.compare(0, head.size() + 1, head + " ") == 0)
                return statement;
        return util::String();
    }

    // "" when a text written at once is what the same statements print as trees; otherwise
    // where the two part.
    static util::String TreeDifference(const util::String& text,
                                       const std::function<void(app::StatementSink&)>& statements)
    {
        const script::CodeBlockPtr block(new script::CodeBlock());
        app::StatementTrees trees(block);
        statements(trees);
        const util::String printed = app::JoinStatements(*block);
        const util::String written = text.substr(text.find("\n\n") + 2);
        if (written == printed)
            return util::String();
        // If one text is the start of the other, the position is the shorter one's length and that
        // side shows as empty.
        size_t at = 0;
        while (at < written.size() && at < printed.size() && written[at] == printed[at])
            ++at;
        return "apart at " + std::to_string(at) + ":\nwritten: " + written.substr(at, 80) +
               "\nprinted: " + printed.substr(at, 80);
    }
    static util::String SceneTreeDifference()
    {
        return TreeDifference(app::Serializer::MakeSceneText(), [](app::StatementSink& out)
                              { app::Serializer::WriteSceneStatements(out); });
    }

protected:
    app::App& m_app;
    util::String m_dir;
    // Declared last, so it is destroyed before the other members and before the base's scene.
    PublishedSceneObjects m_published;
};

} // namespace apptest

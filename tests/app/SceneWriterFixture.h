#pragma once

#include "PublishedSceneObjects.h"
#include "SceneFixture.h"

#include "app/App.h"
#include "app/base/FileInfo.h"
#include "app/scene/Scene.h"
#include "app/widgets/Widget.h"
#include "physics/Simulation.h"
#include "script/Parser.h"
#include "script/Reflected.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <vector>

namespace apptest
{

inline util::String ReadAll(const util::String& path)
{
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
        for (size_t end = text.find(";\n", start); end != util::String::npos;
             end = text.find(";\n", end + 2))
        {
            // A statement ends where the next one begins at the line's start.
            if (text.compare(end + 2, 4, "    ") == 0)
                continue;
            statements.push_back(text.substr(start, end - start));
            start = end + 2;
        }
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
        for (const util::String& statement : Statements(text))
            if (statement.compare(0, head.size() + 1, head + " ") == 0)
                return statement;
        return util::String();
    }

protected:
    app::App& m_app;
    util::String m_dir;
    PublishedSceneObjects m_published;
};

} // namespace apptest

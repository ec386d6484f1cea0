#pragma once

#include "SceneFixture.h"
#include "app/App.h"
#include "app/scene/SceneDrawer.h"
#include "script/Parser.h"
#include "support/GLWindow.h"

namespace apptest
{

// A scene test that draws the application's scene into a window of its own and sets
// application settings by their script text.
class SceneDrawTest : public SceneTest
{
protected:
    static app::SceneDrawer& Drawer() { return app::App::GetInstance()->GetSceneDrawer(); }
    void Set(script::Reflected& object, const char* name, const char* code)
    {
        object.FindVariable(name)->SetValue(script::Parser::GetInstance()->ExecuteCode(code));
    }
    void Set(const char* name, const char* code) { Set(m_app, name, code); }

    app::App& m_app = *app::App::GetInstance();
    testsupport::GLWindow m_window;
};

} // namespace apptest

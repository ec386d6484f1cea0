#pragma once

#include "app/Tool.h"
#include "util/Singleton.h"

namespace app
{

// The tool switcher. The active tool is the momentary tool (held by its hot key) if there is
// one, else the override tool (set for one drag), else the selected tool. Until the tools are
// built the slots are only stored: switching calls no tool.
class Tools : public util::Pointee, public util::Singleton<Tools>
{
public:
    Tools() { ReleaseAtExit(); }

    ToolPtr GetActiveTool() const
    {
        if (m_momentaryTool)
            return m_momentaryTool;
        if (m_overrideTool)
            return m_overrideTool;
        return m_selectedTool;
    }

    // The selected tool drops the override.
    void SelectTool(const ToolPtr& tool)
    {
        m_selectedTool = tool;
        m_overrideTool = ToolPtr();
    }
    // Null clears it.
    void SetOverrideTool(const ToolPtr& tool) { m_overrideTool = tool; }
    // Null clears it; the hot keys set it once they exist.
    void SetMomentaryTool(const ToolPtr& tool) { m_momentaryTool = tool; }

private:
    ToolPtr m_selectedTool;
    ToolPtr m_overrideTool;
    ToolPtr m_momentaryTool;
};

} // namespace app

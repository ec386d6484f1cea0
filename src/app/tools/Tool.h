#pragma once

#include "input/InputListener.h"
#include "math/Math.h"
#include "util/String.h"

namespace app
{

struct DrawInfo;
class Group;
using GroupPtr = util::SharedPtr<Group>;

// An editing tool: while it is the switcher's active tool it gets the application's pointer
// and key events, a per-frame update and an overlay over the world.
class Tool : public input::InputListener
{
public:
    Tool();
    ~Tool() override;

    // Escape during a drag cancels it, after the listener's own key bookkeeping.
    void OnKey(const input::KeyEvent& event) override;

    virtual void Update(math::real dt);
    // The overlay over the scene, in world coordinates; none by default.
    virtual void Draw(const DrawInfo& info);
    // Aborts what is under way; harmless at any moment, also right after a drag end.
    virtual void Cancel();
    // Whether the application may take a drag that starts on the selection away from it.
    virtual bool AllowsSelect() const;
    virtual util::String GetName() const = 0;
    // The texture beside the pointer.
    virtual util::String GetIconName() const;
    // A texture that replaces the pointer; empty for none.
    virtual util::String GetCursorName() const;
    virtual void SetDrag(bool drag);
    virtual void Activate();
    virtual void Deactivate();
    // The group the tool is working on now; null for none.
    virtual GroupPtr GetActiveGroup() const;

    bool IsDragging() const { return m_drag; }
    // The world area of 10 x 10 screen pixels: shapes below it are too small to make.
    math::real GetMinArea() const;

private:
    bool m_drag;
};

using ToolPtr = util::SharedPtr<Tool>;

} // namespace app

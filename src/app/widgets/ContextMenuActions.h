#pragma once

#include "app/base/Shell.h"
#include "util/Callback.h"

namespace app
{

class Camera;
class Group;
class Scene;
using GroupPtr = util::SharedPtr<Group>;

// The actions the context menus bind, acting on a group, as a rule the selection. The four
// that change the scene record one undo step each.

// Closes the menus; a group with members is erased as one step "UndoErase".
void EraseSelection(GroupPtr& group);
// Closes the menus; the group mirrored left to right about its pivot, "UndoMirror".
void MirrorSelection(GroupPtr& group);
// Closes the menus and stops the simulation; a copy lands right of the group, a little apart,
// and becomes the selection, "UndoClone".
void CloneSelection(GroupPtr& group);
// Every chain a member belongs to falls apart: its links stay as loose bodies and its joints
// leave the scene, "UndoDissolveChain". The menus stay open.
void DissolveChain(GroupPtr& group);
// A group that can be a link becomes the chain tool's link and the chain tool is selected;
// otherwise nothing changes.
void UseSelectionAsChain(GroupPtr& group);
// Selects every entity the filter shows that equals a member of the group, and all water when
// the group holds water; with nothing found, nothing changes.
void SelectAlike(GroupPtr& group);
void RefreshEntityOptionsCallback();
// Whether a user group other than the selection holds exactly the selected members.
bool IsWholeGroup();
// Whether a user group other than the selection holds a selected entity or, failing that, a
// selected particle.
bool SelectionInUserGroup();

// A callback running the action on the group, owned by the group. It keeps its reference, so
// the group lives as long as the callback: a panel's fresh copy of its widget's group stays
// usable after the panel is built. The action takes the group by reference or by value.
util::CallbackPtr MakeCallback(const boost::function<void(GroupPtr&)>& action,
                               const GroupPtr& group);

class Camera;
class Scene;

// Closes the menus of the application GUI (made first if need be), then calls the method.
template <class T> void CloseMenusAndCall(void (T::*method)(), T* object)
{
    GetShell().CloseMenus();
    (object->*method)();
}
extern template void CloseMenusAndCall<Scene>(void (Scene::*)(), Scene*);
extern template void CloseMenusAndCall<Camera>(void (Camera::*)(), Camera*);

// The menus closed first, so that what the member opens stays open; then the member on the
// object with the group.
template <class T> void CloseMenusAndCall(void (T::*member)(GroupPtr), T* object, GroupPtr group)
{
    GetShell().CloseMenus();
    (object->*member)(group);
}
extern template void CloseMenusAndCall<Camera>(void (Camera::*)(GroupPtr), Camera*, GroupPtr);
extern template void CloseMenusAndCall<Scene>(void (Scene::*)(GroupPtr), Scene*, GroupPtr);

} // namespace app

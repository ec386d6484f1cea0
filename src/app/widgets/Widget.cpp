/*
 * Runs a window around a body that the widget factory makes from an ID. The constructor copies the
 * group, registers for its changes and ends in Restore, which makes the first body and shows it.
 * Later changes only set a flag; Update acts on it by calling CreateBody or Close. A body can
 * exist without being a child of the window, and that difference is the whole minimized state.
 * Saving writes the window's placement and the body's values, and loading applies them in an order
 * that matters.
 */
#include "app/widgets/Widget.h"

#include "app/base/Shell.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/WidgetFactory.h"
#include "gui/Runtime.h"
#include "logging/Log.h"
#include "script/Expressions.h"
#include "script/ReflectedSerializer.h"
#include "util/Profiler.h"

#include <exception>

namespace app
{

namespace
{

const char* const kShowGroupIcon = "gui/showgroup";
const char* const kMinimizeIcon = "gui/minimize";

util::String CreateBodyError(const util::String& widgetID, const GroupPtr& group,
                             const char* reason)
{
    const util::String groupName = group ? group->m_name : util::String("NULL");
    return "Error creating widget, id = \"" + widgetID + "\", group = \"" + groupName + "\"\n - " +
           reason;
}

// A window placed at NaN would stay there: keeping it on screen cannot move it back.
bool ReadFiniteVec2(const script::ReflectedSerializer& serializer, const char* key,
                    math::Vec2& value)
{
    // The value is overwritten even when the result is false because of a NaN or infinity, so
    // callers may use it only on true.
    if (!serializer.Has(key))
        return false;
    value = serializer.Get<math::Vec2>(key);
    return math::IsFinite(value);
}

} // namespace

// The flags come from the factory by ID, as the base window needs them before this class has any
// member. The group must be in place before Restore, because making the body copies it.
Widget::Widget(const util::String& title, const util::String& widgetID, const GroupPtr& group)
    : Window(title, WidgetFactory::GetInstance()->GetFlags(widgetID)), m_groupChanged(false),
      m_widgetID(widgetID)
{
    if (group)
    {
        m_group = group->Copy();
        // The copy serves this window alone, so it is marked as no user group before the scene
        // gets it.
        m_group->m_isUserGroup = false;
        Scene::GetInstance()->AddGroup(m_group);
        m_group->m_changeCallbacks.Add(util::MakeCallback(&Widget::OnGroupChanged, this));
    }
    if (Shell* shell = FindShell())
        SetDragParent(shell->GetWindowLayer().Get());
    SetReflectedName("Widget");
    if (m_group)
        AddTitleBarButton(kShowGroupIcon, util::MakeCallback(&Widget::ShowGroup, this),
                          util::String());
    AddTitleBarButton(kMinimizeIcon, util::MakeCallback(&Widget::ToggleMinimized, this),
                      util::String());
    AddCloseButton();
    Restore();
}

Widget::~Widget()
{
    // At exit the scene may already be gone.
    if (m_group && Scene::s_instance)
        Scene::s_instance->RemoveGroup(m_group);
}

WidgetPtr Widget::Create(const util::String& title, const util::String& widgetID,
                         const GroupPtr& group)
{
    return WidgetPtr(new Widget(title, widgetID, group));
}

WidgetPtr Widget::CreateTranslated(const util::String& titleKey, const util::String& widgetID,
                                   const GroupPtr& group)
{
    util::String title = gui::Translate(titleKey);
    if (group)
        title += " " + gui::Translate("For") + " " + group->GetDescription();
    return Create(title, widgetID, group);
}

GroupPtr Widget::GetGroup() const
{
    return m_group;
}

// Also true when there is no body at all, so a window whose maker gave null counts as minimized.
bool Widget::IsMinimized() const
{
    return !m_body || !HasChild(m_body);
}

void Widget::CreateBody()
{
    // Cleared before the maker runs, so a change of the window's group during the making sets it
    // again and the next update makes another body.
    m_groupChanged = false;
    // Must be read while the old body is still held, since IsMinimized looks at it. On the first
    // call, from Restore, it is false, and Restore adds the body itself.
    const bool shown = !IsMinimized();
    if (shown)
        RemoveChild(m_body);
    m_body = gui::ComponentPtr();
    gui::ComponentPtr body;
    try
    {
        // The maker may keep and change its group; the window's own stays as it is.
        const GroupPtr group = m_group ? m_group->Copy() : GroupPtr();
        body = WidgetFactory::GetInstance()->MakeBody(m_widgetID, group);
        // Inside the try block, so that a standard exception from laying out the body is handled
        // like one from making it.
        if (body)
            body->ValidateLayout();
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR, CreateBodyError(m_widgetID, m_group, e.what()));
        body = gui::ComponentPtr();
        Close();
    }
    m_body = body;
    if (shown && m_body)
        AddChild(m_body);
}

void Widget::Minimize()
{
    if (IsMinimized())
        return;
    // Taken before the body goes, to keep the side that does not shrink. A window of 200 x 150
    // asks for 200 x 0, or for 0 x 150 with a side title bar.
    const math::Vec2 size = GetSize();
    RemoveChild(m_body);
    SetSize((GetFlags() & SideTitleBar) ? math::Vec2(0, size.y) : math::Vec2(size.x, 0));
}

void Widget::Restore()
{
    if (!m_body)
        CreateBody();
    // A maker may give null or fail, and then the window stays as it is; the next Restore asks the
    // maker again. A body already shown needs nothing.
    if (!m_body || HasChild(m_body))
        return;
    GetTitleBar()->ResetSize();
    AddChild(m_body);
    ValidateLayout();
}

void Widget::SetMinimized(bool minimized)
{
    if (minimized == IsMinimized())
        return;
    if (minimized)
        Minimize();
    else
        Restore();
}

void Widget::ToggleMinimized()
{
    SetMinimized(!IsMinimized());
}

void Widget::ShowGroup()
{
    if (!m_group)
        return;
    Scene& scene = *Scene::GetInstance();
    Group& selection = *scene.m_selection;
    // The old selection is emptied and reported first, so listeners see it empty before the
    // group's entities and then its particles arrive, each with a report of its own.
    selection.m_entities.clear();
    selection.m_particles.clear();
    selection.OnChange();
    if (!m_group->m_entities.empty())
    {
        for (const EntityPtr& entity : m_group->m_entities)
            selection.m_entities.insert(entity);
        selection.OnChange();
    }
    if (!m_group->m_particles.empty())
    {
        for (const physics::ParticlePtr& particle : m_group->m_particles)
            selection.m_particles.insert(particle);
        selection.OnChange();
    }
    scene.GetCamera().ShowBox(m_group->CalcAABB());
}

void Widget::OnGroupChanged()
{
    m_groupChanged = true;
}

void Widget::Update(math::real dt)
{
    util::ProfileScope scope("Widget::Update");
    Window::Update(dt);
    // Several changes between two updates lead to one new body. Only entities count below: a
    // changed group that holds nothing but particles closes the window.
    if (!m_group || !m_groupChanged)
        return;
    if (m_group->m_entities.empty())
        Close();
    else
        CreateBody();
}

void Widget::Serialize(script::ReflectedSerializer& serializer) const
{
    Window::Serialize(serializer);
    serializer.Set("widgetID", m_widgetID);
    if (m_group)
    {
        const std::vector<uint32_t> ids = m_group->GetEntityIDs();
        serializer.SetObject("entityIDs",
                             script::ToObject(std::vector<unsigned int>(ids.begin(), ids.end())));
    }
    serializer.SetObject("minimized", script::ToObject(IsMinimized()));
    serializer.Set("pos", GetPosition());
    serializer.Set("size", GetSize());
    serializer.Set("title", GetTitle());
    // A minimized window still holds its body, so its contents are saved too. The key is left out
    // when the body writes neither values nor expressions.
    if (!m_body)
        return;
    script::ReflectedSerializer contents;
    m_body->Serialize(contents);
    if (!contents.GetValues().empty() || !contents.GetExpressions().empty())
        serializer.SetExpression("contents", contents.ToCodeBlock());
}

void Widget::Deserialize(const script::ReflectedSerializer& serializer)
{
    Window::Deserialize(serializer);
    // With the wobble on, the window would move to its saved place by its spring instead of
    // standing there at once.
    SetWobble(false);
    // Comes before the size, because minimizing sets a size of its own and restoring lays the
    // window out anew; the saved size has to be applied last.
    if (serializer.Has("minimized"))
        SetMinimized(serializer.Get<bool>("minimized"));
    math::Vec2 value;
    if (ReadFiniteVec2(serializer, "pos", value))
        SetPosition(value);
    if (ReadFiniteVec2(serializer, "size", value))
        SetSize(value);
    SetWobble(true);
    // The body comes from the constructor or from the restoring above; without one there is
    // nothing to take the contents.
    if (m_body && serializer.Has("contents"))
        DeserializeContents(serializer);
}

void Widget::DeserializeContents(const script::ReflectedSerializer& serializer)
{
    const script::FunctionPtr function =
        util::SharedPtrDynamicCast<script::Function>(serializer.GetObject("contents"));
    if (!function || function->GetArgCount() != 0)
    {
        logging::Log(logging::LOG_WARNING, "Bad widget contents");
        return;
    }
    // Running the code block leaves its variables in the call scope. They are copied into a
    // serializer before the scope is dropped, and the body reads them as it would any saved
    // values.
    function->Call(script::ObjectList(), script::Settings());
    script::ReflectedSerializer contents;
    if (const script::ReflectedPtr& scope = function->GetCallScope())
        script::SerializeTo::SerializeAttributes(contents, *scope);
    function->ForgetCallScope();
    m_body->Deserialize(contents);
}

} // namespace app

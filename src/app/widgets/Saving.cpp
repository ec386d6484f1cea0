/*
 * Carries a save from the typed texts to the written file. MakeSaveDialog builds the fields and
 * one save action, which reads them and calls the function it was given. For a scene or a Vexolet
 * that function closes the menus, has GetSaveFilePath turn the name into a path, and passes the
 * actual write to AskOverwrite as a callback. That runs it at once or after a "yes", and GuardSave
 * catches what the write throws. FileInfo is the shared state: a save puts its texts there, and
 * the next dialog starts from them.
 */
#include "app/widgets/Saving.h"

#include "app/base/FileInfo.h"
#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/base/ShellCallback.h"
#include "app/files/Serializer.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/ControlMakers.h"
#include "app/widgets/Dialogs.h"
#include "app/widgets/PopupPlacement.h"
#include "app/widgets/Tooltip.h"
#include "app/widgets/Window.h"
#include "gui/Layout.h"
#include "gui/Text.h"
#include "gui/components/Button.h"
#include "gui/components/Label.h"
#include "gui/components/TextField.h"
#include "input/Input.h"
#include "logging/Log.h"
#include "util/Assert.h"
#include "util/Callback.h"
#include "util/FileSystem.h"

#include <limits>

namespace app
{

namespace
{

const math::Vec4 kWhite(1, 1, 1, 1);
const math::Vec4 kDeclineColor(1, 0, 0, 1);
const math::Vec4 kAcceptColor(0.3f, 1, 0.3f, 1);
const math::real kNameFieldWidth = 256;
const math::real kQuestionWidth = 256;
// The hot keys are fixed letters and do not follow the language of the translated labels.
const int kYesKey = 'y';
const int kNoKey = 'n';
// GetSaveFilePath cuts four characters for whichever ending matches, so an ending of another
// length needs a change there too.
const util::String kSceneEndings[] = {".vxn", ".vxz"};

util::String Translate(const util::String& key)
{
    return Language::GetInstance()->Translate(key);
}

// A push button whose label is the key's translation in the colour.
util::SharedPtr<gui::Button> MakeColoredButton(const util::String& key, const math::Vec4& color,
                                               const util::CallbackPtr& callback)
{
    return util::SharedPtr<gui::Button>(
        new gui::Button(gui::ComponentPtr(new gui::Label(Translate(key), color)), callback));
}

// Both callers pass the declining button first and the accepting one second, so the dialogs agree
// on the order.
gui::ComponentPtr MakeButtonRow(const gui::ComponentPtr& left, const gui::ComponentPtr& right)
{
    const gui::ComponentPtr row(new gui::Component(gui::LayoutPtr(new gui::BorderLayout(0, 0))));
    row->AddChild(left);
    row->AddChild(right);
    return row;
}

// Tab in the field edits its neighbour in the cycle; the callback dies with the field.
void AddTabSwitch(const gui::TextBoxPtr& field, const gui::TextBoxPtr& previous,
                  const gui::TextBoxPtr& next)
{
    // The three fields point at each other in a ring, so shared pointers captured here would keep
    // them all alive for good. A neighbour that is gone reaches SwitchTextBoxFocus as null.
    const util::WeakPtr<gui::TextBox> before(previous.Get());
    const util::WeakPtr<gui::TextBox> after(next.Get());
    field->m_keys->m_tabCallbacks.Add(util::CallbackPtr(new util::Callback(
        [before, after] { SwitchTextBoxFocus(before.Get(), after.Get()); }, field.Get())));
}

// Reads the fields when it runs, so that what was typed up to the press counts; it dies
// with the dialog's body.
util::CallbackPtr MakeSaveAction(const SaveFunction& save, const gui::ComponentPtr& body,
                                 const gui::TextBoxPtr& name, const gui::TextBoxPtr& author,
                                 const gui::TextBoxPtr& description)
{
    // Name and author hold this action as their Enter callback, so it must not own them in return.
    const util::WeakPtr<gui::TextBox> fields[] = {util::WeakPtr<gui::TextBox>(name.Get()),
                                                  util::WeakPtr<gui::TextBox>(author.Get()),
                                                  util::WeakPtr<gui::TextBox>(description.Get())};
    return util::CallbackPtr(new util::Callback(
        [save, fields]
        {
            util::String texts[3];
            for (size_t i = 0; i < 3; ++i)
            {
                const util::LockPtr<gui::TextBox> field(fields[i]);
                // One missing field drops the whole save; the function is not called with part of
                // the texts.
                if (!field.Get())
                    return;
                texts[i] = field->GetText();
            }
            save(texts[0], texts[1], texts[2]);
        },
        body.Get()));
}

// Runs the save's steps; a failure is reported at the caller's place and logged for the kind
// ("scene", "vexolet"), and the steps after it are skipped.
template <class Steps> void GuardSave(const char* kind, const util::String& where, Steps steps)
{
    // Nothing thrown by the steps leaves this function, so a callback that saves returns normally
    // even after a failure. The second handler takes whatever does not derive from std::exception
    // and therefore has no message to log.
    try
    {
        steps();
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, where);
        logging::Log(logging::LOG_ERROR,
                     util::String("An error occurred while saving ") + kind + ":" + e.what());
    }
    catch (...)
    {
        util::ReportUnknownException(where);
        logging::Log(logging::LOG_ERROR,
                     util::String("An unknown error occurred while saving ") + kind + ".");
    }
}

// Both kinds of save come through here. The file path is not among the texts, because only a scene
// save sets it.
void SetFileInfoTexts(const util::String& title, const util::String& author,
                      const util::String& description)
{
    FileInfo& info = *FileInfo::GetInstance();
    info.m_title = title;
    info.m_author = author;
    info.m_description = description;
}

} // namespace

bool HasSceneFileEnding(const util::String& name)
{
    for (const util::String& ending : kSceneEndings)
        if (util::EndsWithNoCase(name, ending))
            return true;
    return false;
}

// With the directory "scenes/", the name "Tower" gives the path "scenes/Tower.vxz" and stays
// "Tower", while "scenes/Tower.VXN" is kept as the path and the name becomes "Tower". The
// directory must end in its separator, since it is joined to the name as it stands.
util::String GetSaveFilePath(util::String& name, const util::String& directory)
{
    // The path is taken from the name before the cuts below change it.
    util::String path = name.find('/') == util::String::npos ? directory + name : name;
    if (!HasSceneFileEnding(path))
        path += ".vxz";
    if (util::StartsWithNoCase(name, directory))
        name.erase(0, directory.size());
    // Just one ending is removed, so "a.vxn.vxz" is shown as "a.vxn".
    if (HasSceneFileEnding(name))
        name.erase(name.size() - 4);
    return path;
}

gui::ComponentPtr MakeSaveDialog(const SaveFunction& save)
{
    const FileInfo& info = *FileInfo::GetInstance();
    const gui::ComponentPtr body(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0))));
    const gui::TextBoxPtr name(new gui::TextField(info.m_title.Get()));
    name->SetSize(math::Vec2(kNameFieldWidth, 0));
    const gui::TextBoxPtr author(new gui::TextField(info.m_author.Get()));
    // Three lines high however short the description.
    const gui::TextBoxPtr description(new gui::TextBox("\n\n"));
    description->SetText(info.m_description.Get());

    // The arguments are the field, its predecessor and its successor: name leads to author, author
    // to description, and description back to name. A new field has to be linked into both of its
    // neighbours' calls.
    AddTabSwitch(name, description, author);
    AddTabSwitch(author, name, description);
    AddTabSwitch(description, author, name);
    const util::CallbackPtr saveAction = MakeSaveAction(save, body, name, author, description);
    // The button and the two single-line fields share one action. The description gets no Enter
    // callback, so Enter there does not save.
    name->AddEnterCallback(saveAction);
    author->AddEnterCallback(saveAction);

    const gui::ComponentPtr grid(new gui::Component(gui::LayoutPtr(new gui::GridLayout(2, 0, 0))));
    // The grid has two columns and is filled in order, so each entry has to add exactly a label
    // and then its field to keep the rows aligned.
    const struct
    {
        const char* key;
        gui::TextBoxPtr field;
    } rows[] = {
        {"Scene_FileName", name}, {"Scene_Author", author}, {"Scene_Description", description}};
    for (const auto& row : rows)
    {
        grid->AddChild(gui::ComponentPtr(new gui::Label(Translate(row.key), kWhite)));
        grid->AddChild(gui::ComponentPtr(row.field.Get()));
    }
    body->AddChild(grid);
    body->AddChild(MakeButtonRow(
        gui::ComponentPtr(MakeCancelButton().Get()),
        gui::ComponentPtr(MakeColoredButton("Save", kAcceptColor, saveAction).Get())));

    // The name field already holds the current title, so the cursor goes behind it and typing
    // continues the text.
    name->SetEditing(true);
    name->m_text->MoveCursorToEnd();
    return body;
}

util::SharedPtr<gui::Button> MakeCancelButton()
{
    return MakeColoredButton("Cancel", kDeclineColor, MakeShellCallback(&Shell::CloseMenus));
}

// Either pointer may be null when that field is gone; the key press then does nothing.
void SwitchTextBoxFocus(gui::TextBox* previous, gui::TextBox* next)
{
    gui::TextBox* target =
        input::Input::GetInstance()->IsModifierDown(input::Input::kEitherShift) ? previous : next;
    if (!target)
        return;
    target->SetEditing(true);
    target->m_text->MoveCursorToEnd();
}

// The texts come by value: the name is cut in place here, and the copies do not depend on the
// dialog that closing the menus may take away.
void OnSaveSceneDialog(util::String name, util::String author, util::String description)
{
    GetShell().CloseMenus();
    // This has to run before the lambda below copies the name, so that the scene gets the
    // shortened title and not what was typed.
    const util::String path = GetSaveFilePath(name, util::FileSystem::GetInstance()->GetSceneDir());
    // Everything is captured by value, because with an existing file the action runs from a button
    // press long after this function has returned.
    AskOverwrite(path, [name, author, description, path]
                 { DoSaveScene(name, author, description, path); });
}

void OnSaveVexoletDialog(GroupPtr group, util::String name, util::String author,
                         util::String description)
{
    GetShell().CloseMenus();
    const util::String path =
        GetSaveFilePath(name, util::FileSystem::GetInstance()->GetVexoletDir());
    // The captured pointer keeps the group alive for as long as the question can still be
    // answered.
    AskOverwrite(path, [group, name, author, description, path]
                 { DoSaveVexolet(group, name, author, description, path); });
}

void AskOverwrite(const util::String& path, const std::function<void()>& action)
{
    const util::FileSystem& files = *util::FileSystem::GetInstance();
    if (!files.Exists(path, false))
    {
        action();
        return;
    }
    const util::String& workDir = files.GetWorkDir();
    // With the work directory "/work/", the path "/work/scenes/a.vxz" is shown as "scenes/a.vxz".
    // A path elsewhere is shown whole, and the action uses the full path either way.
    const util::String shown = util::StartsWith(path, workDir) ? path.substr(workDir.size()) : path;

    const WindowPtr window(new Window(Translate("OverwriteFileTitle"), 0));
    window->AddCloseButton();
    // Wrapped at the window's width before the text comes, since a text box only grows.
    const gui::TextBoxPtr question(new gui::TextBox(util::String()));
    MakeReadOnly(*question);
    // The box's own insets come off the width, so that text and insets together fit the window's
    // width; insets of 6 would leave 250 for the text. The infinite height lets a long path wrap
    // onto as many lines as it needs.
    question->SetMaxSize(math::Vec2(kQuestionWidth - question->GetInsetSum().x,
                                    std::numeric_limits<math::real>::infinity()));
    question->SetText(Translate("OverwriteFileQuestion") + " \"" + shown + "\"?");

    const util::SharedPtr<gui::Button> no = MakeColoredButton(
        "NoOverwrite", kDeclineColor, util::MakeCallback(&Window::Close, window.Get()));
    no->m_hotKeys.insert(kNoKey);
    SetTranslatedTooltip(*no, "NoOverwrite");
    // This button runs the action and does not close the question itself. DoSaveScene and
    // DoSaveVexolet close the menus as their last step, after the write has succeeded.
    const util::SharedPtr<gui::Button> yes = MakeColoredButton(
        "DoOverwrite", kAcceptColor, util::CallbackPtr(new util::Callback(action, window.Get())));
    yes->m_hotKeys.insert(kYesKey);
    SetTranslatedTooltip(*yes, "DoOverwrite");

    window->SetListLayout(gui::Layout::Vertical);
    window->AddChild(gui::ComponentPtr(question.Get()));
    window->AddChild(MakeButtonRow(gui::ComponentPtr(no.Get()), gui::ComponentPtr(yes.Get())));
    window->SetMaxSize(math::Vec2(kQuestionWidth, std::numeric_limits<math::real>::infinity()));
    // CenterComponent reads the outer size without validating the layout, so that must be done
    // here, after the last child and the maximum size are set.
    window->ValidateLayout();
    CenterComponent(gui::ComponentPtr(window.Get()));
    GetShell().AddPopup(gui::ComponentPtr(window.Get()));
}

void DoSaveScene(const util::String& title, const util::String& author,
                 const util::String& description, const util::String& path)
{
    // SaveScene is given the path alone, so the texts must be in the scene and in FileInfo before
    // it runs. When the write throws, those changes stay in memory; only the status line and the
    // closing of the menus are skipped.
    GuardSave("scene", WHERE,
              [&]
              {
                  Scene& scene = *Scene::GetInstance();
                  scene.SetFileName(title);
                  scene.m_author = author;
                  scene.m_description = description;
                  SetFileInfoTexts(title, author, description);
                  FileInfo::GetInstance()->m_filePath = path;
                  Serializer::GetInstance()->SaveScene(path);
                  logging::Log(logging::LOG_STATUS, "Scene saved to " + path);
                  GetShell().CloseMenus();
              });
}

void DoSaveVexolet(const GroupPtr& group, const util::String& title, const util::String& author,
                   const util::String& description, const util::String& path)
{
    // The scene's own title, author and description and the stored file path are left alone, so
    // they go on describing the open scene. The group goes to the serializer directly.
    GuardSave("vexolet", WHERE,
              [&]
              {
                  SetFileInfoTexts(title, author, description);
                  Serializer::GetInstance()->SaveVexolet(group, path);
                  logging::Log(logging::LOG_STATUS, "Vexolet saved to " + path);
                  GetShell().CloseMenus();
              });
}

void MakeSaveVexoletMenu(const GroupPtr& group)
{
    // The lambda has the signature of SaveFunction and adds the group, which it keeps alive while
    // the dialog exists.
    ShowDialogWindow("SaveVexoletMenu",
                     MakeSaveDialog(
                         [group](util::String name, util::String author, util::String description) {
                             OnSaveVexoletDialog(group, std::move(name), std::move(author),
                                                 std::move(description));
                         }),
                     false);
}

void ShowSaveDialog()
{
    // OnSaveSceneDialog already has the signature of SaveFunction, so it is passed without a
    // wrapper.
    ShowDialogWindow("SaveAsWhat", MakeSaveDialog(&OnSaveSceneDialog), true);
}

} // namespace app

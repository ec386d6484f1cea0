#pragma once

#include "gui/Component.h"
#include "gui/components/Checkbox.h"
#include "gui/components/Label.h"
#include "util/HashSet_Closed.h"
#include "util/Pointee.h"

#include <vector>

namespace input
{
class ButtonInput;
class DirInput;
struct GeneralEvent;
} // namespace input

namespace app
{

class FiniteGeomEntity;
class HingeEntity;
using FiniteGeomEntityPtr = util::SharedPtr<FiniteGeomEntity>;
using HingeEntityPtr = util::SharedPtr<HingeEntity>;
using HingeEntitySet = util::HashSet_Closed<HingeEntityPtr>;

// The chords a selector edits belong to other objects; the owners keep them alive for as long
// as the selector lives.
using ChordList = std::vector<input::ButtonInput*>;
using OwnerList = std::vector<util::SharedPtr<util::Pointee>>;

// Binds the force controller of every entity to the keys, hat or axes the user demonstrates:
// a left click waits for the input, a middle click clears the controllers.
class DirSelector : public gui::Label
{
public:
    explicit DirSelector(const std::vector<FiniteGeomEntityPtr>& entities);
    ~DirSelector() override;

    void OnKey(const input::KeyEvent& event) override;
    void OnClick(const input::ClickEvent& event) override;
    void OnJoyAxis(const input::JoyAxisEvent& event) override;

    // The controller the entities share, "?" when they differ.
    void UpdateText();
    bool IsCapturing() const { return m_capturing; }

private:
    void Choose(const util::SharedPtr<input::DirInput>& controller,
                const input::GeneralEvent& event);
    void ShowText(const util::String& text, bool placeholder);

    std::vector<FiniteGeomEntityPtr> m_entities;
    bool m_capturing;
};

// Binds a chord to the keys the user holds down together: a left click waits, the first
// release commits, Escape cancels, a middle click clears. It listens to the input service
// ahead of the GUI as well as through its parent, so it hears the keys before anyone else
// acts on them; the handled flag keeps the second delivery from acting again.
class ButtonSelector : public gui::Label
{
public:
    ButtonSelector(const ChordList& chords, const OwnerList& owners);
    ~ButtonSelector() override;

    void OnKey(const input::KeyEvent& event) override;
    void OnClick(const input::ClickEvent& event) override;

    // The chords' common keys, "?" when they differ in keys or toggle mode.
    void UpdateText();
    bool IsCapturing() const { return m_capturing; }

private:
    void OnPress(const input::KeyEvent& event);
    void Commit();
    void ShowText(const util::String& text, bool placeholder);

    ChordList m_chords;
    OwnerList m_owners;
    std::vector<int> m_keys;
    bool m_capturing;
};

// Switches the toggle mode of every chord; mixed while they differ.
class ToggleSelector : public gui::Checkbox
{
public:
    ToggleSelector(const ChordList& chords, const OwnerList& owners);
    ~ToggleSelector() override;

    void Click() override;

private:
    ChordList m_chords;
    OwnerList m_owners;
};

// The forward, back and brake chords of the hinges, a row each: label, keys, toggle mode.
class HingeControllerSelector : public gui::Component
{
public:
    explicit HingeControllerSelector(const HingeEntitySet& hinges);
    ~HingeControllerSelector() override;

private:
    void AddRow(const char* key, const ChordList& chords);

    // Holds the hinges whose chords the rows point into.
    HingeEntitySet m_hinges;
};

} // namespace app

#include "input/ButtonInput.h"

#include "input/Input.h"
#include "input/InputDelegator.h"
#include "input/InputEnvironment.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "util/LexCast.h"

namespace input
{

namespace
{

const int kRelayPriority = 74;

bool SimulationRuns()
{
    return InputEnvironment::Get().IsSimulationRunning();
}

} // namespace

ButtonInput::InputRelay::InputRelay(ButtonInput* owner) : InputListener(50), m_owner(owner) {}

ButtonInput::InputRelay::~InputRelay() = default;

// The chord's callbacks may destroy or move the chord: nothing here touches it afterwards.
void ButtonInput::InputRelay::OnKey(const KeyEvent& event)
{
    InputListener::OnKey(event);
    m_owner->OnKey(event);
}

uint32_t ButtonInput::Hasher::operator()(const ButtonInput& chord) const
{
    uint32_t hash = 0;
    for (int key : chord.m_keys)
        hash ^= static_cast<uint32_t>(key);
    return hash;
}

ButtonInput::ButtonInput(int flags) : m_flags(flags), m_toggle(false), m_on(false) {}

ButtonInput::ButtonInput(const ButtonInput& other)
    : m_flags(other.m_flags), m_toggle(false), m_on(false)
{
    Assign(other);
}

ButtonInput& ButtonInput::operator=(const ButtonInput& other)
{
    Assign(other);
    return *this;
}

ButtonInput::~ButtonInput() = default;

void ButtonInput::Assign(const ButtonInput& other)
{
    FollowRegistration(other);
    if (&other != this)
        m_keys = other.m_keys;
    m_toggle = other.m_toggle;
    m_on = other.m_on;
    m_callbacks = other.m_callbacks;
}

void ButtonInput::CopyKeys(const ButtonInput& other)
{
    FollowRegistration(other);
    if (&other != this)
        m_keys = other.m_keys;
}

// When both hold keys the relay stays: it already points at this chord.
void ButtonInput::FollowRegistration(const ButtonInput& other)
{
    if (HasKeys() && !other.HasKeys())
        UnregisterRelay();
    else if (!HasKeys() && other.HasKeys())
        RegisterRelay();
}

bool ButtonInput::Contains(int key) const
{
    for (int own : m_keys)
        if (own == key)
            return true;
    return false;
}

bool ButtonInput::IsDown() const
{
    if ((m_flags & s_onlyWhileRunning) && !SimulationRuns())
        return false;
    const Input* service = Input::GetInstance();
    for (int key : m_keys)
        if (!service->IsKeyDown(key))
            return false;
    return true;
}

util::String ButtonInput::KeysToString() const
{
    util::StringList names;
    for (int key : m_keys)
        names.push_back(Key::GetKeyName(key));
    return util::Join(names, " ");
}

util::String ButtonInput::ToString() const
{
    if (!HasKeys())
        return util::String();
    if (!m_toggle)
        return KeysToString();
    return (m_on ? "on toggle " : "toggle ") + KeysToString();
}

// The callbacks run from a copy of the set, since one of them may destroy or move the chord.
void ButtonInput::SetOn(bool on)
{
    if (on && !m_on)
    {
        m_on = true;
        const util::CallbackSet callbacks(m_callbacks);
        callbacks.CallAll();
        return;
    }
    m_on = on;
}

void ButtonInput::AddKey(int key)
{
    if (!HasKeys())
        RegisterRelay();
    const int generic = ToGenericModifier(key);
    if (!Contains(generic))
        m_keys.push_back(generic);
}

void ButtonInput::SetKey(int key)
{
    if (HasKeys())
        UnregisterRelay();
    SetOn(false);
    m_toggle = false;
    m_keys.clear();
    AddKey(key);
}

// Empty words from repeated blanks are looked up like any other and warned about.
void ButtonInput::FromString(const util::String& text)
{
    if (HasKeys())
        UnregisterRelay();
    const util::StringList words = util::Split(text, ' ');
    m_keys.clear();
    m_toggle = false;
    SetOn(false);
    for (const util::String& word : words)
    {
        if (word == "toggle")
        {
            m_toggle = true;
            continue;
        }
        if (word == "on")
        {
            SetOn(true);
            continue;
        }
        try
        {
            AddKey(Key::GetKeyFromName(word));
        }
        catch (const std::exception& e)
        {
            logging::Log(logging::LOG_WARNING, e.what());
        }
    }
}

void ButtonInput::AddCallback(const util::CallbackPtr& callback)
{
    CODE_ASSERT(callback);
    m_callbacks.Add(callback);
}

// A release counts even while the simulation is paused, or after it is handled: a key let go
// meanwhile would otherwise leave the chord on.
void ButtonInput::OnKey(const KeyEvent& event)
{
    if (!Contains(event.key))
        return;
    if (event.pressed && (event.handled || ((m_flags & s_onlyWhileRunning) && !SimulationRuns())))
        return;
    if (!OthersDown(ToGenericModifier(event.key)))
        return;
    if (!m_toggle)
        SetOn(event.pressed);
    else if (event.pressed)
        SetOn(!IsOn());
}

bool ButtonInput::OthersDown(int key) const
{
    const Input* service = Input::GetInstance();
    for (int own : m_keys)
        if (own != key && !service->IsKeyDown(own))
            return false;
    return true;
}

void ButtonInput::RegisterRelay()
{
    m_relay = util::SharedPtr<InputRelay>(new InputRelay(this));
    m_relay->SetPriority(kRelayPriority);
    if (const util::SharedPtr<InputDelegator> host = InputEnvironment::Get().GetRelayHost())
        host->Add(m_relay.Get());
}

// The registered relay dies with its last strong reference; its host drops the dead entry.
void ButtonInput::UnregisterRelay()
{
    m_relay = util::SharedPtr<InputRelay>();
}

bool operator==(const ButtonInput& a, const ButtonInput& b)
{
    return a.IsToggle() == b.IsToggle() && a.GetKeySet() == b.GetKeySet();
}

bool operator!=(const ButtonInput& a, const ButtonInput& b)
{
    return !(a == b);
}

} // namespace input

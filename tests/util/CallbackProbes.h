#pragma once

#include "util/Callback.h"

#include <functional>
#include <string>
#include <utility>

namespace callbackprobes
{

// Calls and deaths in the order they happen, as "A ~A B ".
struct Journal
{
    void Note(const std::string& entry) { text += entry + " "; }
    std::string text;
};

// An owner whose bound methods note their calls; Hit also runs a one-shot action.
class Owner : public util::Pointee
{
public:
    Owner(std::string name, Journal* journal) : m_name(std::move(name)), m_journal(journal) {}
    ~Owner() override { m_journal->Note("~" + m_name); }

    void Hit()
    {
        m_journal->Note(m_name);
        if (!m_action)
            return;
        std::function<void()> action = std::move(m_action);
        m_action = nullptr;
        action();
    }
    void Take(std::string text) { m_journal->Note(m_name + ":" + text); }
    virtual void Virtual() { m_journal->Note(m_name + ".base"); }

    void SetAction(std::function<void()> action) { m_action = std::move(action); }

protected:
    std::string m_name;
    Journal* m_journal;

private:
    std::function<void()> m_action;
};

using OwnerPtr = util::SharedPtr<Owner>;

// Tells a probe when the object it watches dies.
class DeathProbe : public util::PointeeObserver
{
public:
    explicit DeathProbe(std::function<void()> probe) : m_probe(std::move(probe)) {}
    void OnPointeeDeath(util::Pointee*) override { m_probe(); }

private:
    std::function<void()> m_probe;
};

} // namespace callbackprobes

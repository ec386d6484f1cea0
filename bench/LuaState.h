/*
 * Owns a Lua interpreter for as long as the object lives and turns Lua errors into C++ exceptions.
 * Code given to Run defines global functions that Call then invokes by name, while SetGlobal
 * passes text in.
 */
#pragma once

#include <lua.hpp>

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace benchlua
{

// One Lua 5.4 state with the standard libraries, the peer of the script benchmarks.
class Lua
{
public:
    Lua() : m_state(luaL_newstate()) { luaL_openlibs(m_state); }
    ~Lua() { lua_close(m_state); }
    // A copy would close the same state a second time.
    Lua(const Lua&) = delete;
    Lua& operator=(const Lua&) = delete;

    void Run(const std::string& code)
    {
        if (luaL_dostring(m_state, code.c_str()) != LUA_OK)
            Fail();
    }

    // The global function called with integer arguments; its integer result.
    long long Call(const char* function, std::initializer_list<long long> args)
    {
        lua_getglobal(m_state, function);
        for (long long arg : args)
            lua_pushinteger(m_state, arg);
        if (lua_pcall(m_state, int(args.size()), 1, 0) != LUA_OK)
            Fail();
        // A result that can't be converted to an integer reads as 0, without an error.
        const long long result = lua_tointeger(m_state, -1);
        lua_pop(m_state, 1);
        return result;
    }

    void SetGlobal(const char* name, const std::string& text)
    {
        // The length is passed along, so text may contain zero bytes.
        lua_pushlstring(m_state, text.data(), text.size());
        lua_setglobal(m_state, name);
    }

    lua_State* Get() const { return m_state; }

    [[noreturn]] void Fail()
    {
        // The message is copied before the pop, since Lua may free the string once it is off the
        // stack.
        const std::string message = lua_tostring(m_state, -1);
        lua_pop(m_state, 1);
        throw std::runtime_error("Lua: " + message);
    }

private:
    lua_State* m_state;
};

} // namespace benchlua

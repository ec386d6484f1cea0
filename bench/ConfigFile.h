#pragma once

#include "ConfigText.h"
#include "LuaState.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "script/Tokenizer.h"
#include "util/ChunkArena.h"
#include "util/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace benchconfig
{

// Both texts written under /tmp, and the configuration's objects published in the root with
// the members the text sets, as the services of a real configuration have their attributes.
class ConfigFile
{
public:
    ConfigFile()
        : m_parser(*script::Parser::GetInstance()), m_texts(MakeConfigTexts(1 << 20)),
          m_scriptPath("/tmp/vexo_bench_" + std::to_string(getpid()) + "_config.cfg"),
          m_luaPath("/tmp/vexo_bench_" + std::to_string(getpid()) + "_config.lua")
    {
        std::ofstream(m_scriptPath, std::ios::binary) << m_texts.script;
        std::ofstream(m_luaPath, std::ios::binary) << m_texts.lua;
        for (int object = 0; object < kObjects; ++object)
        {
            const script::ReflectedPtr target(new script::Reflected(ObjectName(object), nullptr));
            for (int a = 0; a < kAttributes; ++a)
                target->AddVariable("attr" + std::to_string(a),
                                    script::ObjectPtr(new script::Value<int>(0)));
            target->AddVariable("done", script::ObjectPtr(new script::Value<bool>(false)));
            m_parser.GetRootScope()->AddReflectedChild(target);
        }
        m_lua.SetGlobal("path", m_luaPath);
        m_lua.Run("function readAll() local f = assert(io.open(path, 'r')) "
                  "local text = f:read('a') f:close() return #text end");
    }
    ~ConfigFile()
    {
        for (int object = 0; object < kObjects; ++object)
            m_parser.GetRootScope()->RemoveVariable(ObjectName(object));
        std::remove(m_scriptPath.c_str());
        std::remove(m_luaPath.c_str());
    }
    ConfigFile(const ConfigFile&) = delete;
    ConfigFile& operator=(const ConfigFile&) = delete;

    util::String Read() const
    {
        util::String text = util::FileSystem::GetInstance()->ReadTextFile(m_scriptPath);
        if (text.size() != m_texts.script.size())
            throw std::runtime_error("the configuration file reads short");
        return text;
    }

    // In an arena, as LoadConfig parses.
    script::CodeBlockPtr Parse(const script::TokenList& tokens)
    {
        const util::ChunkArena arena;
        script::CodeBlockPtr code = m_parser.Parse(tokens, m_parser.GetRootScope());
        if (!code)
            throw std::runtime_error("the configuration does not parse");
        return code;
    }

    void Execute(const script::CodeBlockPtr& code)
    {
        benchmark::DoNotOptimize(m_parser.Execute(code, m_parser.GetRootScope()));
    }

    // Reads the Lua file as a script would; checks that all of it came.
    void ReadLua()
    {
        if (size_t(m_lua.Call("readAll", {})) != m_texts.lua.size())
            throw std::runtime_error("Lua read the file short");
    }

    // Compiles the Lua text and keeps the chunk as the global "chunk".
    void LoadLua(bool fromFile)
    {
        const int status = fromFile ? luaL_loadfile(m_lua.Get(), m_luaPath.c_str())
                                    : luaL_loadbuffer(m_lua.Get(), m_texts.lua.data(),
                                                      m_texts.lua.size(), "config");
        if (status != LUA_OK)
            m_lua.Fail();
        lua_setglobal(m_lua.Get(), "chunk");
    }

    // Runs the chunk and keeps the table it builds as the global "config".
    void RunLua()
    {
        lua_getglobal(m_lua.Get(), "chunk");
        if (lua_pcall(m_lua.Get(), 0, 1, 0) != LUA_OK)
            m_lua.Fail();
        lua_setglobal(m_lua.Get(), "config");
    }

    script::Parser& m_parser;
    benchlua::Lua m_lua;
    const ConfigTexts m_texts;
    const std::string m_scriptPath;
    const std::string m_luaPath;

private:
    static util::String ObjectName(int object) { return "Obj" + std::to_string(object); }
};

} // namespace benchconfig

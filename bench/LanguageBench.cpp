#include "AgainstPeer.h"
#include "app/base/Language.h"
#include "logging/Log.h"
#include "util/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

using Map = std::unordered_map<std::string, std::string>;

// English holds "Key_0" .. "Key_<n-1>"; the language "Bench" holds the first half of them and
// as many keys of its own, so the second half falls back to English. Misses are "Miss_<i>".
struct Tables
{
    std::vector<std::string> hits;
    std::vector<std::string> fallbacks;
    std::vector<std::string> misses;
    Map english;
    Map current;
};

std::string Key(const char* prefix, int i)
{
    return prefix + std::to_string(i);
}

Tables MakeTables(int n)
{
    Tables tables;
    for (int i = 0; i < n; ++i)
    {
        const std::string key = Key("Key_", i);
        tables.english[key] = "English text of " + key;
        (i < n / 2 ? tables.hits : tables.fallbacks).push_back(key);
        tables.misses.push_back(Key("Miss_", i));
    }
    for (const std::string& key : tables.hits)
        tables.current[key] = "Bench text of " + key;
    for (int i = 0; i < n / 2; ++i)
        tables.current[Key("Own_", i)] = "Bench text of its own";
    return tables;
}

std::string LanguageFile(const Map& table)
{
    std::string text;
    for (const auto& entry : table)
        text += entry.first + " = \"" + entry.second + "\";\n";
    return text;
}

void Discard(void*, logging::LogLevel, const util::String&) {}

// The tables written as language files into a work directory of its own under /tmp and
// loaded afresh; the work directory before and the files go with this object.
class LoadedLanguage
{
public:
    explicit LoadedLanguage(const Tables& tables) : m_oldWorkDir(Files()->GetWorkDir())
    {
        char name[] = "/tmp/vexo-bench-language-XXXXXX";
        m_dir = std::string(mkdtemp(name)) + "/";
        util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
        Files()->SetWorkDir(m_dir);
        const std::string languageDir = Files()->GetLanguageDir();
        Files()->CreateDirectories(languageDir);
        Files()->WriteTextFile(languageDir + "English.cfg", LanguageFile(tables.english));
        Files()->WriteTextFile(languageDir + "Bench.cfg", LanguageFile(tables.current));
        util::Singleton<app::Language>::s_instance = nullptr;
        util::Singleton<app::Language>::s_created = 0;
        app::Language::GetInstance()->Load("Bench");
    }
    ~LoadedLanguage()
    {
        Files()->SetWorkDir(m_oldWorkDir);
        std::filesystem::remove_all(m_dir);
    }
    LoadedLanguage(const LoadedLanguage&) = delete;
    LoadedLanguage& operator=(const LoadedLanguage&) = delete;

private:
    static util::FileSystem* Files() { return util::FileSystem::GetInstance(); }

    const std::string m_oldWorkDir;
    std::string m_dir;
};

// What the peer does for one key: the current table, then English, then the bracketed key.
std::string PeerTranslate(const Tables& tables, const std::string& key)
{
    auto found = tables.current.find(key);
    if (found != tables.current.end())
        return found->second;
    found = tables.english.find(key);
    if (found != tables.english.end())
        return found->second;
    return "[" + key + "]";
}

enum Probe
{
    HIT,
    FALLBACK,
    MISS,
};

// Every key of one kind translated once per round, by the tables and by two std maps. A
// miss logs its warning through a tap that drops it.
void BM_TranslateAgainstUnorderedMap(benchmark::State& state)
{
    const Tables tables = MakeTables(int(state.range(0)));
    logging::SetLogTap(&Discard, nullptr);
    const LoadedLanguage loaded(tables);
    const app::Language& language = *app::Language::GetInstance();
    const std::vector<std::string>& keys = state.range(1) == HIT        ? tables.hits
                                           : state.range(1) == FALLBACK ? tables.fallbacks
                                                                        : tables.misses;
    size_t oursLength = 0;
    size_t peerLength = 0;
    benchpeer::RunAgainstPeer(
        state,
        [&]
        {
            for (const std::string& key : keys)
                oursLength += language.Translate(key).size();
        },
        [&]
        {
            for (const std::string& key : keys)
                peerLength += PeerTranslate(tables, key).size();
        });
    logging::SetLogTap(nullptr, nullptr);
    benchmark::DoNotOptimize(oursLength);
    benchmark::DoNotOptimize(peerLength);
    if (oursLength != peerLength)
        state.SkipWithError("the tables and the maps gave different texts");
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
    state.SetLabel(state.range(1) == HIT        ? "hit"
                   : state.range(1) == FALLBACK ? "fallback"
                                                : "miss");
}
BENCHMARK(BM_TranslateAgainstUnorderedMap)
    ->ArgsProduct({{500, 5000}, {HIT, FALLBACK, MISS}})
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

} // namespace

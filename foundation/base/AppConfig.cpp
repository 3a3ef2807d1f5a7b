/*
 * Loads three JSON texts into section maps and resolves keys against them, with environment
 * variables taking precedence. Find is the central path: Raw picks the first source that has the
 * key, then Expand replaces the references inside that text, calling Raw again for each one. A
 * missing or damaged file is logged and becomes an empty one, so loading goes on and the gap shows
 * up only when a key is looked up. Nothing is cached: the environment reader is asked again on
 * every lookup.
 */
#include "foundation/base/AppConfig.h"

#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/io/Assets.h"

namespace Orvix::Kit::BaseKit {

namespace {
const engine::Logger logger("AppConfig");

std::string Upper(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> In(const std::map<std::string, std::string, std::less<>>& section,
                              std::string_view key) {
    auto it = section.find(key);
    if (it == section.end()) return std::nullopt;
    return it->second;
}
}  // namespace

// These names also become part of the variable names, so changing one changes which variables are
// read.
std::string_view ToString(ConfigEnvironment env) {
    return env == ConfigEnvironment::Development ? "development" : "production";
}
std::string_view ToString(ConfigDistribution dist) {
    return dist == ConfigDistribution::WorldWide ? "worldwide" : "china";
}

AppConfig::EnvironmentReader AppConfig::ProcessEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        // A variable that is set but empty is returned as an empty string and so still counts as a
        // hit.
        const char* v = std::getenv(name.c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    };
}

AppConfig AppConfig::Load(EnvironmentReader environment) {
    Texts texts;
    texts.development = engine::io::Assets::ReadText("config/development.json");
    texts.production = engine::io::Assets::ReadText("config/production.json");
    texts.common = engine::io::Assets::ReadText("config/common.json");
    return FromTexts(texts, std::move(environment));
}

AppConfig AppConfig::FromTexts(const Texts& texts, EnvironmentReader environment) {
    AppConfig c;
    c.development_ = Parse(texts.development, "config/development.json");
    c.production_ = Parse(texts.production, "config/production.json");
    c.common_ = Parse(texts.common, "config/common.json");
    // An empty reader is replaced by one that finds nothing, so Raw can call it without a check.
    c.environment_ = environment
                         ? std::move(environment)
                         : [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    return c;
}

AppConfig::File AppConfig::Parse(const std::optional<std::string>& text, std::string_view name) {
    File file;
    if (!text) {
        logger.Error("configuration asset missing: " + std::string(name));
        return file;
    }
    try {
        auto json = nlohmann::json::parse(*text);
        if (!json.is_object()) throw std::runtime_error("the root is not an object");
        auto read = [&](const char* sectionName, Section& section) {
            // A section may be left out; it then stays empty without a log entry.
            if (!json.contains(sectionName)) return;
            const auto& s = json[sectionName];
            if (!s.is_object())
                throw std::runtime_error(std::string("section ") + sectionName + " is not an object");
            for (const auto& [key, value] : s.items()) {
                // Numbers and booleans are kept as their JSON text: 9000 becomes "9000" and true
                // becomes "true". Null, arrays and objects are skipped one by one, and the rest of
                // the section is still read.
                if (value.is_string())
                    section[key] = value.get<std::string>();
                else if (value.is_number() || value.is_boolean())
                    section[key] = value.dump();
                else
                    logger.Error(std::string(name) + ": value of " + key + " is not a text; ignored");
            }
        };
        read("shared", file.shared);
        read("worldwide", file.worldwide);
        read("china", file.china);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's own message may quote what it read, which can be a secret: only the place.
        logger.Error("configuration asset unreadable: " + std::string(name) + ": syntax error at byte " +
                     std::to_string(e.byte));
        return File{};
    } catch (const std::exception& e) {
        logger.Error("configuration asset unreadable: " + std::string(name) + ": " + e.what());
        // Returns a fresh File, not the half-filled one: if "worldwide" is malformed, the "shared"
        // values already read are dropped too.
        return File{};
    }
    return file;
}

// Production, China and "app_id" give ORVIX_CONFIG_PRODUCTION_CHINA_APP_ID; without the
// environment it is ORVIX_CONFIG_CHINA_APP_ID.
std::string AppConfig::VariableName(std::optional<ConfigEnvironment> env,
                                    std::optional<ConfigDistribution> dist, std::string_view key) {
    std::string name = "ORVIX_CONFIG_";
    if (env) name += Upper(ToString(*env)) + "_";
    if (dist) name += Upper(ToString(*dist)) + "_";
    return name + Upper(key);
}

std::optional<std::string> AppConfig::Raw(ConfigEnvironment env, ConfigDistribution dist,
                                          std::string_view key) const {
    // Goes from the most specific name to the least. Presence decides, not content, so an empty
    // value also ends the search.
    for (auto name : {VariableName(env, dist, key), VariableName(env, std::nullopt, key),
                      VariableName(std::nullopt, dist, key), VariableName(std::nullopt, std::nullopt, key)})
        if (auto v = environment_(name)) return v;
    const File& own = env == ConfigEnvironment::Development ? development_ : production_;
    // The file outranks the section: a "shared" value in the environment's own file wins over a
    // "china" value in the common file.
    for (const File* f : {&own, &common_}) {
        if (auto v = In(dist == ConfigDistribution::WorldWide ? f->worldwide : f->china, key)) return v;
        if (auto v = In(f->shared, key)) return v;
    }
    return std::nullopt;
}

// Find starts at depth 0 and each nested reference adds one. Values at depths 0 to 8 may hold
// references; one at depth 9 must be plain text, so a value that refers to itself ends there with
// an error.
std::optional<std::string> AppConfig::Expand(ConfigEnvironment env, ConfigDistribution dist,
                                             std::string value, int depth) const {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        auto start = value.find("${", pos);
        if (start == std::string::npos) break;
        auto end = value.find('}', start);
        // A "${" without a closing brace is no error; it stays in the result as written.
        if (end == std::string::npos) break;
        const std::string ref = value.substr(start + 2, end - start - 2);
        // A reference loop ends here instead of recursing for ever.
        if (depth > 8) {
            logger.Error("configuration references nest too deep at " + ref);
            return std::nullopt;
        }
        // References go through the full lookup, so an environment variable can override just the
        // inner value.
        auto raw = Raw(env, dist, ref);
        if (!raw) {
            logger.Error("configuration value " + ref + " is referenced but missing");
            return std::nullopt;
        }
        auto expanded = Expand(env, dist, *raw, depth + 1);
        // One unresolved reference makes the whole value absent. Get then throws with the outer
        // key, while the log names the inner one.
        if (!expanded) return std::nullopt;
        out += value.substr(pos, start - pos) + *expanded;
        pos = end + 1;
    }
    return out + value.substr(pos);
}

std::optional<std::string> AppConfig::Find(ConfigEnvironment env, ConfigDistribution dist,
                                           std::string_view key) const {
    auto raw = Raw(env, dist, key);
    if (!raw) return std::nullopt;
    return Expand(env, dist, *raw, 0);
}

std::string AppConfig::Get(ConfigEnvironment env, ConfigDistribution dist, std::string_view key) const {
    if (auto v = Find(env, dist, key)) return *v;
    throw engine::Exception("Missing configuration value " + std::string(ToString(env)) + "/" +
                            std::string(ToString(dist)) + "/" + std::string(key));
}

}  // namespace Orvix::Kit::BaseKit

#pragma once
// The rules every generated pack and catalogue keeps, checked independently of the generator:
// each function answers the list of broken rules (empty when all hold) and never throws on
// malformed input, so the negative fixtures can be checked with it too.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tools::tests {

using Bytes = std::vector<std::uint8_t>;

bool IsPlainName(const std::string& s);

// Lesson steps as the app builds them from a lesson: sample steps and deck switches.
struct Step {
    double time = 0;
    std::vector<std::string> samples;  // empty for a deck switch
    char deck = 'A';                   // the deck switched to, for a switch
};
struct ParsedLesson {
    std::vector<Step> steps;
    double duration = 0;
    std::vector<std::string> active;
};

struct PackReport {
    std::vector<std::string> errors;
    std::vector<ParsedLesson> lessons;  // filled when the document's shape is sound
    std::map<std::string, double> durations;
};

// Pack data document text against the format and the fixture rules.
PackReport CheckPackData(const std::string& text);

struct ArchiveEntry {
    std::string name;
    bool link = false;
    bool directory = false;
    Bytes data;
};
// Reads a zip from memory; nullopt when it is not a readable zip.
std::optional<std::vector<ArchiveEntry>> ReadArchive(const Bytes& zip);
// Archive against the pack: every file entry a plain "<FileName>.opus" of the pack, no links,
// each sample there once and decoding to its declared duration within one 20 ms frame.
std::vector<std::string> CheckArchive(const Bytes& zip, const std::map<std::string, double>& durations);

// Decoded length of an Ogg Opus file in seconds, nullopt when it does not decode; the peak
// sample magnitude is stored in *peak when given.
std::optional<double> DecodeOpusSeconds(const Bytes& opus, double* peak = nullptr);

struct CatalogReport {
    std::vector<std::string> errors;                             // faults of the whole document
    std::map<std::string, std::vector<std::string>> packErrors;  // faults of single packs, by id
    nlohmann::json doc;
};
CatalogReport CheckCatalog(const std::string& text);

Bytes ReadFile(const std::string& path);
std::string ReadText(const std::string& path);

}  // namespace tools::tests

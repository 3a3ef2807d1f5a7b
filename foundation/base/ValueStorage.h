#pragma once
#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/File.h"

namespace Orvix::Kit::BaseKit {

// What a kit keeps of the values it resolved, one per key.
template <class Value>
class ValueStorage {
public:
    virtual ~ValueStorage() = default;
    virtual std::optional<Value> GetSavedValue(const std::string& key) const = 0;
    virtual std::vector<Value> GetAllSavedValues() const = 0;
    virtual void SaveValue(const Value& value) = 0;
    virtual bool DeleteValue(const std::string& key) = 0;
};

// How a kit's file holds its values. Read throws on bytes that are not such a file.
template <class Value>
struct StoredFormat {
    std::vector<Value> (*Read)(const engine::io::Bytes& bytes);
    engine::io::Bytes (*Write)(const std::vector<Value>& values);
    bool inKeyOrder;  // else in the order the keys were first saved
};

// The values in one file, rewritten at every change. A file that is not of the format is logged,
// set aside and read as empty; one that cannot be read at all is logged and left as it is, the
// run's values then staying in memory.
template <class Value>
class ValueStorageFile : public ValueStorage<Value> {
public:
    ValueStorageFile(std::string filePath, const engine::Logger& log, StoredFormat<Value> format)
        : _filePath(std::move(filePath)), _log(&log), _format(format) {
        Load();
    }

    std::optional<Value> GetSavedValue(const std::string& key) const override {
        auto it = Find(key);
        if (it == _values.end()) return std::nullopt;
        return *it;
    }
    std::vector<Value> GetAllSavedValues() const override { return _values; }
    void SaveValue(const Value& value) override {
        auto it = Find(value.key);
        if (it != _values.end()) {
            *it = value;
        } else if (_format.inKeyOrder) {
            _values.insert(std::lower_bound(_values.begin(), _values.end(), value,
                                            [](const Value& a, const Value& b) { return a.key < b.key; }),
                           value);
        } else {
            _values.push_back(value);
        }
        Write();
    }
    bool DeleteValue(const std::string& key) override {
        const auto before = _values.size();
        std::erase_if(_values, [&](const Value& v) { return v.key == key; });
        Write();
        return _values.size() != before;
    }

    const std::string& FilePath() const { return _filePath; }

private:
    auto Find(const std::string& key) const {
        return std::find_if(_values.begin(), _values.end(), [&](const Value& v) { return v.key == key; });
    }
    auto Find(const std::string& key) {
        return std::find_if(_values.begin(), _values.end(), [&](const Value& v) { return v.key == key; });
    }

    void Load() {
        std::string error;
        auto bytes = engine::io::File::ReadAllBytes(_filePath, error);
        if (!error.empty()) {
            // Says nothing of its contents: the file stays, and this run keeps its values in memory.
            _keepStoredFile = true;
            _log->Error("cannot read the state file " + _filePath + " (" + error +
                        "); starting empty and leaving the file as it is");
            return;
        }
        if (!bytes) return;
        try {
            _values = _format.Read(*bytes);
        } catch (const std::exception& e) {
            // Set aside (or overwritten with the empty store), so the damage is reported once.
            _values.clear();
            bool setAside = false;
            const std::string aside = engine::io::File::SetAsideForLog(_filePath, setAside);
            _log->Error("damaged state file " + _filePath + " (" + e.what() + "), starting empty; " + aside);
            if (!setAside) Write();
        }
    }

    void Write() const {
        if (_keepStoredFile) return;
        try {
            engine::io::File::WriteAtomic(_filePath, _format.Write(_values));
        } catch (const std::exception& e) {
            _log->Error("could not write " + _filePath + ": " + e.what());
        }
    }

    std::string _filePath;
    const engine::Logger* _log;
    StoredFormat<Value> _format;
    bool _keepStoredFile = false;  // it exists but could not be read
    std::vector<Value> _values;
};

}  // namespace Orvix::Kit::BaseKit

#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Orvix::Kit::AbtestKit {

struct AbTestValue {
    std::string key;
    std::string variation;
    bool local = false;  // true: the caller's default, not the back end's answer
    friend bool operator==(const AbTestValue&, const AbTestValue&) = default;
};

class AbTestStorage {
public:
    virtual ~AbTestStorage() = default;
    virtual std::optional<AbTestValue> GetSavedValue(const std::string& key) const = 0;
    virtual std::vector<AbTestValue> GetAllSavedValues() const = 0;
    virtual void SaveValue(const AbTestValue& value) = 0;
    virtual bool DeleteValue(const std::string& key) = 0;
};

// Stored as an MS-NRBF stream of the platform's Dictionary<string, AbTestValue>. A file that
// is not one is logged, set aside and read as empty; a file that cannot be read at all is logged
// and left as it is, the run's values then staying in memory.
class AbTestStorageFile final : public AbTestStorage {
public:
    static std::string AbTestStorageDataPath();

    explicit AbTestStorageFile(const std::string& storageVersion);

    std::optional<AbTestValue> GetSavedValue(const std::string& key) const override;
    std::vector<AbTestValue> GetAllSavedValues() const override;
    void SaveValue(const AbTestValue& value) override;
    bool DeleteValue(const std::string& key) override;

    const std::string& FilePath() const { return _filePath; }

private:
    void Write() const;

    std::string _filePath;
    bool _keepStoredFile = false;  // it exists but could not be read
    // Kept in insertion order, as the platform's dictionary enumerates it.
    std::vector<AbTestValue> _abTestValues;
};

}  // namespace Orvix::Kit::AbtestKit

#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Orvix::Kit::RemoteConfigKit {

struct RemoteConfigValue {
    std::string key;
    std::string value;
    std::string updateDate;  // local date and time of the update, ISO 8601 with offset
    bool local = false;      // true: the caller's default, not the back end's answer
};

class RemoteConfigStorage {
public:
    virtual ~RemoteConfigStorage() = default;
    virtual std::optional<RemoteConfigValue> GetSavedValue(const std::string& key) const = 0;
    virtual std::vector<RemoteConfigValue> GetAllSavedValues() const = 0;
    virtual void SaveValue(const RemoteConfigValue& value) = 0;
    virtual bool DeleteValue(const std::string& key) = 0;
};

// Stored as one compact JSON object of key to {"key","value","updateDate","local"}. A file that
// cannot be parsed is logged, set aside and read as empty; one that cannot be read at all is
// logged and left as it is, the run's values then staying in memory.
class RemoteConfigStorageFile final : public RemoteConfigStorage {
public:
    static std::string RemoteConfigStorageDataPath();

    explicit RemoteConfigStorageFile(const std::string& storageVersion);

    std::optional<RemoteConfigValue> GetSavedValue(const std::string& key) const override;
    std::vector<RemoteConfigValue> GetAllSavedValues() const override;
    void SaveValue(const RemoteConfigValue& value) override;
    bool DeleteValue(const std::string& key) override;

    const std::string& FilePath() const { return _filePath; }

private:
    void Write() const;

    std::string _filePath;
    bool _keepStoredFile = false;  // it exists but could not be read
    std::map<std::string, RemoteConfigValue> _remoteConfigValues;
};

}  // namespace Orvix::Kit::RemoteConfigKit

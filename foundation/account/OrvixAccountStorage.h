#pragma once
// Keeps the user between launches in "<data>/Kit/OrvixAccount/account".
//
// The file holds the account data's JSON sealed by the platform key store behind a magic
// prefix. A plain JSON file of an earlier version is read as it stands and written back sealed
// at the next write. A file that cannot be read, opened or understood (damaged, foreign, sealed
// under a lost key, an unknown kind of user) is logged, set aside and treated as absent, so the
// kit makes a new account; no log line carries its content.
#include <memory>
#include <string>

#include "foundation/account/AccountRecords.h"
#include "platform/os/KeyStore.h"

namespace Orvix::Kit::AccountKit {

class OrvixAccountStorage {
public:
    virtual ~OrvixAccountStorage() = default;
    // Each returns false (logged) when the file could not be written; the data in memory holds
    // the user all the same and the next write tries again.
    virtual bool WriteUser(const EmailUser& user) = 0;
    virtual bool WriteUser(const ProviderUser& user) = 0;
    virtual bool WriteUser(const AnonymousUser& user) = 0;
    virtual std::unique_ptr<OrvixUser> ReadStoredUser() const = 0;
    virtual bool WriteUser(const OrvixUser& user) = 0;
};

class OrvixAccountStorageImpl final : public OrvixAccountStorage {
public:
    static constexpr const char* Magic = "ORVXACC1";

    // Reads the file at once. The key store must outlive the storage.
    explicit OrvixAccountStorageImpl(platform::os::KeyStore* keyStore);
    static std::string FilePath();

    bool WriteUser(const EmailUser& user) override;
    bool WriteUser(const ProviderUser& user) override;
    bool WriteUser(const AnonymousUser& user) override;
    std::unique_ptr<OrvixUser> ReadStoredUser() const override;
    bool WriteUser(const OrvixUser& user) override;

private:
    void ReadData();
    bool WriteData();
    bool Put(OrvixUserRaw raw);

    platform::os::KeyStore* _keyStore;
    OrvixAccountStorageData _data;
};

}  // namespace Orvix::Kit::AccountKit

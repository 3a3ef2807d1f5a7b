/*
 * Drives the files manager end to end against a back end on loopback that serves files from a
 * folder under the test's root. SetUp puts one file there, starts the server, then initialises the
 * module with an executor; TearDown resets the module so that no test inherits its manager.
 * Downloads finish only while the engine is pumped, so the tests start a request, pump until a
 * callback has fired, then look at the outcome, the store and the server's request record. The URL
 * test at the end needs no server and builds the manager by hand on a stub downloader.
 */
#include "foundation/files/OrvixFilesManager.h"

#include <gtest/gtest.h>

#include "backend/Backend.h"
#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "foundation/files/OrvixFilesModule.h"
#include "platform/http/NetworkReachability.h"
#include "platform/http/testing/HttpTestServer.h"

namespace {

using engine::io::File;
using namespace Orvix::Kit::OrvixFiles;
using Orvix::Kit::BaseKit::Network::RequestError;
using Orvix::Kit::BaseKit::Network::RequestErrorStatus;

class OrvixFilesManagerTest : public engine::testing::EngineTest {
protected:
    platform::http::ScopedReachability reachable{true};  // loopback only: the host network does not matter
    std::string data = folders.root().string() + "/backend";
    std::unique_ptr<backend::Backend> server;
    Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour* executor = nullptr;
    IOrvixFilesManager* files = nullptr;

    void SetUp() override {
        // Written before the server starts; the name under files/ is the id that the tests ask
        // for.
        File::WriteAtomic(data + "/files/pack-1", std::string_view("zip bytes"));
        server = std::make_unique<backend::Backend>(backend::BackendOptions{data, 0, {}, true});
        executor = engine::GameObject::Create("executor")
                       ->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
        // The base URL is passed with a trailing slash, yet the tests expect paths such as
        // /v1/file/pack-1/redirect with single slashes, so this also covers the joining of the
        // parts.
        OrvixFilesModule::Initialise(executor, server->BaseUrl() + "/", "backend-key", "app-key", "android",
                                     "1.0.0", "14", OrvixFilesRootDataPath::TemporaryCachePath);
        files = OrvixFilesModule::GetOrvixFilesManager();
    }
    void TearDown() override { OrvixFilesModule::Reset(); }

    struct Outcome {
        std::optional<OrvixFileData> file;
        std::optional<RequestError> error;
        // Either callback ends the wait; both members stay empty until one of them has run.
        bool done() const { return file || error; }
    };
    // Turns the callback interface into a plain return value. The callbacks write to a local by
    // reference, so the pumping has to happen before the function returns.
    Outcome Request(const std::string& id) {
        Outcome out;
        files->RequestFilePath(
            id, [&](const OrvixFileData& f) { out.file = f; }, [&](const RequestError& e) { out.error = e; });
        PumpUntil([&] { return out.done(); });
        return out;
    }
};

TEST_F(OrvixFilesManagerTest, DownloadsOnceThenServesFromTheStore) {
    Outcome first = Request("pack-1");
    ASSERT_TRUE(first.file) << (first.error ? first.error->ToString() : "");
    EXPECT_EQ(File::ReadAllText(first.file->filePath), "zip bytes");
    EXPECT_EQ(first.file->filePath, folders.data() + "/OrvixFiles/Files/pack-1");
    EXPECT_TRUE(files->IsFileStoredLocally("pack-1"));
    auto sent = server->server().Requests();
    ASSERT_FALSE(sent.empty());
    // The first request goes to the redirect route and carries the kit's headers; the bytes
    // themselves come from a second path, /files/pack-1.
    EXPECT_EQ(sent[0].path, "/v1/file/pack-1/redirect");
    for (auto [name, value] : {std::pair{"X-App-Key-Backend", "backend-key"},
                               {"X-Device-Type", "android"},
                               {"X-App-Version", "1.0.0"},
                               {"X-OS-Version", "14"},
                               {"X-App-Key", "app-key"}})
        EXPECT_EQ(sent[0].Header(name), value) << name;

    // A stored id answers during the call, with no request.
    server->server().ClearRequests();
    bool called = false;
    // Nothing is pumped between this call and the check, so the flag can be true only if the
    // callback ran inside the call.
    files->RequestFilePath(
        "pack-1", [&](const OrvixFileData&) { called = true; }, [](const RequestError&) {});
    EXPECT_TRUE(called);
    EXPECT_EQ(server->server().RequestCount(), 0u);

    files->RemoveFileLocally("pack-1");
    EXPECT_FALSE(files->IsFileStoredLocally("pack-1"));
    // Removal has to take the file off the disk as well as the id out of the store.
    EXPECT_FALSE(File::Exists(first.file->filePath));
    // An empty id is a caller's error here and throws, unlike an unknown id, for which the query
    // returns false.
    EXPECT_THROW(files->RemoveFileLocally(""), engine::Exception);
    EXPECT_THROW((void)files->IsFileStoredLocally(""), engine::Exception);
}

TEST_F(OrvixFilesManagerTest, FailuresReachOnFailAndLeaveTheStoreAlone) {
    Outcome missing = Request("absent");
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->errorStatus, RequestErrorStatus::HttpError);
    EXPECT_EQ(missing.error->httpError, 404);
    // The doubled backslash makes the expected log text end in a backslash and the letter n, not
    // in a line break.
    EXPECT_TRUE(log.ContainsError("[OrvixFile] Download error : " + server->BaseUrl() +
                                  "/v1/file/absent/redirect\\n"));
    EXPECT_FALSE(files->IsFileStoredLocally("absent"));

    platform::http::testing::RouteFaultSwitch faults(server->server());
    // The fault sits on the second step: the redirect is still answered, then the connection drops
    // during the file request. That gives a NetworkError with no HTTP status to report, where the
    // absent id above gave HttpError with 404.
    faults.SetFaults("GET", "/files/pack-1", {.dropConnection = true});
    Outcome dropped = Request("pack-1");
    ASSERT_TRUE(dropped.error);
    EXPECT_EQ(dropped.error->errorStatus, RequestErrorStatus::NetworkError);
    EXPECT_FALSE(files->IsFileStoredLocally("pack-1"));

    // Cleared so that the count below covers the unsafe id alone.
    server->server().ClearRequests();
    Outcome unsafe = Request("../../etc/passwd");
    ASSERT_TRUE(unsafe.error);
    EXPECT_EQ(server->server().RequestCount(), 0u) << "an unsafe id is never sent";
}

TEST_F(OrvixFilesManagerTest, RequestsForOneIdShareOneDownload) {
    std::vector<std::string> paths;
    // All three calls are made before any pumping, so the second and third find the first download
    // still under way. Each caller must still get its own callback: three paths, one request for
    // the file.
    for (int i = 0; i < 3; ++i)
        files->RequestFilePath(
            "pack-1", [&](const OrvixFileData& f) { paths.push_back(f.filePath); },
            [](const RequestError&) {});
    PumpUntil([&] { return paths.size() == 3; });
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(server->server().RequestCount("/files/pack-1"), 1u);
}

TEST(OrvixFilesUrl, JoinsThePathPartsWithOneSlash) {
    // The manager needs a downloader, but FileUrl only builds a string, so the stub does nothing.
    struct NoDownloads : IOrvixFilesDownloader {
        void DownloadFile(const std::string&, std::function<void(const engine::io::Bytes&)>,
                          std::function<void(const RequestError&)>) override {}
    } downloader;
    engine::testing::TestFolders folders;
    engine::Engine engine;
    OrvixFilesPathManager paths(OrvixFilesRootDataPath::TemporaryCachePath);
    // The storage loads its index during construction, so the folders, the engine and the path
    // manager are declared before it and, being destroyed in reverse order, outlive it.
    OrvixFilesStorage storage(&paths);
    EXPECT_EQ(OrvixFilesManager(&downloader, &storage, "http://h/api").FileUrl("x"),
              "http://h/api/v1/file/x/redirect");
    EXPECT_EQ(OrvixFilesManager(&downloader, &storage, "http://h/api/").FileUrl("x"),
              "http://h/api/v1/file/x/redirect");
    EXPECT_THROW(OrvixFilesManager(&downloader, &storage, ""), engine::Exception);
}

}  // namespace

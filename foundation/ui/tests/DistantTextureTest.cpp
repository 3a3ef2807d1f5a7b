/*
 * Runs the texture displayer, downloader and storage against a local HTTP server and a disk cache,
 * then checks the storage and the placeholder manager on their own. Requests finish only while the
 * test pumps frames, so a test starts a display, pumps until a callback or the storage shows the
 * outcome, and then counts the server's requests to tell a download from a cache hit. Reopen
 * replaces the objects that hold pictures in memory but leaves the files, which separates disk
 * hits from memory hits.
 */
#include "foundation/ui/DistantTexture.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Graphic.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "platform/http/NetworkReachability.h"
#include "platform/http/testing/HttpTestServer.h"

namespace {

using namespace Orvix::Kit::UIKit::DistantTexture;
using engine::io::File;
using platform::http::testing::Reply;

// Gives an empty string when the generated sample cannot be read; SetUp turns that into a failure.
std::string Png() {
    auto bytes =
        File::ReadAllText(std::string(ORVIX_GENERATED_DIR) + "/backend/files/devevuz-cover-small-1x-1");
    return bytes.value_or("");
}

// The storage is shared with the displayer, so tests can ask it directly whether a picture has
// arrived, even when no callback will tell them.
class DistantTextureTest : public engine::testing::EngineTest {
protected:
    platform::http::ScopedReachability reachable{true};
    platform::http::testing::HttpTestServer server{{.recordRequests = true}};
    Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour* executor = nullptr;
    std::shared_ptr<DistantTextureStorage> storage;
    std::unique_ptr<IDistantTextureDisplayer> displayer;
    Sprite placeholder = std::make_shared<engine::ui::Sprite>();

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing sample is
        // reported here and not as a puzzling download error.
        ASSERT_FALSE(Png().empty());
        server.Route("GET", "/a.png", Reply{200, Png(), "image/png", {}});
        server.Route("GET", "/b.png", Reply{200, Png(), "image/png", {}});
        // Answers with status 200, so a failure can only come from the body not being a picture.
        server.Route("GET", "/html", Reply{200, "<html>nope</html>", "text/html", {}});
        executor = engine::GameObject::Create("executor")
                       ->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
        // Comes after the executor is created, because the downloader is handed that pointer. The
        // executor itself is kept across later calls.
        Reopen();
    }
    // A new storage and displayer over the same disk cache, as the next start makes them.
    void Reopen() {
        storage = std::make_shared<DistantTextureStorage>(3);
        displayer = std::make_unique<DistantTextureDisplayer>(
            std::make_shared<DistantTextureDownloader>(executor, 20), storage, nullptr,
            Orvix::Kit::BaseKit::LogLevel::Production);
    }
    // Displays and pumps until the download has answered; returns what the callback received.
    std::vector<Sprite> Show(const std::string& path) {
        std::vector<Sprite> got;
        bool failed = false;
        displayer->DisplayTexture(
            server.Url(path), [&](const Sprite& s) { got.push_back(s); }, placeholder,
            [&](const auto&) { failed = true; });
        // A download calls back twice, with the placeholder and then the picture, hence the wait
        // for two. A cached picture calls back once and would never meet this condition, so tests
        // that expect a hit call DisplayTexture themselves.
        PumpUntil([&] { return failed || got.size() >= 2; }, 5.0);
        return got;
    }
};

TEST_F(DistantTextureTest, DownloadsOnceShowsThePlaceholderFirstAndDecodesOncePerProcess) {
    auto first = Show("/a.png");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], placeholder);
    ASSERT_TRUE(first[1] && first[1]->texture);
    EXPECT_GT(first[1]->texture->width, 0);

    std::vector<Sprite> again;
    displayer->DisplayTexture(
        server.Url("/a.png"), [&](const Sprite& s) { again.push_back(s); }, placeholder, nullptr);
    ASSERT_EQ(again.size(), 1u) << "a cached picture answers during the call, without the placeholder";
    // Compares the pointers: the very same sprite comes back, so the picture was not decoded a
    // second time.
    EXPECT_EQ(again[0], first[1]);
    EXPECT_EQ(server.RequestCount("/a.png"), 1u);
}

// A stored picture that no longer decodes is downloaded again once and replaced on disk.
TEST_F(DistantTextureTest, AStoredPictureThatNoLongerDecodesIsReplaced) {
    ASSERT_EQ(Show("/a.png").size(), 2u);
    const std::vector<std::string> stored = File::ListFiles(storage->FolderPath());
    ASSERT_EQ(stored.size(), 1u);
    // Keeps the opening bytes of a PNG but no image behind them, so the file exists and is listed
    // while decoding it must fail.
    ASSERT_TRUE(File::WriteAtomic(storage->FolderPath() + "/" + stored[0], std::string_view("\x89PNG cut")));
    // Without new objects the sprite already decoded would answer from memory and the damaged file
    // would never be read.
    Reopen();
    auto again = Show("/a.png");
    ASSERT_EQ(again.size(), 2u);
    ASSERT_TRUE(again[1] && again[1]->texture);
    // The count runs over the whole test: one request for the first display and one for the
    // replacement.
    EXPECT_EQ(server.RequestCount("/a.png"), 2u);
    EXPECT_TRUE(log.ContainsError("does not decode"));
    // Forces the next display to read the replacement from disk; a hit in memory would prove
    // nothing about the file.
    Reopen();
    std::vector<Sprite> third;
    displayer->DisplayTexture(
        server.Url("/a.png"), [&](const Sprite& s) { third.push_back(s); }, placeholder, nullptr);
    ASSERT_EQ(third.size(), 1u) << "the replacement decodes, from the disk";
    EXPECT_EQ(server.RequestCount("/a.png"), 2u);
    EXPECT_EQ(File::ListFiles(storage->FolderPath()).size(), 1u) << "the broken file is gone";
}

// The cancel follows in the same frame, before anything is pumped, so it is in place when the
// answer is handled.
TEST_F(DistantTextureTest, CancelSuppressesTheDisplayButStoresThePicture) {
    std::vector<Sprite> got;
    displayer->DisplayTexture(
        server.Url("/b.png"), [&](const Sprite& s) { got.push_back(s); }, nullptr, nullptr);
    displayer->CancelDisplay(server.Url("/b.png"));
    // No callback is expected after the cancel, so the storage is the only sign that the download
    // has ended.
    ASSERT_TRUE(PumpUntil([&] { return storage->IsTextureStoredLocally(server.Url("/b.png")); }));
    // Leaves time for a display that was wrongly scheduled to show up before its absence is
    // checked.
    Frames(2);
    EXPECT_TRUE(got.empty());
    std::vector<Sprite> later;
    displayer->DisplayTexture(
        server.Url("/b.png"), [&](const Sprite& s) { later.push_back(s); }, nullptr, nullptr);
    EXPECT_EQ(later.size(), 1u) << "stored although the display was cancelled";
    EXPECT_THROW(displayer->CancelDisplay(""), engine::ArgumentException);
}

// Two requests for one image overlap here, and the newer one fails, so the image must end on the
// placeholder and not on the older picture.
TEST_F(DistantTextureTest, AnImageShowsOnlyItsLatestRequestAndBadBodiesFail) {
    auto* image = engine::GameObject::Create("cover")->AddComponent<engine::ui::Image>();
    displayer->DisplayTexture(server.Url("/a.png"), image, placeholder, nullptr);
    EXPECT_EQ(image->sprite(), placeholder);
    std::optional<Orvix::Kit::BaseKit::Network::RequestError> error;
    displayer->DisplayTexture(server.Url("/html"), image, placeholder, [&](const auto& e) { error = e; });
    // The two answers may come in either order, so both outcomes are awaited: the error of the
    // newer request and the stored picture of the older one.
    ASSERT_TRUE(PumpUntil(
        [&] { return error.has_value() && storage->IsTextureStoredLocally(server.Url("/a.png")); }));
    Frames(2);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorStatus, Orvix::Kit::BaseKit::Network::RequestErrorStatus::NetworkError);
    EXPECT_EQ(image->sprite(), placeholder) << "the late picture of the older request is not shown";
    EXPECT_TRUE(log.Errors().empty() || !log.ContainsError("[Distant Texture Displayer]"))
        << "Production logs nothing";

    // A destroyed target is skipped, while another image asking for the same picture gets it.
    auto* other = engine::GameObject::Create("other cover")->AddComponent<engine::ui::Image>();
    displayer->DisplayTexture(server.Url("/b.png"), image, placeholder, nullptr);
    displayer->DisplayTexture(server.Url("/b.png"), other, placeholder, nullptr);
    // Both requests are still pending here, so the shared answer meets one destroyed image and one
    // live one.
    engine::GameObject::Destroy(&image->gameObject());
    ASSERT_TRUE(PumpUntil([&] { return storage->IsTextureStoredLocally(server.Url("/b.png")); }));
    Frames(2);
    ASSERT_NE(other->sprite(), nullptr);
    EXPECT_NE(other->sprite(), placeholder) << "the picture of /b.png";
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

class DistantTextureStorageTest : public engine::testing::EngineTest {};

TEST_F(DistantTextureStorageTest, KeysManifestAndCleaning) {
    // The key loses the last "&t=" and what follows it, but an "&t=" that opens the string stays.
    // The second URL drops "&t=9" and keeps "&t=5".
    EXPECT_EQ(DistantTextureStorage::UrlKey("&t=1"), "&t=1");
    EXPECT_EQ(DistantTextureStorage::UrlKey("http://h/a.png?x=1&t=5&t=9"), "http://h/a.png?x=1&t=5");

    DistantTextureStorage empty(3);
    EXPECT_FALSE(File::Exists(empty.StorageDataPath() + "/manifest.json"))
        << "nothing written until a picture is stored";

    const std::string base = folders.cache() + "/3/distant-texture-storage";
    File::WriteAtomic(base + "/2/old", std::string_view("x"));
    File::WriteAtomic(base + "/3/kept", std::string_view("x"));
    // The manifest names version 2 while both paths lie in folder 3, and only "kept" has a file.
    // One load therefore has to handle an old version, a valid entry and an entry without its
    // file.
    File::WriteAtomic(base + "/manifest.json", R"({"folderVersion":2,"storedTexturesPath":{"http://h/k":")" +
                                                   base + R"(/3/kept","http://h/gone":")" + base +
                                                   R"(/3/gone"}})");
    // The constructor alone does the cleaning; nothing else is called before the checks.
    DistantTextureStorage storage(3);
    EXPECT_FALSE(File::DirectoryExists(base + "/2")) << "the other version's folder is deleted";
    EXPECT_TRUE(storage.IsTextureStoredLocally("http://h/k"));
    EXPECT_FALSE(storage.IsTextureStoredLocally("http://h/gone"));
    // An exact text comparison, so the order of the keys and the absence of spaces count too. The
    // version is now 3 and the entry without a file is gone.
    EXPECT_EQ(File::ReadAllText(base + "/manifest.json"),
              R"({"folderVersion":3,"storedTexturesPath":{"http://h/k":")" + base + R"(/3/kept"}})");

    // A manifest that cannot be parsed must not stop the storage from being built: it starts
    // without entries and logs an error.
    File::WriteAtomic(base + "/manifest.json", std::string_view("{broken"));
    DistantTextureStorage recovered(3);
    EXPECT_FALSE(recovered.IsTextureStoredLocally("http://h/k"));
    EXPECT_TRUE(log.ContainsError("unreadable manifest"));
}

// Uses no fixture, so it needs an engine of its own, declared first so that it outlives the other
// locals.
TEST(PlaceHolderManager, FirstMatchAndInitChecks) {
    engine::Engine engine;
    auto a = std::make_shared<engine::ui::Sprite>();
    auto b = std::make_shared<engine::ui::Sprite>();
    auto* manager = engine::GameObject::Create("p")->AddComponent<PlaceHolderManagerBehaviour>(
        std::vector<PlaceHolderData>{{"cover", a}, {"cover", b}});
    // Of two entries with the same name the first wins. Names are case-sensitive, and an unknown
    // one gives null.
    EXPECT_EQ(manager->GetPlaceHolder("cover"), a);
    EXPECT_EQ(manager->GetPlaceHolder("Cover"), nullptr);
    // The requested name is present, so what Init rejects is its duplicate, although the lookup
    // above copes with it.
    EXPECT_THROW(manager->Init({"cover"}), engine::Exception);
    auto* blank = engine::GameObject::Create("q")->AddComponent<PlaceHolderManagerBehaviour>(
        std::vector<PlaceHolderData>{{"", a}});
    EXPECT_THROW(blank->Init({"cover"}), engine::Exception);
    EXPECT_THROW(engine::GameObject::Create("r")->AddComponent<PlaceHolderManagerBehaviour>()->Init({}),
                 engine::ArgumentException);
}

}  // namespace

#pragma once
// The native share sheet. Linux has none, so the shared file is copied into a folder the user
// can see ("shared" in the app's data folder unless set otherwise), named by the name the user
// gave it, a toast names the copy, and the folder is opened with the desktop's opener when there
// is one.
#include <functional>
#include <string>

namespace platform::os {

struct ShareRequest {
    std::string filePath;
    std::string mimeType;
    std::string title;
    std::string subject;
    std::string text;
    // The name the copy carries, before the file's extension; the file's own name when empty or
    // when nothing of it is fit for a file name.
    std::string name;
};

class ShareSheet {
public:
    // Fire and forget. A missing file or a failed copy is logged and toasted; nothing is thrown.
    static void Share(const ShareRequest& request);

    // The name a copy of the file gets: the request's name made safe (no folders, control
    // characters or leading dots, at most 120 bytes) with the file's extension.
    static std::string CopyName(const std::string& filePath, const std::string& name);
    // The folder the copies go to.
    static std::string SharedFolder();
    static void SetSharedFolder(std::string folder);  // empty: back to the default
    // What tells the user where the copy went (the app's toast): the copy's path, or empty when
    // nothing could be shared; nothing shown when unset.
    static void SetToast(std::function<void(const std::string& sharedPath)> toast);
    // Tests see the requests (and no copy is made) instead; an empty handler restores the sheet.
    static void SetHandlerForTests(std::function<void(const ShareRequest&)> handler);
    // Tests see the folder that would be opened instead of starting the opener.
    static void SetOpenerForTests(std::function<void(const std::string& folder)> opener);
};

}  // namespace platform::os

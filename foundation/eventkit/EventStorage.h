#pragma once
// The offline events: the whole list kept in one MS-NRBF file, rewritten whole (temporary file,
// then rename) on every change. Only this kit reads the file: its root is an array of
// "Orvix.Kit.EventKit.Event" objects, each with the column names ("names", string[]) and their
// values ("values", object[] of strings, Int64 and Boolean).
//
// A file that cannot be decoded is logged, set aside and read as an empty list. One that exists
// but cannot be read is logged and left as it is: nothing is written over it by this object,
// whose saves then report false. A write that fails is logged and reported as false; the caller
// keeps its events in memory either way.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/eventkit/Event.h"

namespace Orvix::Kit::EventKit {

class EventStorage {
public:
    // The persistent data folder + "/event-storage-path-4.dat".
    static std::string DefaultPath();

    explicit EventStorage(std::string path = DefaultPath()) : path_(std::move(path)) {}

    std::vector<Event> GetSavedEvents() const;

    // What the file holds, found without logging or touching the file, so on any thread;
    // Take then logs and sets aside what GetSavedEvents would have and returns the events.
    struct Found {
        std::vector<Event> events;
        std::string readError;    // it exists but could not be read
        std::string decodeError;  // it was read but could not be decoded
    };
    static Found Find(const std::string& path);
    std::vector<Event> Take(Found found) const;
    bool SaveEvents(const std::vector<Event>& events) const;
    const std::string& path() const { return path_; }

    static std::vector<std::uint8_t> Encode(const std::vector<Event>& events);
    // Throws platform::nrbf::FormatError for anything but a list written by Encode.
    static std::vector<Event> Decode(std::span<const std::uint8_t> bytes);

private:
    std::string path_;
    mutable bool keepStoredFile_ = false;  // it exists but could not be read
    mutable bool refusalLogged_ = false;
};

}  // namespace Orvix::Kit::EventKit

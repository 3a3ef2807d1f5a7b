/*
 * Turns the two usage records into MS-NRBF bytes and back. Writing builds one class record whose
 * member names are the ones reading looks up, so a name changed on one side only makes stored
 * files unreadable. Reading parses the bytes, checks the class name through RecordOf, then fetches
 * each member by name.
 */
#include "shell/rating/StatisticPersistence.h"

namespace Rating {

namespace nrbf = platform::nrbf;

namespace {

// Returns a reference into `root`, so the caller must keep `root` alive while it reads members.
// Only the class name is compared; the library name is ignored.
const nrbf::ClassObject& RecordOf(const nrbf::Value& root, const char* className) {
    const nrbf::ClassObject& record = root.AsClass();
    if (record.name != className)
        throw nrbf::FormatError("the record is a " + record.name + ", not a " + className);
    return record;
}

std::int32_t Int32Member(const nrbf::ClassObject& record, const char* name) {
    return record.Get(name).AsPrimitive().AsInt32();
}

}  // namespace

nrbf::Bytes StatisticPersistence::Serialize() const {
    nrbf::ClassObject record(ClassName, kStatisticsLibrary);
    record.Add("AppLaunches", nrbf::Primitive::Int32(AppLaunches));
    record.Add("TotalNumberOfGames", nrbf::Primitive::Int32(TotalNumberOfGames));
    record.Add("NbSamplePackLoaded", nrbf::Primitive::Int32(NbSamplePackLoaded));
    // An empty version is still added as a member, so the record has four members either way.
    record.Add("LastLaunchAppVersion", nrbf::MemberType::String(),
               nrbf::Value::OptionalString(LastLaunchAppVersion));
    return nrbf::Write(nrbf::Value(std::move(record)));
}

StatisticPersistence StatisticPersistence::Deserialize(std::span<const std::uint8_t> bytes) {
    const nrbf::Value root = nrbf::Read(bytes);
    const nrbf::ClassObject& record = RecordOf(root, ClassName);
    // Filled locally: if a later member throws, the caller gets no half-read record.
    StatisticPersistence stats;
    stats.AppLaunches = Int32Member(record, "AppLaunches");
    stats.TotalNumberOfGames = Int32Member(record, "TotalNumberOfGames");
    stats.NbSamplePackLoaded = Int32Member(record, "NbSamplePackLoaded");
    stats.LastLaunchAppVersion = record.Get("LastLaunchAppVersion").AsOptionalString();
    return stats;
}

nrbf::Bytes RatingStatisticPersistence::Serialize() const {
    nrbf::ClassObject record(ClassName, kStatisticsLibrary);
    record.Add("NumRatingRequestForThisVersion", nrbf::Primitive::Int32(NumRatingRequestForThisVersion));
    record.Add("NumRatingAcceptedForThisVersion", nrbf::Primitive::Int32(NumRatingAcceptedForThisVersion));
    return nrbf::Write(nrbf::Value(std::move(record)));
}

// Follows the same steps as the usage record, with two counters and no version.
RatingStatisticPersistence RatingStatisticPersistence::Deserialize(std::span<const std::uint8_t> bytes) {
    const nrbf::Value root = nrbf::Read(bytes);
    const nrbf::ClassObject& record = RecordOf(root, ClassName);
    RatingStatisticPersistence stats;
    stats.NumRatingRequestForThisVersion = Int32Member(record, "NumRatingRequestForThisVersion");
    stats.NumRatingAcceptedForThisVersion = Int32Member(record, "NumRatingAcceptedForThisVersion");
    return stats;
}

}  // namespace Rating

/*
 * Replaces the SDK's classes on the Java bridge with fakes that play no sound: they record each
 * call and answer from values a test has set. The harness and all fakes share one State, guarded
 * by its mutex, so what a test scripts is seen by the next call and what the app calls shows up in
 * Calls(). Listeners the app sets are kept there too, and the Fire methods call them on the
 * calling thread. Constructing a ScriptedTonvex puts the fakes in place, and destroying it
 * restores the classes registered before.
 */
#include "platform/tonvex/scripted/ScriptedTonvex.h"

#include <deque>

#include "platform/tonvex/surface/TonvexConfigs.h"
#include "platform/tonvex/surface/TonvexNames.h"
#include "platform/tonvex/surface/TonvexSurface.h"

namespace platform::tonvex {

namespace jb = platform::android;
using Values = std::vector<jb::Value>;

// Each fake holds a shared pointer to this, so the state stays valid for fakes that outlive the
// ScriptedTonvex.
struct ScriptedTonvex::State {
    mutable std::mutex mutex;
    std::vector<Call> calls;
    int enginesCreated = 0;
    int destroyed = 0;
    // One inner list for each coming extract call, the oldest first.
    std::deque<std::vector<std::string>> extractionScripts;
    // Keyed by the bare method name, such as "stopRecord", without the "AudioRecorderUnit." prefix
    // used in the recorded calls.
    std::map<std::string, std::deque<std::string>> recorderResults;
    std::string recorderState = "Idle";
    float recordingTime = 0.0f;
    float progress = 0.0f;
    // In these maps a missing key means that nothing was set for that index, and the getter then
    // answers with its own fallback.
    std::map<int, double> durations;
    std::map<int, double> positions;
    std::map<int, bool> playing;
    std::map<int, float> volumes;
    std::map<int, float> speeds;
    std::map<int, bool> repeats;
    std::map<int, float> sampleDurations;
    std::vector<std::string> instrumentNotes;
    jb::ObjectRef samplerListener;
    jb::ObjectRef playerListener;
    jb::ObjectRef recorderListener;

    // Takes the mutex itself, and std::mutex is not recursive, so a caller already holding it
    // would deadlock. The thread id lets a test check which thread the app called from.
    void Record(std::string method, Values args = {}) {
        std::lock_guard lock(mutex);
        calls.push_back({std::move(method), std::move(args), std::this_thread::get_id()});
    }
    template <class M, class K, class V>
    V Get(const M& map, K key, V fallback) const {
        // The map passed in is a member of this same struct; callers only bind a reference to it,
        // and its contents are first read under this lock. The fallback's type is the return type,
        // so 1.0f gives a float and 0.0 a double.
        std::lock_guard lock(mutex);
        auto it = map.find(key);
        return it == map.end() ? fallback : it->second;
    }
};

namespace {

using StatePtr = std::shared_ptr<ScriptedTonvex::State>;

// An enumeration object of `className` with any name: a registered constant when there is one,
// else a loose constant, so that tests can hand the app names the SDK never sends.
std::shared_ptr<jb::EnumObject> Constant(const std::string& className, const std::vector<std::string>& known,
                                         const std::string& name) {
    // A known name gives the registered constant; any other, say "Bogus", falls through to a new
    // object at each call, so two of those are not the same object.
    for (const auto& k : known)
        if (k == name) return jb::EnumConstant(className, name);
    return jb::JavaBridge::Make<jb::EnumObject>(className, name, -1);
}

// Base of the fakes: it only carries the shared state, and the derived classes inherit its
// constructor unless they need more arguments.
class ScriptedObject : public jb::ObjectBase {
public:
    explicit ScriptedObject(StatePtr state) : st_(std::move(state)) {}

protected:
    StatePtr st_;
};

// Volume, speed and repeat are read back as the app set them. Duration, position and playing come
// only from the test, so playMusic does not make isPlaying true.
class FakeMultiPlayer : public ScriptedObject {
public:
    using ScriptedObject::ScriptedObject;
    void loadMusic(std::int32_t i, std::string uri) { st_->Record("MultiPlayerUnit.loadMusic", {i, uri}); }
    void playMusic(std::int32_t i) { st_->Record("MultiPlayerUnit.playMusic", {i}); }
    void pauseMusic(std::int32_t i) { st_->Record("MultiPlayerUnit.pauseMusic", {i}); }
    void seek(std::int32_t i, float s) { st_->Record("MultiPlayerUnit.seek", {i, s}); }
    void setVolume(std::int32_t i, float v) {
        // Recording comes before the lock because Record locks the same mutex; the other setters
        // keep this order for the same reason.
        st_->Record("MultiPlayerUnit.setVolume", {i, v});
        std::lock_guard lock(st_->mutex);
        st_->volumes[i] = v;
    }
    float getVolume(std::int32_t i) {
        st_->Record("MultiPlayerUnit.getVolume", {i});
        // A player whose volume was never set reads 1.0, full scale being the neutral answer here;
        // the speed getter has the same fallback.
        return st_->Get(st_->volumes, i, 1.0f);
    }
    void setSpeed(std::int32_t i, float v) {
        st_->Record("MultiPlayerUnit.setSpeed", {i, v});
        std::lock_guard lock(st_->mutex);
        st_->speeds[i] = v;
    }
    float getSpeed(std::int32_t i) {
        st_->Record("MultiPlayerUnit.getSpeed", {i});
        return st_->Get(st_->speeds, i, 1.0f);
    }
    double getDuration(std::int32_t i) {
        st_->Record("MultiPlayerUnit.getDuration", {i});
        // loadMusic leaves this at 0.0; a test that needs a length calls SetPlayerDuration first.
        return st_->Get(st_->durations, i, 0.0);
    }
    double getPosition(std::int32_t i) {
        st_->Record("MultiPlayerUnit.getPosition", {i});
        return st_->Get(st_->positions, i, 0.0);
    }
    bool isPlaying(std::int32_t i) {
        st_->Record("MultiPlayerUnit.isPlaying", {i});
        return st_->Get(st_->playing, i, false);
    }
    void setRepeat(std::int32_t i, bool r) {
        st_->Record("MultiPlayerUnit.setRepeat", {i, r});
        std::lock_guard lock(st_->mutex);
        st_->repeats[i] = r;
    }
    bool isRepeat(std::int32_t i) {
        st_->Record("MultiPlayerUnit.isRepeat", {i});
        return st_->Get(st_->repeats, i, false);
    }
    void setListener(std::shared_ptr<jb::ObjectBase> l) {
        // The braces copy the pointer into the recorded arguments, so it is still valid to move
        // below. The record then keeps the listener alive as well, until the calls are cleared. A
        // null listener is stored too and switches the Fire methods off.
        st_->Record("MultiPlayerUnit.setListener", {l});
        std::lock_guard lock(st_->mutex);
        st_->playerListener = std::move(l);
    }
};

// The paths are not collected in the holder: a test finds them in the recorded calls.
class FakeHolder : public ScriptedObject {
public:
    using ScriptedObject::ScriptedObject;
    void addAssetPath(std::string p) { st_->Record("SamplerUnit$SamplePathHolder.addAssetPath", {p}); }
    void addDiskPath(std::string p) { st_->Record("SamplerUnit$SamplePathHolder.addDiskPath", {p}); }
};

// Playing a sample does not notify the listener; the test fires the started and stopped events
// itself.
class FakeSampler : public ScriptedObject {
public:
    using ScriptedObject::ScriptedObject;
    // The holder object itself is recorded, not the paths added to it.
    void load(std::shared_ptr<FakeHolder> holder) { st_->Record("SamplerUnit.load", {holder}); }
    void playSample(std::int32_t i) { st_->Record("SamplerUnit.playSample", {i}); }
    void playSampleAfter(std::int32_t i, float seconds) {
        st_->Record("SamplerUnit.playSampleAfter", {i, seconds});
    }
    void stopSample(std::int32_t i) { st_->Record("SamplerUnit.stopSample", {i}); }
    float getDuration(std::int32_t i) {
        st_->Record("SamplerUnit.getDuration", {i});
        return st_->Get(st_->sampleDurations, i, 0.0f);
    }
    void setListener(std::shared_ptr<jb::ObjectBase> l) {
        st_->Record("SamplerUnit.setListener", {l});
        std::lock_guard lock(st_->mutex);
        st_->samplerListener = std::move(l);
    }
};

class FakeInstrument : public ScriptedObject {
public:
    // The note list is fixed here, so a later SetInstrumentNotes changes only instruments created
    // after it.
    FakeInstrument(StatePtr state, bool internal, std::vector<std::string> notes)
        : ScriptedObject(std::move(state)), internal_(internal), notes_(std::move(notes)) {}
    std::vector<std::string> getNoteFilePaths() {
        st_->Record("SamplingSynthUnit$Instrument.getNoteFilePaths");
        return notes_;
    }
    bool isInternalInstrument() {
        st_->Record("SamplingSynthUnit$Instrument.isInternalInstrument");
        return internal_;
    }

private:
    bool internal_;
    std::vector<std::string> notes_;
};

// The path given for an instrument is recorded but not opened: internal and external instruments
// get the same scripted notes and differ only in the flag.
class FakeSynth : public ScriptedObject {
public:
    using ScriptedObject::ScriptedObject;
    std::shared_ptr<FakeInstrument> createInternalInstrument(std::string path) {
        st_->Record("SamplingSynthUnit.createInternalInstrument", {path});
        return Make(true);
    }
    std::shared_ptr<FakeInstrument> createExternalInstrument(std::string path) {
        st_->Record("SamplingSynthUnit.createExternalInstrument", {path});
        return Make(false);
    }
    void load(std::shared_ptr<FakeInstrument> instrument) {
        st_->Record("SamplingSynthUnit.load", {instrument});
    }
    void playNote(std::int32_t t, std::int32_t n, std::int32_t v) {
        st_->Record("SamplingSynthUnit.playNote", {t, n, v});
    }
    void stopNote(std::int32_t t, std::int32_t n) { st_->Record("SamplingSynthUnit.stopNote", {t, n}); }
    void setPedalStatus(std::int32_t t, bool d) { st_->Record("SamplingSynthUnit.setPedalStatus", {t, d}); }
    void setNumberOfTracks(std::int32_t n) { st_->Record("SamplingSynthUnit.setNumberOfTracks", {n}); }
    void stopAllNotes(std::int32_t t) { st_->Record("SamplingSynthUnit.stopAllNotes", {t}); }

private:
    // Copies the notes under the lock and releases it before the object is built, so no bridge
    // code runs while the mutex is held.
    std::shared_ptr<FakeInstrument> Make(bool internal) {
        std::vector<std::string> notes;
        {
            std::lock_guard lock(st_->mutex);
            notes = st_->instrumentNotes;
        }
        return jb::JavaBridge::Make<FakeInstrument>(names::kInstrument, st_, internal, std::move(notes));
    }
};

// The methods that return a result take it from the scripts. State, time and progress are separate
// values set by the test, so a successful startRecord leaves the state at "Idle" until
// SetRecorderState changes it.
class FakeRecorder : public ScriptedObject {
public:
    using ScriptedObject::ScriptedObject;
    std::shared_ptr<jb::EnumObject> startRecord() { return Answer("startRecord", {}); }
    std::shared_ptr<jb::EnumObject> stopRecord() { return Answer("stopRecord", {}); }
    std::shared_ptr<jb::EnumObject> encodePendingRecord(std::string path) {
        return Answer("encodePendingRecord", {path});
    }
    void deletePendingRecord() { st_->Record("AudioRecorderUnit.deletePendingRecord"); }
    std::shared_ptr<jb::EnumObject> getRecorderState() {
        st_->Record("AudioRecorderUnit.getRecorderState");
        std::string name;
        {
            std::lock_guard lock(st_->mutex);
            name = st_->recorderState;
        }
        // The name was copied out in the block above, so looking up the constant happens without
        // the lock.
        return Constant(names::kRecorderState, names::kRecorderStateNames, name);
    }
    float getRecordingTimeInSeconds() {
        st_->Record("AudioRecorderUnit.getRecordingTimeInSeconds");
        std::lock_guard lock(st_->mutex);
        return st_->recordingTime;
    }
    float getEncodingProgress() {
        st_->Record("AudioRecorderUnit.getEncodingProgress");
        std::lock_guard lock(st_->mutex);
        return st_->progress;
    }
    void setListener(std::shared_ptr<jb::ObjectBase> l) {
        st_->Record("AudioRecorderUnit.setListener", {l});
        std::lock_guard lock(st_->mutex);
        st_->recorderListener = std::move(l);
    }

private:
    // Uses up one scripted result per call. With "ERROR" scripted once for stopRecord, the first
    // stopRecord answers "ERROR" and the second falls back to "SUCCESS"; startRecord is not
    // affected, as each method has its own queue.
    std::shared_ptr<jb::EnumObject> Answer(const std::string& method, Values args) {
        st_->Record("AudioRecorderUnit." + method, std::move(args));
        std::string name = "SUCCESS";
        {
            std::lock_guard lock(st_->mutex);
            // Indexing creates an empty queue for a method that was never scripted, which then
            // counts as having no result.
            auto& queue = st_->recorderResults[method];
            if (!queue.empty()) {
                name = queue.front();
                queue.pop_front();
            }
        }
        return Constant(names::kRecorderResult, names::kRecorderResultNames, name);
    }
};

class FakeEngine : public ScriptedObject {
public:
    // The units are built once, so each getter returns the same object every time, or null for a
    // unit that was not configured.
    FakeEngine(StatePtr state, bool players, bool sampler, bool synth, bool recorder)
        : ScriptedObject(std::move(state)) {
        if (players) players_ = jb::JavaBridge::Make<FakeMultiPlayer>(names::kMultiPlayerUnit, st_);
        if (sampler) sampler_ = jb::JavaBridge::Make<FakeSampler>(names::kSamplerUnit, st_);
        if (synth) synth_ = jb::JavaBridge::Make<FakeSynth>(names::kSamplingSynthUnit, st_);
        if (recorder) recorder_ = jb::JavaBridge::Make<FakeRecorder>(names::kAudioRecorderUnit, st_);
    }
    std::shared_ptr<FakeMultiPlayer> getMultiPlayerUnit() {
        st_->Record("AudioEngine.getMultiPlayerUnit");
        return players_;
    }
    std::shared_ptr<FakeSampler> getSamplerUnit() {
        st_->Record("AudioEngine.getSamplerUnit");
        return sampler_;
    }
    std::shared_ptr<FakeSynth> getSamplingSynthUnit() {
        st_->Record("AudioEngine.getSamplingSynthUnit");
        return synth_;
    }
    std::shared_ptr<FakeRecorder> getAudioRecorderUnit() {
        st_->Record("AudioEngine.getAudioRecorderUnit");
        return recorder_;
    }
    // Every call counts, a repeated one on the same engine too. The units stay in place and go on
    // recording afterwards.
    void destroy() {
        st_->Record("AudioEngine.destroy");
        std::lock_guard lock(st_->mutex);
        ++st_->destroyed;
    }

private:
    std::shared_ptr<FakeMultiPlayer> players_;
    std::shared_ptr<FakeSampler> sampler_;
    std::shared_ptr<FakeSynth> synth_;
    std::shared_ptr<FakeRecorder> recorder_;
};

// Both kinds of request use this class; which kind was asked for shows only in the recorded name
// of the creating call.
class FakeRequest : public ScriptedObject {
public:
    using ScriptedObject::ScriptedObject;
    void addAssetPath(std::string p) { st_->Record("Extraction$Request.addAssetPath", {p}); }
    void addDiskPath(std::string p) { st_->Record("Extraction$Request.addDiskPath", {p}); }
};

class FakeJob : public ScriptedObject {
public:
    // Takes over the whole script, so each job walks through its own list and later scripting does
    // not reach it.
    FakeJob(StatePtr state, std::vector<std::string> statuses)
        : ScriptedObject(std::move(state)), statuses_(std::move(statuses)) {}
    std::shared_ptr<jb::EnumObject> getStatus() {
        st_->Record("Extraction$Job.getStatus");
        std::string name;
        {
            std::lock_guard lock(mutex_);
            // The index stops at the last entry, which repeats from then on: with "A" and "B", the
            // polls give A, B, B. An empty list is tested first, since size() - 1 would wrap
            // around for it, and reads "Success" from the first poll.
            name = statuses_.empty() ? "Success" : statuses_[std::min(next_, statuses_.size() - 1)];
            ++next_;
        }
        return Constant(names::kExtractionStatus, names::kExtractionStatusNames, name);
    }

private:
    std::mutex mutex_;  // polled from the main thread, but tests may poll elsewhere
    std::vector<std::string> statuses_;
    std::size_t next_ = 0;
};

// The scripted implementations behind the SDK's surface: every construction and static call is
// recorded before it answers.
struct ScriptedClasses {
    using Engine = FakeEngine;
    using MultiPlayer = FakeMultiPlayer;
    using PathHolder = FakeHolder;
    using Sampler = FakeSampler;
    using Instrument = FakeInstrument;
    using Synth = FakeSynth;
    using Recorder = FakeRecorder;
    using Request = FakeRequest;
    using Job = FakeJob;

    // The struct has no constructor, so ScriptedClasses{state_} fills this member directly.
    StatePtr st;

    std::shared_ptr<AudioEngineConfigObject> NewEngineConfig(std::int32_t channels, std::int32_t shared,
                                                             bool recorder) const {
        // The configuration objects are the same types the real classes use; only the recording is
        // added.
        st->Record("AudioEngineConfig.<init>", {channels, shared, recorder});
        return std::make_shared<AudioEngineConfigObject>(channels, shared, recorder);
    }
    std::shared_ptr<MultiPlayerConfigObject> NewMultiPlayerConfig(std::int32_t players) const {
        st->Record("MultiPlayerConfig.<init>", {players});
        return std::make_shared<MultiPlayerConfigObject>(players);
    }
    std::shared_ptr<SamplerConfigObject> NewSamplerConfig(std::int32_t slots, std::int32_t inputs) const {
        st->Record("SamplerConfig.<init>", {slots, inputs});
        return std::make_shared<SamplerConfigObject>(slots, inputs);
    }
    std::shared_ptr<SamplingSynthConfigObject> NewSynthConfig(std::int32_t tracks, std::int32_t notes) const {
        st->Record("SamplingSynthConfig.<init>", {tracks, notes});
        return std::make_shared<SamplingSynthConfigObject>(tracks, notes);
    }
    std::shared_ptr<FakeEngine> NewEngine(std::shared_ptr<jb::ObjectBase> context,
                                          std::shared_ptr<AudioEngineConfigObject> engine,
                                          std::shared_ptr<SamplerConfigObject> sampler,
                                          std::shared_ptr<SamplingSynthConfigObject> synth,
                                          std::shared_ptr<MultiPlayerConfigObject> players) const {
        // Recorded in the order of the Java constructor. A configuration the app left out appears
        // as a null argument.
        st->Record("AudioEngine.<init>", {context, engine, sampler, synth, players});
        {
            std::lock_guard lock(st->mutex);
            ++st->enginesCreated;
        }
        // Each non-null configuration switches its unit on. The recorder has no configuration of
        // its own: it follows the flag in the engine's, and a null engine configuration means no
        // recorder.
        return std::make_shared<FakeEngine>(st, players != nullptr, sampler != nullptr, synth != nullptr,
                                            engine && engine->isEnableRecorder());
    }
    std::shared_ptr<FakeHolder> NewPathHolder() const {
        st->Record("SamplerUnit$SamplePathHolder.<init>");
        return std::make_shared<FakeHolder>(st);
    }
    std::shared_ptr<FakeRequest> ExtractionRequestForSamplerFiles() const {
        st->Record("Extraction.createRequestForSamplerFiles");
        return jb::JavaBridge::Make<FakeRequest>(names::kExtractionRequest, st);
    }
    std::shared_ptr<FakeRequest> ExtractionRequestForSamplingSynthFiles() const {
        st->Record("Extraction.createRequestForSamplingSynthFiles");
        return jb::JavaBridge::Make<FakeRequest>(names::kExtractionRequest, st);
    }
    void ExtractionRemoveUnusedFiles(std::shared_ptr<jb::ObjectBase> context,
                                     std::shared_ptr<FakeRequest> request) const {
        // The call is only recorded; no script or other state changes.
        st->Record("Extraction.removeUnusedFiles", {context, request});
    }
    // Takes the oldest script for this job. With two scripts queued, the first extract gets the
    // first one, the second gets the other, and a third gets an empty list, which reads "Success".
    std::shared_ptr<FakeJob> ExtractionExtract(std::shared_ptr<jb::ObjectBase> context,
                                               std::shared_ptr<FakeRequest> request) const {
        st->Record("Extraction.extract", {context, request});
        std::vector<std::string> script;
        {
            std::lock_guard lock(st->mutex);
            if (!st->extractionScripts.empty()) {
                script = std::move(st->extractionScripts.front());
                st->extractionScripts.pop_front();
            }
        }
        return jb::JavaBridge::Make<FakeJob>(names::kExtractionJob, st, std::move(script));
    }
};

// Returns a copy made under the lock, so the listener stays alive for the call even if the app
// replaces it meanwhile.
jb::ObjectRef ListenerOf(const StatePtr& st, jb::ObjectRef ScriptedTonvex::State::*which) {
    std::lock_guard lock(st->mutex);
    return (*st).*which;
}

// Calls the listener without holding the mutex, because a listener may call back into a fake,
// whose Record needs it. The result tells only whether a listener was set, so false means that
// nothing was called.
bool Fire(const StatePtr& st, jb::ObjectRef ScriptedTonvex::State::*which, const std::string& method,
          Values args) {
    jb::ObjectRef listener = ListenerOf(st, which);
    if (!listener) return false;
    jb::InvokeListener(listener, method, std::move(args));
    return true;
}

}  // namespace

// The present registrations must be saved before RegisterSurface replaces them. There is one entry
// for each name in kAllClasses, with null for a name that was not registered, so the positions
// match in the destructor.
ScriptedTonvex::ScriptedTonvex() : state_(std::make_shared<State>()) {
    for (const auto& name : names::kAllClasses)
        previous_.push_back(jb::JavaBridge::IsRegistered(name) ? jb::JavaBridge::FindClass(name) : nullptr);
    RegisterSurface(ScriptedClasses{state_});
}

ScriptedTonvex::~ScriptedTonvex() {
    for (std::size_t i = 0; i < names::kAllClasses.size(); ++i) {
        // A saved class goes back under its name, while a name that was free before is
        // unregistered, so no fake stays reachable through the bridge. Nested harnesses must end
        // in reverse order, or an older one's fakes would be put back.
        if (previous_[i])
            jb::JavaBridge::Register(std::const_pointer_cast<jb::ClassInfo>(previous_[i]));
        else
            jb::JavaBridge::Unregister(names::kAllClasses[i]);
    }
    // Recorded arguments and listeners may hold objects that hold the state: let them go.
    std::vector<Call> calls;
    // Declared outside the block so that the objects are released after the mutex is unlocked;
    // their destructors may then run any code that needs it. Taking them out of the state also
    // breaks the cycle that would keep the state alive.
    jb::ObjectRef listeners[3];
    {
        std::lock_guard lock(state_->mutex);
        calls.swap(state_->calls);
        listeners[0] = std::move(state_->samplerListener);
        listeners[1] = std::move(state_->playerListener);
        listeners[2] = std::move(state_->recorderListener);
    }
}

// A snapshot: calls recorded afterwards do not appear in it, and the state's own list stays as it
// was.
std::vector<ScriptedTonvex::Call> ScriptedTonvex::Calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
}

// The name must match in full, class part included, as in "SamplerUnit.load". Since Calls()
// already returned a copy, its entries can be moved out; order is kept.
std::vector<ScriptedTonvex::Call> ScriptedTonvex::Calls(std::string_view method) const {
    std::vector<Call> out;
    for (auto& c : Calls())
        if (c.method == method) out.push_back(std::move(c));
    return out;
}

std::vector<std::string> ScriptedTonvex::MethodNames() const {
    std::vector<std::string> out;
    for (auto& c : Calls()) out.push_back(std::move(c.method));
    return out;
}

// Clears only the record. Scripts, set values, listeners and both counters stay.
void ScriptedTonvex::ClearCalls() {
    std::lock_guard lock(state_->mutex);
    state_->calls.clear();
}

// Counts constructions through the bridge, and ClearCalls does not reset it.
int ScriptedTonvex::EnginesCreated() const {
    std::lock_guard lock(state_->mutex);
    return state_->enginesCreated;
}

int ScriptedTonvex::DestroyCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->destroyed;
}

// Applies to an extract call still to come, not to jobs that exist. The names are not checked
// here, so a status the SDK does not have can be scripted too.
void ScriptedTonvex::ScriptExtraction(std::vector<std::string> statusNames) {
    std::lock_guard lock(state_->mutex);
    state_->extractionScripts.push_back(std::move(statusNames));
}

// The method is one of startRecord, stopRecord and encodePendingRecord; a result queued under
// another name is never taken. Several results for one method are used in the order they were
// added.
void ScriptedTonvex::ScriptRecorderResult(const std::string& method, const std::string& resultName) {
    std::lock_guard lock(state_->mutex);
    state_->recorderResults[method].push_back(resultName);
}

// Changes what getRecorderState answers and nothing more: the listener is not told, which takes a
// FireRecorderStateChanged.
void ScriptedTonvex::SetRecorderState(const std::string& stateName) {
    std::lock_guard lock(state_->mutex);
    state_->recorderState = stateName;
}

void ScriptedTonvex::SetRecordingTime(float seconds) {
    std::lock_guard lock(state_->mutex);
    state_->recordingTime = seconds;
}

// Stored as given, without clamping, so a test can also hand the app a value outside 0 to 1.
void ScriptedTonvex::SetEncodingProgress(float fraction) {
    std::lock_guard lock(state_->mutex);
    state_->progress = fraction;
}

void ScriptedTonvex::SetPlayerDuration(int player, double seconds) {
    std::lock_guard lock(state_->mutex);
    state_->durations[player] = seconds;
}

// The position stands still between calls, whether or not the player is playing; a test moves it
// by setting it again.
void ScriptedTonvex::SetPlayerPosition(int player, double seconds) {
    std::lock_guard lock(state_->mutex);
    state_->positions[player] = seconds;
}

// Affects isPlaying only; the listener hears of it through FirePlayingStateChanged.
void ScriptedTonvex::SetPlayerPlaying(int player, bool playing) {
    std::lock_guard lock(state_->mutex);
    state_->playing[player] = playing;
}

void ScriptedTonvex::SetSampleDuration(int index, float seconds) {
    std::lock_guard lock(state_->mutex);
    state_->sampleDurations[index] = seconds;
}

// The list serves every instrument created from now on, until it is replaced.
void ScriptedTonvex::SetInstrumentNotes(std::vector<std::string> paths) {
    std::lock_guard lock(state_->mutex);
    state_->instrumentNotes = std::move(paths);
}

// As with the other Fire methods, the listener runs on the calling thread and has returned by the
// time the result comes back.
bool ScriptedTonvex::FireSampleStarted(int index) {
    return Fire(state_, &State::samplerListener, "onSampleStarted", {index});
}
bool ScriptedTonvex::FireSampleStopped(int index) {
    return Fire(state_, &State::samplerListener, "onSampleStopped", {index});
}
bool ScriptedTonvex::FireLoadingStateChanged(int player, bool loading) {
    return Fire(state_, &State::playerListener, "onLoadingStateChanged", {player, loading});
}
// Does not change what isPlaying answers. An app that asks the player from inside its listener
// needs SetPlayerPlaying called first.
bool ScriptedTonvex::FirePlayingStateChanged(int player, bool playing) {
    return Fire(state_, &State::playerListener, "onPlayingStateChanged", {player, playing});
}
bool ScriptedTonvex::FireEndOfFileReached(int player) {
    return Fire(state_, &State::playerListener, "onEndOfFileReached", {player});
}
// The name may be one the SDK does not know, as Constant then makes a loose object.
// getRecorderState keeps its earlier answer unless SetRecorderState is called as well.
bool ScriptedTonvex::FireRecorderStateChanged(const std::string& stateName) {
    return Fire(state_, &State::recorderListener, "onRecorderStateChanged",
                {Constant(names::kRecorderState, names::kRecorderStateNames, stateName)});
}
bool ScriptedTonvex::FireRecorderEncodingFinished(const std::string& path) {
    return Fire(state_, &State::recorderListener, "onRecorderEncodingFinished", {path});
}
// Independent of the queued results: firing an error uses up nothing that ScriptRecorderResult
// added.
bool ScriptedTonvex::FireRecorderError(const std::string& resultName) {
    return Fire(state_, &State::recorderListener, "onRecorderError",
                {Constant(names::kRecorderResult, names::kRecorderResultNames, resultName)});
}

// Lets a test fire events from a thread other than its own, as the SDK's notifier does, and
// compare the returned id with the recorded ones. fire must not throw, since an exception leaving
// a std::thread ends the program.
std::thread::id ScriptedTonvex::OnNewThread(const std::function<void()>& fire) {
    std::thread thread(fire);
    // Read before join, because a joined thread reports the empty id. Waiting for the end means
    // that all the effects of fire are visible to the caller.
    const std::thread::id id = thread.get_id();
    thread.join();
    return id;
}

}  // namespace platform::tonvex

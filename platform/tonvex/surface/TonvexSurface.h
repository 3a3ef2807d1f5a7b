/*
 * Binds the Java class names to the C++ classes of a back end chosen at compile time.
 * RegisterSurface is the entry point: it runs one helper per group of classes, and each helper
 * describes a class to a ClassBuilder and ends with Register. Constructors and static methods are
 * lambdas that hold a copy of the back end and forward to it, while instance methods are bound
 * straight to member functions of its types. A method missing from a back end therefore fails to
 * compile instead of failing at a call.
 */
#pragma once
// The SDK's Java surface, one table for the real back end and the scripted one, so that the
// classes, methods and parameter classes the app may call are the same whichever is registered.
//
// A back end `B` names the implementation of each class (B::Engine, B::MultiPlayer,
// B::PathHolder, B::Sampler, B::Instrument, B::Synth, B::Recorder, B::Request, B::Job), each with
// the SDK's methods under their Java names, and makes what the Java side constructs or asks of
// the Extraction class's static methods (the New... and Extraction... functions used below). The
// signatures are the implementations' own: a back end with another type for a parameter shows
// another JNI signature, which the surface test refuses.
#include <cstdint>
#include <memory>

#include "platform/android/JavaBridge.h"
#include "platform/tonvex/surface/TonvexConfigs.h"
#include "platform/tonvex/surface/TonvexNames.h"

namespace platform::tonvex {

// The configuration types are the same for every back end, yet construction still goes through b,
// which lets a back end observe it: the scripted one records each constructor call with its
// arguments.
template <class B>
void RegisterConfigClasses(const B& b) {
    // The lambdas here and below capture b by value because they stay registered after this
    // function has returned; a captured reference would dangle. B must therefore be copyable, and
    // state that has to be common to all the lambdas must be shared between the copies.
    jb::ClassBuilder<AudioEngineConfigObject>(names::kAudioEngineConfig)
        .ConstructorWith([b](std::int32_t nbChannels, std::int32_t sharedMode, bool enableRecorder) {
            return b.NewEngineConfig(nbChannels, sharedMode, enableRecorder);
        })
        .template Method<&AudioEngineConfigObject::isEnableRecorder>("isEnableRecorder")
        .template Method<&AudioEngineConfigObject::getNbChannels>("getNbChannels")
        .template Method<&AudioEngineConfigObject::getSharedMode>("getSharedMode")
        .Register();
    jb::ClassBuilder<MultiPlayerConfigObject>(names::kMultiPlayerConfig)
        .ConstructorWith([b](std::int32_t numberPlayers) { return b.NewMultiPlayerConfig(numberPlayers); })
        .template Method<&MultiPlayerConfigObject::getNumberPlayers>("getNumberPlayers")
        .Register();
    jb::ClassBuilder<SamplerConfigObject>(names::kSamplerConfig)
        .ConstructorWith([b](std::int32_t nbSamplePlayer, std::int32_t nbChannelsInput) {
            return b.NewSamplerConfig(nbSamplePlayer, nbChannelsInput);
        })
        .template Method<&SamplerConfigObject::getNbSamplePlayer>("getNbSamplePlayer")
        .template Method<&SamplerConfigObject::getNbChannelsInput>("getNbChannelsInput")
        .Register();
    // Two integers in the order numberTracks, maxNotes; the Java side sees them only by position.
    jb::ClassBuilder<SamplingSynthConfigObject>(names::kSamplingSynthConfig)
        .ConstructorWith([b](std::int32_t numberTracks, std::int32_t maxNotes) {
            return b.NewSynthConfig(numberTracks, maxNotes);
        })
        .template Method<&SamplingSynthConfigObject::getNumberTracks>("getNumberTracks")
        .template Method<&SamplingSynthConfigObject::getMaxNumberSimultaneousNotes>(
            "getMaxNumberSimultaneousNotes")
        .Register();
}

// Registers the engine and the players. The engine is the way in to the units: of the classes
// registered here, only it has a constructor, and the units are reached through its getters.
template <class B>
void RegisterEngineClasses(const B& b) {
    using Engine = typename B::Engine;
    // The braced list after the lambda names the Java class of each object parameter, in parameter
    // order. The context arrives as a plain ObjectBase, so its C++ type alone could not say that
    // the signature needs android.content.Context. Adding or moving a parameter means changing
    // both lists together.
    jb::ClassBuilder<Engine>(names::kAudioEngine)
        .ConstructorWith(
            [b](std::shared_ptr<jb::ObjectBase> context, std::shared_ptr<AudioEngineConfigObject> engine,
                std::shared_ptr<SamplerConfigObject> sampler,
                std::shared_ptr<SamplingSynthConfigObject> synth,
                std::shared_ptr<MultiPlayerConfigObject> players) {
                // Pointers may be null: the tests build an engine with all five arguments null,
                // and one without a synth configuration. They are moved, so nothing may use the
                // parameters after this call.
                return b.NewEngine(std::move(context), std::move(engine), std::move(sampler),
                                   std::move(synth), std::move(players));
            },
            {names::kContext, names::kAudioEngineConfig, names::kSamplerConfig, names::kSamplingSynthConfig,
             names::kMultiPlayerConfig})
        .template Method<&Engine::getMultiPlayerUnit>("getMultiPlayerUnit")
        .template Method<&Engine::getSamplerUnit>("getSamplerUnit")
        .template Method<&Engine::getSamplingSynthUnit>("getSamplingSynthUnit")
        .template Method<&Engine::getAudioRecorderUnit>("getAudioRecorderUnit")
        .template Method<&Engine::destroy>("destroy")
        .Register();

    using Players = typename B::MultiPlayer;
    // The types in each signature come from the member functions of Players. With seek taking an
    // int and a float, for example, a call with two ints finds no match and throws, as the
    // scripted tests check. The listener's Java class has to be named by hand.
    jb::ClassBuilder<Players>(names::kMultiPlayerUnit)
        .template Method<&Players::loadMusic>("loadMusic")
        .template Method<&Players::playMusic>("playMusic")
        .template Method<&Players::pauseMusic>("pauseMusic")
        .template Method<&Players::seek>("seek")
        .template Method<&Players::setVolume>("setVolume")
        .template Method<&Players::getVolume>("getVolume")
        .template Method<&Players::setSpeed>("setSpeed")
        .template Method<&Players::getSpeed>("getSpeed")
        .template Method<&Players::getDuration>("getDuration")
        .template Method<&Players::getPosition>("getPosition")
        .template Method<&Players::isPlaying>("isPlaying")
        .template Method<&Players::setRepeat>("setRepeat")
        .template Method<&Players::isRepeat>("isRepeat")
        .template Method<&Players::setListener>("setListener", {names::kMultiPlayerListener})
        .Register();
}

// Registers what plays short samples and notes. The path holder is the one class here with a
// constructor, since the app fills it itself and then passes it to the sampler's load.
template <class B>
void RegisterSamplerAndSynthClasses(const B& b) {
    using Holder = typename B::PathHolder;
    // The constructor takes no arguments; paths are added afterwards, one call each, before the
    // holder is given to load.
    jb::ClassBuilder<Holder>(names::kSamplePathHolder)
        .ConstructorWith([b] { return b.NewPathHolder(); })
        .template Method<&Holder::addAssetPath>("addAssetPath")
        .template Method<&Holder::addDiskPath>("addDiskPath")
        .Register();
    using Sampler = typename B::Sampler;
    // Both load and setListener take objects, so each carries its own Java class name. The other
    // methods are bound without a list.
    jb::ClassBuilder<Sampler>(names::kSamplerUnit)
        .template Method<&Sampler::load>("load", {names::kSamplePathHolder})
        .template Method<&Sampler::playSample>("playSample")
        .template Method<&Sampler::playSampleAfter>("playSampleAfter")
        .template Method<&Sampler::stopSample>("stopSample")
        .template Method<&Sampler::getDuration>("getDuration")
        .template Method<&Sampler::setListener>("setListener", {names::kSamplerListener})
        .Register();

    using Instrument = typename B::Instrument;
    // Instruments have no constructor in the table. The synth's two create methods stand beside
    // load, whose parameter is declared as this class.
    jb::ClassBuilder<Instrument>(names::kInstrument)
        .template Method<&Instrument::getNoteFilePaths>("getNoteFilePaths")
        .template Method<&Instrument::isInternalInstrument>("isInternalInstrument")
        .Register();
    using Synth = typename B::Synth;
    jb::ClassBuilder<Synth>(names::kSamplingSynthUnit)
        .template Method<&Synth::createInternalInstrument>("createInternalInstrument")
        .template Method<&Synth::createExternalInstrument>("createExternalInstrument")
        .template Method<&Synth::load>("load", {names::kInstrument})
        .template Method<&Synth::playNote>("playNote")
        .template Method<&Synth::stopNote>("stopNote")
        .template Method<&Synth::setPedalStatus>("setPedalStatus")
        .template Method<&Synth::setNumberOfTracks>("setNumberOfTracks")
        .template Method<&Synth::stopAllNotes>("stopAllNotes")
        .Register();
}

// Takes no back end object because nothing here is constructed or static, so no lambda needs one.
// B cannot be deduced from an empty parameter list and must be written out by the caller.
template <class B>
void RegisterRecorderClasses() {
    // Enumerations are registered from their name lists, whose order gives the ordinals; both back
    // ends thus share the same constants.
    jb::RegisterEnum(names::kRecorderResult, names::kRecorderResultNames);
    jb::RegisterEnum(names::kRecorderState, names::kRecorderStateNames);
    using Recorder = typename B::Recorder;
    jb::ClassBuilder<Recorder>(names::kAudioRecorderUnit)
        .template Method<&Recorder::startRecord>("startRecord")
        .template Method<&Recorder::stopRecord>("stopRecord")
        .template Method<&Recorder::encodePendingRecord>("encodePendingRecord")
        .template Method<&Recorder::deletePendingRecord>("deletePendingRecord")
        .template Method<&Recorder::getRecorderState>("getRecorderState")
        .template Method<&Recorder::getRecordingTimeInSeconds>("getRecordingTimeInSeconds")
        .template Method<&Recorder::getEncodingProgress>("getEncodingProgress")
        .template Method<&Recorder::setListener>("setListener", {names::kRecorderListener})
        .Register();
}

// Registers the extraction classes. A request comes from one of two static methods, is filled with
// paths, and is passed to extract, whose result is then polled with getStatus.
template <class B>
void RegisterExtractionClasses(const B& b) {
    jb::RegisterEnum(names::kExtractionStatus, names::kExtractionStatusNames);
    using Request = typename B::Request;
    jb::ClassBuilder<Request>(names::kExtractionRequest)
        .template Method<&Request::addAssetPath>("addAssetPath")
        .template Method<&Request::addDiskPath>("addDiskPath")
        .Register();
    using Job = typename B::Job;
    jb::ClassBuilder<Job>(names::kExtractionJob).template Method<&Job::getStatus>("getStatus").Register();

    // Shared by removeUnusedFiles and extract, which take the same two objects in the same order.
    // The names must follow the order of the lambdas' parameters.
    const std::vector<std::string> contextAndRequest = {names::kContext, names::kExtractionRequest};
    // Extraction has only static methods here, so no implementation class is needed and the
    // bridge's base class fills the template argument.
    jb::ClassBuilder<jb::ObjectBase>(names::kExtraction)
        .StaticMethod("createRequestForSamplerFiles", [b] { return b.ExtractionRequestForSamplerFiles(); })
        .StaticMethod("createRequestForSamplingSynthFiles",
                      [b] { return b.ExtractionRequestForSamplingSynthFiles(); })
        .StaticMethod(
            "removeUnusedFiles",
            [b](std::shared_ptr<jb::ObjectBase> context, std::shared_ptr<Request> request) {
                // There is no return, so the lambda's type is void; extract below does return what
                // the back end gives it.
                b.ExtractionRemoveUnusedFiles(std::move(context), std::move(request));
            },
            contextAndRequest)
        .StaticMethod(
            "extract",
            [b](std::shared_ptr<jb::ObjectBase> context, std::shared_ptr<Request> request) {
                return b.ExtractionExtract(std::move(context), std::move(request));
            },
            contextAndRequest)
        .Register();
}

// Registers every class of names::kAllClasses, replacing what is registered under their names.
template <class B>
void RegisterSurface(const B& b) {
    // Each helper registers complete classes, and together they must cover kAllClasses: a class
    // added to that list needs a registration in one of them. The recorder's helper is the only
    // one that is not handed b.
    RegisterConfigClasses(b);
    RegisterEngineClasses(b);
    RegisterSamplerAndSynthClasses(b);
    RegisterRecorderClasses<B>();
    RegisterExtractionClasses(b);
}

}  // namespace platform::tonvex

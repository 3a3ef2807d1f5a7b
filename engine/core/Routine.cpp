#include "engine/core/Routine.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Size classes of 64 bytes up to 1 KiB; larger frames go to the global allocator.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 16;

// The chunks of every thread's pool, kept for the process. A pool is thread_local and owns nothing:
// a thread_local with a destructor is registered under the loader's lock, which the first routine
// of the launch would then wait for while libraries open on another thread.
struct Chunks {
    std::mutex mutex;
    std::vector<std::unique_ptr<std::byte[]>> all;
};
Chunks& AllChunks() {
    static Chunks chunks;
    return chunks;
}

struct FramePool {
    struct Free {
        Free* next;
    };
    Free* heads[kFrameClasses] = {};

    void* Take(std::size_t cls) {
        if (!heads[cls]) Refill(cls);
        Free* f = heads[cls];
        heads[cls] = f->next;
        return f;
    }
    void Give(void* p, std::size_t cls) {
        auto* f = static_cast<Free*>(p);
        f->next = heads[cls];
        heads[cls] = f;
    }
    void Refill(std::size_t cls) {
        const std::size_t size = (cls + 1) * kFrameGrain;
        const std::size_t count = std::max<std::size_t>(16, 16384 / size);
        auto chunk = std::make_unique<std::byte[]>(size * count);
        for (std::size_t i = count; i-- > 0;) Give(chunk.get() + i * size, cls);
        Chunks& chunks = AllChunks();
        std::lock_guard lock(chunks.mutex);
        chunks.all.push_back(std::move(chunk));
    }
};

FramePool& Pool() {
    static thread_local FramePool pool;
    return pool;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every frame is its own allocation, so a use after free is caught.
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t cls = (size + kFrameGrain - 1) / kFrameGrain - 1;
    if (!kPoolFrames || cls >= kFrameClasses) return ::operator new(size);
    return Pool().Take(cls);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t cls = (size + kFrameGrain - 1) / kFrameGrain - 1;
    if (!kPoolFrames || cls >= kFrameClasses) {
        ::operator delete(p);
        return;
    }
    Pool().Give(p, cls);
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        if (p.record) p.record->scheduler->SetLeaf(*p.record, p.continuation);
        return p.continuation;
    }
    if (p.record) p.record->scheduler->Finished(*p.record);
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& cp = child.promise();
    cp.record = parent.promise().record;
    cp.continuation = parent;
    if (cp.record) cp.record->scheduler->SetLeaf(*cp.record, child);
    return child;
}

namespace {
RoutineRecord* RecordOf(Routine::Handle h) {
    return h.promise().record;
}
const TimeState& FrameTime() {
    return Engine::Current().time();
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::ScaledSeconds;
    if (auto* r = RecordOf(h)) r->until = FrameTime().time + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::RealSeconds;
    if (auto* r = RecordOf(h)) r->until = FrameTime().realtimeSinceStartup + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    h.promise().wait = WaitKind::Until;
    if (auto* r = RecordOf(h)) r->predicate = std::move(predicate);
}

void WaitWhile::await_suspend(Routine::Handle h) {
    h.promise().wait = WaitKind::While;
    if (auto* r = RecordOf(h)) r->predicate = std::move(predicate);
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::EndOfFrame;
    if (auto* r = RecordOf(h)) r->scheduler->WaitForEndOfFrame(*r);
}

bool RoutineHandle::IsRunning() const {
    auto r = record_.lock();
    return r && !r->finished && !r->stopped;
}

void RoutineHandle::Stop() {
    auto r = record_.lock();
    if (r && !r->finished && !r->stopped && Engine::HasCurrent()) Engine::Current().routines().Stop(*r);
}

inline void RoutineScheduler::Resume(std::size_t slot, WaitKind kind) {
    if (kind == WaitKind::Until || kind == WaitKind::While) [[unlikely]]
        records_[slot]->predicate = nullptr;
    Step(slot);
}

inline void RoutineScheduler::Step(std::size_t slot) {
    slots_[slot].began = kRunning;
    slots_[slot].leaf.resume();
    // The step may have started routines and so moved the slots: looked up again.
    Slot& s = slots_[slot];
    if (s.began == kEnding) [[unlikely]] {
        AfterLastStep(slot);
        return;
    }
    s.began = now;  // every wait begins in a step, so the waits need not note it
}

void RoutineScheduler::Finished(RoutineRecord& r) noexcept {
    r.finished = true;
    slots_[r.slot].began = kEnding;
}

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Behaviour* host) {
    if (!routine.Valid() || routine.Done()) return {};
    auto record = std::make_shared<RoutineRecord>();
    const Routine::Handle root = routine.handle_;
    root.promise().record = record.get();
    record->root = std::move(routine);
    record->host = host;
    record->scheduler = this;
    if (host) {
        record->hostIndex = host->routines_.size();
        host->routines_.push_back(record.get());
    }
    const std::size_t slot = records_.size();
    record->slot = slot;
    records_.push_back(record);
    slots_.push_back(Slot{root, now});
    ++live_;
    RoutineHandle handle{record};
    ++iterating_;
    Step(slot);
    --iterating_;
    return handle;
}

void RoutineScheduler::AfterLastStep(std::size_t slot) {
    RoutineRecord& r = *records_[slot];
    if (r.finished) {
        if (auto& e = r.root.handle_.promise().exception) {
            std::string where = "Routine";
            if (r.host) where += " on '" + r.host->name() + "'";
            Log::Exception(e, where);
        }
    }
    Release(r);
}

void RoutineScheduler::Stop(RoutineRecord& r) {
    if (r.stopped || r.finished) return;
    r.stopped = true;
    Slot& s = slots_[r.slot];
    if (s.began == kRunning)
        s.began = kEnding;  // its step is under way: released when it returns
    else
        Release(r);
}

void RoutineScheduler::Release(RoutineRecord& r) {
    if (r.slot >= records_.size() || records_[r.slot].get() != &r) return;  // already released
    if (r.host) {
        auto& list = r.host->routines_;
        RoutineRecord* last = list.back();
        list[r.hostIndex] = last;
        last->hostIndex = r.hostIndex;
        list.pop_back();
        r.host = nullptr;
    }
    std::shared_ptr<RoutineRecord> keep = std::move(records_[r.slot]);
    slots_[r.slot] = Slot{};
    holes_ = true;
    --live_;
    // Destroying the frames runs destructors of the routine's locals; that code may start or
    // stop other routines, which is why the slot was emptied first.
    keep->root = Routine();
    keep->predicate = nullptr;
    // Emptied slots are squeezed out once per frame phase, not per release: stopping
    // thousands of routines at once stays linear.
}

void RoutineScheduler::StopAll(Behaviour& host) {
    while (!host.routines_.empty()) {
        RoutineRecord* r = host.routines_.back();
        if (r->stopped) {
            // Running and already stopping: detach it from the host now.
            auto& list = host.routines_;
            list.pop_back();
            r->host = nullptr;
            continue;
        }
        Stop(*r);
        if (!host.routines_.empty() && host.routines_.back() == r) {
            host.routines_.pop_back();  // still running: released when its step returns
            r->host = nullptr;
        }
    }
}

void RoutineScheduler::Compact() {
    if (!holes_) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (!records_[i]) continue;
        records_[i]->slot = out;
        if (out != i) {
            records_[out] = std::move(records_[i]);
            slots_[out] = slots_[i];
        }
        ++out;
    }
    records_.resize(out);
    slots_.resize(out);
    holes_ = false;
}

RoutineScheduler::Answer RoutineScheduler::AskPredicate(RoutineRecord& r, WaitKind kind) {
    bool value = false;
    try {
        value = r.predicate();
    } catch (...) {
        Log::Exception(std::current_exception(), "Routine wait predicate");
        Stop(r);  // may free the record
        return Answer::Stopped;
    }
    return value == (kind == WaitKind::Until) ? Answer::Ready : Answer::NotYet;
}

bool RoutineScheduler::AnyPredicateMet() const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (s.began == kRunning || s.began == kEnding || !s.leaf) continue;
        const WaitKind kind = s.leaf.promise().wait;
        if (kind != WaitKind::Until && kind != WaitKind::While) continue;
        const RoutineRecord& r = *records_[i];
        if (r.stopped || !r.predicate) continue;
        try {
            if (r.predicate() == (kind == WaitKind::Until)) return true;
        } catch (...) {
            return true;
        }
    }
    return false;
}

void RoutineScheduler::ResumeFrameWaits(std::uint64_t frame, double time, double realTime) {
    ++iterating_;
    unmet_.clear();
    std::size_t resumes = 0;
    const std::uint64_t thisFrame = Moment(frame, 0);
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Slot& s = slots_[i];
        if (s.began >= thisFrame) continue;  // running, released, or waiting since this frame
        const WaitKind kind = s.leaf.promise().wait;
        if (kind == WaitKind::NextFrame) [[likely]] {
            Step(i);
            ++resumes;
            continue;
        }
        bool ready = false;
        switch (kind) {
            case WaitKind::ScaledSeconds:
                ready = time >= records_[i]->until;
                break;
            case WaitKind::RealSeconds:
                ready = realTime >= records_[i]->until;
                break;
            case WaitKind::Until:
            case WaitKind::While: {
                const Answer answer = AskPredicate(*records_[i], kind);
                if (answer == Answer::NotYet) unmet_.push_back({i, resumes});
                ready = answer == Answer::Ready;
                break;
            }
            case WaitKind::NextFrame:  // taken above
            case WaitKind::EndOfFrame:
            case WaitKind::None:
                break;
        }
        if (ready) {
            Resume(i, kind);
            ++resumes;
        }
    }
    AskUnmetAgain(frame, resumes);
    --iterating_;
    if (iterating_ == 0) Compact();
}

void RoutineScheduler::AskUnmetAgain(std::uint64_t frame, std::size_t resumes) {
    // A predicate found false may have been made true by a routine resumed after it was asked:
    // it is asked again, so that a routine whose input got ready goes on in this frame. A
    // resumed routine waits from this frame on and is not asked again, so this ends.
    while (!unmet_.empty() && unmet_.front().resumesBefore < resumes) {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < unmet_.size(); ++k) {
            const Unmet entry = unmet_[k];
            RoutineRecord* r = records_[entry.slot].get();
            const Slot& s = slots_[entry.slot];
            if (!r || r->stopped || s.began >= Moment(frame, 0)) continue;
            const WaitKind kind = s.leaf.promise().wait;
            if (kind != WaitKind::Until && kind != WaitKind::While) continue;
            if (entry.resumesBefore == resumes) {
                unmet_[kept++] = entry;
                continue;
            }
            const Answer answer = AskPredicate(*r, kind);
            if (answer == Answer::NotYet) unmet_[kept++] = {entry.slot, resumes};
            if (answer != Answer::Ready) continue;
            Resume(entry.slot, kind);
            ++resumes;
        }
        unmet_.resize(kept);
    }
}

void RoutineScheduler::ResumeEndOfFrame(std::uint64_t frame) {
    if (endOfFrame_.empty()) return;
    ++iterating_;
    std::vector<std::weak_ptr<RoutineRecord>> waiting;
    waiting.swap(endOfFrame_);
    const auto endPhase = static_cast<std::uint8_t>(FramePhase::EndOfFrame);
    for (auto& weak : waiting) {
        std::shared_ptr<RoutineRecord> r = weak.lock();
        if (!r || r->stopped || r->finished) continue;
        const Slot& s = slots_[r->slot];
        if (s.began >= kEnding || s.leaf.promise().wait != WaitKind::EndOfFrame) continue;
        if (s.began >= Moment(frame, endPhase)) {
            endOfFrame_.push_back(r);  // began waiting during this phase: the next frame's end
            continue;
        }
        Resume(r->slot, WaitKind::EndOfFrame);
    }
    --iterating_;
    if (iterating_ == 0) Compact();
}

void RoutineScheduler::StopEverything() {
    ++iterating_;
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i]) Stop(*records_[i]);
    --iterating_;
    Compact();
    endOfFrame_.clear();
}

}  // namespace engine

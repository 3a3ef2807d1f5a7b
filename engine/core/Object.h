#pragma once
// Base of scene objects and components: tells whether the object still exists, so holders of a
// plain pointer can check it after a destroy (WeakRef).
#include <memory>

namespace engine {

class Object {
public:
    Object() : alive_(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsDestroyed() const { return !alive_; }

protected:
    void MarkDestroyed() { alive_.reset(); }

private:
    template <class T>
    friend class WeakRef;
    std::shared_ptr<char> alive_;
};

// A non-owning reference that turns null once its object is destroyed.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) : ptr_(object) {  // NOLINT: implicit on purpose, like a pointer
        if (object && object->alive_) alive_ = object->alive_;
    }
    T* Get() const { return alive_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = WeakRef(); }

private:
    std::weak_ptr<char> alive_;
    T* ptr_ = nullptr;
};

}  // namespace engine

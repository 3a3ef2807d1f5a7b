#pragma once
// The Java bridge of the phone platform, written in C++: "Java" classes are C++ classes
// registered by name, with constructors, static fields and methods, instance methods found by
// name and argument types, enumeration objects and proxies that implement listener interfaces.
//
// Two ways to call:
//   - by name: JavaObject::New("a.b.C", 2, 0.5f), obj.Call<float>("getVolume", 1). Each call
//     resolves the method against the runtime types of its arguments (int to int, float to float,
//     bool to boolean, string to String, an object to its class, a proxy to its interface, null to
//     any object parameter); nothing is widened, so an int where a float is declared fails.
//   - raw, for hot paths: GetMethodID(GetRawClass(), "playSample", "(I)V") once, then
//     CallVoidMethod(raw, id, args) with a reused jvalue array: no lookup and no allocation.
//
// Thread safety: registration and lookups may happen on any thread. Calls run on the calling
// thread; the implementations decide their own locking. Proxies may be invoked from any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Exception.h"

namespace platform::android {

// Every failure of the bridge: class not found, no method that fits, wrong value type.
class JavaException : public engine::Exception {
public:
    using engine::Exception::Exception;
};

class ObjectBase;
struct ClassInfo;
struct MethodInfo;
using ObjectRef = std::shared_ptr<ObjectBase>;

enum class JavaKind : std::uint8_t {
    Void,
    Boolean,
    Int,
    Long,
    Float,
    Double,
    String,
    StringArray,
    IntArray,
    FloatArray,
    Object,
};

std::string_view ToString(JavaKind kind);

// A parameter or result type. For Object, className names the class or interface the value must
// be an instance of; empty means any object.
struct JavaType {
    JavaKind kind = JavaKind::Void;
    std::string className;
};

// A value crossing the bridge: null, a primitive, a string, an array or an object reference.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : v_(v) {}
    Value(std::int32_t v) : v_(v) {}
    Value(std::int64_t v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(const char* v) {
        if (v) v_ = std::string(v);
    }
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::vector<std::string> v) : v_(std::move(v)) {}
    Value(std::vector<std::int32_t> v) : v_(std::move(v)) {}
    Value(std::vector<float> v) : v_(std::move(v)) {}
    template <class T>
    requires std::is_base_of_v<ObjectBase, T> Value(std::shared_ptr<T> v) {
        if (v) v_ = ObjectRef(std::move(v));
    }

    bool IsNull() const { return v_.index() == 0; }
    // Null reports Void: it fits any object, string or array parameter.
    JavaKind kind() const;

    template <class T>
    const T* TryGet() const {
        return std::get_if<T>(&v_);
    }
    const ObjectRef* TryGetObject() const { return std::get_if<ObjectRef>(&v_); }

    // "int 3", "float 0.5", "String \"x\"", "null", "object a.b.C".
    std::string Describe() const;

    bool operator==(const Value& other) const = default;

private:
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                 std::vector<std::string>, std::vector<std::int32_t>, std::vector<float>, ObjectRef>
        v_;
};

// The argument slot of the raw layer, as JNI's jvalue.
union jvalue {
    bool z;
    std::int32_t i;
    std::int64_t j;
    float f;
    double d;
    ObjectBase* l;
};

using jobject = ObjectBase*;
using jclass = const ClassInfo*;
using jmethodID = const MethodInfo*;

// Base of every object living on the bridge.
class ObjectBase : public std::enable_shared_from_this<ObjectBase> {
public:
    virtual ~ObjectBase() = default;
    ObjectBase(const ObjectBase&) = delete;
    ObjectBase& operator=(const ObjectBase&) = delete;

    virtual std::string ClassName() const;
    // True for the object's own class, its registered supertypes and "java.lang.Object".
    virtual bool IsInstanceOf(std::string_view className) const;
    const ClassInfo* Class() const { return class_.get(); }

protected:
    ObjectBase() = default;

private:
    friend struct ObjectAccess;
    std::shared_ptr<const ClassInfo> class_;
};

// A C++ implementation of a Java interface. The Java side invokes it by method name from any
// thread; the override dispatches by name and must be safe to call from those threads.
class Proxy : public ObjectBase {
public:
    explicit Proxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
    const std::string& InterfaceName() const { return interfaceName_; }

    std::string ClassName() const override { return interfaceName_; }
    bool IsInstanceOf(std::string_view className) const override;

    virtual Value Invoke(const std::string& methodName, const std::vector<Value>& args) = 0;

private:
    std::string interfaceName_;
};

// An enumeration constant: answers name(), ordinal() and toString().
class EnumObject : public ObjectBase {
public:
    EnumObject(std::string name, std::int32_t ordinal) : name_(std::move(name)), ordinal_(ordinal) {}
    const std::string& name() const { return name_; }
    std::int32_t ordinal() const { return ordinal_; }

private:
    std::string name_;
    std::int32_t ordinal_;
};

struct MethodInfo {
    using Invoker = std::function<Value(ObjectBase* self, std::span<const Value> args)>;
    using RawInvoker = jvalue (*)(ObjectBase* self, const jvalue* args);
    using Acceptor = bool (*)(const Value& v);

    std::string name;
    std::vector<JavaType> params;
    std::vector<Acceptor> accepts;  // one per parameter: the C++ side's own check
    JavaType result;
    std::string signature;  // JNI form, "(IF)V"
    Invoker invoke;
    RawInvoker raw = nullptr;  // only for primitive signatures
    const ClassInfo* owner = nullptr;

    bool Accepts(std::span<const Value> args) const;
};

struct FieldInfo {
    std::string name;
    JavaType type;
    std::function<Value()> get;  // read at every access
};

struct ClassInfo {
    std::string name;
    std::vector<std::string> supertypes;  // superclass and interfaces
    std::vector<MethodInfo> constructors;
    std::vector<MethodInfo> methods;
    std::vector<MethodInfo> staticMethods;
    std::vector<FieldInfo> staticFields;
    // The C++ type check of the class's instances, so that a raw call can refuse a foreign object.
    bool (*isOwnInstance)(const ObjectBase*) = nullptr;

    bool IsA(std::string_view className) const;
};

struct CallRecord {
    std::string className;
    std::string method;  // "<init>" for constructors
    std::vector<Value> args;
    std::thread::id thread;
    bool raw = false;
};

// The registry of classes and the bridge's test hooks.
class JavaBridge {
public:
    // Registers a class; a later registration under the same name replaces the earlier one for new
    // lookups (objects and method ids of the old one stay valid).
    static void Register(std::shared_ptr<ClassInfo> info);
    static void Unregister(const std::string& className);
    static bool IsRegistered(const std::string& className);
    // Throws JavaException "ClassNotFoundException: <name>" when the class is not registered.
    static std::shared_ptr<const ClassInfo> FindClass(const std::string& className);

    // Creates a C++ object and binds it to its registered class, for objects that the Java side
    // creates itself (a unit returned by a getter, an enumeration constant).
    template <class T, class... A>
    static std::shared_ptr<T> Make(const std::string& className, A&&... args);
    static void Bind(ObjectBase& object, std::shared_ptr<const ClassInfo> info);

    // The number of lookups by name (calls by name, constructions, GetMethodID) since start.
    static std::uint64_t ResolutionCount();
    // When on, every call (by name and raw) is recorded with its arguments and thread.
    static void SetRecording(bool on);
    static std::vector<CallRecord> CallLog();
    static void ClearCallLog();

    // Internal: used by the call paths.
    static bool Recording() { return recording_.load(std::memory_order_relaxed); }
    static void Record(CallRecord record);
    static void CountResolution() { resolutions_.fetch_add(1, std::memory_order_relaxed); }

private:
    static inline std::atomic<bool> recording_{false};
    static inline std::atomic<std::uint64_t> resolutions_{0};
};

struct ObjectAccess {
    static void SetClass(ObjectBase& o, std::shared_ptr<const ClassInfo> c) { o.class_ = std::move(c); }
};

// --- Calls by name ---------------------------------------------------------------------------

namespace detail {
Value NewObject(const std::string& className, std::vector<Value> args);
Value CallMethod(const ObjectRef& self, const std::string& name, std::vector<Value> args);
Value CallStaticMethod(const std::shared_ptr<const ClassInfo>& cls, const std::string& name,
                       std::vector<Value> args);
Value GetStaticField(const std::shared_ptr<const ClassInfo>& cls, const std::string& name);
[[noreturn]] void ThrowWrongResult(const std::string& what, const Value& got, std::string_view wanted);
}  // namespace detail

class JavaObject;

namespace detail {
template <class R>
R ConvertResult(const std::string& what, Value v);
// Arguments of the calls: anything a Value takes, and JavaObject handles.
template <class T>
Value ToValue(T&& v);
}  // namespace detail

// A handle to a Java object (the engine's AndroidJavaObject); empty stands for null.
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(ObjectRef ref) : ref_(std::move(ref)) {}

    template <class... A>
    static JavaObject New(const std::string& className, A&&... args) {
        return JavaObject(detail::ConvertResult<ObjectRef>(
            className, detail::NewObject(className, {detail::ToValue(std::forward<A>(args))...})));
    }

    template <class R = void, class... A>
    R Call(const std::string& methodName, A&&... args) const {
        Value v = detail::CallMethod(ref_, methodName, {detail::ToValue(std::forward<A>(args))...});
        if constexpr (!std::is_void_v<R>) return detail::ConvertResult<R>(methodName, std::move(v));
    }

    jobject GetRawObject() const { return ref_.get(); }
    jclass GetRawClass() const;
    const ObjectRef& Ref() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    ObjectRef ref_;
};

// A Java class by name (the engine's AndroidJavaClass). Throws when the class is not registered.
class JavaClass {
public:
    explicit JavaClass(const std::string& className) : info_(JavaBridge::FindClass(className)) {}

    template <class R = void, class... A>
    R CallStatic(const std::string& methodName, A&&... args) const {
        Value v = detail::CallStaticMethod(info_, methodName, {detail::ToValue(std::forward<A>(args))...});
        if constexpr (!std::is_void_v<R>) return detail::ConvertResult<R>(methodName, std::move(v));
    }

    template <class R>
    R GetStatic(const std::string& fieldName) const {
        return detail::ConvertResult<R>(fieldName, detail::GetStaticField(info_, fieldName));
    }

    jclass GetRawClass() const { return info_.get(); }

private:
    std::shared_ptr<const ClassInfo> info_;
};

// --- Raw layer -----------------------------------------------------------------------------

// Looks a method up once by name and JNI signature; throws JavaException when none fits or when
// the method has no raw form (its signature is not made of primitives).
jmethodID GetMethodID(jclass cls, std::string_view name, std::string_view signature);
void CallVoidMethod(jobject obj, jmethodID method, const jvalue* args);
bool CallBooleanMethod(jobject obj, jmethodID method, const jvalue* args);
std::int32_t CallIntMethod(jobject obj, jmethodID method, const jvalue* args);
std::int64_t CallLongMethod(jobject obj, jmethodID method, const jvalue* args);
float CallFloatMethod(jobject obj, jmethodID method, const jvalue* args);
double CallDoubleMethod(jobject obj, jmethodID method, const jvalue* args);

// --- Java side: invoking a listener -----------------------------------------------------------

// How the "Java" implementations call back a listener they were given: a proxy is invoked by
// name, any other object through its registered methods. Safe from any thread.
Value InvokeListener(const ObjectRef& listener, const std::string& methodName, std::vector<Value> args);

// --- Registration ----------------------------------------------------------------------------

namespace detail {

template <class T>
struct Arg;

template <>
struct Arg<bool> {
    static constexpr JavaKind kind = JavaKind::Boolean;
    static constexpr bool primitive = true;
    static std::string Sig() { return "Z"; }
    static bool Accepts(const Value& v) { return v.TryGet<bool>() != nullptr; }
    static bool From(const Value& v) {
        const auto* x = v.TryGet<bool>();
        return x ? *x : bool{};
    }
    static bool FromRaw(const jvalue& j) { return j.z; }
    static jvalue ToRaw(bool b) {
        jvalue r{};
        r.z = b;
        return r;
    }
};
template <>
struct Arg<std::int32_t> {
    static constexpr JavaKind kind = JavaKind::Int;
    static constexpr bool primitive = true;
    static std::string Sig() { return "I"; }
    static bool Accepts(const Value& v) { return v.TryGet<std::int32_t>() != nullptr; }
    static std::int32_t From(const Value& v) {
        const auto* x = v.TryGet<std::int32_t>();
        return x ? *x : std::int32_t{};
    }
    static std::int32_t FromRaw(const jvalue& j) { return j.i; }
    static jvalue ToRaw(std::int32_t x) {
        jvalue r{};
        r.i = x;
        return r;
    }
};
template <>
struct Arg<std::int64_t> {
    static constexpr JavaKind kind = JavaKind::Long;
    static constexpr bool primitive = true;
    static std::string Sig() { return "J"; }
    static bool Accepts(const Value& v) { return v.TryGet<std::int64_t>() != nullptr; }
    static std::int64_t From(const Value& v) {
        const auto* x = v.TryGet<std::int64_t>();
        return x ? *x : std::int64_t{};
    }
    static std::int64_t FromRaw(const jvalue& j) { return j.j; }
    static jvalue ToRaw(std::int64_t x) {
        jvalue r{};
        r.j = x;
        return r;
    }
};
template <>
struct Arg<float> {
    static constexpr JavaKind kind = JavaKind::Float;
    static constexpr bool primitive = true;
    static std::string Sig() { return "F"; }
    static bool Accepts(const Value& v) { return v.TryGet<float>() != nullptr; }
    static float From(const Value& v) {
        const auto* x = v.TryGet<float>();
        return x ? *x : float{};
    }
    static float FromRaw(const jvalue& j) { return j.f; }
    static jvalue ToRaw(float x) {
        jvalue r{};
        r.f = x;
        return r;
    }
};
template <>
struct Arg<double> {
    static constexpr JavaKind kind = JavaKind::Double;
    static constexpr bool primitive = true;
    static std::string Sig() { return "D"; }
    static bool Accepts(const Value& v) { return v.TryGet<double>() != nullptr; }
    static double From(const Value& v) {
        const auto* x = v.TryGet<double>();
        return x ? *x : double{};
    }
    static double FromRaw(const jvalue& j) { return j.d; }
    static jvalue ToRaw(double x) {
        jvalue r{};
        r.d = x;
        return r;
    }
};
// Strings and arrays take null too; null reads as empty on the C++ side.
template <>
struct Arg<std::string> {
    static constexpr JavaKind kind = JavaKind::String;
    static constexpr bool primitive = false;
    static std::string Sig() { return "Ljava/lang/String;"; }
    static bool Accepts(const Value& v) { return v.IsNull() || v.TryGet<std::string>(); }
    static std::string From(const Value& v) {
        const auto* x = v.TryGet<std::string>();
        return x ? *x : std::string();
    }
};
template <class E>
struct ArrayArg {
    static constexpr bool primitive = false;
    static bool Accepts(const Value& v) { return v.IsNull() || v.TryGet<std::vector<E>>(); }
    static std::vector<E> From(const Value& v) {
        const auto* x = v.TryGet<std::vector<E>>();
        return x ? *x : std::vector<E>();
    }
};
template <>
struct Arg<std::vector<std::string>> : ArrayArg<std::string> {
    static constexpr JavaKind kind = JavaKind::StringArray;
    static std::string Sig() { return "[Ljava/lang/String;"; }
};
template <>
struct Arg<std::vector<std::int32_t>> : ArrayArg<std::int32_t> {
    static constexpr JavaKind kind = JavaKind::IntArray;
    static std::string Sig() { return "[I"; }
};
template <>
struct Arg<std::vector<float>> : ArrayArg<float> {
    static constexpr JavaKind kind = JavaKind::FloatArray;
    static std::string Sig() { return "[F"; }
};
// An object parameter typed by its C++ class; the Java class name comes from the registration.
template <class T>
struct Arg<std::shared_ptr<T>> {
    static_assert(std::is_base_of_v<ObjectBase, T>, "object parameters derive from ObjectBase");
    static constexpr JavaKind kind = JavaKind::Object;
    static constexpr bool primitive = false;
    static std::string Sig() { return "Ljava/lang/Object;"; }
    static bool Accepts(const Value& v) {
        if (v.IsNull()) return true;
        const ObjectRef* o = v.TryGetObject();
        return o && (std::is_same_v<T, ObjectBase> || dynamic_cast<T*>(o->get()) != nullptr);
    }
    static std::shared_ptr<T> From(const Value& v) {
        const ObjectRef* o = v.TryGetObject();
        if (!o) return nullptr;
        if constexpr (std::is_same_v<T, ObjectBase>)
            return *o;
        else
            return std::dynamic_pointer_cast<T>(*o);
    }
};
template <>
struct Arg<JavaObject> {
    static constexpr JavaKind kind = JavaKind::Object;
    static constexpr bool primitive = false;
    static std::string Sig() { return "Ljava/lang/Object;"; }
    static bool Accepts(const Value& v) { return v.IsNull() || v.TryGetObject(); }
    static JavaObject From(const Value& v) {
        const ObjectRef* o = v.TryGetObject();
        return o ? JavaObject(*o) : JavaObject();
    }
};

template <class T>
using Plain = std::remove_cvref_t<T>;

template <class T>
Value ToValue(T&& v) {
    using P = Plain<T>;
    if constexpr (std::is_same_v<P, JavaObject>)
        return Value(v.Ref());
    else if constexpr (std::is_same_v<P, Value>)
        return std::forward<T>(v);
    else
        return Value(std::forward<T>(v));
}

template <class R>
JavaType ResultType() {
    if constexpr (std::is_void_v<R>)
        return {JavaKind::Void, {}};
    else
        return {Arg<Plain<R>>::kind, {}};
}
template <class R>
std::string ResultSig() {
    if constexpr (std::is_void_v<R>)
        return "V";
    else
        return Arg<Plain<R>>::Sig();
}

// Names the Java class of each object parameter, in order, where the registration gives one.
std::string ObjectSig(const std::string& className);

template <class R, class... A>
void Describe(MethodInfo& m, const std::vector<std::string>& objectClasses) {
    std::size_t objectIndex = 0;
    std::string sig = "(";
    [[maybe_unused]] auto add = [&]<class P>(std::type_identity<P>) {
        JavaType t{Arg<P>::kind, {}};
        std::string s = Arg<P>::Sig();
        if (t.kind == JavaKind::Object && objectIndex < objectClasses.size()) {
            t.className = objectClasses[objectIndex];
            if (!t.className.empty()) s = ObjectSig(t.className);
        }
        if (t.kind == JavaKind::Object) ++objectIndex;
        m.params.push_back(std::move(t));
        m.accepts.push_back(&Arg<P>::Accepts);
        sig += s;
    };
    (add(std::type_identity<Plain<A>>{}), ...);
    m.result = ResultType<R>();
    m.signature = sig + ")" + ResultSig<R>();
}

template <class R, class F, class Tuple, std::size_t... I>
Value Apply(F&& f, std::span<const Value> args, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        f(Arg<Plain<std::tuple_element_t<I, Tuple>>>::From(args[I])...);
        return Value();
    } else {
        return ToValue(f(Arg<Plain<std::tuple_element_t<I, Tuple>>>::From(args[I])...));
    }
}

template <class R>
constexpr bool PrimitiveResult() {
    if constexpr (std::is_void_v<R>)
        return true;
    else
        return Arg<Plain<R>>::primitive;
}
template <class R, class... A>
constexpr bool kRawable = PrimitiveResult<R>() && (Arg<Plain<A>>::primitive && ...);

template <class T>
T* Self(ObjectBase* self);

template <class Sig>
struct Traits;
template <class C, class R, class... A>
struct Traits<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct Traits<R (C::*)(A...) const> : Traits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct Traits<R (C::*)(A...) noexcept> : Traits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct Traits<R (C::*)(A...) const noexcept> : Traits<R (C::*)(A...)> {};

template <class F>
struct CallableTraits : Traits<decltype(&F::operator())> {};
template <class R, class... A>
struct CallableTraits<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};

template <class Tuple>
struct DropFirst;
template <class H, class... T>
struct DropFirst<std::tuple<H, T...>> {
    using type = std::tuple<T...>;
};

[[noreturn]] void ThrowForeignObject(const MethodInfo* m, const ObjectBase* self);

}  // namespace detail

// Builds the registration of one Java class implemented by the C++ class T.
//
//   ClassBuilder<Sampler>("com.x.SamplerUnit")
//       .Method<&Sampler::playSample>("playSample")          // raw-callable: "(I)V"
//       .Method<&Sampler::setListener>("setListener", {"com.x.SamplerUnit$Listener"})
//       .Register();
template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(std::string className) : info_(std::make_shared<ClassInfo>()) {
        info_->name = std::move(className);
        info_->isOwnInstance = [](const ObjectBase* o) { return dynamic_cast<const T*>(o) != nullptr; };
    }

    // A superclass or interface the instances are also instances of.
    ClassBuilder& Extends(std::string className) {
        info_->supertypes.push_back(std::move(className));
        return *this;
    }

    // A constructor T(A...).
    template <class... A>
    ClassBuilder& Constructor(std::vector<std::string> objectClasses = {}) {
        MethodInfo m;
        m.name = "<init>";
        detail::Describe<void, A...>(m, objectClasses);
        m.result = {JavaKind::Object, info_->name};
        m.invoke = [](ObjectBase*, std::span<const Value> args) -> Value {
            auto make = [](auto&&... a) {
                return ObjectRef(std::make_shared<T>(std::forward<decltype(a)>(a)...));
            };
            return detail::Apply<ObjectRef, decltype(make)&, std::tuple<A...>>(
                make, args, std::index_sequence_for<A...>{});
        };
        info_->constructors.push_back(std::move(m));
        return *this;
    }

    // A constructor through a factory f(A...) returning std::shared_ptr<T>.
    template <class F>
    ClassBuilder& ConstructorWith(F factory, std::vector<std::string> objectClasses = {}) {
        using Tr = detail::CallableTraits<F>;
        MethodInfo m;
        m.name = "<init>";
        DescribeTuple<void>(m, objectClasses, std::type_identity<typename Tr::Args>{});
        m.result = {JavaKind::Object, info_->name};
        m.invoke = [factory](ObjectBase*, std::span<const Value> args) -> Value {
            return Call<ObjectRef, typename Tr::Args>(
                [&](auto&&... a) { return ObjectRef(factory(std::forward<decltype(a)>(a)...)); }, args);
        };
        info_->constructors.push_back(std::move(m));
        return *this;
    }

    // An instance method bound to a member function of T; raw-callable when its signature is
    // made of primitives.
    template <auto M>
    ClassBuilder& Method(std::string name, std::vector<std::string> objectClasses = {}) {
        using Tr = detail::Traits<decltype(M)>;
        using R = typename Tr::Result;
        MethodInfo m;
        m.name = std::move(name);
        DescribeTuple<R>(m, objectClasses, std::type_identity<typename Tr::Args>{});
        m.invoke = [](ObjectBase* self, std::span<const Value> args) -> Value {
            T* t = detail::Self<T>(self);
            return Call<R, typename Tr::Args>(
                [t](auto&&... a) -> R { return (t->*M)(std::forward<decltype(a)>(a)...); }, args);
        };
        m.raw = RawFor<M, R>(std::type_identity<typename Tr::Args>{});
        info_->methods.push_back(std::move(m));
        return *this;
    }

    // An instance method given as a callable f(T& self, A...).
    template <class F>
    ClassBuilder& MethodWith(std::string name, F f, std::vector<std::string> objectClasses = {}) {
        using Tr = detail::CallableTraits<F>;
        using R = typename Tr::Result;
        using Rest = typename detail::DropFirst<typename Tr::Args>::type;
        MethodInfo m;
        m.name = std::move(name);
        DescribeTuple<R>(m, objectClasses, std::type_identity<Rest>{});
        m.invoke = [f](ObjectBase* self, std::span<const Value> args) -> Value {
            T* t = detail::Self<T>(self);
            return Call<R, Rest>([&](auto&&... a) -> R { return f(*t, std::forward<decltype(a)>(a)...); },
                                 args);
        };
        info_->methods.push_back(std::move(m));
        return *this;
    }

    // A static method given as a callable f(A...).
    template <class F>
    ClassBuilder& StaticMethod(std::string name, F f, std::vector<std::string> objectClasses = {}) {
        using Tr = detail::CallableTraits<F>;
        using R = typename Tr::Result;
        MethodInfo m;
        m.name = std::move(name);
        DescribeTuple<R>(m, objectClasses, std::type_identity<typename Tr::Args>{});
        m.invoke = [f](ObjectBase*, std::span<const Value> args) -> Value {
            return Call<R, typename Tr::Args>(
                [&](auto&&... a) -> R { return f(std::forward<decltype(a)>(a)...); }, args);
        };
        info_->staticMethods.push_back(std::move(m));
        return *this;
    }

    // A static field whose value is read through getter() at every access.
    template <class F>
    ClassBuilder& StaticField(std::string name, F getter) {
        using R = std::invoke_result_t<F>;
        FieldInfo field{std::move(name), detail::ResultType<R>(),
                        [getter] { return detail::ToValue(getter()); }};
        info_->staticFields.push_back(std::move(field));
        return *this;
    }

    std::shared_ptr<const ClassInfo> Register() {
        for (auto* list : {&info_->constructors, &info_->methods, &info_->staticMethods})
            for (auto& m : *list) m.owner = info_.get();
        JavaBridge::Register(info_);
        return info_;
    }

private:
    template <class R, class... A>
    static void DescribeTuple(MethodInfo& m, const std::vector<std::string>& objectClasses,
                              std::type_identity<std::tuple<A...>>) {
        detail::Describe<R, A...>(m, objectClasses);
    }

    template <class R, class Tuple, class F>
    static Value Call(F&& f, std::span<const Value> args) {
        return detail::Apply<R, F, Tuple>(std::forward<F>(f), args,
                                          std::make_index_sequence<std::tuple_size_v<Tuple>>{});
    }

    template <auto M, class R, class... A>
    static MethodInfo::RawInvoker RawFor(std::type_identity<std::tuple<A...>>) {
        if constexpr (detail::kRawable<R, A...>) {
            return [](ObjectBase* self, const jvalue* args) -> jvalue {
                T* t = static_cast<T*>(self);
                return Invoke<M, R, A...>(t, args, std::index_sequence_for<A...>{});
            };
        } else {
            return nullptr;
        }
    }

    template <auto M, class R, class... A, std::size_t... I>
    static jvalue Invoke(T* t, [[maybe_unused]] const jvalue* args, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            (t->*M)(detail::Arg<detail::Plain<A>>::FromRaw(args[I])...);
            return jvalue{};
        } else {
            return detail::Arg<detail::Plain<R>>::ToRaw(
                (t->*M)(detail::Arg<detail::Plain<A>>::FromRaw(args[I])...));
        }
    }

    std::shared_ptr<ClassInfo> info_;
};

// Registers an enumeration class: a static field per constant (the same object at every read),
// name(), ordinal(), toString() and the static valueOf(String).
void RegisterEnum(const std::string& className, const std::vector<std::string>& constantNames);
// The constant of a registered enumeration; throws JavaException when absent.
std::shared_ptr<EnumObject> EnumConstant(const std::string& className, const std::string& constantName);

// --- Templates -------------------------------------------------------------------------------

template <class T, class... A>
std::shared_ptr<T> JavaBridge::Make(const std::string& className, A&&... args) {
    auto info = FindClass(className);
    auto object = std::make_shared<T>(std::forward<A>(args)...);
    Bind(*object, std::move(info));
    return object;
}

namespace detail {

template <class T>
T* Self(ObjectBase* self) {
    if constexpr (std::is_same_v<T, ObjectBase>) {
        return self;
    } else {
        T* t = dynamic_cast<T*>(self);
        if (!t)
            throw JavaException("object of class " + (self ? self->ClassName() : std::string("null")) +
                                " is not an instance of the method's class");
        return t;
    }
}

template <class R>
R ConvertResult(const std::string& what, Value v) {
    using P = Plain<R>;
    if constexpr (std::is_same_v<P, Value>) {
        return v;
    } else if constexpr (std::is_same_v<P, JavaObject>) {
        if (v.IsNull()) return JavaObject();
        if (auto* o = v.TryGetObject()) return JavaObject(*o);
        ThrowWrongResult(what, v, "object");
    } else if constexpr (std::is_same_v<P, ObjectRef>) {
        if (v.IsNull()) return nullptr;
        if (auto* o = v.TryGetObject()) return *o;
        ThrowWrongResult(what, v, "object");
    } else if constexpr (std::is_same_v<P, std::string> || std::is_same_v<P, std::vector<std::string>> ||
                         std::is_same_v<P, std::vector<std::int32_t>> ||
                         std::is_same_v<P, std::vector<float>>) {
        if (v.IsNull()) return P();
        if (auto* s = v.TryGet<P>()) return *s;
        ThrowWrongResult(what, v, ToString(Arg<P>::kind));
    } else {
        if (auto* p = v.TryGet<P>()) return *p;
        ThrowWrongResult(what, v, ToString(Arg<P>::kind));
    }
}

}  // namespace detail

}  // namespace platform::android

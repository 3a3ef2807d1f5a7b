/*
 * Keeps a process-wide table of Java-like classes and runs constructor, method and static field
 * requests against it without a virtual machine. The named route looks the class up, picks the
 * first member whose parameters accept the argument values, and invokes it with boxed Values. The
 * raw route resolves a method id once by name and signature, then checks only the receiver and
 * result kind before each call. Both routes can write to a shared call log, and the named lookups
 * and GetMethodID add to a resolution counter. An object must be bound to its class before its
 * methods can be called; proxies answer by themselves instead.
 */
#include "platform/android/JavaBridge.h"

#include <map>
#include <shared_mutex>
#include <sstream>

namespace platform::android {

namespace detail {
void EnsurePlatformClasses();
}

namespace {

// Two independent locks: mutex guards classes and retired, logMutex guards log. Recording a call
// therefore never holds up a class lookup.
struct Registry {
    std::shared_mutex mutex;
    std::map<std::string, std::shared_ptr<ClassInfo>, std::less<>> classes;
    // Replaced registrations stay alive: method ids and objects may still point into them.
    std::vector<std::shared_ptr<ClassInfo>> retired;
    std::mutex logMutex;
    std::vector<CallRecord> log;
};

Registry& TheRegistry() {
    static Registry r;
    return r;
}

// Returns null for an unknown name. The shared_ptr is copied under the shared lock, so the caller
// can go on using the class after the lock is gone, even if it is replaced meanwhile.
std::shared_ptr<const ClassInfo> TryFindClass(std::string_view name) {
    // Runs before the lock is taken: the mutex is not recursive, so a registration made from
    // inside this call would block on this thread's own lock.
    detail::EnsurePlatformClasses();
    auto& r = TheRegistry();
    std::shared_lock lock(r.mutex);
    auto it = r.classes.find(name);
    if (it == r.classes.end()) return nullptr;
    return it->second;
}

std::string DescribeArgs(std::span<const Value> args) {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += args[i].Describe();
    }
    return out;
}

// Decides whether a value may be passed for a parameter. Primitives must match exactly, with no
// widening: an int value does not fit a long parameter. Strings, arrays and objects also take
// null.
bool TypeFits(const JavaType& t, const Value& v) {
    switch (t.kind) {
        case JavaKind::Void:
            return false;
        case JavaKind::Boolean:
        case JavaKind::Int:
        case JavaKind::Long:
        case JavaKind::Float:
        case JavaKind::Double:
            return v.kind() == t.kind;
        case JavaKind::String:
        case JavaKind::StringArray:
        case JavaKind::IntArray:
        case JavaKind::FloatArray:
            return v.IsNull() || v.kind() == t.kind;
        case JavaKind::Object: {
            if (v.IsNull()) return true;
            const ObjectRef* o = v.TryGetObject();
            if (!o) return false;
            // An empty class name in the parameter type accepts an object of any class.
            return t.className.empty() || (*o)->IsInstanceOf(t.className);
        }
    }
    return false;
}

// The first match in list order wins; overloads are not ranked. A null argument can fit both a
// String and an int[] parameter, so the order of registration then decides.
const MethodInfo* FindIn(const std::vector<MethodInfo>& list, std::string_view name,
                         std::span<const Value> args) {
    for (const auto& m : list)
        if (m.name == name && m.Accepts(args)) return &m;
    return nullptr;
}

// Own methods first, then those of the registered supertypes, depth first.
const MethodInfo* FindInstanceMethod(const ClassInfo& cls, std::string_view name, std::span<const Value> args,
                                     int depth = 0) {
    if (const MethodInfo* m = FindIn(cls.methods, name, args)) return m;
    // Ends the walk when supertypes form a cycle. The starting class has depth 0, and a class
    // reached at depth 17 still has its own methods searched, but not its supertypes.
    if (depth > 16) return nullptr;
    for (const auto& super : cls.supertypes) {
        auto info = TryFindClass(super);
        if (!info) continue;
        // The found pointer outlives the local info because the registry keeps replaced and
        // removed classes in its retired list.
        if (const MethodInfo* m = FindInstanceMethod(*info, name, args, depth + 1)) return m;
    }
    return nullptr;
}

void RecordCall(const std::string& className, const std::string& method, std::span<const Value> args,
                bool raw) {
    JavaBridge::Record(
        {className, method, std::vector<Value>(args.begin(), args.end()), std::this_thread::get_id(), raw});
}

// A jvalue is an untagged union, so the declared parameter type decides which member is read.
// Strings, arrays and objects are not converted and appear in the log as null.
Value FromRaw(const JavaType& t, const jvalue& j) {
    switch (t.kind) {
        case JavaKind::Boolean:
            return Value(j.z);
        case JavaKind::Int:
            return Value(j.i);
        case JavaKind::Long:
            return Value(j.j);
        case JavaKind::Float:
            return Value(j.f);
        case JavaKind::Double:
            return Value(j.d);
        default:
            return Value();
    }
}

void CheckRaw(jobject obj, jmethodID m, JavaKind expected) {
    // The id is tested first because the messages below read the method's name through it.
    if (!m) throw JavaException("raw call with a null method id");
    if (!obj) throw JavaException("NullPointerException: raw call of " + m->name + " on null");
    // Comparing class pointers settles the common case cheaply. The owner's isOwnInstance test, if
    // it has one, runs only when they differ, for example when the object is still bound to a
    // registration that has since been replaced.
    if (obj->Class() != m->owner && !(m->owner->isOwnInstance && m->owner->isOwnInstance(obj)))
        detail::ThrowForeignObject(m, obj);
    // The caller reads one fixed member of the returned union, so a different result kind would be
    // read as the wrong type.
    if (m->result.kind != expected)
        throw JavaException("method " + m->name + m->signature + " does not return " +
                            std::string(ToString(expected)));
}

jvalue RawCall(jobject obj, jmethodID m, const jvalue* args, JavaKind expected) {
    CheckRaw(obj, m, expected);
    // Only while tests record: the hot path allocates nothing otherwise.
    if (JavaBridge::Recording()) {
        std::vector<Value> values;
        // The argument count is not passed in, so args must hold at least as many entries as the
        // method has parameters. It may be null only for a method without parameters.
        for (std::size_t i = 0; i < m->params.size(); ++i) values.push_back(FromRaw(m->params[i], args[i]));
        RecordCall(m->owner->name, m->name, values, true);
    }
    return m->raw(obj, args);
}

}  // namespace

std::string_view ToString(JavaKind kind) {
    switch (kind) {
        case JavaKind::Void:
            return "void";
        case JavaKind::Boolean:
            return "boolean";
        case JavaKind::Int:
            return "int";
        case JavaKind::Long:
            return "long";
        case JavaKind::Float:
            return "float";
        case JavaKind::Double:
            return "double";
        case JavaKind::String:
            return "String";
        case JavaKind::StringArray:
            return "String[]";
        case JavaKind::IntArray:
            return "int[]";
        case JavaKind::FloatArray:
            return "float[]";
        case JavaKind::Object:
            return "object";
    }
    return "?";
}

// The case numbers follow the order of the alternatives in v_; reordering or inserting one there
// means changing this switch too. Index 0 is the empty value, which stands for null and reports
// Void.
JavaKind Value::kind() const {
    switch (v_.index()) {
        case 0:
            return JavaKind::Void;
        case 1:
            return JavaKind::Boolean;
        case 2:
            return JavaKind::Int;
        case 3:
            return JavaKind::Long;
        case 4:
            return JavaKind::Float;
        case 5:
            return JavaKind::Double;
        case 6:
            return JavaKind::String;
        case 7:
            return JavaKind::StringArray;
        case 8:
            return JavaKind::IntArray;
        case 9:
            return JavaKind::FloatArray;
        default:
            return JavaKind::Object;
    }
}

// Used in error texts. Arrays show only their length, so three ints give "int[3]". The unchecked
// dereferences rely on kind() having just named the alternative that is held.
std::string Value::Describe() const {
    std::ostringstream out;
    switch (kind()) {
        case JavaKind::Void:
            return "null";
        case JavaKind::Boolean:
            return std::string("boolean ") + (*TryGet<bool>() ? "true" : "false");
        case JavaKind::Int:
            out << "int " << *TryGet<std::int32_t>();
            break;
        case JavaKind::Long:
            out << "long " << *TryGet<std::int64_t>();
            break;
        case JavaKind::Float:
            out << "float " << *TryGet<float>();
            break;
        case JavaKind::Double:
            out << "double " << *TryGet<double>();
            break;
        case JavaKind::String:
            return "String \"" + *TryGet<std::string>() + "\"";
        case JavaKind::StringArray:
            out << "String[" << TryGet<std::vector<std::string>>()->size() << "]";
            break;
        case JavaKind::IntArray:
            out << "int[" << TryGet<std::vector<std::int32_t>>()->size() << "]";
            break;
        case JavaKind::FloatArray:
            out << "float[" << TryGet<std::vector<float>>()->size() << "]";
            break;
        case JavaKind::Object:
            return "object " + (*TryGetObject())->ClassName();
    }
    return out.str();
}

std::string ObjectBase::ClassName() const {
    return class_ ? class_->name : std::string("java.lang.Object");
}

// An object not yet bound to a class still counts as a java.lang.Object, but as nothing else.
bool ObjectBase::IsInstanceOf(std::string_view className) const {
    if (className == "java.lang.Object") return true;
    return class_ && class_->IsA(className);
}

// Matches the interface name exactly; supertypes of that interface are not looked up.
bool Proxy::IsInstanceOf(std::string_view className) const {
    return className == interfaceName_ || className == "java.lang.Object";
}

// The count is compared first so that params[i] stays in range. The accepts list runs parallel to
// params and must have the same length; its test runs only after the type has fitted.
bool MethodInfo::Accepts(std::span<const Value> args) const {
    if (args.size() != params.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!TypeFits(params[i], args[i]) || !accepts[i](args[i])) return false;
    return true;
}

bool ClassInfo::IsA(std::string_view className) const {
    if (name == className) return true;
    for (const auto& super : supertypes) {
        // Comparing the name before the lookup makes a supertype count even when it is not
        // registered itself.
        if (super == className) return true;
        auto info = TryFindClass(super);
        // The pointer test stops a class that lists itself as a supertype from recursing without
        // end.
        if (info && info.get() != this && info->IsA(className)) return true;
    }
    return false;
}

// Adds a class or replaces the one of the same name. Objects bound earlier and method ids already
// handed out keep using the old registration.
void JavaBridge::Register(std::shared_ptr<ClassInfo> info) {
    if (!info || info->name.empty()) throw JavaException("a class registration needs a name");
    detail::EnsurePlatformClasses();
    auto& r = TheRegistry();
    std::unique_lock lock(r.mutex);
    auto [it, inserted] = r.classes.try_emplace(info->name, info);
    if (!inserted) {
        // Moving leaves the map entry null for a moment, which readers cannot see because the
        // exclusive lock is held until the new class is in place.
        r.retired.push_back(std::move(it->second));
        it->second = std::move(info);
    }
}

// An unknown name is ignored. A removed class goes to the retired list, not away, for the sake of
// ids and objects that still point into it.
void JavaBridge::Unregister(const std::string& className) {
    detail::EnsurePlatformClasses();
    auto& r = TheRegistry();
    std::unique_lock lock(r.mutex);
    auto it = r.classes.find(className);
    if (it == r.classes.end()) return;
    r.retired.push_back(std::move(it->second));
    r.classes.erase(it);
}

bool JavaBridge::IsRegistered(const std::string& className) {
    return TryFindClass(className) != nullptr;
}

std::shared_ptr<const ClassInfo> JavaBridge::FindClass(const std::string& className) {
    auto info = TryFindClass(className);
    if (!info) throw JavaException("ClassNotFoundException: " + className);
    return info;
}

void JavaBridge::Bind(ObjectBase& object, std::shared_ptr<const ClassInfo> info) {
    ObjectAccess::SetClass(object, std::move(info));
}

std::uint64_t JavaBridge::ResolutionCount() {
    // Relaxed order is enough for a plain counter: no other data is published through it.
    return resolutions_.load(std::memory_order_relaxed);
}

// Switching recording off keeps the log; ClearCallLog empties it. Another thread may notice the
// switch slightly late.
void JavaBridge::SetRecording(bool on) {
    recording_.store(on, std::memory_order_relaxed);
}

// Returns a copy, so the caller can walk it while other threads go on recording.
std::vector<CallRecord> JavaBridge::CallLog() {
    auto& r = TheRegistry();
    std::lock_guard lock(r.logMutex);
    return r.log;
}

void JavaBridge::ClearCallLog() {
    auto& r = TheRegistry();
    std::lock_guard lock(r.logMutex);
    r.log.clear();
}

// Appends without looking at the recording flag; the callers here test it first. Object arguments
// are held by reference in the log and so stay alive until it is cleared.
void JavaBridge::Record(CallRecord record) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.logMutex);
    r.log.push_back(std::move(record));
}

jclass JavaObject::GetRawClass() const {
    return ref_ ? ref_->Class() : nullptr;
}

namespace detail {

// Builds the signature form of a class name: "java.lang.String" becomes "Ljava/lang/String;".
std::string ObjectSig(const std::string& className) {
    std::string s = "L";
    for (char c : className) s += c == '.' ? '/' : c;
    return s + ";";
}

void ThrowWrongResult(const std::string& what, const Value& got, std::string_view wanted) {
    throw JavaException(what + " returned " + got.Describe() + " where " + std::string(wanted) +
                        " was expected");
}

void ThrowForeignObject(const MethodInfo* m, const ObjectBase* self) {
    throw JavaException("object of class " + self->ClassName() + " is not an instance of " + m->owner->name +
                        " for " + m->name);
}

Value NewObject(const std::string& className, std::vector<Value> args) {
    auto info = JavaBridge::FindClass(className);
    JavaBridge::CountResolution();
    // Only the class's own constructors are searched, since constructors are not inherited.
    const MethodInfo* ctor = FindIn(info->constructors, "<init>", args);
    if (!ctor) throw JavaException("NoSuchMethodError: " + className + ".<init>(" + DescribeArgs(args) + ")");
    if (JavaBridge::Recording()) RecordCall(className, "<init>", args, false);
    Value v = ctor->invoke(nullptr, args);
    const ObjectRef* o = v.TryGetObject();
    if (!o || !*o) throw JavaException("constructor of " + className + " made no object");
    // Binds to the same info that supplied the constructor, even if the name was registered anew
    // meanwhile. Without this step CallMethod would reject the object as bound to no class.
    JavaBridge::Bind(**o, info);
    return v;
}

Value CallMethod(const ObjectRef& self, const std::string& name, std::vector<Value> args) {
    if (!self) throw JavaException("NullPointerException: " + name + " called on null");
    // Proxies are handled before the class check because they dispatch by name themselves. Such a
    // call counts as no resolution and its arguments are not matched here.
    if (auto* proxy = dynamic_cast<Proxy*>(self.get())) {
        if (JavaBridge::Recording()) RecordCall(proxy->InterfaceName(), name, args, false);
        return proxy->Invoke(name, args);
    }
    const ClassInfo* cls = self->Class();
    if (!cls) throw JavaException("object is bound to no class; " + name + " cannot be called");
    JavaBridge::CountResolution();
    const MethodInfo* m = FindInstanceMethod(*cls, name, args);
    if (!m)
        throw JavaException("NoSuchMethodError: " + cls->name + "." + name + "(" + DescribeArgs(args) + ")");
    // Logs the receiver's class even when the method was found in a supertype, whereas a raw call
    // logs the class that owns the method. Logging comes before the call, so a call that throws is
    // recorded too.
    if (JavaBridge::Recording()) RecordCall(cls->name, name, args, false);
    return m->invoke(self.get(), args);
}

// Searches only the given class, not its supertypes. The class must not be null.
Value CallStaticMethod(const std::shared_ptr<const ClassInfo>& cls, const std::string& name,
                       std::vector<Value> args) {
    JavaBridge::CountResolution();
    const MethodInfo* m = FindIn(cls->staticMethods, name, args);
    if (!m)
        throw JavaException("NoSuchMethodError: static " + cls->name + "." + name + "(" + DescribeArgs(args) +
                            ")");
    if (JavaBridge::Recording()) RecordCall(cls->name, name, args, false);
    return m->invoke(nullptr, args);
}

Value GetStaticField(const std::shared_ptr<const ClassInfo>& cls, const std::string& name) {
    JavaBridge::CountResolution();
    for (const auto& f : cls->staticFields) {
        if (f.name != name) continue;
        // A field read is logged like a call, with the field's name as method and no arguments.
        if (JavaBridge::Recording()) RecordCall(cls->name, name, {}, false);
        return f.get();
    }
    throw JavaException("NoSuchFieldError: " + cls->name + "." + name);
}

}  // namespace detail

// Matches the exact signature text among the class's own methods; supertypes are not searched. The
// resolution is counted here once, and later raw calls through the id add nothing.
jmethodID GetMethodID(jclass cls, std::string_view name, std::string_view signature) {
    if (!cls) throw JavaException("GetMethodID on a null class");
    JavaBridge::CountResolution();
    for (const auto& m : cls->methods) {
        if (m.name != name || m.signature != signature) continue;
        if (!m.raw)
            throw JavaException("method " + cls->name + "." + std::string(name) + std::string(signature) +
                                " has no raw form");
        // The id is the address of an element in the class's method list, so that list must not
        // change once ids have been given out.
        return &m;
    }
    throw JavaException("NoSuchMethodError: " + cls->name + "." + std::string(name) + std::string(signature));
}

void CallVoidMethod(jobject obj, jmethodID method, const jvalue* args) {
    RawCall(obj, method, args, JavaKind::Void);
}
bool CallBooleanMethod(jobject obj, jmethodID method, const jvalue* args) {
    return RawCall(obj, method, args, JavaKind::Boolean).z;
}
std::int32_t CallIntMethod(jobject obj, jmethodID method, const jvalue* args) {
    return RawCall(obj, method, args, JavaKind::Int).i;
}
std::int64_t CallLongMethod(jobject obj, jmethodID method, const jvalue* args) {
    return RawCall(obj, method, args, JavaKind::Long).j;
}
float CallFloatMethod(jobject obj, jmethodID method, const jvalue* args) {
    return RawCall(obj, method, args, JavaKind::Float).f;
}
double CallDoubleMethod(jobject obj, jmethodID method, const jvalue* args) {
    return RawCall(obj, method, args, JavaKind::Double).d;
}

Value InvokeListener(const ObjectRef& listener, const std::string& methodName, std::vector<Value> args) {
    return detail::CallMethod(listener, methodName, std::move(args));
}

// Ordinals follow list position: for {"LOW", "HIGH"}, LOW gets 0 and HIGH gets 1. The order of the
// names is therefore part of the result.
void RegisterEnum(const std::string& className, const std::vector<std::string>& constantNames) {
    auto constants = std::make_shared<std::vector<std::shared_ptr<EnumObject>>>();
    for (std::size_t i = 0; i < constantNames.size(); ++i)
        constants->push_back(std::make_shared<EnumObject>(constantNames[i], static_cast<std::int32_t>(i)));

    ClassBuilder<EnumObject> builder(className);
    builder.Extends("java.lang.Enum")
        .MethodWith("name", [](EnumObject& e) { return e.name(); })
        .MethodWith("toString", [](EnumObject& e) { return e.name(); })
        .MethodWith("ordinal", [](EnumObject& e) { return e.ordinal(); })
        .StaticMethod("valueOf", [constants, className](std::string name) {
            // Returns the shared constant, not a copy, so repeated lookups of a name give the same
            // object.
            for (const auto& c : *constants)
                if (c->name() == name) return c;
            throw JavaException("IllegalArgumentException: No enum constant " + className + "." + name);
        });
    for (const auto& c : *constants) builder.StaticField(c->name(), [c] { return c; });
    auto info = builder.Register();
    // The class owns its constants; their link back is non-owning so that the two do not keep
    // each other alive. The registry keeps every class for the life of the process.
    std::shared_ptr<const ClassInfo> unowned(std::shared_ptr<void>(), info.get());
    // The constants were made directly, not through NewObject, so nothing else here has bound
    // them. Binding has to wait for Register, which yields the class to bind to.
    for (const auto& c : *constants) JavaBridge::Bind(*c, unowned);
}

std::shared_ptr<EnumObject> EnumConstant(const std::string& className, const std::string& constantName) {
    auto object =
        std::dynamic_pointer_cast<EnumObject>(JavaClass(className).GetStatic<ObjectRef>(constantName));
    // The cast gives null both for a null field and for a static field holding some other kind of
    // object.
    if (!object) throw JavaException(className + "." + constantName + " is not an enumeration constant");
    return object;
}

}  // namespace platform::android

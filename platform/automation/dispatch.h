// One description of an automation class yields its dispatch, its type information, its factory and
// its registry keys:
//
//   const automation::AutomationClass kPointClass = automation::Creatable<COlePoint>(
//       "RkTavoPoint", {.clsid = kPointClsid},
//       {
//           Property(1, "X", &COlePoint::GetX, &COlePoint::SetX, "", "Horizontal position in pixels."),
//           Method(2, "Offset", &COlePoint::Offset, "DeltaX, DeltaY", "Moves the point."),
//       });
//
// A body is a member function of the face (or a free function taking the face first); its parameter
// and result types decide how arguments are converted (see arguments.h). The parameter text names the
// parameters in order: "Index, [Value] As RkTavoImage" marks Value optional and types it as the
// class RkTavoImage in the type library.
#pragma once

#include <cstring>
#include <initializer_list>
#include <tuple>

#include "platform/automation/arguments.h"
#include "platform/automation/runtime_class.h"

class CCmdTarget;
class COleObjectFactory;

namespace automation {

// A GUID written as {a-b-c-d}, with the last two groups as one 64-bit number: Guid(0x8D1D45C8, 0xDD5F,
// 0x49D0, 0xA4244F795D9FDA2Aull).
constexpr GUID Guid(unsigned long a, unsigned short b, unsigned short c, unsigned long long d) {
    return {
        a,
        b,
        c,
        {static_cast<unsigned char>(d >> 56), static_cast<unsigned char>(d >> 48), static_cast<unsigned char>(d >> 40),
         static_cast<unsigned char>(d >> 32), static_cast<unsigned char>(d >> 24), static_cast<unsigned char>(d >> 16),
         static_cast<unsigned char>(d >> 8), static_cast<unsigned char>(d)}};
}

struct ParamSpec {
    std::string name;
    VARTYPE vt = VT_EMPTY;  // VT_BYREF marks an output
    std::string typeName;   // a class or enumeration of the type library, or empty
    bool optional = false;
};

// One way of calling a member: a method, a property get or a property put.
struct Invoker {
    using Thunk = void (*)(const Invoker&, CCmdTarget& self, VARIANT** arguments, VARIANT* result);
    Thunk thunk = nullptr;
    alignas(void*) unsigned char target[4 * sizeof(void*)] = {};  // the body, as a function pointer
    std::vector<ParamSpec> params;
    ParamSpec result;
    explicit operator bool() const { return thunk != nullptr; }
};

enum MemberFlags : unsigned {
    kHidden = 1,        // not shown by object browsers
    kRestricted = 2,    // not callable from scripts' own syntax (_NewEnum)
    kNotInTypeLib = 4,  // reached by name and number, but not described
    kBindable = 8,
    kDefaultBind = 16,
    kStock = 32,  // a stock property of a control, persisted by the platform
};

class Member {
  public:
    DISPID dispid = DISPID_UNKNOWN;
    std::string name;
    std::string alias;  // a second spelling that GetIDsOfNames also accepts
    std::string help;
    unsigned flags = 0;
    bool isProperty = false;
    bool isEvent = false;  // a member of an event interface: a signature in `method`, no body
    Invoker method, get, put, putRef;

    Member&& Hidden() && {
        flags |= kHidden;
        return std::move(*this);
    }
    Member&& Restricted() && {
        flags |= kRestricted;
        return std::move(*this);
    }
    Member&& NotInTypeLib() && {
        flags |= kNotInTypeLib;
        return std::move(*this);
    }
    Member&& Stock() && {
        flags |= kStock;
        return std::move(*this);
    }
    Member&& Bindable() && {
        flags |= kBindable;
        return std::move(*this);
    }
    Member&& Alias(const char* spelling) && {
        alias = spelling;
        return std::move(*this);
    }
    // Names the class or enumeration of the result (or of a property's value) in the type library.
    Member&& Returns(const char* typeName) &&;
};

// Parses a parameter text into names, optional marks and type names, and checks it against the
// body's parameter types. A mismatch is a mistake in the description: the type library writer lists
// them and fails the build.
std::vector<ParamSpec> ParseParams(const char* text, std::initializer_list<VARTYPE> types, const char* member);
void ReportDescriptionError(std::string message);
const std::vector<std::string>& DescriptionErrors();

// ---- Deduction of a body's signature ----
template <class F>
struct Signature;
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> {
    using Result = R;
    using Self = C;
    using Args = std::tuple<A...>;
    static constexpr bool isMember = true;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (*)(C&, A...)> {
    using Result = R;
    using Self = C;
    using Args = std::tuple<A...>;
    static constexpr bool isMember = false;
};

template <class A>
using StorageOf = typename ArgTraits<A>::Storage;

struct PositionedArgumentError {
    HRESULT hr;
    UINT position;
};

// An object argument that holds no object at all (a number, a text) is refused with the conversion's
// code, unless its class is checked by the bodies in their own turn (`CheckedInItsTurn`): the body then
// receives an object that answers no interface of any class, which its check of the argument refuses
// where it refuses an object of another class, after the checks that come before it.
struct CheckedInItsTurn {
    explicit CheckedInItsTurn(const char* typeName);
};
// The stand-in for a value that holds no object, when the parameter's class is checked in its turn;
// null otherwise.
VARIANT* NonObjectStandIn(const ParamSpec& param);
// Whether `object` is that stand-in: a body that takes an object of another class without complaint
// refuses a value that is no object at all by asking.
bool IsNonObjectStandIn(const IUnknown* object);

template <class A>
StorageOf<A> MakeStorage(const Invoker& invoker, VARIANT** arguments, size_t index) {
    try {
        return StorageOf<A>(arguments[index]);
    } catch (const ArgumentError& error) {
        if constexpr (ArgTraits<A>::vt == VT_DISPATCH) {
            if (VARIANT* standIn = NonObjectStandIn(invoker.params[index])) return StorageOf<A>(standIn);
        }
        throw PositionedArgumentError{error.hr, static_cast<UINT>(index)};
    }
}

template <class S>
void FinishStorage(S& storage, bool callFailed) {
    if constexpr (requires { storage.Finish(callFailed); }) storage.Finish(callFailed);
}

// The scope of a body without outputs that care whether it failed: it opens nothing (the failure flag
// is per thread, which costs a look-up at each end of every call).
struct NoFailureScope {
    bool Failed() const { return false; }
};
template <class S>
concept CaresWhetherTheCallFailed = requires(S& storage) {
    storage.Finish(true);
};
template <class... S>
using FailureScopeFor = std::conditional_t<(CaresWhetherTheCallFailed<S> || ...), CallFailureScope, NoFailureScope>;

template <class F, class... A, size_t... I>
void CallBody(const Invoker& invoker, CCmdTarget& target, [[maybe_unused]] VARIANT** arguments,
              [[maybe_unused]] VARIANT* result, std::index_sequence<I...>) {
    using Sig = Signature<F>;
    F body;
    std::memcpy(&body, invoker.target, sizeof(F));
    auto& self = static_cast<typename Sig::Self&>(target);
    // Braced initialisation converts the arguments from left to right.
    std::tuple<StorageOf<A>...> storages{MakeStorage<A>(invoker, arguments, I)...};
    [[maybe_unused]] const FailureScopeFor<StorageOf<A>...> failure;
    if constexpr (std::is_void_v<typename Sig::Result>) {
        if constexpr (Sig::isMember)
            (self.*body)(std::get<I>(storages).Get()...);
        else
            body(self, std::get<I>(storages).Get()...);
    } else {
        if constexpr (Sig::isMember)
            Store(result, (self.*body)(std::get<I>(storages).Get()...));
        else
            Store(result, body(self, std::get<I>(storages).Get()...));
    }
    (FinishStorage(std::get<I>(storages), failure.Failed()), ...);
}

template <class F, class Tuple>
struct Caller;
template <class F, class... A>
struct Caller<F, std::tuple<A...>> {
    static void Call(const Invoker& invoker, CCmdTarget& self, VARIANT** arguments, VARIANT* result) {
        CallBody<F, A...>(invoker, self, arguments, result, std::index_sequence_for<A...>{});
    }
    static std::vector<ParamSpec> Params(const char* text, const char* member) {
        return ParseParams(text, {ArgTraits<A>::vt...}, member);
    }
};

template <class F>
Invoker MakeInvoker(F body, const char* params, const char* member) {
    static_assert(sizeof(F) <= sizeof(Invoker::target), "body pointer too large");
    using Sig = Signature<F>;
    using C = Caller<F, typename Sig::Args>;
    Invoker invoker;
    invoker.thunk = &C::Call;
    std::memcpy(invoker.target, &body, sizeof(F));
    invoker.params = C::Params(params, member);
    invoker.result.vt = ResultTraits<std::decay_t<typename Sig::Result>>::vt;
    return invoker;
}

// The parameter text of a put: the index parameters, then the value.
std::string WithValueParam(const char* indexParams);

// A member with its number, name and help, and no way of calling it yet.
Member NewMember(DISPID dispid, const char* name, const char* help, bool isProperty);

template <class F>
Member Method(DISPID dispid, const char* name, F body, const char* params = "", const char* help = "") {
    Member member = NewMember(dispid, name, help, false);
    member.method = MakeInvoker(body, params, name);
    return member;
}

// A property; `indexParams` names its index parameters, if it has any.
template <class G>
Member ReadOnly(DISPID dispid, const char* name, G getter, const char* indexParams = "", const char* help = "") {
    Member member = NewMember(dispid, name, help, true);
    member.get = MakeInvoker(getter, indexParams, name);
    return member;
}

template <class G, class S>
Member Property(DISPID dispid, const char* name, G getter, S setter, const char* indexParams = "",
                const char* help = "") {
    Member member = ReadOnly(dispid, name, getter, indexParams, help);
    member.put = MakeInvoker(setter, WithValueParam(indexParams).c_str(), name);
    return member;
}

// A property that reads, and whose put the class refuses with "Set not supported"
// (CTL_E_SETNOTSUPPORTED). The put takes the getter's indexes and a value of the getter's type, so that
// the type library describes a property of one type.
[[noreturn]] void RaiseSetNotSupported();
template <class R>
struct PutValueOf {
    using Type = R;
};
template <>
struct PutValueOf<std::string> {
    using Type = const std::string&;
};
template <>
struct PutValueOf<VARIANT> {
    using Type = const VARIANT*;
};
template <class Self, class Value, class Indexes>
struct RefusedPut;
template <class Self, class Value, class... I>
struct RefusedPut<Self, Value, std::tuple<I...>> {
    [[noreturn]] static void Put(Self&, I..., Value) { RaiseSetNotSupported(); }
};
template <class G>
Member ReadOnlyRefusingPut(DISPID dispid, const char* name, G getter, const char* indexParams = "",
                           const char* help = "") {
    using Sig = Signature<G>;
    using Value = typename PutValueOf<std::decay_t<typename Sig::Result>>::Type;
    return Property(dispid, name, getter, &RefusedPut<typename Sig::Self, Value, typename Sig::Args>::Put, indexParams,
                    help);
}

// An object property whose put is by reference (Set in Basic).
template <class G, class S>
Member ObjectProperty(DISPID dispid, const char* name, G getter, S setter, const char* indexParams = "",
                      const char* help = "") {
    Member member = ReadOnly(dispid, name, getter, indexParams, help);
    member.putRef = MakeInvoker(setter, WithValueParam(indexParams).c_str(), name);
    return member;
}

// An event: what the control passes to its sinks. `Sig` is the function type of the event's
// parameters (void(short, BSTR*, BoolOutput)); by-reference parameters are in and out.
template <class Sig>
struct EventSignature;
template <class... A>
struct EventSignature<void(A...)> {
    static std::vector<ParamSpec> Params(const char* text, const char* member) {
        return ParseParams(text, {ArgTraits<A>::vt...}, member);
    }
};
template <class Sig>
Member Event(DISPID dispid, const char* name, const char* params = "", const char* help = "") {
    Member member;
    member.dispid = dispid;
    member.name = name;
    member.help = help;
    member.isEvent = true;
    member.method.params = EventSignature<Sig>::Params(params, name);
    return member;
}

// ---- Classes ----

enum class Coclass { None, Creatable, NotCreatable };

struct ClassOptions {
    GUID clsid{};                         // GUID_NULL: no class id (an interface only)
    GUID iid{};                           // GUID_NULL: derived from the interface name
    GUID eventsIid{};                     // the source interface of a control, GUID_NULL when it fires no events
    const char* progId = nullptr;         // defaults to the class name
    const char* interfaceName = nullptr;  // defaults to "_" + the class name
    const char* help = nullptr;
    Coclass coclass = Coclass::Creatable;
    bool factory = true;         // a registered object class with its class factory
    bool threadingModel = true;  // writes ThreadingModel=Apartment at registration
    bool hidden = false;         // hidden interface
    bool isControl = false;      // a control: registered with the control keys
    // Of a control: its OLEMISC bits, the bitmap resource of its toolbox picture, and the name that
    // containers show for it (the class name when null).
    DWORD miscStatus = 0;
    UINT toolboxBitmap = 0;
    const char* userTypeName = nullptr;
    bool isEvents = false;  // an event interface (a source dispinterface)
    bool inTypeLib = true;  // false: dispatched by name and number, but the type library leaves it out
};

class AutomationClass {
  public:
    AutomationClass(const char* name, const CRuntimeClass* runtimeClass, const ClassOptions& options,
                    std::initializer_list<Member> members, const AutomationClass* base);
    AutomationClass(const AutomationClass&) = delete;
    AutomationClass& operator=(const AutomationClass&) = delete;
    ~AutomationClass();

    const std::string& Name() const { return m_name; }
    const std::string& InterfaceName() const { return m_interfaceName; }
    const std::string& ProgId() const { return m_progId; }
    const ClassOptions& Options() const { return m_options; }
    const GUID& Iid() const { return m_iid; }
    const CRuntimeClass* RuntimeClass() const { return m_runtimeClass; }
    const AutomationClass* Base() const { return m_base; }

    // Members with those of the bases; a member overrides a base's member of the same number.
    const std::vector<const Member*>& AllMembers() const;
    const Member* FindMember(DISPID dispid) const;
    const Member* FindMember(std::string_view name) const;  // without regard to case

    static const std::vector<const AutomationClass*>& All();                           // in registration order
    static const AutomationClass* ForRuntimeClass(const CRuntimeClass* runtimeClass);  // or a base's
    static const AutomationClass* ForName(std::string_view name);
    static const AutomationClass* ForIid(REFIID iid);  // a class's or event interface's dispatch IID

  private:
    struct Tables;
    const Tables& Resolve() const;

    std::string m_name, m_interfaceName, m_progId;
    const CRuntimeClass* m_runtimeClass;
    ClassOptions m_options;
    GUID m_iid;
    std::vector<Member> m_members;
    const AutomationClass* m_base;
    mutable std::mutex m_resolveLock;
    mutable std::atomic<const Tables*> m_resolved{nullptr};  // set once, read without a lock
    mutable std::unique_ptr<Tables> m_tables;
    std::unique_ptr<COleObjectFactory> m_factory;  // for a registered object class
};

// Members that a translation unit adds to a class described elsewhere (the vision control's methods
// live with their subjects): a static instance registers them under the class's name, and the class
// takes them in at its first use. A contributed member replaces the class's own of the same number.
class MemberContribution {
  public:
    MemberContribution(const char* className, std::initializer_list<Member> members);
    MemberContribution(const MemberContribution&) = delete;
    MemberContribution& operator=(const MemberContribution&) = delete;
};

template <class T>
AutomationClass Creatable(const char* name, const ClassOptions& options, std::initializer_list<Member> members,
                          const AutomationClass* base = nullptr) {
    return AutomationClass(name, RuntimeClassOf<T>(), options, members, base);
}

// A class that clients reach but never create: no coclass, no factory.
template <class T>
AutomationClass Interface(const char* name, ClassOptions options, std::initializer_list<Member> members,
                          const AutomationClass* base = nullptr) {
    options.coclass = Coclass::None;
    options.factory = false;
    if (!options.interfaceName) options.interfaceName = name;
    return AutomationClass(name, RuntimeClassOf<T>(), options, members, base);
}

// An event interface: the events that a control fires, which sinks implement. No class implements it.
inline AutomationClass Events(const char* name, ClassOptions options, std::initializer_list<Member> members) {
    options.coclass = Coclass::None;
    options.factory = false;
    options.isEvents = true;
    if (!options.interfaceName) options.interfaceName = name;
    return AutomationClass(name, nullptr, options, members, nullptr);
}

// A GUID made from a name, for the interfaces whose number nothing else fixes. The same name always
// gives the same GUID.
GUID NameBasedGuid(std::string_view name);

// ---- Enumerations of the type library ----

struct EnumValue {
    const char* name;
    long value;
    const char* help = "";
};

class Enumeration {
  public:
    Enumeration(const char* name, std::initializer_list<EnumValue> values, const char* help = "");
    const std::string& Name() const { return m_name; }
    const std::string& Help() const { return m_help; }
    const std::vector<EnumValue>& Values() const { return m_values; }
    long Min() const;
    long Max() const;
    bool Contains(long value) const;
    static const std::vector<const Enumeration*>& All();
    static const Enumeration* ForName(std::string_view name);

  private:
    std::string m_name, m_help;
    std::vector<EnumValue> m_values;
};

// ---- Calling ----

// Binds DISPPARAMS to a member's parameters and calls it. Exceptions of the body become the result
// (DISP_E_EXCEPTION with EXCEPINFO, or a bare HRESULT).
HRESULT InvokeMember(CCmdTarget& self, const Member& member, WORD flags, DISPPARAMS* params, VARIANT* result,
                     EXCEPINFO* exception, UINT* argumentError);

// The module's type library, loaded once from the module's own resources.
ITypeLib* ModuleTypeLibrary();
HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info);

}  // namespace automation

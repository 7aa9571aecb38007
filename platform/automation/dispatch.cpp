#include "platform/automation/dispatch.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_set>

#include "platform/automation/class_factory.h"
#include "platform/automation/cmd_target.h"
#include "platform/automation/exceptions.h"
#include "platform/automation/fpu_guard.h"
#include "platform/automation/module_state.h"

namespace automation {

namespace {

std::vector<std::string>& Errors() {
    static std::vector<std::string> errors;
    return errors;
}

std::string Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

void ReportDescriptionError(std::string message) { Errors().push_back(std::move(message)); }
const std::vector<std::string>& DescriptionErrors() { return Errors(); }

std::vector<ParamSpec> ParseParams(const char* text, std::initializer_list<VARTYPE> types, const char* member) {
    std::vector<ParamSpec> params;
    std::string_view rest(text ? text : "");
    while (!Trim(rest).empty()) {
        const size_t comma = rest.find(',');
        std::string item = Trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        ParamSpec param;
        const size_t as = item.find(" As ");
        if (as != std::string::npos) {
            param.typeName = Trim(std::string_view(item).substr(as + 4));
            item = Trim(std::string_view(item).substr(0, as));
        }
        if (item.size() > 2 && item.front() == '[' && item.back() == ']') {
            param.optional = true;
            item = Trim(std::string_view(item).substr(1, item.size() - 2));
        }
        param.name = item;
        params.push_back(std::move(param));
    }
    if (params.size() != types.size()) {
        ReportDescriptionError(FormatText("%s: the parameter text names %u parameters, the body takes %u", member,
                                          static_cast<unsigned>(params.size()), static_cast<unsigned>(types.size())));
        params.resize(types.size());
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i].name.empty()) params[i].name = FormatText("Argument%u", static_cast<unsigned>(i + 1));
    }
    size_t i = 0;
    for (VARTYPE vt : types) params[i++].vt = vt;
    return params;
}

std::string WithValueParam(const char* indexParams) {
    std::string text = Trim(indexParams ? indexParams : "");
    return text.empty() ? std::string("Value") : text + ", Value";
}

namespace {
std::unordered_set<std::string>& ClassesCheckedInTheirTurn() {
    static std::unordered_set<std::string> classes;
    return classes;
}

// An object of no class: it answers IUnknown and IDispatch only, has no members and is never freed.
class NonObject : public IDispatch {
  public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        *object = iid == IID_IUnknown || iid == IID_IDispatch ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return DISP_E_BADINDEX;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
};
}  // namespace

CheckedInItsTurn::CheckedInItsTurn(const char* typeName) { ClassesCheckedInTheirTurn().insert(typeName); }

namespace {
NonObject& TheNonObject() {
    static NonObject standIn;
    return standIn;
}
}  // namespace

bool IsNonObjectStandIn(const IUnknown* object) { return object && object == &TheNonObject(); }

VARIANT* NonObjectStandIn(const ParamSpec& param) {
    static NonObject& standIn = TheNonObject();
    static VARIANT value = [] {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_DISPATCH;
        v.pdispVal = &standIn;
        return v;
    }();
    if (param.typeName.empty() || !ClassesCheckedInTheirTurn().count(param.typeName)) return nullptr;
    return &value;
}

void RaiseSetNotSupported() { ThrowOleException(CTL_E_SETNOTSUPPORTED); }

Member NewMember(DISPID dispid, const char* name, const char* help, bool isProperty) {
    Member member;
    member.dispid = dispid;
    member.name = name;
    member.help = help ? help : "";
    member.isProperty = isProperty;
    return member;
}

Member&& Member::Returns(const char* typeName) && {
    method.result.typeName = typeName;
    get.result.typeName = typeName;
    if (put) put.params.back().typeName = typeName;
    if (putRef) putRef.params.back().typeName = typeName;
    return std::move(*this);
}

// ---- Classes ----

struct AutomationClass::Tables {
    std::vector<const Member*> members;
    std::vector<const Member*> byDispid;  // dispids 0 .. size-1
    std::unordered_map<DISPID, const Member*> otherDispids;
    std::unordered_map<std::string, const Member*> byName;  // lower case
};

namespace {
std::vector<const AutomationClass*>& ClassList() {
    static std::vector<const AutomationClass*> classes;
    return classes;
}
std::unordered_map<const CRuntimeClass*, const AutomationClass*>& ClassesByRuntime() {
    static std::unordered_map<const CRuntimeClass*, const AutomationClass*> classes;
    return classes;
}
constexpr DISPID kDenseDispids = 1024;
// Contributed members by class name; a deque keeps the members in place as it grows.
std::unordered_map<std::string, std::deque<Member>>& Contributions() {
    static std::unordered_map<std::string, std::deque<Member>> contributions;
    return contributions;
}
}  // namespace

MemberContribution::MemberContribution(const char* className, std::initializer_list<Member> members) {
    std::deque<Member>& list = Contributions()[className];
    list.insert(list.end(), members.begin(), members.end());
}

AutomationClass::AutomationClass(const char* name, const CRuntimeClass* runtimeClass, const ClassOptions& options,
                                 std::initializer_list<Member> members, const AutomationClass* base)
    : m_name(name),
      m_interfaceName(options.interfaceName ? std::string(options.interfaceName) : std::string("_").append(name)),
      m_progId(options.progId ? options.progId : name),
      m_runtimeClass(runtimeClass),
      m_options(options),
      m_iid(options.iid == GUID_NULL ? NameBasedGuid(m_interfaceName) : options.iid),
      m_members(members),
      m_base(base) {
    ClassList().push_back(this);
    if (runtimeClass) ClassesByRuntime()[runtimeClass] = this;
    for (const Member& member : m_members)
        if (member.isEvent != options.isEvents)
            ReportDescriptionError(m_name + "." + member.name +
                                   (member.isEvent ? ": an event outside an event interface"
                                                   : ": a member with a body in an event interface"));
    if (options.factory && options.clsid != GUID_NULL) {
        if (options.isControl)
            m_factory = std::make_unique<COleControlFactory>(options.clsid, runtimeClass, m_progId.c_str(),
                                                             options.userTypeName ? options.userTypeName : name,
                                                             options.miscStatus, options.toolboxBitmap);
        else
            m_factory = std::make_unique<COleObjectFactory>(options.clsid, runtimeClass, false, m_progId.c_str());
    }
}

AutomationClass::~AutomationClass() = default;

const AutomationClass::Tables& AutomationClass::Resolve() const {
    if (const Tables* resolved = m_resolved.load(std::memory_order_acquire)) return *resolved;
    std::lock_guard<std::mutex> lock(m_resolveLock);
    if (const Tables* resolved = m_resolved.load(std::memory_order_relaxed)) return *resolved;
    {
        auto tables = std::make_unique<Tables>();
        std::vector<const AutomationClass*> chain;
        for (const AutomationClass* c = this; c; c = c->m_base) chain.push_back(c);
        // From the root down, so that a derived member replaces the base's of the same number.
        auto take = [&](const Member& member) {
            auto same = std::find_if(tables->members.begin(), tables->members.end(),
                                     [&](const Member* m) { return m->dispid == member.dispid; });
            if (same != tables->members.end())
                *same = &member;
            else
                tables->members.push_back(&member);
        };
        for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
            // Within one description (with what files contribute to it) a number names one member.
            std::unordered_map<DISPID, const Member*> level;
            auto takeOwn = [&](const Member& member) {
                auto [other, added] = level.emplace(member.dispid, &member);
                if (!added)
                    ReportDescriptionError(FormatText("%s: %s and %s have one number, %ld", (*c)->m_name.c_str(),
                                                      other->second->name.c_str(), member.name.c_str(),
                                                      static_cast<long>(member.dispid)));
                take(member);
            };
            for (const Member& member : (*c)->m_members) takeOwn(member);
            auto contributed = Contributions().find((*c)->m_name);
            if (contributed != Contributions().end())
                for (const Member& member : contributed->second) takeOwn(member);
        }
        for (const Member* member : tables->members) {
            if (member->dispid >= 0 && member->dispid < kDenseDispids) {
                if (tables->byDispid.size() <= static_cast<size_t>(member->dispid))
                    tables->byDispid.resize(member->dispid + 1);
                tables->byDispid[member->dispid] = member;
            } else {
                tables->otherDispids[member->dispid] = member;
            }
            tables->byName[LowerAscii(member->name)] = member;
            if (!member->alias.empty()) tables->byName[LowerAscii(member->alias)] = member;
        }
        m_tables = std::move(tables);
    }
    m_resolved.store(m_tables.get(), std::memory_order_release);
    return *m_tables;
}

const std::vector<const Member*>& AutomationClass::AllMembers() const { return Resolve().members; }

const Member* AutomationClass::FindMember(DISPID dispid) const {
    const Tables& tables = Resolve();
    if (dispid >= 0 && static_cast<size_t>(dispid) < tables.byDispid.size()) return tables.byDispid[dispid];
    auto found = tables.otherDispids.find(dispid);
    return found == tables.otherDispids.end() ? nullptr : found->second;
}

const Member* AutomationClass::FindMember(std::string_view name) const {
    const Tables& tables = Resolve();
    auto found = tables.byName.find(LowerAscii(name));
    return found == tables.byName.end() ? nullptr : found->second;
}

const std::vector<const AutomationClass*>& AutomationClass::All() { return ClassList(); }

const AutomationClass* AutomationClass::ForRuntimeClass(const CRuntimeClass* runtimeClass) {
    const auto& classes = ClassesByRuntime();
    for (; runtimeClass; runtimeClass = runtimeClass->base) {
        auto found = classes.find(runtimeClass);
        if (found != classes.end()) return found->second;
    }
    return nullptr;
}

const AutomationClass* AutomationClass::ForName(std::string_view name) {
    for (const AutomationClass* c : ClassList())
        if (c->m_name == name) return c;
    return nullptr;
}

const AutomationClass* AutomationClass::ForIid(REFIID iid) {
    for (const AutomationClass* c : ClassList())
        if (c->m_iid == iid) return c;
    return nullptr;
}

GUID NameBasedGuid(std::string_view name) {
    // Two FNV-1a hashes of the name under a fixed namespace, shaped as a version 8 (custom) UUID.
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    for (char c : std::string("RkTavoControlsLib/") + std::string(name)) {
        a = (a ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        b = (b ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        b ^= b >> 29;
    }
    GUID guid;
    guid.Data1 = static_cast<unsigned long>(a >> 32);
    guid.Data2 = static_cast<unsigned short>(a >> 16);
    guid.Data3 = static_cast<unsigned short>((a & 0x0FFF) | 0x8000);
    for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<unsigned char>(b >> (56 - 8 * i));
    guid.Data4[0] = static_cast<unsigned char>((guid.Data4[0] & 0x3F) | 0x80);
    return guid;
}

// ---- Enumerations ----

namespace {
std::vector<const Enumeration*>& EnumerationList() {
    static std::vector<const Enumeration*> enumerations;
    return enumerations;
}
}  // namespace

Enumeration::Enumeration(const char* name, std::initializer_list<EnumValue> values, const char* help)
    : m_name(name), m_help(help), m_values(values) {
    EnumerationList().push_back(this);
}

long Enumeration::Min() const {
    long low = m_values.empty() ? 0 : m_values.front().value;
    for (const EnumValue& v : m_values) low = std::min(low, v.value);
    return low;
}

long Enumeration::Max() const {
    long high = m_values.empty() ? 0 : m_values.front().value;
    for (const EnumValue& v : m_values) high = std::max(high, v.value);
    return high;
}

bool Enumeration::Contains(long value) const {
    return std::any_of(m_values.begin(), m_values.end(), [&](const EnumValue& v) { return v.value == value; });
}

const std::vector<const Enumeration*>& Enumeration::All() { return EnumerationList(); }

const Enumeration* Enumeration::ForName(std::string_view name) {
    for (const Enumeration* e : EnumerationList())
        if (e->m_name == name) return e;
    return nullptr;
}

// ---- Calling ----

namespace {

constexpr size_t kMaxParams = 32;

const Invoker* ChooseInvoker(const Member& member, WORD flags, bool* isPut) {
    *isPut = false;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        *isPut = true;
        const bool wantsRef = (flags & DISPATCH_PROPERTYPUTREF) && !(flags & DISPATCH_PROPERTYPUT);
        if (wantsRef) return member.putRef ? &member.putRef : member.put ? &member.put : nullptr;
        return member.put ? &member.put : member.putRef ? &member.putRef : nullptr;
    }
    if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return nullptr;
    if (member.isProperty) return member.get ? &member.get : nullptr;
    return member.method ? &member.method : nullptr;
}

}  // namespace

HRESULT InvokeMember(CCmdTarget& self, const Member& member, WORD flags, DISPPARAMS* params, VARIANT* result,
                     EXCEPINFO* exception, UINT* argumentError) {
    bool isPut;
    const Invoker* invoker = ChooseInvoker(member, flags, &isPut);
    if (!invoker) return DISP_E_MEMBERNOTFOUND;
    static DISPPARAMS noParams{};
    if (!params) params = &noParams;
    const size_t count = invoker->params.size();
    if (count > kMaxParams) return DISP_E_BADPARAMCOUNT;
    VARIANT* arguments[kMaxParams];
    VARIANT* missing = const_cast<VARIANT*>(MissingArgument());
    for (size_t i = 0; i < count; ++i) arguments[i] = missing;

    const UINT total = params->cArgs;
    UINT named = params->cNamedArgs;
    if (named > total) return E_INVALIDARG;
    if (isPut) {
        // The value is the named argument DISPID_PROPERTYPUT; the indexes come before it.
        if (named < 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return DISP_E_PARAMNOTOPTIONAL;
        if (total - named != count - 1) return DISP_E_BADPARAMCOUNT;
        for (UINT i = 0; i + 1 < count; ++i) arguments[i] = &params->rgvarg[total - 1 - i];
        arguments[count - 1] = &params->rgvarg[0];
    } else {
        const UINT positional = total - named;
        if (positional > count) return DISP_E_BADPARAMCOUNT;
        for (UINT i = 0; i < positional; ++i) arguments[i] = &params->rgvarg[total - 1 - i];
        for (UINT j = 0; j < named; ++j) {
            const DISPID position = params->rgdispidNamedArgs[j];
            if (position < 0 || static_cast<size_t>(position) >= count || position < static_cast<DISPID>(positional)) {
                if (argumentError) *argumentError = j;
                return DISP_E_PARAMNOTFOUND;
            }
            arguments[position] = &params->rgvarg[j];
        }
    }
    for (size_t i = 0; i < count; ++i)
        if (arguments[i] == missing && !invoker->params[i].optional) return DISP_E_PARAMNOTOPTIONAL;

    if (result) VariantInit(result);
    if (invoker->result.vt == VT_EMPTY) result = nullptr;
    CFpuGuard guard;
    try {
        invoker->thunk(*invoker, self, arguments, result);
        return S_OK;
    } catch (const PositionedArgumentError& error) {
        if (argumentError) {
            // The position in rgvarg, which holds the arguments in reverse order.
            for (UINT i = 0; i < total; ++i)
                if (&params->rgvarg[i] == arguments[error.position]) *argumentError = i;
        }
        return error.hr;
    } catch (const COleDispatchException& e) {
        if (exception) e.FillExcepInfo(exception);
        return DISP_E_EXCEPTION;
    } catch (...) {
        return ResultOfCurrentException();
    }
}

ITypeLib* ModuleTypeLibrary() {
    static ITypeLib* library = [] {
        ITypeLib* loaded = nullptr;
        if (FAILED(LoadTypeLibEx(module::Path().c_str(), REGKIND_NONE, &loaded))) loaded = nullptr;
        return loaded;
    }();
    return library;
}

HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) {
    *info = nullptr;
    ITypeLib* library = ModuleTypeLibrary();
    return library ? library->GetTypeInfoOfGuid(guid, info) : TYPE_E_CANTLOADLIBRARY;
}

}  // namespace automation

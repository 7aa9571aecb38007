// Run-time class information: every model object, face and control knows its class, which names it in
// stored files and creates new instances of it. The class names are part of the stored format.
#pragma once

#include <string_view>

class CObject;

struct CRuntimeClass {
    const char* className;
    unsigned schema;       // 0xFFFF: not versioned
    CObject* (*create)();  // null: not creatable by class
    const CRuntimeClass* base;

    // A new instance, or null when the class cannot create objects (or memory ran out).
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* other) const;
};

class CObject {
  public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* runtimeClass) const { return GetRuntimeClass()->IsDerivedFrom(runtimeClass); }

    static const CRuntimeClass classCObject;
};

template <class T>
const CRuntimeClass* RuntimeClassOf() {
    return &T::classRuntime;
}

// A class with run-time information. In the class body: RK_DECLARE_CLASS(Name); in one source file:
// RK_IMPLEMENT_CLASS(Name, Base, "stored name") for a creatable class, RK_IMPLEMENT_ABSTRACT for one that
// is not.
#define RK_DECLARE_CLASS(Name)                             \
  public:                                                  \
    static const CRuntimeClass classRuntime;               \
    const CRuntimeClass* GetRuntimeClass() const override; \
    static CObject* CreateInstance();                      \
                                                           \
  private:

#define RK_IMPLEMENT_RUNTIME(Name, BaseClass, StoredName, Create)                                    \
    const CRuntimeClass Name::classRuntime{StoredName, 0xFFFF, Create, RuntimeClassOf<BaseClass>()}; \
    const CRuntimeClass* Name::GetRuntimeClass() const { return &classRuntime; }

#define RK_IMPLEMENT_CLASS(Name, BaseClass, StoredName)  \
    CObject* Name::CreateInstance() { return new Name; } \
    RK_IMPLEMENT_RUNTIME(Name, BaseClass, StoredName, &Name::CreateInstance)

#define RK_IMPLEMENT_ABSTRACT(Name, BaseClass, StoredName) \
    CObject* Name::CreateInstance() { return nullptr; }    \
    RK_IMPLEMENT_RUNTIME(Name, BaseClass, StoredName, nullptr)

template <>
inline const CRuntimeClass* RuntimeClassOf<CObject>() {
    return &CObject::classCObject;
}

/*
 * Follows class records from a class up through its bases to answer kind-of questions, and creates
 * objects by class, turning a failed allocation into a null result instead of an exception.
 */
#include "platform/automation/runtime_class.h"

#include <new>

const CRuntimeClass CObject::classCObject{"CObject", 0xFFFF, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

CObject* CRuntimeClass::CreateObject() const {
    if (!create) return nullptr;
    try {
        return create();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* other) const {
    for (const CRuntimeClass* runtimeClass = this; runtimeClass; runtimeClass = runtimeClass->base)
        if (runtimeClass == other) return true;
    return false;
}

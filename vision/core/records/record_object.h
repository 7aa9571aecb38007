// A model object that holds one library record, its own copy or a view of a record that lives
// elsewhere (an element of a collection's library array, a part of a parent's record). Every change is
// bracketed by BeginWrite and EndWrite; sub-objects view their parts of the record.
//
//   class CRkTavoPoint : public CRkTavoObject<TavoPoint, CRkTavoContour> { ... };
//   StructDataAccess<TavoPoint> access(&point);  // BeginWrite ... EndWrite, also when an exception passes
//   access->x = 3;
#pragma once

#include <exception>

#include "framework/errors/errors.h"
#include "framework/objects/rk_object.h"
#include "vision/core/records/record_layout.h"

// The layout of a record type; records with arrays or other defaults specialise it.
template <class Priv>
const RecordLayout& LayoutOf() {
    return PlainLayout<Priv>();
}

[[noreturn]] void RaiseCantAccessItem();

// What a collection needs of its items, whatever their record type: to view a record of its array, or
// to be cut loose from it.
class CRkTavoRecordViewer {
  public:
    virtual void ViewRecord(void* record) = 0;
    virtual void CutLoose() = 0;

  protected:
    ~CRkTavoRecordViewer() = default;
};

template <class Priv, class Base>
class CRkTavoObject : public Base, public CRkTavoRecordViewer {
  public:
    using Record = Priv;

    void ViewRecord(void* record) override { AttachData(static_cast<Priv*>(record)); }
    void CutLoose() override { Detach(); }

    CRkTavoObject() : m_own(true), m_data(static_cast<Priv*>(LayoutOf<Priv>().New())) {}
    ~CRkTavoObject() override { FreeOwn(); }

    // Views `record` (null: detached), freeing an own record first.
    virtual void AttachData(Priv* record) {
        FreeOwn();
        DetachSubObjects();
        m_data = record;
        AttachSubObjects();
    }
    // Gives the object an own record at defaults unless it has one.
    virtual void CreateData() {
        if (m_own && m_data) return;
        m_data = static_cast<Priv*>(LayoutOf<Priv>().New());
        m_own = true;
        AttachSubObjects();
    }
    virtual void CopyData(const Priv& source);
    virtual void AttachSubObjects() {}
    virtual void DetachSubObjects() {}
    virtual void BeginWrite() { m_writing = true; }
    virtual void EndWrite() {
        AttachSubObjects();
        m_writing = false;
    }

    Priv* GetData() const { return m_data; }
    // The record, or "Can't access item" for a detached object.
    Priv& Data() const {
        if (!m_data) RaiseCantAccessItem();
        return *m_data;
    }
    bool OwnsData() const { return m_own; }

    // Cuts the object loose: no record, nothing owned (what a parent does before freeing the record).
    void Detach() {
        FreeOwn();
        m_data = nullptr;
        DetachSubObjects();
    }

  private:
    void FreeOwn() {
        if (m_own && m_data) LayoutOf<Priv>().Delete(m_data);
        m_own = false;
        m_data = nullptr;
    }

    bool m_own;
    Priv* m_data;
    bool m_writing = false;
};

// Opens one record for writing: an object's (BeginWrite, then EndWrite when the scope ends) or, with
// no object, a temporary record at defaults that is freed at the end.
template <class Priv>
class StructDataAccess {
  public:
    template <class Object>
    explicit StructDataAccess(Object* object) : m_end(object ? &EndOf<Object> : nullptr), m_object(object) {
        if (object) {
            object->BeginWrite();
            m_record = object->GetData();
            if (!m_record) {
                object->EndWrite();
                RaiseCantAccessItem();
            }
        } else {
            m_record = static_cast<Priv*>(LayoutOf<Priv>().New());
        }
    }
    explicit StructDataAccess(std::nullptr_t) : m_record(static_cast<Priv*>(LayoutOf<Priv>().New())) {}
    // EndWrite's failure reaches the caller on the normal path; while another exception unwinds the
    // scope it is dropped.
    ~StructDataAccess() noexcept(false) {
        if (!m_end) {
            LayoutOf<Priv>().Delete(m_record);
        } else if (std::uncaught_exceptions() > m_unwinding) {
            try {
                m_end(m_object);
            } catch (...) {
            }
        } else {
            m_end(m_object);
        }
    }
    StructDataAccess(const StructDataAccess&) = delete;
    StructDataAccess& operator=(const StructDataAccess&) = delete;

    Priv* Get() const { return m_record; }
    Priv* operator->() const { return m_record; }
    Priv& operator*() const { return *m_record; }

  private:
    template <class Object>
    static void EndOf(void* object) {
        static_cast<Object*>(object)->EndWrite();
    }
    int m_unwinding = std::uncaught_exceptions();
    void (*m_end)(void*) = nullptr;
    void* m_object = nullptr;
    Priv* m_record;
};

template <class Priv, class Base>
void CRkTavoObject<Priv, Base>::CopyData(const Priv& source) {
    StructDataAccess<Priv> access(this);
    LayoutOf<Priv>().Copy(access.Get(), &source);
}

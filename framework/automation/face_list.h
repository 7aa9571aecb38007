// The live faces of one control, or the free-standing ones: in the order they were listed, and by
// the model object they wrap, so that finding an object's face takes constant time however many
// faces live.
#pragma once

#include "platform/windows_headers.h"

class COleDisp;
class CRkObject;
struct CRuntimeClass;

class CFaceList {
  public:
    CFaceList() = default;
    CFaceList(const CFaceList&) = delete;
    CFaceList& operator=(const CFaceList&) = delete;

    void Add(COleDisp* face);
    void Remove(COleDisp* face);
    // The face's wrapped object changed from `from` to `to`.
    void Rewrap(COleDisp* face, CRkObject* from, CRkObject* to);
    COleDisp* Find(CRkObject* object, const CRuntimeClass* faceClass) const;
    size_t Size() const { return m_count; }
    // The faces in listing order; `visit` may not add or remove faces.
    template <class F>
    void ForEach(F&& visit) const;
    std::vector<COleDisp*> Snapshot() const;

  private:
    COleDisp* m_first = nullptr;
    COleDisp* m_last = nullptr;
    size_t m_count = 0;
    std::unordered_map<CRkObject*, std::vector<COleDisp*>> m_byObject;
};

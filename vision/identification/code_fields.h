// Fields of code reports that the general record tables do not cover: a text held in place in the
// record as a library array of characters, the bytes a code holds, shown to clients as text in the
// system code page of exactly its length.
#pragma once

#include <string>

#include "hvvision/types.h"
#include "platform/automation/strings.h"
#include "platform/automation/dispatch.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/shapes/shape_collections.h"

namespace code_fields {

using ::TextOf;  // the records' own
// Replaces the characters by `text` up to its first zero character.
void AssignText(TavoHandle& handle, const std::string& text);

template <class Face, auto Member>
std::string GetText(Face& face) {
    return Utf8FromAnsi(TextOf(face.Model().Data().*Member));
}
template <class Face, auto Member>
void SetText(Face& face, const std::string& text) {
    auto& model = face.Model();
    StructDataAccess<record_fields::RecordOf<Member>> access(&model);
    AssignText(access.Get()->*Member, AnsiFromUtf8(text));
}

// A flag that travels as a long: any nonzero value is stored as 1.
template <class Face, auto Member>
long GetLongFlag(Face& face) {
    return face.Model().Data().*Member;
}
template <class Face, auto Member>
void SetLongFlag(Face& face, long value) {
    record_fields::Write<Member>(face, value ? 1 : 0);
}

}  // namespace code_fields

// The model of an option or report argument of class Face, whose record must exist.
template <class Face>
auto& RecordArgument(IDispatch* argument, const char* progId) {
    auto& model = static_cast<Face*>(ObjectFromDispatchArg(argument, RuntimeClassOf<Face>(), progId, TRUE))->Model();
    if (!model.GetData()) RaiseCantAccessItem();
    return model;
}

// A report or item with the corners of its code: a points collection over the record's array.
template <class Priv>
class CodeWithCorners : public CRkTavoObject<Priv, CRkObject> {
  public:
    CodeWithCorners() : m_corners(NewRecordCollection<CRkTavoPoints>()) { AttachSubObjects(); }
    ~CodeWithCorners() override {
        DetachSubObjects();
        m_corners->Release();
    }
    void AttachSubObjects() override {
        if (this->GetData()) m_corners->AttachData(this->Data().boundingPoints);
    }
    void DetachSubObjects() override { m_corners->AttachData(nullptr); }
    CRkTavoPoints* Corners() const { return m_corners; }

  private:
    CRkTavoPoints* m_corners;
};

// A face over a model that owns one record, made with the face.
#define RK_RECORD_FACE_CLASSES(Name, Priv)                                               \
    class CRkTavo##Name : public CRkTavoObject<Priv, CRkObject> {                        \
        RK_DECLARE_CLASS(CRkTavo##Name)                                                  \
    };                                                                                   \
    class COleRkTavo##Name : public COleDisp {                                           \
        RK_DECLARE_CLASS(COleRkTavo##Name)                                               \
      public:                                                                            \
        COleRkTavo##Name() { SetObject(CreateObject<CRkTavo##Name>()); }                 \
        CRkTavo##Name& Model() { return *static_cast<CRkTavo##Name*>(GetObject(TRUE)); } \
    };

template <class Face, auto Member>
automation::Member RecordText(DISPID dispid, const char* name, const char* help) {
    return automation::Property(dispid, name, &code_fields::GetText<Face, Member>, &code_fields::SetText<Face, Member>,
                                "", help);
}

// Properties that read and write one field of a face's library record, so that an option or report
// object is a table of its fields:
//
//   RecordField<COleRkTavoFitCircleOptions, &Priv_FitOptions::minimumScore>(2, "MinScore", "Least score."),
//   RecordBool<COleRkTavoFitCircleOptions, &Priv_FitOptions::rejectOutliers>(1, "RejectOutliers", "..."),
//   RecordEnum<COleRkTavoEdgeOptions, &Priv_EdgeOptions::polarity, 0, 2>(3, "Polarity", "...")
//       .Returns("RkTavoEdgePolarities"),
//
// The face gives its model with Model(), a CRkTavoObject over the record. A getter reads the record
// ("Can't access item" for a detached object); a setter writes it between BeginWrite and EndWrite (a
// temporary record when the object has none).
#pragma once

#include <cstdint>

#include "platform/automation/dispatch.h"
#include "vision/core/records/record_object.h"

namespace record_fields {

template <class>
struct MemberOf;
template <class C, class M>
struct MemberOf<M C::*> {
    using Record = C;
    using Type = M;
};

// The automation type of a field: 32-bit integers travel as long (int32_t would be a Boolean).
template <class T>
struct ValueOf {
    using Type = T;
};
template <>
struct ValueOf<int32_t> {
    using Type = long;
};
template <>
struct ValueOf<int16_t> {
    using Type = short;
};

template <auto Member>
using RecordOf = typename MemberOf<decltype(Member)>::Record;
template <auto Member>
using FieldOf = typename MemberOf<decltype(Member)>::Type;
template <auto Member>
using ValueOfField = typename ValueOf<FieldOf<Member>>::Type;

template <auto Member, class Face>
void Write(Face& face, FieldOf<Member> value) {
    auto& model = face.Model();
    StructDataAccess<RecordOf<Member>> access(&model);
    access.Get()->*Member = value;
}

template <class Face, auto Member>
ValueOfField<Member> Get(Face& face) {
    return static_cast<ValueOfField<Member>>(face.Model().Data().*Member);
}
template <class Face, auto Member>
void Set(Face& face, ValueOfField<Member> value) {
    Write<Member>(face, static_cast<FieldOf<Member>>(value));
}

// Booleans are stored as 1 or 0; any nonzero value reads as true.
template <class Face, auto Member>
int GetBool(Face& face) {
    return face.Model().Data().*Member != 0;
}
template <class Face, auto Member>
void SetBool(Face& face, int value) {
    Write<Member>(face, static_cast<FieldOf<Member>>(value ? 1 : 0));
}

void CheckFieldEnumeration(long value, long low, long high);  // "Value not in enumeration."
void CheckFieldNonNegative(double value);                     // "Value must be non-negative."

template <class Face, auto Member, long Low, long High, class Value>
void SetEnum(Face& face, Value value) {
    CheckFieldEnumeration(value, Low, High);
    Write<Member>(face, static_cast<FieldOf<Member>>(value));
}
template <class Face, auto Member, class Value>
Value GetEnum(Face& face) {
    return static_cast<Value>(face.Model().Data().*Member);
}
template <class Face, auto Member>
void SetNonNegative(Face& face, ValueOfField<Member> value) {
    CheckFieldNonNegative(static_cast<double>(value));
    Write<Member>(face, static_cast<FieldOf<Member>>(value));
}

}  // namespace record_fields

// A field stored as it is given.
template <class Face, auto Member>
automation::Member RecordField(DISPID dispid, const char* name, const char* help) {
    return automation::Property(dispid, name, &record_fields::Get<Face, Member>, &record_fields::Set<Face, Member>, "",
                                help);
}
// A Boolean field: 1 for any nonzero value, else 0.
template <class Face, auto Member>
automation::Member RecordBool(DISPID dispid, const char* name, const char* help) {
    return automation::Property(dispid, name, &record_fields::GetBool<Face, Member>,
                                &record_fields::SetBool<Face, Member>, "", help);
}
// An enumeration (16 bits in automation unless Value says otherwise) checked against Low..High as a
// plain range.
template <class Face, auto Member, long Low, long High, class Value = short>
automation::Member RecordEnum(DISPID dispid, const char* name, const char* help) {
    return automation::Property(dispid, name, &record_fields::GetEnum<Face, Member, Value>,
                                &record_fields::SetEnum<Face, Member, Low, High, Value>, "", help);
}
// A count or size that must not be negative.
template <class Face, auto Member>
automation::Member RecordNonNegative(DISPID dispid, const char* name, const char* help) {
    return automation::Property(dispid, name, &record_fields::Get<Face, Member>,
                                &record_fields::SetNonNegative<Face, Member>, "", help);
}

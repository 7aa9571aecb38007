// Properties that read and write one field of a face's library record, so that an option or report
// object is a table of its fields:
//
//   RecordField<COleRkTavoFitCircleOptions, &Priv_FitOptions::minimumScore>(2, "MinScore", "Least score."),
//   RecordBool<COleRkTavoFitCircleOptions, &Priv_FitOptions::rejectOutliers>(1, "RejectOutliers", "..."),
//   RecordEnum<COleRkTavoEdgeOptions, &Priv_EdgeOptions::polarity, 0, 2>(3, "Polarity", "...")
//       .Returns("RkTavoEdgePolarities"),
//
// The face gives its model with Model() (or Item()), a CRkTavoObject over the record. A getter reads the record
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

// The model of a face: Model() or, for the item faces of collections, Item().
template <class Face>
auto& ModelOf(Face& face) {
    if constexpr (requires { face.Model(); })
        return face.Model();
    else
        return face.Item();
}

template <auto Member, class Face>
void Write(Face& face, FieldOf<Member> value) {
    auto& model = ModelOf(face);
    StructDataAccess<RecordOf<Member>> access(&model);
    access.Get()->*Member = value;
}

template <class Face, auto Member>
ValueOfField<Member> Get(Face& face) {
    return static_cast<ValueOfField<Member>>(ModelOf(face).Data().*Member);
}
template <class Face, auto Member>
void Set(Face& face, ValueOfField<Member> value) {
    Write<Member>(face, static_cast<FieldOf<Member>>(value));
}

// Booleans are stored as 1 or 0; any nonzero value reads as true.
template <class Face, auto Member>
int GetBool(Face& face) {
    return ModelOf(face).Data().*Member != 0;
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
    return static_cast<Value>(ModelOf(face).Data().*Member);
}
template <class Face, auto Member>
void SetNonNegative(Face& face, ValueOfField<Member> value) {
    CheckFieldNonNegative(static_cast<double>(value));
    Write<Member>(face, static_cast<FieldOf<Member>>(value));
}

}  // namespace record_fields

// Bodies for a property whose automation type differs from its field's (a double field read as a
// float, say), for descriptions that name get and put themselves:
//   Property(1, "NewValue", &Field<Face>::Float<&Priv::newValue>, &Field<Face>::SetFloat<&Priv::newValue>)
template <class Face>
struct Field {
    template <auto F>
    static long Long(Face& face) {
        return static_cast<long>(record_fields::ModelOf(face).Data().*F);
    }
    template <auto F>
    static void SetLong(Face& face, long value) {
        record_fields::Write<F>(face, static_cast<record_fields::FieldOf<F>>(value));
    }
    template <auto F>
    static float Float(Face& face) {
        return static_cast<float>(record_fields::ModelOf(face).Data().*F);
    }
    template <auto F>
    static void SetFloat(Face& face, float value) {
        record_fields::Write<F>(face, static_cast<record_fields::FieldOf<F>>(value));
    }
    template <auto F>
    static double Double(Face& face) {
        return static_cast<double>(record_fields::ModelOf(face).Data().*F);
    }
    template <auto F>
    static void SetDouble(Face& face, double value) {
        record_fields::Write<F>(face, static_cast<record_fields::FieldOf<F>>(value));
    }
    template <auto F>
    static int Bool(Face& face) {
        return record_fields::GetBool<Face, F>(face);
    }
    template <auto F>
    static void SetBool(Face& face, int value) {
        record_fields::SetBool<Face, F>(face, value);
    }
};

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

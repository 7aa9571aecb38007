// Fields of code reports that the general record tables do not cover: a text held in place in the
// record as a library array of characters, shown to clients as ANSI text of exactly its length.
#pragma once

#include <string>

#include "hvvision/types.h"
#include "platform/automation/dispatch.h"
#include "vision/core/records/record_fields.h"

namespace code_fields {

std::string TextOf(const TavoHandle& text);
// Replaces the characters by `text` up to its first zero character.
void AssignText(TavoHandle& handle, const std::string& text);

template <class Face, auto Member>
std::string GetText(Face& face) {
    return TextOf(face.Model().Data().*Member);
}
template <class Face, auto Member>
void SetText(Face& face, const std::string& text) {
    auto& model = face.Model();
    StructDataAccess<record_fields::RecordOf<Member>> access(&model);
    AssignText(access.Get()->*Member, text);
}

}  // namespace code_fields

template <class Face, auto Member>
automation::Member RecordText(DISPID dispid, const char* name, const char* help) {
    return automation::Property(dispid, name, &code_fields::GetText<Face, Member>, &code_fields::SetText<Face, Member>,
                                "", help);
}

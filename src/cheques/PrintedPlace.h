#pragma once
// A printed element of a cheque or receipt layout record: its place in whole units from the page's
// top-left corner, its colour and its font (StoredFont bytes), stored as the four fields
// <element>Left, <element>Top, <element>Color and <element>Font.

#include <optional>
#include <vector>

#include "store/Store.h"

namespace lumora::cheques {

struct PrintedPlace {
    int2 left = 0, top = 0;
    int4 color = 0;
    dbArray<int1> font;
};

// Appends the element's four fields, named from `prefix`; `afterTop` (a width) stands between its top
// and its colour.
template <class R>
void appendPlaceFields(std::vector<dbFieldDescriptor>& fields, const char* prefix, PrintedPlace R::*element,
                       std::optional<dbFieldDescriptor> afterTop = std::nullopt)
{
    auto part = [&](const char* suffix, auto PrintedPlace::*member) {
        using M = std::remove_reference_t<decltype(std::declval<PrintedPlace&>().*member)>;
        dbFieldDescriptor f;
        f.name = QString::fromLatin1(prefix) + QString::fromLatin1(suffix);
        f.kind = dbDetail::KindOf<M>::kind;
        f.address = [element, member](void* rec) -> void* { return &((static_cast<R*>(rec)->*element).*member); };
        fields.push_back(std::move(f));
    };
    part("Left", &PrintedPlace::left);
    part("Top", &PrintedPlace::top);
    if (afterTop) fields.push_back(std::move(*afterTop));
    part("Color", &PrintedPlace::color);
    part("Font", &PrintedPlace::font);
}

} // namespace lumora::cheques

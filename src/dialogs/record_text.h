// Text fields of the IP Helper records are fixed-size arrays; a module may fill one to the end
// without a terminating zero, so they are read only up to their size.
#pragma once

#include <QString>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace dialogs {

template <std::size_t N>
std::string_view FieldView(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

template <std::size_t N>
QString FieldText(const char (&field)[N]) {
    const std::string_view view = FieldView(field);
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

}  // namespace dialogs

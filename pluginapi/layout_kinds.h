// Compile-time descriptions of how a type is laid out, in the notation the
// host's published layouts are written in: i = signed integer, u = unsigned
// integer, f = floating point, p = pointer, s = struct or union, a = array,
// v = void, each followed by its size in bytes. A pointer to a complete object
// type also names what it points to, one level deep ("p8>s176"); a pointer to
// void, to a function or to an opaque struct is just "p8". A function is
// "result(parameter,parameter,...)", with "..." for a variadic tail.
//
// layout_check.cpp holds the host's layouts as static_asserts written with
// these descriptions.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace pluginapi_layout {

// A short text built at compile time.
struct KindText {
  char chars[160] = {};
  std::size_t size = 0;

  constexpr KindText& Add(std::string_view text) {
    for (char c : text) chars[size++] = c;
    return *this;
  }
  constexpr KindText& Add(const KindText& text) { return Add(text.view()); }
  constexpr KindText& Add(std::size_t number) {
    char digits[20] = {};
    std::size_t count = 0;
    do {
      digits[count++] = char('0' + number % 10);
      number /= 10;
    } while (number != 0);
    while (count != 0) chars[size++] = digits[--count];
    return *this;
  }
  constexpr std::string_view view() const { return {chars, size}; }
  constexpr bool operator==(std::string_view other) const { return view() == other; }
};

template <typename T>
concept Complete = requires {
  sizeof(T);
};

// The kind of a value of type T, without looking behind a pointer.
template <typename T>
constexpr KindText ValueKind() {
  using U = std::remove_cv_t<T>;
  KindText kind;
  if constexpr (std::is_void_v<U>) {
    kind.Add("v");
  } else if constexpr (std::is_pointer_v<U>) {
    kind.Add("p").Add(sizeof(U));
  } else if constexpr (std::is_array_v<U>) {
    kind.Add("a").Add(sizeof(U));
  } else if constexpr (std::is_class_v<U> || std::is_union_v<U>) {
    kind.Add("s").Add(sizeof(U));
  } else if constexpr (std::is_floating_point_v<U>) {
    kind.Add("f").Add(sizeof(U));
  } else if constexpr (std::is_enum_v<U>) {
    kind.Add(ValueKind<std::underlying_type_t<U>>());
  } else {
    static_assert(std::is_integral_v<U>, "a type the notation has no letter for");
    kind.Add(std::is_signed_v<U> ? "i" : "u").Add(sizeof(U));
  }
  return kind;
}

// The kind of a parameter or result: a pointer to a complete object type also
// names the kind of what it points to.
template <typename T>
constexpr KindText ArgumentKind() {
  using U = std::remove_cv_t<T>;
  KindText kind = ValueKind<U>();
  if constexpr (std::is_pointer_v<U>) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<U>>;
    if constexpr (!std::is_void_v<Pointee> && !std::is_function_v<Pointee> && Complete<Pointee>) {
      kind.Add(">").Add(ValueKind<Pointee>());
    }
  }
  return kind;
}

template <typename... Args>
constexpr KindText ArgumentList() {
  KindText list;
  std::size_t index = 0;
  ((list.Add(index++ == 0 ? "" : ",").Add(ArgumentKind<Args>())), ...);
  return list;
}

template <typename F>
struct Signature;

template <typename R, typename... Args>
struct Signature<R (*)(Args...)> {
  static constexpr KindText Text() {
    return KindText{}.Add(ArgumentKind<R>()).Add("(").Add(ArgumentList<Args...>()).Add(")");
  }
};

template <typename R, typename... Args>
struct Signature<R (*)(Args..., ...)> {
  static constexpr KindText Text() {
    return KindText{}.Add(ArgumentKind<R>()).Add("(").Add(ArgumentList<Args...>()).Add(",...)");
  }
};

// The signature of a function pointer type.
template <typename F>
constexpr KindText SignatureKind() {
  return Signature<std::remove_cv_t<F>>::Text();
}

} // namespace pluginapi_layout

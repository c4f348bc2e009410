#pragma once
// JSON records declared once as a member table, read and written from it.
//
//   static const engine::json::MemberTable<UserSettings>& JsonTable() {
//     static const auto t = engine::json::MemberTable<UserSettings>()
//         .Field("_gyroEnabled", &UserSettings::_gyroEnabled)
//         .Property("VAEnabled", &UserSettings::VAEnabled, &UserSettings::SetVAEnabled)
//         .Field("Name", &UserSettings::name, engine::json::OmitNull());
//     return t;
//   }
//
// A table made with MemberTable<T>(options) applies those options to every member that does
// not set its own (for example NullResets() for the whole record, NullSkipped() on a few);
// Base(B::JsonTable()) takes a base record's members in place, before the record's own.
//
// Reading visits the document's keys in document order (so setters with side effects see
// them as written), matches a key exactly and then ignoring case, ignores unknown keys, and
// applies the member's null rule. A value of the wrong type, an enum number outside its
// enum or a number that is not finite in its member's type throws FormatError, which fails
// the whole document. Writing emits the members in table order.
//
// Records read from a Node: a value of a Json DOM (it converts implicitly) or of a
// Document, which FromText parses without building a DOM first, for large documents.
#include <charconv>
#include <cstdint>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::json {

using Json = nlohmann::ordered_json;

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A read-only view of one value: of a Json DOM, or of a parsed Document (which must outlive
// it). The type tests follow nlohmann's: a non-negative integer is unsigned, and unsigned
// and signed integers are both "integer".
class Node {
 public:
  Node(const Json& j) : json_(&j) {}  // NOLINT: a DOM value reads as a node

  bool is_null() const;
  bool is_boolean() const;
  bool is_number() const;
  bool is_number_integer() const;
  bool is_number_unsigned() const;
  bool is_number_float() const;
  bool is_string() const;
  bool is_array() const;
  bool is_object() const;

  // Each getter expects its type (the tests above); a number getter converts any number.
  bool GetBool() const;
  std::uint64_t GetUnsigned() const;
  std::int64_t GetInteger() const;
  double GetDouble() const;
  std::string_view GetString() const;
  std::size_t size() const;  // elements of an array, members of an object

  // f(const Node&) for each element, f(std::string_view key, const Node&) for each member,
  // in document order.
  template <class F>
  void ForEachElement(F&& f) const {
    EachElement([](void* c, const Node& n) { (*static_cast<std::remove_reference_t<F>*>(c))(n); }, &f);
  }
  template <class F>
  void ForEachMember(F&& f) const {
    EachMember([](void* c, std::string_view k, const Node& n) { (*static_cast<std::remove_reference_t<F>*>(c))(k, n); },
               &f);
  }
  Json ToJson() const;

 private:
  friend struct NodeAccess;  // the parser's side, in Json.cpp
  Node() = default;
  void EachElement(void (*f)(void*, const Node&), void* context) const;
  void EachMember(void (*f)(void*, std::string_view, const Node&), void* context) const;

  const Json* json_ = nullptr;
  // A value of a Document when json_ is null (the parser's element, copied in).
  alignas(8) unsigned char element_[16] = {};
};

enum class Null { Skip, SetsDefault };
enum class Emit { Always, OmitWhenNull, Never };

struct Options {
  std::optional<Null> null;    // unset: the table's default, else Null::Skip
  Emit emit = Emit::Always;
  bool readable = true;        // false: written only
  bool enumAsNumber = false;   // write enums as numbers
  bool enumIgnoreCase = false; // read enum names ignoring case
  bool emptyTextAsNull = false; // write an empty text as JSON null (a text without a value)
};

inline Options OmitNull() { Options o; o.emit = Emit::OmitWhenNull; return o; }
inline Options WriteOnly() { Options o; o.readable = false; return o; }
inline Options ReadOnly() { Options o; o.emit = Emit::Never; return o; }
inline Options NullResets() { Options o; o.null = Null::SetsDefault; return o; }
inline Options NullSkipped() { Options o; o.null = Null::Skip; return o; }
inline Options EnumIgnoreCase() { Options o; o.enumIgnoreCase = true; return o; }
inline Options EnumNumber() { Options o; o.enumAsNumber = true; return o; }
inline Options EmptyTextAsNull() { Options o; o.emptyTextAsNull = true; return o; }
inline Options operator|(Options a, const Options& b) {
  if (b.null) a.null = b.null;
  if (b.emit != Emit::Always) a.emit = b.emit;
  if (!b.readable) a.readable = false;
  if (b.enumAsNumber) a.enumAsNumber = true;
  if (b.enumIgnoreCase) a.enumIgnoreCase = true;
  if (b.emptyTextAsNull) a.emptyTextAsNull = true;
  return a;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Enum names: specialise with VIEWER_JSON_ENUM(Type, {{Type::A, "A"}, ...}).
template <class E>
struct EnumNames;

template <class T, class = void>
struct Codec;

// The member with that number; none for a number outside the enum.
template <class E>
std::optional<E> EnumFromNumber(std::underlying_type_t<E> number) {
  for (auto& [value, name] : EnumNames<E>::Get())
    if (static_cast<std::underlying_type_t<E>>(value) == number) return value;
  return std::nullopt;
}

// An enum member by name (exact, or ignoring case when asked), else by a whole integer in
// text ("2"); none when neither fits.
template <class E>
std::optional<E> ParseEnum(std::string_view text, bool ignoreCase) {
  for (auto& [value, name] : EnumNames<E>::Get())
    if (name == text) return value;
  if (ignoreCase)
    for (auto& [value, name] : EnumNames<E>::Get())
      if (EqualsIgnoreCase(name, text)) return value;
  std::underlying_type_t<E> number{};
  auto r = std::from_chars(text.data(), text.data() + text.size(), number);
  if (!text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size()) return EnumFromNumber<E>(number);
  return std::nullopt;
}

// The first name of the value, or its number in decimal when it has none.
template <class E>
std::string EnumName(E v) {
  for (auto& [value, name] : EnumNames<E>::Get())
    if (value == v) return std::string(name);
  return std::to_string(static_cast<std::underlying_type_t<E>>(v));
}

template <class T>
concept Record = requires { T::JsonTable(); };

// ---- codecs ----

template <>
struct Codec<bool> {
  static void Read(const Node& j, bool& v, const Options&) {
    if (!j.is_boolean()) throw FormatError("expected a boolean");
    v = j.GetBool();
  }
  static Json Write(const bool& v, const Options&) { return v; }
  static bool IsNull(const bool&) { return false; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  // A number outside the range of T does not fit it and fails like a text would.
  static void Read(const Node& j, T& v, const Options&) {
    using L = std::numeric_limits<T>;
    if (j.is_number_unsigned()) {
      auto u = j.GetUnsigned();
      if (u > static_cast<std::uint64_t>(L::max())) throw FormatError("integer out of range");
      v = static_cast<T>(u);
    } else if (j.is_number_integer()) {
      auto s = j.GetInteger();
      if (s < static_cast<std::int64_t>(L::min()) ||
          (s > 0 && static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(L::max())))
        throw FormatError("integer out of range");
      v = static_cast<T>(s);
    } else if (j.is_number_float() && std::trunc(j.GetDouble()) == j.GetDouble()) {
      const double d = j.GetDouble(), hi = std::ldexp(1.0, L::digits), lo = L::is_signed ? -hi : 0.0;
      if (!(d >= lo && d < hi)) throw FormatError("integer out of range");
      v = static_cast<T>(d);
    } else {
      throw FormatError("expected an integer");
    }
  }
  static Json Write(const T& v, const Options&) { return v; }
  static bool IsNull(const T&) { return false; }
};

// True when d is finite and does not overflow a float.
inline bool FitsFloat(double d) { return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max(); }

// Numbers must be finite and fit their member: a value that would read as infinity would
// pass every lower-bound check after it.
template <>
struct Codec<float> {
  static void Read(const Node& j, float& v, const Options&) {
    if (!j.is_number()) throw FormatError("expected a number");
    const double d = j.GetDouble();
    if (!FitsFloat(d)) throw FormatError("number out of range");
    v = static_cast<float>(d);
  }
  // Written as the shortest text that reads back as the same 32-bit value.
  static Json Write(const float& v, const Options&) {
    if (!std::isfinite(v)) return nullptr;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::stod(std::string(buf, r.ptr));
  }
  static bool IsNull(const float&) { return false; }
};

template <>
struct Codec<double> {
  static void Read(const Node& j, double& v, const Options&) {
    if (!j.is_number()) throw FormatError("expected a number");
    const double d = j.GetDouble();
    if (!std::isfinite(d)) throw FormatError("number out of range");
    v = d;
  }
  static Json Write(const double& v, const Options&) { return v; }
  static bool IsNull(const double&) { return false; }
};

template <>
struct Codec<std::string> {
  static void Read(const Node& j, std::string& v, const Options&) {
    if (!j.is_string()) throw FormatError("expected a string");
    v = j.GetString();
  }
  static Json Write(const std::string& v, const Options&) { return v; }
  static bool IsNull(const std::string&) { return false; }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  using U = std::underlying_type_t<E>;
  static void Read(const Node& j, E& v, const Options& o) {
    if (j.is_number_integer()) {
      U number{};
      Codec<U>::Read(j, number, o);
      auto member = EnumFromNumber<E>(number);
      if (!member) throw FormatError("enumeration value out of range");
      v = *member;
      return;
    }
    if (!j.is_string()) throw FormatError("expected an enumeration value");
    auto parsed = ParseEnum<E>(j.GetString(), o.enumIgnoreCase);
    if (!parsed) throw FormatError("unknown enumeration value");
    v = *parsed;
  }
  static Json Write(const E& v, const Options& o) {
    if (!o.enumAsNumber)
      for (auto& [value, name] : EnumNames<E>::Get())
        if (value == v) return std::string(name);
    return static_cast<U>(v);
  }
  static bool IsNull(const E&) { return false; }
};

template <>
struct Codec<Json> {
  static void Read(const Node& j, Json& v, const Options&) { v = j.ToJson(); }
  static Json Write(const Json& v, const Options&) { return v; }
  static bool IsNull(const Json& v) { return v.is_null(); }
};

template <class T>
struct Codec<std::optional<T>> {
  static void Read(const Node& j, std::optional<T>& v, const Options& o) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    T t{};
    Codec<T>::Read(j, t, o);
    v = std::move(t);
  }
  static Json Write(const std::optional<T>& v, const Options& o) { return v ? Codec<T>::Write(*v, o) : Json(nullptr); }
  static bool IsNull(const std::optional<T>& v) { return !v; }
};

template <class T>
struct Codec<std::vector<T>> {
  static void Read(const Node& j, std::vector<T>& v, const Options& o) {
    if (!j.is_array()) throw FormatError("expected an array");
    std::vector<T> out;
    out.reserve(j.size());
    j.ForEachElement([&](const Node& e) {
      T t{};
      if (!e.is_null()) Codec<T>::Read(e, t, o);
      out.push_back(std::move(t));
    });
    v = std::move(out);
  }
  static Json Write(const std::vector<T>& v, const Options& o) {
    Json a = Json::array();
    for (auto& e : v) a.push_back(Codec<T>::Write(e, o));
    return a;
  }
  static bool IsNull(const std::vector<T>&) { return false; }
};

template <class T>
struct Codec<std::map<std::string, T>> {
  static void Read(const Node& j, std::map<std::string, T>& v, const Options& o) {
    if (!j.is_object()) throw FormatError("expected an object");
    std::map<std::string, T> out;
    j.ForEachMember([&](std::string_view k, const Node& e) {
      T t{};
      if (!e.is_null()) Codec<T>::Read(e, t, o);
      out[std::string(k)] = std::move(t);
    });
    v = std::move(out);
  }
  static Json Write(const std::map<std::string, T>& v, const Options& o) {
    Json obj = Json::object();
    for (auto& [k, e] : v) obj[k] = Codec<T>::Write(e, o);
    return obj;
  }
  static bool IsNull(const std::map<std::string, T>&) { return false; }
};

template <Record T>
struct Codec<T> {
  static void Read(const Node& j, T& v, const Options&) { T::JsonTable().Read(v, j); }
  static Json Write(const T& v, const Options&) { return T::JsonTable().Write(v); }
  static bool IsNull(const T&) { return false; }
};

template <class T>
struct Codec<std::shared_ptr<T>> {
  static void Read(const Node& j, std::shared_ptr<T>& v, const Options& o) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    auto p = std::make_shared<T>();
    Codec<T>::Read(j, *p, o);
    v = std::move(p);
  }
  static Json Write(const std::shared_ptr<T>& v, const Options& o) { return v ? Codec<T>::Write(*v, o) : Json(nullptr); }
  static bool IsNull(const std::shared_ptr<T>& v) { return !v; }
};

// ---- member table ----

template <class T>
class MemberTable {
 public:
  MemberTable() = default;
  // `defaults` apply to every member added afterwards, under the member's own options.
  explicit MemberTable(Options defaults) : defaults_(defaults) {}

  struct Member {
    std::string key;
    Options options;
    std::function<void(T&, const Node&)> read;       // value is not null
    std::function<void(T&)> reset;                   // null under Null::SetsDefault
    std::function<std::optional<Json>(const T&)> write;  // empty: omitted
  };

  template <class M>
  MemberTable& Field(std::string key, M T::*ptr, Options o = {}) {
    return Add<M>(std::move(key), o, [ptr](const T& t) -> const M& { return t.*ptr; }, FieldSetter<M>{ptr});
  }

  template <class G, class S>
  MemberTable& Property(std::string key, G getter, S setter, Options o = {}) {
    using M = std::decay_t<std::invoke_result_t<G, const T&>>;
    return Add<M>(std::move(key), o, [getter](const T& t) -> M { return std::invoke(getter, t); },
                  [setter](T& t, M&& v) { std::invoke(setter, t, std::move(v)); });
  }

  // Written only: never read.
  template <class G>
  MemberTable& Computed(std::string key, G getter, Options o = {}) {
    using M = std::decay_t<std::invoke_result_t<G, const T&>>;
    o.readable = false;
    return Add<M>(std::move(key), o, [getter](const T& t) -> M { return std::invoke(getter, t); }, nullptr);
  }

  // The members of a base record's table, with the base table's options, in its order.
  template <class B>
  MemberTable& Base(const MemberTable<B>& base) {
    static_assert(std::is_base_of_v<B, T>, "Base() takes a table of a base class");
    for (auto& bm : base.members()) {
      Member m;
      m.key = bm.key;
      m.options = bm.options;
      if (bm.read) m.read = [f = bm.read](T& t, const Node& j) { f(t, j); };
      if (bm.reset) m.reset = [f = bm.reset](T& t) { f(t); };
      m.write = [f = bm.write](const T& t) { return f(t); };
      members_.push_back(std::move(m));
    }
    return *this;
  }

  void Read(T& obj, const Node& j) const {
    if (!j.is_object()) throw FormatError("expected an object");
    j.ForEachMember([&](std::string_view key, const Node& value) {
      const Member* m = Find(key);
      if (!m || !m->options.readable) return;
      if (value.is_null() && m->options.null != Null::SetsDefault) return;
      try {
        if (value.is_null())
          m->reset(obj);  // a setter may refuse the empty value
        else
          m->read(obj, value);
      } catch (const FormatError& e) {
        throw FormatError("\"" + m->key + "\": " + e.what());
      } catch (const nlohmann::json::exception& e) {
        throw FormatError("\"" + m->key + "\": " + e.what());
      }
    });
  }

  Json Write(const T& obj) const {
    Json out = Json::object();
    for (auto& m : members_) {
      if (m.options.emit == Emit::Never) continue;
      if (auto v = m.write(obj)) out[m.key] = std::move(*v);
    }
    return out;
  }

  const Member* Find(std::string_view key) const {
    for (auto& m : members_)
      if (m.key == key) return &m;
    for (auto& m : members_)
      if (EqualsIgnoreCase(m.key, key)) return &m;
    return nullptr;
  }
  const std::vector<Member>& members() const { return members_; }

 private:
  template <class M>
  struct FieldSetter {
    M T::*ptr;
    void operator()(T& t, M&& v) const { t.*ptr = std::move(v); }
  };
  // Empties a field in place (an optional is reset rather than assigned an empty one).
  template <class M>
  static void ClearValue(M& v) {
    if constexpr (requires { v.reset(); } && !std::is_pointer_v<M>)
      v.reset();
    else
      v = M{};
  }
  template <class M, class Get, class Set>
  MemberTable& Add(std::string key, Options o, Get get, Set set) {
    o = defaults_ | o;
    Member m;
    m.key = std::move(key);
    m.options = o;
    if constexpr (std::is_same_v<Set, FieldSetter<M>>) {
      // Fields are read and emptied in place, without a temporary of the member's type,
      // except records: a record key replaces the whole record.
      m.read = [set, o](T& t, const Node& j) {
        if constexpr (Record<M>) {
          M v{};
          Codec<M>::Read(j, v, o);
          t.*set.ptr = std::move(v);
        } else {
          Codec<M>::Read(j, t.*set.ptr, o);
        }
      };
      m.reset = [set](T& t) { ClearValue(t.*set.ptr); };
    } else if constexpr (!std::is_same_v<Set, std::nullptr_t>) {
      m.read = [set, o](T& t, const Node& j) {
        M v{};
        Codec<M>::Read(j, v, o);
        set(t, std::move(v));
      };
      m.reset = [set](T& t) { set(t, M{}); };
    }
    m.write = [get, o](const T& t) -> std::optional<Json> {
      decltype(auto) v = get(t);
      if (o.emit == Emit::OmitWhenNull && Codec<M>::IsNull(v)) return std::nullopt;
      if constexpr (std::is_same_v<M, std::string>)
        if (o.emptyTextAsNull && v.empty()) return Json(nullptr);
      return Codec<M>::Write(v, o);
    };
    members_.push_back(std::move(m));
    return *this;
  }
  Options defaults_;
  std::vector<Member> members_;
};

// Whole documents. A text that is no JSON, or nests deeper than limits::kJsonDepth, throws
// FormatError (checked before anything is built); its message quotes at most a short
// excerpt of the text.
Json Parse(const std::string& text);
// The nesting check alone, for readers that parse with their own JSON type.
void CheckDepth(std::string_view text);  // throws FormatError

// A whole document parsed for reading records, with the same checks and errors as Parse,
// but into the fast parser's own compact form: no DOM of allocated values is built.
class Document {
 public:
  explicit Document(const std::string& text);  // throws FormatError
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  Node Root() const;  // valid while the document lives

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

template <class T>
void FromText(const std::string& text, T& out) {
  const Document document(text);
  Codec<T>::Read(document.Root(), out, Options{});
}
template <class T>
T FromText(const std::string& text) {
  T out{};
  FromText(text, out);
  return out;
}
template <class T>
std::string ToText(const T& value, int indent = -1) {
  return Codec<T>::Write(value, Options{}).dump(indent);
}

}  // namespace engine::json

#define VIEWER_JSON_ENUM(E, ...)                                                       \
  template <>                                                                          \
  struct engine::json::EnumNames<E> {                                                  \
    static const std::vector<std::pair<E, std::string_view>>& Get() {                  \
      static const std::vector<std::pair<E, std::string_view>> names = __VA_ARGS__;    \
      return names;                                                                    \
    }                                                                                  \
  };

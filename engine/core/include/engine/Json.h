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
// Reading visits the document's keys in document order (so setters with side effects see
// them as written), matches a key exactly and then ignoring case, ignores unknown keys, and
// applies the member's null rule. A value of the wrong type throws FormatError, which
// fails the whole document. Writing emits the members in table order.
#include <charconv>
#include <cmath>
#include <functional>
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

enum class Null { Skip, SetsDefault };
enum class Emit { Always, OmitWhenNull, Never };

struct Options {
  Null null = Null::Skip;
  Emit emit = Emit::Always;
  bool readable = true;        // false: written only
  bool enumAsNumber = false;   // write enums as numbers
  bool enumIgnoreCase = false; // read enum names ignoring case
};

inline Options OmitNull() { Options o; o.emit = Emit::OmitWhenNull; return o; }
inline Options WriteOnly() { Options o; o.readable = false; return o; }
inline Options ReadOnly() { Options o; o.emit = Emit::Never; return o; }
inline Options NullResets() { Options o; o.null = Null::SetsDefault; return o; }
inline Options EnumNumber() { Options o; o.enumAsNumber = true; return o; }
inline Options operator|(Options a, const Options& b) {
  if (b.null != Null::Skip) a.null = b.null;
  if (b.emit != Emit::Always) a.emit = b.emit;
  if (!b.readable) a.readable = false;
  if (b.enumAsNumber) a.enumAsNumber = true;
  if (b.enumIgnoreCase) a.enumIgnoreCase = true;
  return a;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Enum names: specialise with VIEWER_JSON_ENUM(Type, {{Type::A, "A"}, ...}).
template <class E>
struct EnumNames;

template <class T, class = void>
struct Codec;

template <class T>
concept Record = requires { T::JsonTable(); };

// ---- codecs ----

template <>
struct Codec<bool> {
  static void Read(const Json& j, bool& v, const Options&) {
    if (!j.is_boolean()) throw FormatError("expected a boolean");
    v = j.get<bool>();
  }
  static Json Write(const bool& v, const Options&) { return v; }
  static bool IsNull(const bool&) { return false; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& j, T& v, const Options&) {
    if (j.is_number_integer()) {
      v = j.get<T>();
    } else if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>()) {
      v = static_cast<T>(j.get<double>());
    } else {
      throw FormatError("expected an integer");
    }
  }
  static Json Write(const T& v, const Options&) { return v; }
  static bool IsNull(const T&) { return false; }
};

template <>
struct Codec<float> {
  static void Read(const Json& j, float& v, const Options&) {
    if (!j.is_number()) throw FormatError("expected a number");
    v = j.get<float>();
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
  static void Read(const Json& j, double& v, const Options&) {
    if (!j.is_number()) throw FormatError("expected a number");
    v = j.get<double>();
  }
  static Json Write(const double& v, const Options&) { return v; }
  static bool IsNull(const double&) { return false; }
};

template <>
struct Codec<std::string> {
  static void Read(const Json& j, std::string& v, const Options&) {
    if (!j.is_string()) throw FormatError("expected a string");
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v, const Options&) { return v; }
  static bool IsNull(const std::string&) { return false; }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  using U = std::underlying_type_t<E>;
  static void Read(const Json& j, E& v, const Options& o) {
    if (j.is_number_integer()) {
      v = static_cast<E>(j.get<U>());
      return;
    }
    if (!j.is_string()) throw FormatError("expected an enumeration value");
    auto text = j.get<std::string>();
    for (auto& [value, name] : EnumNames<E>::Get()) {
      if (name == text || (o.enumIgnoreCase && EqualsIgnoreCase(name, text))) {
        v = value;
        return;
      }
    }
    U number{};
    auto r = std::from_chars(text.data(), text.data() + text.size(), number);
    if (r.ec == std::errc() && r.ptr == text.data() + text.size()) {
      v = static_cast<E>(number);
      return;
    }
    throw FormatError("unknown enumeration value");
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
  static void Read(const Json& j, Json& v, const Options&) { v = j; }
  static Json Write(const Json& v, const Options&) { return v; }
  static bool IsNull(const Json& v) { return v.is_null(); }
};

template <class T>
struct Codec<std::optional<T>> {
  static void Read(const Json& j, std::optional<T>& v, const Options& o) {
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
  static void Read(const Json& j, std::vector<T>& v, const Options& o) {
    if (!j.is_array()) throw FormatError("expected an array");
    std::vector<T> out;
    out.reserve(j.size());
    for (auto& e : j) {
      T t{};
      if (!e.is_null()) Codec<T>::Read(e, t, o);
      out.push_back(std::move(t));
    }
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
  static void Read(const Json& j, std::map<std::string, T>& v, const Options& o) {
    if (!j.is_object()) throw FormatError("expected an object");
    std::map<std::string, T> out;
    for (auto& [k, e] : j.items()) {
      T t{};
      if (!e.is_null()) Codec<T>::Read(e, t, o);
      out[k] = std::move(t);
    }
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
  static void Read(const Json& j, T& v, const Options&) { T::JsonTable().Read(v, j); }
  static Json Write(const T& v, const Options&) { return T::JsonTable().Write(v); }
  static bool IsNull(const T&) { return false; }
};

template <class T>
struct Codec<std::shared_ptr<T>> {
  static void Read(const Json& j, std::shared_ptr<T>& v, const Options& o) {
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
  struct Member {
    std::string key;
    Options options;
    std::function<void(T&, const Json&)> read;       // value is not null
    std::function<void(T&)> reset;                   // null under Null::SetsDefault
    std::function<std::optional<Json>(const T&)> write;  // empty: omitted
  };

  template <class M>
  MemberTable& Field(std::string key, M T::*ptr, Options o = {}) {
    return Add<M>(std::move(key), o, [ptr](const T& t) -> const M& { return t.*ptr; },
                  [ptr](T& t, M v) { t.*ptr = std::move(v); });
  }

  template <class G, class S>
  MemberTable& Property(std::string key, G getter, S setter, Options o = {}) {
    using M = std::decay_t<std::invoke_result_t<G, const T&>>;
    return Add<M>(std::move(key), o, [getter](const T& t) -> M { return std::invoke(getter, t); },
                  [setter](T& t, M v) { std::invoke(setter, t, std::move(v)); });
  }

  // Written only: never read.
  template <class G>
  MemberTable& Computed(std::string key, G getter, Options o = {}) {
    using M = std::decay_t<std::invoke_result_t<G, const T&>>;
    o.readable = false;
    return Add<M>(std::move(key), o, [getter](const T& t) -> M { return std::invoke(getter, t); }, nullptr);
  }

  void Read(T& obj, const Json& j) const {
    if (!j.is_object()) throw FormatError("expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      const Member* m = Find(it.key());
      if (!m || !m->options.readable) continue;
      if (it->is_null()) {
        if (m->options.null == Null::SetsDefault) m->reset(obj);
        continue;
      }
      try {
        m->read(obj, *it);
      } catch (const FormatError& e) {
        throw FormatError("\"" + m->key + "\": " + e.what());
      } catch (const nlohmann::json::exception& e) {
        throw FormatError("\"" + m->key + "\": " + e.what());
      }
    }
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
  template <class M, class Get, class Set>
  MemberTable& Add(std::string key, Options o, Get get, Set set) {
    Member m;
    m.key = std::move(key);
    m.options = o;
    if constexpr (!std::is_same_v<Set, std::nullptr_t>) {
      m.read = [set, o](T& t, const Json& j) {
        M v{};
        Codec<M>::Read(j, v, o);
        set(t, std::move(v));
      };
      m.reset = [set](T& t) { set(t, M{}); };
    }
    m.write = [get, o](const T& t) -> std::optional<Json> {
      decltype(auto) v = get(t);
      if (o.emit == Emit::OmitWhenNull && Codec<M>::IsNull(v)) return std::nullopt;
      return Codec<M>::Write(v, o);
    };
    members_.push_back(std::move(m));
    return *this;
  }
  std::vector<Member> members_;
};

// Whole documents.
Json Parse(const std::string& text);  // throws FormatError

template <class T>
void FromText(const std::string& text, T& out) {
  Codec<T>::Read(Parse(text), out, Options{});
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

/*
 * Reads JSON text through two parsers and shows both results as the same Node type. Parse builds a
 * nlohmann DOM; Document tries simdjson first and falls back to Parse when simdjson refuses the
 * text. A Node with json_ set reads from the DOM, otherwise its element_ bytes hold a simdjson
 * element, and the accessors branch on that. Nesting depth is checked before either parser runs.
 * Nodes refer to data held by their Document, so it must outlive them.
 */
#include "engine/Json.h"

#include <simdjson.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Limits.h"

namespace engine {

// The counter is atomic and shared by all callers, so keys made on different threads still differ.
// The first key gets serial 1.
CallbackKey CallbackKey::Fresh() {
  static std::atomic<uint64_t> serial{0};
  CallbackKey k;
  k.serial = ++serial;
  return k;
}

namespace json {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: tolower is undefined for negative values, which a plain char above 127 can
  // have.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Refusing deep text up front also bounds the recursion of code that later walks the values, such
// as ToJson.
void CheckDepth(std::string_view text) {
  if (limits::JsonNestedDeeperThan(text, limits::kJsonDepth))
    throw FormatError("not a JSON document: nested deeper than " + std::to_string(limits::kJsonDepth) + " levels");
}

namespace {

// The parser's message quotes the whole last token, which can be the whole input.
std::string ShortMessage(const std::string& message) {
  // Must match the wording nlohmann uses in its messages. When it isn't found, the message is just
  // cut to 200 bytes.
  static constexpr std::string_view kLastRead = "last read: '";
  const auto at = message.find(kLastRead);
  if (at == std::string::npos) return message.substr(0, 200);
  const auto from = at + kLastRead.size();
  std::string_view token(message);
  token = token.substr(from);
  // The closing quote is taken off before the token is shortened and put back afterwards, so it
  // survives the cut.
  if (!token.empty() && token.back() == '\'') token.remove_suffix(1);
  return message.substr(0, at) + "last read: '" + limits::Excerpt(token) + "'";
}

}  // namespace

// Callers need to catch only FormatError, for text that is too deep as well as for bad syntax.
Json Parse(const std::string& text) {
  CheckDepth(text);
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw FormatError("not a JSON document: " + ShortMessage(e.what()));
  }
}

// ---- nodes ----

using Element = simdjson::dom::element;
using ElementType = simdjson::dom::element_type;
// Copying the element by memcpy in NodeAccess is defined only for trivially copyable types.
static_assert(std::is_trivially_copyable_v<Element>, "a node keeps a copy of the parser's element");

// Moves simdjson elements in and out of a Node's raw bytes. The assert stops the build if an
// element outgrows that room or needs stricter alignment than 8.
struct NodeAccess {
  static_assert(sizeof(Element) <= sizeof(Node::element_) && alignof(Element) <= 8, "the node's room for an element");
  static Node Of(const Element& e) {
    Node n;
    std::memcpy(n.element_, &e, sizeof e);
    return n;
  }
  static const Json* DomOf(const Node& n) { return n.json_; }
  static Element ElementOf(const Node& n) {
    Element e;
    std::memcpy(&e, n.element_, sizeof e);
    return e;
  }
};

namespace {

// Valid only for a node whose json_ is null, because only then did NodeAccess::Of fill element_.
ElementType TypeOf(const Node& n) { return NodeAccess::ElementOf(n).type(); }

bool HasRepeatedKey(const simdjson::dom::object& object) {
  const std::size_t n = object.size();
  if (n < 2) return false;
  // Small objects compare each key with those before it, at most 496 comparisons for 32 keys, and
  // need no allocation. Larger ones use a hash set. The key views stay valid because the parser
  // owns the text.
  if (n <= 32) {
    std::string_view keys[32];
    std::size_t count = 0;
    for (auto member : object) {
      for (std::size_t i = 0; i < count; ++i)
        if (keys[i] == member.key) return true;
      keys[count++] = member.key;
    }
    return false;
  }
  std::unordered_set<std::string_view> seen;
  seen.reserve(n);
  for (auto member : object)
    if (!seen.insert(member.key).second) return true;
  return false;
}

// simdjson reports failure as a non-zero error code, which becomes a FormatError here, for example
// when a string is asked for as a bool.
template <class T>
T Get(simdjson::simdjson_result<T> r) {
  T v{};
  if (std::move(r).get(v)) throw FormatError("unexpected JSON value type");
  return v;
}

}  // namespace

// Each test asks the DOM when there is one and otherwise compares simdjson's type. simdjson gives
// 5 the type INT64, while the DOM parser stores it as unsigned, so the unsigned test also accepts
// a non-negative INT64. Both sides then agree that 5 is unsigned and -5 isn't.
#define VIEWER_NODE_TEST(name, dom, element)      \
  bool Node::name() const {                       \
    if (json_) return json_->dom();               \
    const ElementType t = TypeOf(*this);          \
    return element;                               \
  }
VIEWER_NODE_TEST(is_null, is_null, t == ElementType::NULL_VALUE)
VIEWER_NODE_TEST(is_boolean, is_boolean, t == ElementType::BOOL)
VIEWER_NODE_TEST(is_number, is_number,
                 t == ElementType::INT64 || t == ElementType::UINT64 || t == ElementType::DOUBLE)
VIEWER_NODE_TEST(is_number_integer, is_number_integer, t == ElementType::INT64 || t == ElementType::UINT64)
VIEWER_NODE_TEST(is_number_unsigned, is_number_unsigned,
                 t == ElementType::UINT64 ||
                     (t == ElementType::INT64 && Get(NodeAccess::ElementOf(*this).get_int64()) >= 0))
VIEWER_NODE_TEST(is_number_float, is_number_float, t == ElementType::DOUBLE)
VIEWER_NODE_TEST(is_string, is_string, t == ElementType::STRING)
VIEWER_NODE_TEST(is_array, is_array, t == ElementType::ARRAY)
VIEWER_NODE_TEST(is_object, is_object, t == ElementType::OBJECT)
#undef VIEWER_NODE_TEST

bool Node::GetBool() const { return json_ ? json_->get<bool>() : Get(NodeAccess::ElementOf(*this).get_bool()); }

// simdjson keeps whatever fits in a signed 64-bit integer as INT64, so that case comes first. A
// negative value wraps, as it does in the DOM conversion: -1 reads as 18446744073709551615.
std::uint64_t Node::GetUnsigned() const {
  if (json_) return json_->get<std::uint64_t>();
  const Element e = NodeAccess::ElementOf(*this);
  return e.type() == ElementType::INT64 ? static_cast<std::uint64_t>(Get(e.get_int64())) : Get(e.get_uint64());
}

// simdjson uses UINT64 only above the signed maximum, so this cast wraps to a negative number:
// 18446744073709551615 reads as -1.
std::int64_t Node::GetInteger() const {
  if (json_) return json_->get<std::int64_t>();
  const Element e = NodeAccess::ElementOf(*this);
  return e.type() == ElementType::UINT64 ? static_cast<std::int64_t>(Get(e.get_uint64())) : Get(e.get_int64());
}

// Whole numbers widen, so 3 reads as 3.0; beyond 2^53 the result may be rounded. On the simdjson
// side a value that isn't a number reaches the default case and throws.
double Node::GetDouble() const {
  if (json_) return json_->get<double>();
  const Element e = NodeAccess::ElementOf(*this);
  switch (e.type()) {
    case ElementType::INT64: return static_cast<double>(Get(e.get_int64()));
    case ElementType::UINT64: return static_cast<double>(Get(e.get_uint64()));
    default: return Get(e.get_double());
  }
}

// The view points into the DOM string or the parser's buffer, so copy it if it has to outlive
// them.
std::string_view Node::GetString() const {
  if (json_) return json_->get_ref<const std::string&>();
  return Get(NodeAccess::ElementOf(*this).get_string());
}

std::size_t Node::size() const {
  if (json_) return json_->size();
  const Element e = NodeAccess::ElementOf(*this);
  if (e.type() == ElementType::ARRAY) return Get(e.get_array()).size();
  if (e.type() == ElementType::OBJECT) return Get(e.get_object()).size();
  return 1;
}

// The function pointer and context carry the caller's closure. The Node handed to f is a
// temporary, so f must copy it to keep it.
void Node::EachElement(void (*f)(void*, const Node&), void* context) const {
  if (json_) {
    for (auto& e : *json_) f(context, Node(e));
    return;
  }
  for (Element e : Get(NodeAccess::ElementOf(*this).get_array())) f(context, NodeAccess::Of(e));
}

void Node::EachMember(void (*f)(void*, std::string_view, const Node&), void* context) const {
  if (json_) {
    for (auto it = json_->begin(); it != json_->end(); ++it) f(context, it.key(), Node(*it));
    return;
  }
  const auto object = Get(NodeAccess::ElementOf(*this).get_object());
  // Checking for repeats first lets ordinary objects stream straight through without building a
  // list.
  if (!HasRepeatedKey(object)) {
    for (auto member : object) f(context, member.key, NodeAccess::Of(member.value));
    return;
  }
  // A repeated key keeps its first place and takes its last value, as the DOM parser reads it.
  std::vector<std::pair<std::string_view, Element>> members;
  // Maps each key to its index in members. For {"a":1,"b":2,"a":3} the second "a" finds index 0
  // and overwrites its value, so f sees a=3, then b=2.
  std::unordered_map<std::string_view, std::size_t> at;
  for (auto member : object) {
    auto [it, added] = at.emplace(member.key, members.size());
    if (added)
      members.emplace_back(member.key, member.value);
    else
      members[it->second].second = member.value;
  }
  for (auto& [key, value] : members) f(context, key, NodeAccess::Of(value));
}

// Numbers convert as the DOM parser reads them: a non-negative integer is unsigned.
Json Node::ToJson() const {
  if (json_) return *json_;
  const Element e = NodeAccess::ElementOf(*this);
  switch (e.type()) {
    case ElementType::NULL_VALUE: return nullptr;
    case ElementType::BOOL: return Get(e.get_bool());
    case ElementType::INT64: {
      const std::int64_t v = Get(e.get_int64());
      return v >= 0 ? Json(static_cast<std::uint64_t>(v)) : Json(v);
    }
    case ElementType::UINT64: return Get(e.get_uint64());
    case ElementType::DOUBLE: return Get(e.get_double());
    case ElementType::STRING: return std::string(Get(e.get_string()));
    case ElementType::ARRAY: {
      Json out = Json::array();
      // Recurses once per nesting level; the depth check in Document's constructor keeps that
      // bounded.
      ForEachElement([&](const Node& n) { out.push_back(n.ToJson()); });
      return out;
    }
    case ElementType::OBJECT: {
      Json out = Json::object();
      // A repeated key keeps its first place and its last value, as the DOM parser does.
      ForEachMember([&](std::string_view k, const Node& n) { out[std::string(k)] = n.ToJson(); });
      return out;
    }
  }
  return nullptr;
}

// ---- documents ----

struct Document::Impl {
  // Owns the memory that root and its string views point into.
  simdjson::dom::parser parser;
  Element root;
  std::optional<Json> dom;  // what the fast parser declined, read as Parse reads it
};

Document::Document(const std::string& text) : impl_(std::make_unique<Impl>()) {
  // Comes before the fast parser so that both routes obey the same depth limit. simdjson unescapes
  // strings into its own buffer, so text need not outlive this constructor.
  CheckDepth(text);
  // The fast parser refuses what it can't hold (integers beyond 64 bits) as well as bad text;
  // either way the DOM parser decides, with its own messages.
  if (impl_->parser.parse(text.data(), text.size()).get(impl_->root)) impl_->dom = Parse(text);
}

// Defined here because destroying the unique_ptr needs the complete Impl type.
Document::~Document() = default;

// When dom is set, the fast parse failed and root holds no usable element.
Node Document::Root() const { return impl_->dom ? Node(*impl_->dom) : NodeAccess::Of(impl_->root); }

}  // namespace json
}  // namespace engine

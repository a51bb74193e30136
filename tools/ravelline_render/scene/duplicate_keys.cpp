#include "tools/ravelline_render/scene/duplicate_keys.h"

#include <set>
#include <vector>

#include "tools/ravelline_render/scene/scene_json.h"

namespace ravelline_render {
namespace {

// Walks the parsed events with the path of each value, and stops at the first
// key an object holds already.
class DuplicateFinder : public nlohmann::json_sax<Json> {
 public:
  explicit DuplicateFinder(std::string base) : base_(std::move(base)) {}

  const std::optional<std::string>& found() const { return found_; }

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(true); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& key) override {
    Container& object = open_.back();
    if (!object.keys.insert(key).second) {
      found_ = MemberPath(object.path, key);
      return false;
    }
    object.key = key;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Container {
    bool object = false;
    std::string path;
    std::set<std::string> keys; // an object's keys so far
    std::string key;            // an object's latest key
    size_t index = 0;           // an array's next element
  };

  // The path of the value that starts now; an array moves on to its next element.
  std::string NextPath() {
    if (open_.empty()) return base_;
    Container& container = open_.back();
    if (container.object) return MemberPath(container.path, container.key);
    return container.path + "[" + std::to_string(container.index++) + "]";
  }
  bool Value() {
    if (!open_.empty() && !open_.back().object) ++open_.back().index;
    return true;
  }
  bool Open(bool object) {
    Container container;
    container.object = object;
    container.path = NextPath();
    open_.push_back(std::move(container));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  std::string base_;
  std::vector<Container> open_;
  std::optional<std::string> found_;
};

} // namespace

std::optional<std::string> FirstDuplicateKey(std::string_view text, const std::string& base) {
  DuplicateFinder finder(base);
  Json::sax_parse(text.begin(), text.end(), &finder);
  return finder.found();
}

} // namespace ravelline_render

#include "platform/scene/content_json.h"

#include <algorithm>
#include <vector>

namespace zx {

using Json = nlohmann::json;

std::string ContentProblem::text() const {
  std::string t = file;
  if (!path.empty()) t += ": " + path;
  return t + ": " + what;
}

namespace {

// Builds the document as nlohmann's own DOM parser would, and on the way keeps the path to
// the value being read, so that a problem names where it is, and refuses nesting that
// would overflow the stack of every recursive walk after it.
class ContentSax {
 public:
  ContentSax(Json& root, const std::string& label, ContentProblem* problem)
      : root_(root), label_(label), problem_(problem) {}

  bool null() { return value(nullptr); }
  bool boolean(bool v) { return value(v); }
  bool number_integer(Json::number_integer_t v) { return value(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
  bool number_float(Json::number_float_t v, const std::string&) { return value(v); }
  bool string(std::string& v) { return value(std::move(v)); }
  bool binary(Json::binary_t& v) { return value(std::move(v)); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool key(std::string& k) {
    frames_.back().key = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    // The messages of the lexer quote the text it read: keep only what is wrong.
    if (e.id == 406) return fail("a number outside the range of a double");
    std::string what = e.what();
    if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
    if (auto last = what.find("; last read:"); last != std::string::npos)
      what = what.substr(0, last);
    return fail("syntax: " + what);
  }

 private:
  struct Frame {
    Json* container;
    std::string key;  // objects: the key of the value being read
  };

  Json& place(Json&& v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return root_;
    }
    Frame& f = frames_.back();
    if (f.container->is_array()) {
      f.container->push_back(std::move(v));
      return f.container->back();
    }
    Json& slot = (*f.container)[f.key];
    slot = std::move(v);
    return slot;
  }
  bool value(Json&& v) {
    place(std::move(v));
    return true;
  }
  bool open(Json&& empty) {
    if (frames_.size() >= kMaxContentDepth)
      return fail("nested deeper than " + std::to_string(kMaxContentDepth) + " levels");
    Json& c = place(std::move(empty));
    frames_.push_back({&c, {}});
    return true;
  }
  bool close() {
    frames_.pop_back();
    return true;
  }
  std::string where() const {
    // Past a dozen levels the path says where it starts and that it goes on.
    constexpr size_t kShown = 12;
    std::string w;
    for (size_t i = 0; i < frames_.size() && i < kShown; ++i) {
      const Frame& f = frames_[i];
      if (f.container->is_array()) {
        // Inside an element the element is the last one; else the next one is being read.
        const size_t n = f.container->size();
        w += "[" + std::to_string(i + 1 < frames_.size() ? n - 1 : n) + "]";
      } else {
        if (!w.empty()) w += '/';
        w += f.key;
      }
    }
    if (frames_.size() > kShown) w += "/...";
    return w;
  }
  bool fail(std::string what) {
    if (problem_) *problem_ = {label_, where(), std::move(what)};
    return false;
  }

  Json& root_;
  const std::string& label_;
  ContentProblem* problem_;
  std::vector<Frame> frames_;
};

// Content files are written indented, two thirds of their bytes whitespace, and the lexer
// reads every byte one at a time: the whitespace between tokens is dropped first. A run of it
// between two characters that could join into one token (`1 2`, `- 1`) stays one space, so
// nothing invalid becomes valid; strings are copied as they stand.
std::string without_layout(std::string_view text) {
  const auto structural = [](char c) {
    return c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':' || c == '"';
  };
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (blank(c)) {
      size_t next = i;
      while (next < text.size() && blank(text[next])) ++next;
      if (!out.empty() && next < text.size() && !structural(out.back()) && !structural(text[next]))
        out += ' ';
      i = next;
    } else if (c == '"') {
      size_t end = i + 1;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      end = std::min(end + 1, text.size());
      out.append(text.substr(i, end - i));
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

bool parse_into(std::string_view text, Json& root, const std::string& label,
                ContentProblem* problem) {
  ContentSax sax(root, label, problem);
  return Json::sax_parse(text, &sax);
}

}  // namespace

std::optional<Json> parse_content_json(std::string_view text, const std::string& label,
                                       ContentProblem* problem) {
  if (text.size() > kMaxContentFileBytes) {
    if (problem)
      *problem = {label, "", "larger than " + std::to_string(kMaxContentFileBytes >> 20) + " MiB"};
    return std::nullopt;
  }
  Json root;
  if (parse_into(without_layout(text), root, label, nullptr)) return root;
  // Read again as written, so that a problem gives the line and column of the file itself.
  root = Json();
  if (!parse_into(text, root, label, problem)) return std::nullopt;
  return root;
}

}  // namespace zx

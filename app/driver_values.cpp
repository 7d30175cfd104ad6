/*
 * Turns lines of driver text into tokens, turns tokens into typed values, and compares and prints
 * JSON values. A line goes through tokenize first; the quoted mark it leaves on a token later
 * decides whether parse_value and message_arg may read the text as a number or a literal. Equality
 * of numbers carries a tolerance, and the ordering operators are built on that same equality, so
 * they cannot disagree with it. Nothing is kept between calls.
 */
#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/driver.h"

namespace zx {

using Json = nlohmann::json;

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Copies a bracketed JSON word, keeping its inner quotes as they are.
std::string scan_brackets(std::string_view line, size_t& i, std::string& error) {
  // The caller stands on an opening bracket, so the first pass pushes a closer and closers.back()
  // below never meets an empty stack: the function returns as soon as the stack empties.
  const size_t begin = i;
  std::vector<char> closers;
  bool in_string = false;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (in_string) {
      // Steps over the escaped character too, so that \" inside a string does not end it.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      closers.push_back(c == '[' ? ']' : '}');
    } else if (c == ']' || c == '}') {
      if (c != closers.back()) {
        error = std::string("mismatched '") + c + "'";
        return {};
      }
      closers.pop_back();
      if (closers.empty()) {
        // Moves past the last bracket, since tokenize goes on reading from i.
        ++i;
        return std::string(line.substr(begin, i - begin));
      }
    }
  }
  error = std::string("unclosed '") + line[begin] + "'";
  return {};
}

}  // namespace

// Returns an empty text on success, else the error, with the tokens read before it left in `out`.
// The line `say "big red"box 3 # go` gives say, `big redbox` (quoted) and 3.
std::string tokenize(std::string_view line, std::vector<Token>& out) {
  out.clear();
  size_t i = 0;
  while (true) {
    while (i < line.size() && is_space(line[i])) ++i;
    // A # starts a comment only where a token would start: `a#b` is one word.
    if (i >= line.size() || line[i] == '#') return {};
    Token t;
    if (line[i] == '[' || line[i] == '{') {
      std::string error;
      t.text = scan_brackets(line, i, error);
      if (!error.empty()) return error;
      if (i < line.size() && !is_space(line[i]))
        return "unexpected '" + std::string(1, line[i]) + "' after a bracketed value";
      out.push_back(std::move(t));
      continue;
    }
    while (i < line.size() && !is_space(line[i])) {
      if (line[i] != '"') {
        t.text += line[i++];
        continue;
      }
      // One quoted stretch marks the whole token, and `""` alone still yields a token, with empty
      // text.
      t.quoted = true;
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\') {
          if (i + 1 >= line.size() || (line[i + 1] != '"' && line[i + 1] != '\\'))
            return "unknown escape in quotes (only \\\" and \\\\)";
          ++i;
        }
        t.text += line[i];
      }
      if (i >= line.size()) return "unterminated quote";
      ++i;
    }
    out.push_back(std::move(t));
  }
}

Json parse_value(const Token& token) {
  if (token.quoted) return Json(token.text);
  // Text that is not JSON becomes a string without quotes being needed: 5 is a number, [1,2] an
  // array, hello a string.
  Json j = Json::parse(token.text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return Json(token.text);
  return j;
}

Arg message_arg(const Token& token) {
  const std::string& s = token.text;
  if (token.quoted || s.empty()) return s;
  const char* end = s.data() + s.size();
  int i = 0;
  // The whole text must be used up, so 1e3 is no int and goes on to become the float 1000;
  // 3000000000 overflows int and goes the same way. The finite test below leaves inf and nan as
  // text.
  if (auto [p, ec] = std::from_chars(s.data(), end, i); ec == std::errc() && p == end) return i;
  float f = 0.f;
  if (auto [p, ec] = std::from_chars(s.data(), end, f);
      ec == std::errc() && p == end && std::isfinite(f))
    return f;
  if (s == "true") return true;
  if (s == "false") return false;
  return s;
}

std::optional<CompareOp> parse_compare_op(std::string_view t) {
  static constexpr std::pair<std::string_view, CompareOp> kOps[] = {
      {"==", CompareOp::Eq}, {"!=", CompareOp::Ne}, {"<", CompareOp::Lt},
      {"<=", CompareOp::Le}, {">", CompareOp::Gt},  {">=", CompareOp::Ge}};
  for (auto& [text, op] : kOps)
    if (text == t) return op;
  return std::nullopt;
}

const char* compare_op_text(CompareOp op) {
  switch (op) {
    case CompareOp::Eq:
      return "==";
    case CompareOp::Ne:
      return "!=";
    case CompareOp::Lt:
      return "<";
    case CompareOp::Le:
      return "<=";
    case CompareOp::Gt:
      return ">";
    case CompareOp::Ge:
      return ">=";
  }
  return "?";
}

namespace {

// The tolerance is absolute up to 1 and relative above it: 0.0001 near zero, 0.1 near 1000.
bool near(double a, double b) {
  return std::fabs(a - b) <= 1e-4 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

bool integers(const Json& a, const Json& b) {
  return a.is_number_integer() && b.is_number_integer();
}

// Two integers are compared exactly, because near() would take 1000000 and 1000001 for equal. An
// integer against a float goes through near(), so 3 equals 3.0, and arrays and objects apply the
// same rules to their elements.
bool same(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number())
    return integers(a, b) ? a.get<long long>() == b.get<long long>()
                          : near(a.get<double>(), b.get<double>());
  if (a.is_array() && b.is_array())
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
  if (a.is_object() && b.is_object()) {
    // With equal sizes, finding each key of `a` in `b` proves that the key sets match.
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end() || !same(it.value(), *other)) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace

bool compare_values(const Json& found, CompareOp op, const Json& expected) {
  if (op == CompareOp::Eq) return same(found, expected);
  if (op == CompareOp::Ne) return !same(found, expected);
  // Only numbers have an order here: even >= on two equal strings is false.
  if (!found.is_number() || !expected.is_number()) return false;
  // Floats within the tolerance count as equal, so < and > exclude them.
  const bool equal = same(found, expected);
  // For 5.0 against 5.0003 `less` is true, but the gap is within the tolerance of about 0.0005, so
  // < fails and <= holds.
  const bool less = integers(found, expected) ? found.get<long long>() < expected.get<long long>()
                                              : found.get<double>() < expected.get<double>();
  switch (op) {
    case CompareOp::Lt:
      return less && !equal;
    case CompareOp::Le:
      return less || equal;
    case CompareOp::Gt:
      return !less && !equal;
    case CompareOp::Ge:
      return !less || equal;
    default:
      return false;
  }
}

std::string show_value(const Json& v) {
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // A double that came from a float is printed as the float: 0.1f widened is
    // 0.10000000149011612, yet it shows as 0.1.
    const float f = static_cast<float>(d);
    char buf[64];
    auto r = static_cast<double>(f) == d ? std::to_chars(buf, buf + sizeof buf, f)
                                         : std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
  }
  if (v.is_array()) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + show_value(v[i]);
    return s + "]";
  }
  if (v.is_object()) {
    std::string s = "{";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it, first = false)
      s += (first ? "" : ",") + Json(it.key()).dump() + ":" + show_value(it.value());
    return s + "}";
  }
  return v.dump();
}

}  // namespace zx

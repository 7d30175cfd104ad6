#pragma once

// The headless script driver: runs a script of commands against a live world, one command a
// line, and stops at the first bad line or failed expectation.

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/arg.h"

namespace zx {

class Component;
class Engine;
class Object;
class ProfileStore;
class World;
struct OperationDesc;

// One word of a script line. A word written in double quotes is always text.
struct Token {
  std::string text;
  bool quoted = false;
  bool operator==(const Token&) const = default;
};

// Splits a line into words: spaces separate, "double quotes" keep spaces (with \" and \\),
// a word starting with [ or { runs to its closing bracket (JSON), and # outside quotes starts
// a comment. Returns an error text, or an empty string.
std::string tokenize(std::string_view line, std::vector<Token>& out);

// A value as a script writes it: a JSON literal (number, true/false, null, [..], {..}), else
// the word as text; a quoted word is always text.
nlohmann::json parse_value(const Token& token);
// A message argument: int when the word is an integer, float when a number, bool for
// true/false, text otherwise (and always when quoted).
Arg message_arg(const Token& token);

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };
std::optional<CompareOp> parse_compare_op(std::string_view text);
const char* compare_op_text(CompareOp op);
// Numbers compare numerically, floats within 1e-4 (absolute, or relative for large values);
// anything else only with == and != (arrays and records element by element). Ordering
// anything but two numbers is false.
bool compare_values(const nlohmann::json& found, CompareOp op, const nlohmann::json& expected);
// Compact text of a value, floats at their shortest.
std::string show_value(const nlohmann::json& value);

// What a selector picks: an object, and for @Type that one component.
struct Selection {
  Object* object = nullptr;
  Component* component = nullptr;
};

class Driver {
 public:
  // The result of a command: an empty error means it succeeded.
  struct Status {
    std::string error;
    bool ok() const { return error.empty(); }
    static Status fail(std::string what) { return {std::move(what)}; }
  };
  using Args = std::vector<Token>;  // the words after the command's name
  using Command = std::function<Status(Driver&, const Args&)>;

  explicit Driver(Engine& engine);
  Driver(World& world, ProfileStore* profile, float dt = 1 / 60.f);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Runs every line; on the first failure prints "<name>:<line>: <error>" to the error
  // stream and returns 1, else returns 0.
  int run(std::istream& script, const std::string& name);
  Status run_line(std::string_view line);

  // Adds or replaces a command (input, ads, autoplay... bring their own).
  void add_command(std::string name, Command command);

  // ---- For commands ----
  World& world() { return world_; }
  ProfileStore* profile() { return profile_; }
  float dt() const { return dt_; }
  void step_frame();
  // "Canvas/Dialog/Yes", a bare name, "@Type" or "@Type#N" (N counts from 0).
  Status select(const Token& selector, Selection& out) const;
  // Converts a word to an operation's parameter strictly (objects resolve against the world).
  Status operation_arg(const OperationDesc& op, const Token& word, Arg& out) const;
  // Finds an object by path or name, active ones first.
  Object* find_object(std::string_view path) const;

  std::ostream& out() { return *out_; }
  void set_output(std::ostream& out) { out_ = &out; }
  void set_errors(std::ostream& err) { err_ = &err; }
  // Asked before every frame of frames, wait and until: when it says so the loop ends and
  // the command fails (a signal asked the run to stop).
  void set_stop_check(std::function<bool()> stop) { stop_ = std::move(stop); }
  bool stopped() const;

 private:
  struct Probe {
    bool holds = false;
    std::string found;
  };
  struct Expectation {
    std::string expected;
    std::function<Probe()> probe;
  };
  struct FieldTarget;

  void add_builtin_commands();
  Status frames(const Args& a);
  Status wait(const Args& a);
  Status until(const Args& a);
  Status call(const Args& a);
  Status send(const Args& a);
  Status set(const Args& a);
  Status expect(const Args& a);
  Status dump(const Args& a);

  Status parse_expectation(const Args& a, Expectation& out) const;
  Status field_target(const Selection& sel, std::string_view path, FieldTarget& out) const;
  Status static_target(std::string_view path, FieldTarget& out) const;
  Status write_value(const FieldTarget& target, const Token& value) const;
  Probe compare_field(const FieldTarget& target, CompareOp op, const Token& value) const;
  void dump_object(Object& o, int depth);

  World& world_;
  ProfileStore* profile_;
  float dt_;
  std::function<void()> step_;
  std::function<bool()> stop_;
  std::map<std::string, Command, std::less<>> commands_;
  std::ostream* out_;
  std::ostream* err_;
};

}  // namespace zx

/*
 * Runs text commands against a live World and reports the first one that fails. A line is checked,
 * split into tokens, and its first word picks an entry of commands_, which gets the remaining
 * words. Commands that touch objects turn a selector into a Selection first, and field access then
 * goes through a FieldTarget, with values travelling as JSON. expect and until share
 * parse_expectation, which builds a probe: expect asks it once, until asks again after each frame.
 * Failures come back as a Status with a message, and run adds the script name and line number.
 */
#include "app/driver.h"

#include <charconv>
#include <cmath>
#include <iostream>

#include "app/engine.h"
#include "platform/audio/audio.h"
#include "platform/core/utf8.h"
#include "platform/core/world.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"

namespace zx {

using Json = nlohmann::json;
using Status = Driver::Status;

namespace {

constexpr float kDefaultUntilTimeout = 30.f;
// Unscaled time sums float frame times: allow their rounding when a wait ends.
constexpr double kTimeEpsilon = 1e-6;
constexpr const char* kStopped = "stopped (interrupted)";

// Accepts the word only when all of it is the number: "12x" converts to 12 but leaves p before the
// end, so the result is false. A leading plus sign and values beyond int are refused too. out may
// already be overwritten when this returns false, so check the result before using it.
bool parse_int(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// from_chars also reads the words "inf" and "nan"; the isfinite test turns them away, so no field,
// argument or timeout gets such a value through here.
bool parse_float(std::string_view s, float& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool parse_seconds(std::string_view s, float& out) {
  return parse_float(s, out) && out >= 0.f;
}

Status usage(const char* form) {
  return Status::fail(std::string("usage: ") + form);
}

// Stored text may hold bytes that are not UTF-8 (a damaged store): they show as U+FFFD.
std::string quote(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The words of a line as written, for messages.
std::string join(const Driver::Args& a) {
  std::string s;
  for (const Token& t : a) {
    if (!s.empty()) s += ' ';
    // Quoted words get their quotes back, so a message still tells the text "5" from the number 5.
    s += t.quoted ? quote(t.text) : t.text;
  }
  return s;
}

// Components marked destroyed can still be in the object's list; they are left out so that
// commands and dumps do not act on them.
std::vector<Component*> live_components(const Object& o) {
  std::vector<Component*> out;
  for (auto& c : o.components())
    if (!c->destroyed()) out.push_back(c.get());
  return out;
}

// A selector that named a component narrows the work to that one; a plain object selector opens
// all its live components, in the object's order.
std::vector<Component*> selected_components(const Selection& sel) {
  if (sel.component) return {sel.component};
  return live_components(*sel.object);
}

const char* profile_type_name(ProfileStore::Type t) {
  switch (t) {
    case ProfileStore::Type::Int:
      return "int";
    case ProfileStore::Type::Float:
      return "float";
    case ProfileStore::Type::Text:
      return "text";
  }
  return "?";
}

// Field values written by a script: object references resolve against the running world.
class ScriptReader : public FieldReader {
 public:
  explicit ScriptReader(const Driver& driver) : driver_(driver) {}

  // Keeps the first error and ignores later ones, since those often follow from it. The path is
  // joined with slashes except before an index: the segments "items", "[2]", "x" give "items[2]/x:
  // " and then the message.
  void error(std::string_view what) override {
    if (!error_.empty()) return;
    for (const auto& s : path_) error_ += (error_.empty() || s.front() == '[' ? "" : "/") + s;
    if (!error_.empty()) error_ += ": ";
    error_ += what;
  }
  void push(std::string_view segment) override { path_.emplace_back(segment); }
  void pop() override { path_.pop_back(); }
  // References resolve at once, not after loading, so the object must already exist in the world.
  // A refusal from assign goes through error() and so carries the field path as well.
  void resolve(const std::string& path, std::function<std::string(Object&)> assign) override {
    Object* o = driver_.find_object(path);
    if (!o) return error("no such object '" + path + "'");
    if (std::string e = assign(*o); !e.empty()) error(e);
  }
  const std::string& failure() const { return error_; }

 private:
  const Driver& driver_;
  std::vector<std::string> path_;
  std::string error_;
};

}  // namespace

// A component's field, or a class-wide one (no component).
struct Driver::FieldTarget {
  const ComponentType* type = nullptr;
  const FieldDesc* field = nullptr;
  Component* component = nullptr;
  std::string label;

  // A null component marks a class-wide field, which is read without an instance; write() makes
  // the same choice.
  Json read() const {
    return component ? type->write_field(*component, *field) : field->write(nullptr);
  }
  void write(const Json& j, FieldReader& r) const {
    if (component)
      type->read_field(*component, *field, j, r);
    else
      field->read(nullptr, j, r);
  }
};

// The delegated constructor installs a step that moves only the world; it is replaced here so that
// a frame runs the whole engine. The engine is captured by reference and must outlive the driver.
Driver::Driver(Engine& engine) : Driver(engine.world(), &engine.profile(), engine.options().dt) {
  step_ = [&engine] { engine.step(); };
}

// A dt that is zero, negative or NaN becomes 1/60, because the comparison is false for all three.
// profile may be null; commands that need the store then fail with a message.
Driver::Driver(World& world, ProfileStore* profile, float dt)
    : world_(world),
      profile_(profile),
      dt_(dt > 0.f ? dt : 1 / 60.f),
      out_(&std::cout),
      err_(&std::cerr) {
  // Capturing this is sound because the driver cannot be copied or moved.
  step_ = [this] { world_.step(dt_); };
  add_builtin_commands();
}

Driver::~Driver() = default;

// Assignment through operator[] means a later registration under the same name wins, which is how
// a built-in command can be replaced.
void Driver::add_command(std::string name, Command command) {
  commands_[std::move(name)] = std::move(command);
}

void Driver::add_builtin_commands() {
  // The handlers use the Driver they are passed and capture nothing, so a copied Command holds no
  // pointer of its own. They can reach the private methods because they are written inside a
  // member function.
  add_command("frames", [](Driver& d, const Args& a) { return d.frames(a); });
  add_command("wait", [](Driver& d, const Args& a) { return d.wait(a); });
  add_command("until", [](Driver& d, const Args& a) { return d.until(a); });
  add_command("call", [](Driver& d, const Args& a) { return d.call(a); });
  add_command("send", [](Driver& d, const Args& a) { return d.send(a); });
  add_command("set", [](Driver& d, const Args& a) { return d.set(a); });
  add_command("expect", [](Driver& d, const Args& a) { return d.expect(a); });
  add_command("dump", [](Driver& d, const Args& a) { return d.dump(a); });
}

int Driver::run(std::istream& script, const std::string& name) {
  std::string line;
  for (int number = 1; std::getline(script, line); ++number) {
    // getline removes only the line feed, so a script with CRLF endings would leave a carriage
    // return on its last word. Blank lines count in the numbering, which keeps it in step with a
    // text editor.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Status s = run_line(line); !s.ok()) {
      *err_ << name << ":" << number << ": " << s.error << "\n";
      return 1;
    }
  }
  return 0;
}

Status Driver::run_line(std::string_view line) {
  // Checked before the split, so that a bad byte stops the line before any command has acted.
  // Dumping JSON text with the library's default handler would throw on such bytes.
  if (!is_valid_utf8(line)) return Status::fail("the line is not valid UTF-8");
  Args words;
  if (std::string e = tokenize(line, words); !e.empty()) return Status::fail(e);
  // An empty line, or one holding just a comment, succeeds without doing anything.
  if (words.empty()) return {};
  auto it = commands_.find(words.front().text);
  if (it == commands_.end()) return Status::fail("unknown command '" + words.front().text + "'");
  // A copy: the command may replace itself.
  Command command = it->second;
  return command(*this, Args(words.begin() + 1, words.end()));
}

void Driver::step_frame() {
  step_();
}

// With no check installed the answer is false and loops run to their normal end.
bool Driver::stopped() const {
  return stop_ && stop_();
}

Object* Driver::find_object(std::string_view path) const {
  if (Object* o = world_.find(path, false)) return o;
  return world_.find(path, true);
}

// Resolves "@Door#1" by cutting off the @, taking "Door" as the type and 1 as the index, which
// picks the second component found. A quoted word is an object path even if it begins with @. out
// is written only on success.
Status Driver::select(const Token& selector, Selection& out) const {
  const std::string& s = selector.text;
  if (s.empty()) return Status::fail("an empty selector");
  if (selector.quoted || s.front() != '@') {
    Object* o = find_object(s);
    if (!o) return Status::fail("no such object '" + s + "'");
    out = {o, nullptr};
    return {};
  }
  const std::string_view type_part = std::string_view(s).substr(1);
  const size_t hash = type_part.find('#');
  // Without a # the length is npos, so substr returns the whole remainder, and index stays 0:
  // "@Door" means the same as "@Door#0".
  const std::string name(type_part.substr(0, hash));
  int index = 0;
  // Nothing after the # fails in parse_int, and "#-1" parses but fails the range test.
  if (hash != std::string_view::npos &&
      (!parse_int(type_part.substr(hash + 1), index) || index < 0))
    return Status::fail("bad selector '" + s + "': #N counts from 0");
  const ComponentType* type = registry().find(name);
  if (!type) return Status::fail("unknown component type '" + name + "'");
  const std::vector<Component*> found = world_.find_components(*type);
  // index is 0 or more by now, so the cast keeps its value. With two components found, #0 and #1
  // pass and #2 fails.
  if (static_cast<size_t>(index) >= found.size())
    return Status::fail("no active " + name +
                        (hash == std::string_view::npos ? "" : " #" + std::to_string(index)) +
                        " (" + std::to_string(found.size()) + " active)");
  out = {&found[index]->object(), found[index]};
  return {};
}

// The declared parameter kind decides the conversion, not the look of the word: 5 stays text for a
// "text" parameter and is refused for a "bool". Messages leave out the operation's name, which
// call() puts in front.
Status Driver::operation_arg(const OperationDesc& op, const Token& word, Arg& out) const {
  const std::string& p = op.param;
  const std::string& s = word.text;
  if (p.empty()) return Status::fail("takes no argument");
  if (p == "int") {
    int v = 0;
    if (!parse_int(s, v)) return Status::fail("expected an int, found " + quote(s));
    out = v;
  } else if (p == "float") {
    float v = 0.f;
    if (!parse_float(s, v)) return Status::fail("expected a float, found " + quote(s));
    out = v;
  } else if (p == "bool") {
    if (s != "true" && s != "false")
      return Status::fail("expected true or false, found " + quote(s));
    out = s == "true";
  } else if (p == "text") {
    out = s;
  } else if (p == "object") {
    // A bare null gives an empty reference; a quoted "null" looks for an object of that name.
    if (!word.quoted && s == "null") {
      out = Ref<Object>();
    } else {
      Object* o = find_object(s);
      if (!o) return Status::fail("no such object '" + s + "'");
      out = o->ref();
    }
  } else if (p == "clip") {
    if (!is_safe_content_name(s)) return Status::fail("bad clip name " + quote(s));
    out = ClipRef{s};
  } else {
    return Status::fail("has a parameter of unknown kind '" + p + "'");
  }
  return {};
}

// ---- Time ---------------------------------------------------------------------------------

Status Driver::frames(const Args& a) {
  int n = 0;
  if (a.size() != 1) return usage("frames N");
  if (!parse_int(a[0].text, n) || n < 0)
    return Status::fail("frames needs a count of 0 or more, found " + quote(a[0].text));
  // The stop check comes before each step, so an interrupted run takes no further frame, while
  // "frames 0" succeeds without asking.
  for (int i = 0; i < n; ++i) {
    if (stopped()) return Status::fail(kStopped);
    step_frame();
  }
  return {};
}

Status Driver::wait(const Args& a) {
  float seconds = 0.f;
  if (a.size() != 1) return usage("wait SECONDS");
  if (!parse_seconds(a[0].text, seconds))
    return Status::fail("wait needs seconds of 0 or more, found " + quote(a[0].text));
  // Unscaled time is used so that a changed time scale does not stretch or shorten the wait. The
  // end is fixed once, before stepping.
  const double until = world_.time().unscaled_time() + seconds;
  // If the goal is 1.0 and the summed frames reach 0.9999995, adding the epsilon gives 1.0000005
  // and the loop ends, instead of running one extra frame. "wait 0" runs none.
  while (world_.time().unscaled_time() + kTimeEpsilon < until) {
    if (stopped()) return Status::fail(kStopped);
    step_frame();
  }
  return {};
}

Status Driver::until(const Args& a) {
  // Copied because the trailing timeout pair is cut off before the rest is parsed as an
  // expectation.
  Args condition = a;
  float timeout = kDefaultUntilTimeout;
  const size_t n = condition.size();
  // In "until log ready timeout 5" there are four words, so word 2 is the marker and word 3 its
  // value; resizing to 2 leaves "log ready". A quoted "timeout" in that place stays part of the
  // condition.
  if (n >= 2 && !condition[n - 2].quoted && condition[n - 2].text == "timeout") {
    if (!parse_seconds(condition[n - 1].text, timeout))
      return Status::fail("timeout needs seconds of 0 or more, found " +
                          quote(condition[n - 1].text));
    condition.resize(n - 2);
  }
  if (condition.empty()) return usage("until CONDITION [timeout SECONDS]");
  Expectation e;
  if (Status s = parse_expectation(condition, e); !s.ok()) return s;
  // Probing before the first step lets a condition that already holds succeed without a frame, and
  // gives "timeout 0" exactly one look.
  Probe p = e.probe();
  const double deadline = world_.time().unscaled_time() + timeout;
  while (!p.holds && world_.time().unscaled_time() + kTimeEpsilon < deadline) {
    if (stopped()) return Status::fail(kStopped);
    step_frame();
    // Probed after the step and before the deadline is tested again, so a condition met on the
    // very last frame still counts, and a failure message shows the latest value.
    p = e.probe();
  }
  if (p.holds) return {};
  return Status::fail("expected " + e.expected + " within " + show_value(Json(timeout)) +
                      " s, found " + p.found);
}

// ---- Operations and messages --------------------------------------------------------------

Status Driver::call(const Args& a) {
  if (a.size() < 2 || a.size() > 3) return usage("call SELECTOR OPERATION [ARG]");
  Selection sel;
  if (Status s = select(a[0], sel); !s.ok()) return s;
  const std::string& name = a[1].text;
  struct Planned {
    // Held as a Ref because one operation may destroy the component a later entry targets; the
    // loop below tests the Ref and skips such an entry.
    Ref<Component> target;
    const OperationDesc* op;
    Arg arg;
  };
  // Every argument is converted before any operation runs, so a bad one changes nothing.
  std::vector<Planned> planned;
  for (Component* c : selected_components(sel)) {
    const OperationDesc* op = c->type().find_operation(name);
    // Components lacking the operation are passed over, so with an object selector it runs on each
    // component that has it. Having none at all is reported after the loop.
    if (!op) continue;
    Arg arg;
    const std::string label = c->type().name + "." + name;
    if (a.size() == 3) {
      if (Status s = operation_arg(*op, a[2], arg); !s.ok())
        return Status::fail(label + ": " + s.error);
    } else if (!op->param.empty()) {
      return Status::fail(label + " needs an argument (" + op->param + ")");
    }
    planned.push_back({c->ref(), op, std::move(arg)});
  }
  if (planned.empty())
    return Status::fail((sel.component ? sel.component->type().name + " on '" : "'") +
                        sel.object->path() + "' has no operation '" + name + "'");
  // A refusal at this stage does not undo the operations that ran on earlier components.
  for (auto& p : planned)
    if (p.target && !p.op->call(*p.target, p.arg))
      return Status::fail(p.target->type().name + "." + name + ": the argument does not fit");
  return {};
}

Status Driver::send(const Args& a) {
  if (a.size() < 2 || a.size() > 3) return usage("send SELECTOR MESSAGE [ARG]");
  Selection sel;
  if (Status s = select(a[0], sel); !s.ok()) return s;
  // The message goes to the whole object even when the selector named one component. message_arg
  // types the argument by its look, unlike call, since there is no declared parameter to check
  // against.
  sel.object->send_message(a[1].text, a.size() == 3 ? message_arg(a[2]) : Arg());
  return {};
}

// ---- Fields and the profile ---------------------------------------------------------------

Status Driver::field_target(const Selection& sel, std::string_view path, FieldTarget& out) const {
  // Splits at the first dot: "Door.open" looks for open in Door components, while plain "open"
  // looks in all the selected ones.
  const size_t dot = path.find('.');
  const std::string type_name(dot == std::string_view::npos ? "" : path.substr(0, dot));
  const std::string name(dot == std::string_view::npos ? path : path.substr(dot + 1));
  // Tells an object without that component type from one whose component lacks the field, so the
  // message can name the right cause.
  bool type_seen = false;
  for (Component* c : selected_components(sel)) {
    if (!type_name.empty() && c->type().name != type_name) continue;
    type_seen = true;
    // The first component with the field wins; write Type.field or use an @Type selector when
    // several share a name.
    if (const FieldDesc* f = c->type().find_field(name)) {
      out = {&c->type(), f, c, c->type().name + "." + name};
      return {};
    }
  }
  const std::string where = "'" + sel.object->path() + "'";
  if (!type_name.empty() && !type_seen) return Status::fail(where + " has no " + type_name);
  return Status::fail(where + " has no field '" + name + "'" +
                      (type_name.empty() ? "" : " in " + type_name));
}

Status Driver::static_target(std::string_view path, FieldTarget& out) const {
  const size_t dot = path.find('.');
  if (dot == std::string_view::npos)
    return Status::fail("a class-wide field is written Class.field, found " +
                        quote(std::string(path)));
  const std::string type_name(path.substr(0, dot)), name(path.substr(dot + 1));
  const ComponentType* type = registry().find(type_name);
  if (!type) return Status::fail("unknown component type '" + type_name + "'");
  const FieldDesc* f = type->find_static(name);
  if (!f) return Status::fail(type_name + " has no class-wide field '" + name + "'");
  // The null component is what makes the target class-wide for read() and write().
  out = {type, f, nullptr, type_name + "." + name};
  return {};
}

Status Driver::write_value(const FieldTarget& target, const Token& value) const {
  // Taken before any attempt, because a structured value may be partly written when its reader
  // reports an error.
  const Json before = target.read();
  auto attempt = [&](const Json& j) {
    // A new reader for each attempt, since a ScriptReader keeps its first error and would make the
    // second try look failed.
    ScriptReader reader(*this);
    target.write(j, reader);
    return reader.failure();
  };
  const Json parsed = parse_value(value);
  const std::string error = attempt(parsed);
  if (error.empty()) return {};
  // A bare word that reads as a number or flag may still be meant as text.
  if (!value.quoted && !parsed.is_string() && !parsed.is_structured() &&
      attempt(Json(value.text)).empty())
    return {};
  // Puts the old value back. Errors from the undo are not reported; the message carries the one
  // from the first attempt, which fits what the script wrote.
  ScriptReader undo(*this);
  target.write(before, undo);
  return Status::fail(target.label + ": " + error);
}

Driver::Probe Driver::compare_field(const FieldTarget& target, CompareOp op,
                                    const Token& value) const {
  const Json found = target.read();
  // A text field compares with the word as written, even one that reads as a number.
  const bool as_text = found.is_string() && (value.quoted || value.text != "null");
  // For a field holding the text "7", the word 7 becomes the text "7" and they match. A bare null
  // stays JSON null, so a text field can still be compared with null itself.
  const Json expected = as_text ? Json(value.text) : parse_value(value);
  return {compare_values(found, op, expected), show_value(found)};
}

Status Driver::set(const Args& a) {
  if (a.empty()) return usage("set profile|static|field ...");
  const std::string& kind = a[0].text;
  if (kind == "profile") {
    if (a.size() != 4) return usage("set profile KEY int|float|text VALUE");
    if (!profile_) return Status::fail("no profile store");
    const std::string &key = a[1].text, &type = a[2].text, &value = a[3].text;
    // The script states the type because the key need not exist yet. With "text" the word is
    // stored as written, so 5 becomes the text "5".
    if (type == "int") {
      int v = 0;
      if (!parse_int(value, v)) return Status::fail("expected an int, found " + quote(value));
      profile_->set_int(key, v);
    } else if (type == "float") {
      float v = 0.f;
      if (!parse_float(value, v)) return Status::fail("expected a float, found " + quote(value));
      profile_->set_float(key, v);
    } else if (type == "text") {
      profile_->set_string(key, value);
    } else {
      return Status::fail("a profile value is int, float or text, found " + quote(type));
    }
    return {};
  }
  FieldTarget target;
  if (kind == "static") {
    if (a.size() != 3) return usage("set static Class.field VALUE");
    if (Status s = static_target(a[1].text, target); !s.ok()) return s;
    return write_value(target, a[2]);
  }
  if (kind == "field") {
    if (a.size() != 4) return usage("set field SELECTOR FIELD VALUE");
    Selection sel;
    if (Status s = select(a[1], sel); !s.ok()) return s;
    if (Status s = field_target(sel, a[2].text, target); !s.ok()) return s;
    return write_value(target, a[3]);
  }
  return usage("set profile|static|field ...");
}

// ---- Expectations -------------------------------------------------------------------------

Status Driver::expect(const Args& a) {
  Expectation e;
  if (Status s = parse_expectation(a, e); !s.ok()) return s;
  // Looks at the world as it stands and steps no frame; use until to give a condition time.
  const Probe p = e.probe();
  if (p.holds) return {};
  return Status::fail("expected " + e.expected + ", found " + p.found);
}

// Checks the form now and leaves the looking to the probe. A malformed condition therefore fails
// at once instead of using up until's timeout. Probes copy the words they need but capture this,
// so they must not outlive the driver.
Status Driver::parse_expectation(const Args& a, Expectation& out) const {
  if (a.empty())
    return usage("expect profile|absent|field|static|active|inactive|text|scene|log ...");
  const std::string& kind = a[0].text;
  out.expected = join(a);
  std::optional<CompareOp> op;
  // The comparison word sits before the value; ordering needs a number to order by.
  auto comparison = [&](size_t at) -> Status {
    op = parse_compare_op(a[at].text);
    if (!op) return Status::fail("unknown comparison " + quote(a[at].text) + " (== != < <= > >=)");
    if (*op != CompareOp::Eq && *op != CompareOp::Ne && !parse_value(a[at + 1]).is_number())
      return Status::fail(std::string(compare_op_text(*op)) + " orders numbers, found " +
                          quote(a[at + 1].text));
    return {};
  };

  if (kind == "profile") {
    if (a.size() != 4) return usage("expect profile KEY OP VALUE");
    if (Status s = comparison(2); !s.ok()) return s;
    out.probe = [this, key = a[1].text, op = *op, value = a[3]]() -> Probe {
      if (!profile_) return {false, "no profile store"};
      // The stored type picks the getter. A missing key does not hold under any comparison, not
      // even !=; absent is the test for that.
      const auto type = profile_->type_of(key);
      if (!type) return {false, "no such key"};
      Json found;
      switch (*type) {
        case ProfileStore::Type::Int:
          found = profile_->get_int(key);
          break;
        case ProfileStore::Type::Float:
          found = profile_->get_float(key);
          break;
        case ProfileStore::Type::Text:
          found = profile_->get_string(key);
          break;
      }
      const Json expected =
          *type == ProfileStore::Type::Text ? Json(value.text) : parse_value(value);
      // A number key compared with a word that is no number fails even for !=, and the message
      // adds the stored type, as in "5 (int)".
      if (*type != ProfileStore::Type::Text && !expected.is_number())
        return {false, show_value(found) + " (" + profile_type_name(*type) + ")"};
      return {compare_values(found, op, expected), show_value(found)};
    };
    return {};
  }
  if (kind == "absent") {
    if (a.size() != 2) return usage("expect absent KEY");
    out.probe = [this, key = a[1].text]() -> Probe {
      // Without a store the key does not count as absent: the expectation fails, so a missing
      // store cannot pass unnoticed.
      if (!profile_) return {false, "no profile store"};
      if (!profile_->has_key(key)) return {true, "absent"};
      return {false, "a value of type " + std::string(profile_type_name(*profile_->type_of(key)))};
    };
    return {};
  }
  if (kind == "field") {
    if (a.size() != 5) return usage("expect field SELECTOR FIELD OP VALUE");
    if (Status s = comparison(3); !s.ok()) return s;
    out.probe = [this, selector = a[1], path = a[2].text, op = *op, value = a[4]]() -> Probe {
      Selection sel;
      FieldTarget target;
      // Selected afresh on each probe, so until can wait for an object or component that appears
      // later. Until then the selector's error serves as the found text.
      if (Status s = select(selector, sel); !s.ok()) return {false, s.error};
      if (Status s = field_target(sel, path, target); !s.ok()) return {false, s.error};
      return compare_field(target, op, value);
    };
    return {};
  }
  if (kind == "static") {
    if (a.size() != 4) return usage("expect static Class.field OP VALUE");
    if (Status s = comparison(2); !s.ok()) return s;
    // Resolved while parsing, unlike an object's field: no instance is involved, so a wrong class
    // or field name fails right away even under until.
    FieldTarget target;
    if (Status s = static_target(a[1].text, target); !s.ok()) return s;
    out.probe = [this, target, op = *op, value = a[3]] { return compare_field(target, op, value); };
    return {};
  }
  if (kind == "active" || kind == "inactive") {
    if (a.size() != 2) return usage("expect active|inactive SELECTOR");
    out.probe = [this, want = kind == "active", selector = a[1]]() -> Probe {
      Selection sel;
      // A selector that finds nothing fails both active and inactive; a missing object is not
      // treated as an inactive one.
      if (Status s = select(selector, sel); !s.ok()) return {false, s.error};
      const Object& o = *sel.object;
      const bool active = o.active_in_scene();
      return {active == want, active            ? "active"
                              : o.active_self() ? "inactive (a parent is inactive)"
                                                : "inactive"};
    };
    return {};
  }
  if (kind == "text") {
    if (a.size() != 3) return usage("expect text SELECTOR \"TEXT\"");
    out.probe = [this, selector = a[1], text = a[2].text]() -> Probe {
      Selection sel;
      if (Status s = select(selector, sel); !s.ok()) return {false, s.error};
      for (Component* c : selected_components(sel)) {
        const FieldDesc* f = c->type().find_field("text");
        // The field must be named text and also be of kind "text". The first such component
        // settles the answer, even if a later one would match.
        if (!f || f->kind != "text") continue;
        const Json found = c->type().write_field(*c, *f);
        return {found == text, show_value(found)};
      }
      return {false, "no component with a text on '" + sel.object->path() + "'"};
    };
    return {};
  }
  if (kind == "scene") {
    if (a.size() != 2) return usage("expect scene NAME");
    out.probe = [this, name = a[1].text]() -> Probe {
      // Tested before scenes() is called, so a world without a scene manager gives a failed
      // expectation.
      if (!world_.has_scenes()) return {false, "no scene manager"};
      const std::string& active = world_.scenes().active_scene();
      return {active == name, active.empty() ? "no scene" : quote(active)};
    };
    return {};
  }
  if (kind == "log") {
    if (a.size() != 2) return usage("expect log \"TEXT\"");
    out.probe = [this, text = a[1].text]() -> Probe {
      const auto& lines = world_.log().lines();
      // The log is searched as a whole, so a line written before this command counts, and until
      // may succeed without a frame. The found text "it" is not shown, as messages use it only on
      // failure.
      if (world_.log().contains(text)) return {true, "it"};
      if (lines.empty()) return {false, "an empty log"};
      return {false, "no such line (the last is " + quote(lines.back().text) + ")"};
    };
    return {};
  }
  return Status::fail("unknown expectation " + quote(kind));
}

// ---- Dumps --------------------------------------------------------------------------------

void Driver::dump_object(Object& o, int depth) {
  const std::string indent(2 * depth, ' ');
  const char* state = o.active_in_scene() ? "active"
                      : o.active_self()   ? "inactive (a parent is inactive)"
                                          : "inactive";
  *out_ << indent << o.name() << "  " << state << "  tag " << o.tag() << "  layer " << o.layer()
        << "\n";
  for (Component* c : live_components(o)) {
    const ComponentType& t = c->type();
    *out_ << indent << "  - " << t.name << (c->enabled() ? " enabled " : " disabled ")
          << show_value(detail::write_record(t.fields, t.self(*c))) << "\n";
  }
  for (Transform* child : o.transform().children())
    if (!child->object().destroyed()) dump_object(child->object(), depth + 1);
}

Status Driver::dump(const Args& a) {
  if (a.size() != 1) return usage("dump profile|scene|log|audio");
  const std::string& what = a[0].text;
  if (what == "profile") {
    if (!profile_) return Status::fail("no profile store");
    for (const auto& e : profile_->entries()) {
      *out_ << e.key << " " << profile_type_name(e.type) << " ";
      switch (e.type) {
        case ProfileStore::Type::Int:
          *out_ << e.int_value;
          break;
        case ProfileStore::Type::Float:
          *out_ << show_value(Json(e.float_value));
          break;
        case ProfileStore::Type::Text:
          *out_ << quote(e.text_value);
          break;
      }
      *out_ << "\n";
    }
  } else if (what == "scene") {
    *out_ << "scene " << (world_.has_scenes() ? world_.scenes().active_scene() : "") << "\n";
    for (Object* root : world_.roots())
      if (!root->destroyed()) dump_object(*root, 0);
  } else if (what == "log") {
    // Indexed by the numeric value of the line's level, so the order must follow that enum, and a
    // new level needs an entry here.
    static constexpr const char* kLevels[] = {"info", "warning", "error"};
    for (const auto& line : world_.log().lines())
      *out_ << kLevels[static_cast<int>(line.level)] << ": " << line.text << "\n";
  } else if (what == "audio") {
    // Every sound started, as the headless backend heard it.
    const Audio* audio = world_.service<Audio>();
    if (!audio) return Status::fail("no audio service");
    // one_shot is tested before looped, so a record with both flags prints as "one-shot"; "clip"
    // means neither is set.
    for (const PlayRecord& p : audio->plays())
      *out_ << show_value(Json(p.time)) << " " << quote(p.source) << " " << quote(p.clip)
            << " volume " << show_value(Json(p.volume)) << " pitch " << show_value(Json(p.pitch))
            << " " << (p.one_shot ? "one-shot" : (p.looped ? "looped" : "clip")) << "\n";
  } else {
    return usage("dump profile|scene|log|audio");
  }
  // Errors go to a separate stream, so flushing here keeps a dump ahead of a later failure message
  // when both end up in the same place.
  out_->flush();
  return {};
}

}  // namespace zx

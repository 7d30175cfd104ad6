// Hostile or damaged content: every file is a content error naming file and path, never a
// crash, never a file outside the content folder, never the text of the file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/render/render_registration.h"
#include "platform/scene/content_check.h"
#include "platform/scene/content_json.h"
#include "platform/scene/scene_file.h"
#include "tests/test_components.h"

namespace zx::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Feeds malformed, oversized, endlessly nested and misplaced content to both the content check and
// the scene loader. The fixture gives each test an empty content folder and a world whose scene
// manager reads from it. A test writes its files, then asks problems() for the check's findings or
// loads a scene and looks in the world's log. The comparison of the JSON reader with the plain
// parser needs neither and stands outside the fixture.
class ContentLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scenes below name component types such as Recorder and MeshRenderer, so the types are
    // registered before anything is loaded or checked.
    register_test_components();
    register_render_components(registry());
    world.set_scenes(std::make_unique<SceneManager>(world, content.dir()));
  }
  std::vector<std::string> problems() {
    std::vector<std::string> out;
    for (auto& p : check_content(content.dir())) out.push_back(p.text());
    return out;
  }
  // Declared before the world and so destroyed after it: the folder outlives the scene manager
  // that was given its path.
  TempContent content;
  World world;
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(ContentLimits, HostileFilesAreContentErrorsWithTheirPath) {
  struct Case {
    std::string name, text, problem;
  };
  // Each of the 20000 levels opens an object and an array, and each "]}" closes one such pair, so
  // the text is well formed and only its depth is wrong.
  const std::string deep_children = R"({"objects": [)" +
                                    repeat(R"({"name": "n", "children": [)", 20000) +
                                    repeat("]}", 20000) + "]}";
  // The largest double is about 1.8e308, so 1e309 and -2e400 are valid JSON that no double can
  // hold. In the last case column 15 is the S of the token: the message gives the place but not
  // the text.
  const Case cases[] = {
      {"overflow", R"({"objects": [{"name": "A", "position": [0, 1e309, 0]}]})",
       "scenes/overflow.json: objects[0]/position[1]: a number outside the range of a double"},
      {"negative",
       R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "amount": -2e400}]}]})",
       "scenes/negative.json: objects[0]/components[0]/amount: a number outside the range of a "
       "double"},
      {"arrays", repeat("[", 100000) + repeat("]", 100000),
       "scenes/arrays.json: [0][0][0][0][0][0][0][0][0][0][0][0]/...: nested deeper than 200 "
       "levels"},
      {"children", deep_children,
       "scenes/children.json: objects[0]/children[0]/children[0]/children[0]/children[0]/"
       "children[0]/...: nested deeper than 200 levels"},
      {"secret", "{\"objects\": [ SECRET-TOKEN ]}",
       "scenes/secret.json: objects[0]: syntax: parse error at line 1, column 15: syntax error "
       "while parsing value - invalid literal"},
  };
  for (const Case& c : cases) {
    content.write("scenes/" + c.name + ".json", c.text);
    EXPECT_FALSE(world.scenes().load_now(c.name)) << c.name;
    EXPECT_TRUE(world.log().contains(c.problem)) << c.name;
    // The background load reads and parses the same way.
    auto op = world.scenes().load_async(c.name);
    // A bad file still yields an operation, and it must finish within four frames, so that a
    // caller waiting on it does not wait forever.
    ASSERT_NE(op, nullptr);
    for (int i = 0; i < 4 && !op->is_done(); ++i) world.step(1 / 60.f);
    EXPECT_TRUE(op->is_done()) << c.name;
  }
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(c.problem);
  std::sort(expected.begin(), expected.end());
  // The findings are compared unsorted, so this also requires the check to report these files in
  // the order of their names.
  EXPECT_EQ(problems(), expected);
  for (const std::string& p : problems()) EXPECT_THAT(p, Not(HasSubstr("SECRET")));
}

// The reader drops the layout between tokens before lexing: it must read exactly what the
// plain parser reads, refuse what it refuses, and place a syntax error where the file has it.
TEST(ContentJson, ReadsWhatThePlainParserReads) {
  // Layout inside strings must survive, even after escaped quotes and backslashes. Elsewhere,
  // dropping a space must not join two tokens: "[1 2]" would turn into the valid [12], "[- 1]"
  // into [-1], "[tr ue]" into [true] and "[1e 5]" into [1e5].
  const std::string texts[] = {
      "{\n  \"a\" : [ 1 , -2.5e3 ,\ttrue, false , null ],\r\n  \"b\": {}\n}\n",
      R"({"text": "  spaced  out\t", "quote": "say \"hi\" ", "slash": "a\\", "k": 1})",
      R"({"nested": [[ ], [ { } ], " [ \\\" { "]})",
      "  \"only a string\"  ",
      "[1 2]",
      "[- 1]",
      "[tr ue]",
      "[1e 5]",
      R"({"a": 1 "b": 2})",
      R"({"open": "never closed)",
      R"({"a": "ends on a backslash\)",
      "",
      "   \n ",
  };
  for (const std::string& text : texts) {
    // The last argument turns exceptions off, so a syntax error gives a discarded value instead.
    const nlohmann::json plain = nlohmann::json::parse(text, nullptr, false);
    ContentProblem problem;
    const auto read = parse_content_json(text, "scenes/t.json", &problem);
    ASSERT_EQ(read.has_value(), !plain.is_discarded()) << text;
    if (read) {
      EXPECT_EQ(*read, plain) << text;
    } else {
      EXPECT_EQ(problem.file, "scenes/t.json") << text;
      EXPECT_THAT(problem.what, HasSubstr("syntax: ")) << text;
    }
  }
  // Where the plain parser places the error in the file as written, not in the compact text.
  const std::string bad = "{\n  \"a\": 1,\n    \"b\": @\n}\n";
  std::string where;
  try {
    const nlohmann::json never = nlohmann::json::parse(bad);
    ADD_FAILURE() << never.dump();
  } catch (const nlohmann::json::parse_error& e) {
    const std::string what = e.what();
    where = what.substr(what.find("line "), what.find(':') - what.find("line "));
  }
  ASSERT_EQ(where, "line 3, column 10");
  ContentProblem problem;
  EXPECT_FALSE(parse_content_json(bad, "t", &problem));
  EXPECT_THAT(problem.what, HasSubstr(where));
}

TEST_F(ContentLimits, AnOversizedFileIsRefusedUnread) {
  // The padding alone is as long as the limit, so the JSON around it takes the file over. The text
  // is well formed, which leaves its size as the only reason to refuse it.
  content.write("scenes/huge.json",
                R"({"objects": [], "pad": ")" + std::string(kMaxContentFileBytes, 'x') + "\"}");
  EXPECT_THAT(problems(), ElementsAre("scenes/huge.json: larger than 16 MiB"));
  EXPECT_FALSE(world.scenes().load_now("huge"));
  EXPECT_TRUE(world.log().contains("scenes/huge.json: larger than 16 MiB"));
}

TEST_F(ContentLimits, TemplateExpansionIsCapped) {
  // Ten of the one below in each: 10^6 objects from a few hundred bytes.
  content.write("templates/t0.json", R"({"name": "leaf"})");
  // Nine references end in a comma and the tenth does not, which keeps the array valid.
  for (int i = 1; i <= 6; ++i)
    content.write("templates/t" + std::to_string(i) + ".json",
                  R"({"name": "n", "children": [)" +
                      repeat(R"({"template": "t)" + std::to_string(i - 1) + R"("},)", 9) +
                      R"({"template": "t)" + std::to_string(i - 1) + R"("}]})");
  content.write("scenes/bomb.json", R"({"objects": [{"template": "t6"}]})");
  // A chain of distinct templates, each holding the next.
  for (int i = 0; i < 300; ++i)
    content.write(
        "templates/chain/c" + std::to_string(i) + ".json",
        R"({"name": "c", "children": [{"template": "chain/c)" + std::to_string(i + 1) + R"("}]})");
  content.write("templates/chain/c300.json", R"({"name": "end"})");
  content.write("scenes/chain.json", R"({"objects": [{"template": "chain/c0"}]})");

  ASSERT_TRUE(world.scenes().load_now("bomb"));
  // With t6 as the root, a t5 holds 111111 objects and a t4 11111. Counted depth first, 1 + 111111
  // + 1 + 7 * 11111 = 188890, and the next t4 brings the count to 200001 at its very last leaf,
  // which is children[9] of a t1.
  EXPECT_TRUE(
      world.log().contains("templates/t1.json: children[9]: builds more than 200000 objects"));
  EXPECT_EQ(world.log().lines().size(), 1u) << "one report, however many objects are left";
  EXPECT_LE(world.object_count(), SceneBuilder::kMaxBuiltObjects);
  ASSERT_TRUE(world.scenes().load_now("chain"));
  // No template in the chain repeats, so it is the depth limit that stops it, well before c300.
  EXPECT_TRUE(
      world.log().contains("templates/chain/c256.json: objects nested deeper than 256 levels"));
  EXPECT_EQ(world.log().lines().size(), 2u);
}

TEST_F(ContentLimits, ContentNamesStayInsideTheContentFolder) {
  TempContent outside;
  // A valid template, so following the link would put an object called Stolen into the world.
  outside.write("secret.json", R"({"name": "Stolen"})");
  outside.write("meshes/x.obj", "v 0 0 0\n");
  fs::create_symlink(outside.dir() / "secret.json", content.dir() / "templates.json");
  fs::create_directories(content.dir() / "templates");
  fs::create_symlink(outside.dir() / "secret.json", content.dir() / "templates" / "link.json");
  fs::create_symlink(outside.dir() / "meshes", content.dir() / "meshes");
  content.write("scenes/s.json", R"({"objects": [
    {"template": "link"},
    {"name": "M", "components": [{"type": "MeshRenderer", "mesh": "/etc/passwd"}]},
    {"name": "N", "components": [{"type": "MeshRenderer", "mesh": "x"}]},
    {"name": "O", "components": [{"type": "MeshRenderer", "mesh": "box"}]}]})");
  // Links are reported but not followed: the template behind link.json counts as missing, and mesh
  // x is refused because its folder is a link. The box mesh has no file in this folder and still
  // gives no problem.
  EXPECT_THAT(
      problems(),
      ElementsAre("meshes: a symbolic link", "templates.json: a symbolic link",
                  "templates/link.json: a symbolic link",
                  "scenes/s.json: objects[0]: missing template 'link'",
                  "scenes/s.json: M/MeshRenderer/mesh: mesh '/etc/passwd': bad name",
                  "scenes/s.json: N/MeshRenderer/mesh: mesh 'x': outside the content folder"));
  // Bad references do not make the load fail.
  ASSERT_TRUE(world.scenes().load_now("s"));
  EXPECT_EQ(world.find("Stolen"), nullptr);
  EXPECT_FALSE(resolve_content_file(content.dir(), "meshes", "x", ".obj"));
  EXPECT_TRUE(resolve_content_file(content.dir(), "scenes", "s", ".json"));
}

TEST_F(ContentLimits, AnUnreadableFolderIsReportedAndTheRestChecked) {
  content.write("scenes/good.json", R"({"objects": [{"name": "A", "position": [1, "x", 0]}]})");
  content.write("templates/locked/t.json", R"({"name": "T"})");
  // The child may run as another user, who must be able to enter the folder.
  fs::permissions(content.dir(), fs::perms::all);
  fs::permissions(content.dir() / "templates" / "locked", fs::perms::none);
  // Root reads any folder: the check runs as an ordinary user then, in a child of its own.
  int pipe_fds[2];
  // The child has its own copy of memory, so its findings come back through this pipe.
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipe_fds[0]);
    // The group is changed first, since a process that has given up root may no longer change it.
    // The exit codes tell a failed switch, 3, from a failed write, 4.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    std::string all;
    for (auto& p : check_content(content.dir())) all += p.text() + "\n";
    const bool written =
        write(pipe_fds[1], all.data(), all.size()) == static_cast<ssize_t>(all.size());
    // _exit skips destructors and the flushing of buffers copied from the parent, which are the
    // parent's to handle.
    _exit(written ? 0 : 4);
  }
  // read reports the end only once every write end is closed; with this one open the loop below
  // would wait forever.
  close(pipe_fds[1]);
  std::string seen;
  char buf[512];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) seen.append(buf, n);
  close(pipe_fds[0]);
  int status = 0;
  // Waiting comes after the pipe is drained, so the child cannot be stuck on a full pipe while the
  // parent waits for it.
  waitpid(pid, &status, 0);
  // Access is restored before the asserts, because a failed one leaves the test at once and the
  // folder would stay locked.
  fs::permissions(content.dir() / "templates" / "locked", fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The second problem shows that the check carried on past the locked folder.
  EXPECT_EQ(seen,
            "templates/locked/: cannot be read\n"
            "scenes/good.json: objects/A/position: expected position ([3 numbers]), found "
            "[1,\"x\",0]\n");
}

}  // namespace
}  // namespace zx::test

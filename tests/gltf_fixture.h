#pragma once

#include <filesystem>
#include <string>

namespace zx::test {

// A small rigged glTF binary file written with the glTF library, in glTF's own space:
//
//   nodes: 0 "root" (joint, at the origin) > 1 "upper" (joint, 1 m up); 2 "body" (the skinned
//   column, 0.6 m square and 2 m tall: its lower ring on "root", the two upper rings on
//   "upper"); 3 "marker" at x = +0.5.
//   one material: base colour (1, 0.5, 0.2) times a 2x2 picture, emission (0.1, 0, 0).
//   clips: "Idle" (root at the origin), "Bend" (upper turns 90 degrees about z over 1 s, root
//   moves 2 m along +x over 2 s), "Slide" (root steps to z = 4 at 1 s), "Glide" (the same,
//   linear), "Lift" (root held 1 m up).
struct TestModelOptions {
  bool joint_beyond_skin = false;  // a vertex names joint 5 of a two-joint skin
  bool accessor_too_long = false;  // POSITION claims more vertices than its buffer holds
  std::string image_uri;           // the picture named by this outside file instead
  float column_width = 0.6f;
};
void write_test_model(const std::filesystem::path& file, const TestModelOptions& options = {});

}  // namespace zx::test

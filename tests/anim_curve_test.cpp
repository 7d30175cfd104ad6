/*
 * Checks AnimationCurve in two ways: evaluating it at chosen times against values worked out by
 * hand, and passing it through FieldCodec from JSON and back. The evaluation cases sit in one
 * table run by one loop. The codec test hands its reader an ErrorReader, which records complaints
 * along with the path of the field being read, so a test can compare the exact text.
 */
#include <gtest/gtest.h>

#include "platform/anim/animation_curve.h"

namespace zx {
namespace {

// Collects reading errors as "path: what".
class ErrorReader : public FieldReader {
 public:
  std::vector<std::string> errors;
  void error(std::string_view what) override {
    std::string p;
    // A slash goes between parts, except before the first one and before an index, so "keys",
    // "[0]", "slope" joins to "keys[0]/slope".
    for (auto& s : path_) p += (p.empty() || s.front() == '[' ? "" : "/") + s;
    errors.push_back(p + ": " + std::string(what));
  }
  void push(std::string_view s) override { path_.emplace_back(s); }
  void pop() override { path_.pop_back(); }
  void resolve(const std::string&, std::function<std::string(Object&)>) override {}

 private:
  std::vector<std::string> path_;
};

TEST(AnimationCurve, EvaluatesHermiteSegmentsAndClampsOutsideTheKeys) {
  const AnimationCurve steep{{{0.f, 0.f, 0.f, 2.f}, {1.f, 1.f, 0.f, 0.f}}};
  // Tangents are per unit of time: a 2-second segment with slope-1 ends is a straight line.
  const AnimationCurve wide{{{0.f, 0.f, 1.f, 1.f}, {2.f, 2.f, 1.f, 1.f}}};
  const AnimationCurve three{{{0.f, 0.f, 0.f, 0.f}, {0.5f, 1.f, 0.f, 0.f}, {1.f, 0.f, 0.f, 0.f}}};
  struct Case {
    const char* what;
    AnimationCurve curve;
    float t;
    float expected;
  };
  // With flat ends the curve is 3s² - 2s³, so a quarter gives 0.1875 - 0.03125 = 0.15625. The wide
  // curve's middle is 1 whatever the tangents' scale, because equal end slopes cancel there; only
  // its quarter case shows the scaling, as unscaled tangents would give 0.40625 and not 0.5.
  const Case cases[] = {
      {"empty", {}, 0.3f, 0.f},
      {"single key", {{{0.4f, 7.f, 1.f, 1.f}}}, 0.9f, 7.f},
      {"linear at start", AnimationCurve::linear(0, 2, 1, 4), 0.f, 2.f},
      {"linear between", AnimationCurve::linear(0, 2, 1, 4), 0.25f, 2.5f},
      {"linear at end", AnimationCurve::linear(0, 2, 1, 4), 1.f, 4.f},
      {"before the first key", AnimationCurve::linear(0.2f, 2, 1, 4), -5.f, 2.f},
      {"after the last key", AnimationCurve::linear(0, 2, 1, 4), 3.f, 4.f},
      {"ease in out, middle", AnimationCurve::ease_in_out(0, 0, 1, 1), 0.5f, 0.5f},
      {"ease in out, quarter", AnimationCurve::ease_in_out(0, 0, 1, 1), 0.25f, 0.15625f},
      {"out tangent 2, middle", steep, 0.5f, 0.75f},
      {"tangents scale with the segment", wide, 1.f, 1.f},
      {"tangents scale with the segment, quarter", wide, 0.5f, 0.5f},
      {"middle key hit exactly", three, 0.5f, 1.f},
      {"second segment", three, 0.75f, 0.5f},
      {"constant", AnimationCurve::constant(0, 1, 3.f), 0.6f, 3.f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve.evaluate(c.t), c.expected, 1e-5f) << c.what;
}

TEST(AnimationCurve, ReadsAndWritesAsARecordOfKeys) {
  const Json j = Json::parse(R"({"keys": [
      {"time": 0, "value": 1, "in_tangent": 0, "out_tangent": -1},
      {"time": 1, "value": 0, "in_tangent": -1, "out_tangent": 0}]})");
  AnimationCurve curve;
  ErrorReader reader;
  FieldCodec<AnimationCurve>::read(j, curve, reader);
  EXPECT_TRUE(reader.errors.empty());
  // A linear curve from 1 down to 0 has slope -1 between its keys, and its two outer tangents are
  // 0.
  EXPECT_EQ(curve, AnimationCurve::linear(0, 1, 1, 0));
  EXPECT_EQ(FieldCodec<AnimationCurve>::write(curve), j);

  // The same reader serves again, which works because the first read left its list empty. The key
  // also omits its value and tangents, and the exact comparison shows that absent fields raise no
  // error.
  FieldCodec<AnimationCurve>::read(Json::parse(R"({"keys": [{"time": 0, "slope": 1}]})"), curve,
                                   reader);
  EXPECT_EQ(reader.errors, std::vector<std::string>{"keys[0]/slope: unknown field"});
}

}  // namespace
}  // namespace zx

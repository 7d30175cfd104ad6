/*
 * Holds one 32-bit row per layer, where bit b of row a says whether the two layers meet, and loads
 * the exceptions from content. load() reads the file and parse() checks it and fills a matrix. One
 * problem discards the whole result, so the fallback is that all layers collide, not half a list.
 */
#include "platform/physics/layer_matrix.h"

#include "platform/core/log.h"

namespace zx {

namespace {
bool valid_layer(int l) {
  return l >= 0 && l < LayerMatrix::kLayers;
}
}  // namespace

bool LayerMatrix::collide(int a, int b) const {
  // A layer outside 0..31 has no row and counts as colliding; set_collide() ignores it.
  if (!valid_layer(a) || !valid_layer(b)) return true;
  return (rows_[a] >> b & 1u) != 0;
}

void LayerMatrix::set_collide(int a, int b, bool collide) {
  if (!valid_layer(a) || !valid_layer(b)) return;
  if (collide) {
    // Both rows change so that the answer does not depend on argument order. For the pair (8, 8)
    // both lines touch the same bit.
    rows_[a] |= 1u << b;
    rows_[b] |= 1u << a;
  } else {
    rows_[a] &= ~(1u << b);
    rows_[b] &= ~(1u << a);
  }
}

std::optional<LayerMatrix> LayerMatrix::parse(const Json& json, const std::string& label,
                                              std::vector<ContentProblem>& problems) {
  // The vector may already hold the caller's problems, so success means it has not grown, not that
  // it is empty.
  const size_t before = problems.size();
  LayerMatrix m;
  if (!json.is_object()) {
    problems.push_back({label, "", "expected an object"});
    return std::nullopt;
  }
  for (auto it = json.begin(); it != json.end(); ++it)
    if (it.key() != "ignore") problems.push_back({label, it.key(), "unknown key"});
  if (json.contains("ignore")) {
    const Json& list = json["ignore"];
    if (!list.is_array()) {
      problems.push_back({label, "ignore", "expected an array of layer pairs"});
    } else {
      for (size_t i = 0; i < list.size(); ++i) {
        const Json& pair = list[i];
        auto layer = [&](size_t k) {
          return pair[k].is_number_integer() && valid_layer(pair[k].get<int>());
        };
        // The array and size tests come first because layer() indexes the pair.
        if (!pair.is_array() || pair.size() != 2 || !layer(0) || !layer(1)) {
          problems.push_back(
              {label, "ignore[" + std::to_string(i) + "]", "expected two layers, each 0..31"});
          continue;
        }
        m.set_collide(pair[0].get<int>(), pair[1].get<int>(), false);
      }
    }
  }
  if (problems.size() != before) return std::nullopt;
  return m;
}

LayerMatrix LayerMatrix::load(const std::filesystem::path& content_dir, Log& log) {
  if (content_dir.empty()) return {};
  const std::filesystem::path file = content_dir / kFile;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  ContentProblem problem;
  std::optional<Json> json = read_json_file(file, kFile, &problem);
  std::vector<ContentProblem> problems;
  if (!json) problems.push_back(problem);
  std::optional<LayerMatrix> m = json ? parse(*json, kFile, problems) : std::nullopt;
  for (const ContentProblem& p : problems) log.error(p.text());
  return m.value_or(LayerMatrix{});
}

}  // namespace zx

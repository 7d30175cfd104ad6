#pragma once

// Geometry of collider shapes, shared by the physics world, bounds and navigation.

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/collider.h"

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace zx {

struct TriangleSoup;

// Where an object is: world position, rotation and lossy scale.
struct ShapePose {
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 scale{1.f};
};
ShapePose pose_of(const Transform& t);

// Triangle data that a mesh shape points into; it must outlive the shape.
struct MeshStorage {
  std::vector<float> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  MeshStorage();
  ~MeshStorage();
};

struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<MeshStorage> mesh;
  std::string problem;  // why there is no shape
};

// The shape with `scale` applied, in a frame at the shape's centre with the object's rotation.
BuiltShape make_bullet_shape(const ColliderShape& s, const glm::vec3& scale);
// The shape's centre in world space.
glm::vec3 shape_center(const ColliderShape& s, const ShapePose& pose);
// Volume after scaling; meshes count none.
float shape_volume(const ColliderShape& s, const glm::vec3& scale);
Bounds shape_bounds(const ColliderShape& s, const ShapePose& pose);
void append_triangles(const ColliderShape& s, const ShapePose& pose, TriangleSoup& out);
// What is wrong with a mesh's data, or an empty text.
std::string mesh_problem(const ColliderShape& s);

}  // namespace zx

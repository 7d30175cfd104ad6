#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/assets.h"
#include "platform/scene/describe.h"

// One pool: `count` objects made from `prefab`, handed out in turn.
struct ObjRegistry {
  zx::TemplateRef prefab;
  int count = 0;
  std::vector<zx::Ref<zx::Object>> objects;  // made at start
  size_t next = 0;

  static void describe_record(zx::Describe<ObjRegistry>& d);
};

// The scene's pools of reused objects (bullet-hole decals and the like).
class AzuObjectPool : public zx::Component {
  ZX_COMPONENT(AzuObjectPool)
 public:
  static zx::Ref<AzuObjectPool> instance;
  // Bounds a designer's count, so a typo cannot make a million objects.
  static constexpr int kMaxPoolSize = 1024;

  std::vector<ObjRegistry> objRegistry;

  void awake() override;
  void start() override;
  void on_destroy() override;

  // The next object of pool `objRegIndex`, active at the given pose; empty for a bad index,
  // an empty pool or a template that cannot be built.
  zx::Ref<zx::Object> SpawnPooledObj(int objRegIndex, glm::vec3 spawnPosition,
                                     glm::quat spawnRotation);

 private:
  void fill(ObjRegistry& pool);
  zx::Object* make(const ObjRegistry& pool);
  bool filled_ = false;
};

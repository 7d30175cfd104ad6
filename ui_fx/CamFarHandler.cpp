/*
 * Fills a distance table for all camera layers, zero except layer 29, and replaces the camera's
 * table with it.
 */
#include "ui_fx/CamFarHandler.h"

#include <vector>

void CamFarHandler::describe(zx::Describe<CamFarHandler>& d) {
  d.field("Val", &CamFarHandler::Val);
}

void CamFarHandler::apply() {
  auto* camera = object().get_component<zx::Camera>();
  if (!camera) return;
  std::vector<float> distances(zx::Camera::kLayers, 0.f);
  distances[29] = Val;
  camera->layer_cull_distances = std::move(distances);
}

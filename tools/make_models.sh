#!/bin/sh
# Remakes the art made by code: textures, then every model, then checks the models.
#   tools/make_models.sh            textures, models, check
#   tools/make_models.sh --preview  also renders the pose sheets and line-ups into docs/art/
# Needs Blender 3.4 and numpy (Debian: blender python3-numpy); the build never runs this.
set -e
cd "$(dirname "$0")/.."
python3 tools/make_textures.py
blender -b --factory-startup -P tools/blender/make_models.py -- --out content/models
if [ "$1" = "--preview" ]; then
  xvfb-run -a blender -b --factory-startup -P tools/blender/check_models.py -- --preview docs/art
else
  blender -b --factory-startup -P tools/blender/check_models.py
fi
